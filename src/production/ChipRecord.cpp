#include "production/ChipRecord.h"

#include "production/FileLock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace liron {

namespace {

QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// ISO 8601 with the offset written out, "+00:00" included.
QString TimeText(const QDateTime& time)
{
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
           + QStringLiteral("%1%2:%3")
                 .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString ResultText(const ChipRecordEntry& entry)
{
    return entry.ok ? QStringLiteral("OK") : QStringLiteral("FAILED: ") + entry.failure;
}

}  // namespace

QString ChipRecordCsvHeader()
{
    return QStringLiteral("time,programmer,chip,signature,files,sha256,serial,configuration,operations,result,seconds");
}

QString ChipRecordCsvLine(const ChipRecordEntry& entry)
{
    const QStringList fields = {
        TimeText(entry.time),
        entry.programmer,
        entry.chip,
        entry.signature,
        entry.files.join(QLatin1Char(' ')),
        entry.sha256.join(QLatin1Char(' ')),
        entry.serial,
        entry.configuration.join(QLatin1Char(' ')),
        entry.operations.join(QLatin1Char(' ')),
        ResultText(entry),
        QString::number(entry.seconds, 'f', 2),
    };
    QStringList quoted;
    for (const QString& field : fields) {
        quoted.append(CsvField(field));
    }
    return quoted.join(QLatin1Char(','));
}

QString ChipRecordJsonLine(const ChipRecordEntry& entry)
{
    QJsonObject object{
        {QStringLiteral("time"), TimeText(entry.time)},
        {QStringLiteral("programmer"), entry.programmer},
        {QStringLiteral("chip"), entry.chip},
        {QStringLiteral("signature"), entry.signature},
        {QStringLiteral("files"), QJsonArray::fromStringList(entry.files)},
        {QStringLiteral("sha256"), QJsonArray::fromStringList(entry.sha256)},
        {QStringLiteral("serial"), entry.serial},
        {QStringLiteral("configuration"), QJsonArray::fromStringList(entry.configuration)},
        {QStringLiteral("operations"), QJsonArray::fromStringList(entry.operations)},
        {QStringLiteral("ok"), entry.ok},
        {QStringLiteral("result"), ResultText(entry)},
        {QStringLiteral("seconds"), entry.seconds},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString AppendChipRecord(const QString& fileName, const ChipRecordEntry& entry)
{
    FileLock lock(fileName);
    if (!lock.Held()) {
        return QCoreApplication::translate("LironCli", "cannot write the record %1: %2").arg(fileName, lock.Error());
    }
    const bool json = fileName.endsWith(QLatin1String(".jsonl"));
    QByteArray text;
    if (lock.Size() == 0 && !json) {
        text += ChipRecordCsvHeader().toUtf8() + '\n';
    }
    text += (json ? ChipRecordJsonLine(entry) : ChipRecordCsvLine(entry)).toUtf8() + '\n';
    if (!lock.Append(text)) {
        return QCoreApplication::translate("LironCli", "cannot write the record %1: %2").arg(fileName, lock.Error());
    }
    return {};
}

}  // namespace liron
