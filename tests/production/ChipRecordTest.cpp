// The production record: one whole line per chip, a header first, never interleaved.
#include "production/ChipRecord.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <thread>
#include <vector>

namespace liron {
namespace {

ChipRecordEntry Entry(bool ok)
{
    ChipRecordEntry entry;
    entry.time = QDateTime(QDate(2026, 12, 16), QTime(16, 40, 5), QTimeZone(3 * 3600));
    entry.programmer = QStringLiteral("usb:001:002");
    entry.chip = QStringLiteral("ATmega16");
    entry.signature = QStringLiteral("1e 94 03");
    entry.files = {QStringLiteral("fw.hex")};
    entry.sha256 = {QStringLiteral("ab12")};
    entry.serial = QStringLiteral("0x000003F9");
    entry.configuration = {QStringLiteral("lfuse=0xe4")};
    entry.operations = {QStringLiteral("flash:w ok"), ok ? QStringLiteral("eeprom:w ok") : QStringLiteral("eeprom:w failed")};
    entry.ok = ok;
    entry.failure = ok ? QString() : QStringLiteral("verify mismatch at 0x0100, \"a\"");
    entry.seconds = 2.345;
    return entry;
}

TEST(ChipRecord, CsvAndJsonLinesHoldEveryField)
{
    EXPECT_EQ(ChipRecordCsvHeader(),
              QStringLiteral("time,programmer,chip,signature,files,sha256,serial,configuration,operations,result,seconds"));
    EXPECT_EQ(ChipRecordCsvLine(Entry(true)),
              QStringLiteral("2026-12-16T16:40:05+03:00,usb:001:002,ATmega16,1e 94 03,fw.hex,ab12,0x000003F9,lfuse=0xe4,"
                             "flash:w ok eeprom:w ok,OK,2.35"));
    EXPECT_EQ(ChipRecordCsvLine(Entry(false)).section(QLatin1Char(','), 9),
              QStringLiteral("\"FAILED: verify mismatch at 0x0100, \"\"a\"\"\",2.35"));
    const QJsonObject json = QJsonDocument::fromJson(ChipRecordJsonLine(Entry(false)).toUtf8()).object();
    EXPECT_EQ(json.value(QStringLiteral("ok")), false);
    EXPECT_EQ(json.value(QStringLiteral("serial")), QStringLiteral("0x000003F9"));
    EXPECT_EQ(json.value(QStringLiteral("time")), QStringLiteral("2026-12-16T16:40:05+03:00"));
}

TEST(ChipRecord, WritersSideBySideAppendWholeLinesUnderOneHeader)
{
    QTemporaryDir directory;
    for (const char* name : {"record.csv", "record.jsonl"}) {
        SCOPED_TRACE(name);
        const QString path = directory.filePath(QString::fromLatin1(name));
        std::vector<std::thread> writers;
        for (int writer = 0; writer < 2; ++writer) {
            writers.emplace_back([&path, writer] {
                for (int chip = 0; chip < 50; ++chip) {
                    ChipRecordEntry entry = Entry(chip % 7 != 3);
                    entry.serial = QStringLiteral("%1-%2").arg(writer).arg(chip);
                    EXPECT_EQ(AppendChipRecord(path, entry), QString());
                }
            });
        }
        for (std::thread& writer : writers) {
            writer.join();
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        ASSERT_EQ(lines.takeLast(), QByteArray());
        const bool json = QString::fromLatin1(name).endsWith(QLatin1String(".jsonl"));
        if (!json) {
            EXPECT_EQ(lines.takeFirst(), ChipRecordCsvHeader().toUtf8());
        }
        ASSERT_EQ(lines.size(), 100);
        for (const QByteArray& line : lines) {
            if (json) {
                EXPECT_TRUE(QJsonDocument::fromJson(line).isObject()) << line.toStdString();
            } else {
                EXPECT_TRUE(line.startsWith("2026-12-16T16:40:05+03:00,usb:001:002,")) << line.toStdString();
            }
        }
    }
}

TEST(ChipRecord, AFileThatCannotBeWrittenSaysWhy)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("missing/record.csv"));
    EXPECT_EQ(AppendChipRecord(path, Entry(true)),
              QStringLiteral("cannot write the record %1: No such file or directory").arg(path));
}

}  // namespace
}  // namespace liron
