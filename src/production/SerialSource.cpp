#include "production/SerialSource.h"

#include "image/FileBytes.h"
#include "production/FileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <map>

namespace liron {

namespace {

QString Replace(const QString& fileName, const QByteArray& text)
{
    if (const QString reason = ReplaceFile(fileName, text); !reason.isEmpty()) {
        return QCoreApplication::translate("LironCli", "cannot write the serial file %1: %2").arg(fileName, reason);
    }
    return {};
}

SerialTake Failed(QString error)
{
    SerialTake take;
    take.error = std::move(error);
    return take;
}

// "next=N" and "step=S" lines: N is taken and N + S written back.
SerialTake TakeFromCounter(const QString& fileName, const QStringList& lines)
{
    std::optional<std::uint64_t> next;
    std::uint64_t step = 1;
    for (const QString& line : lines) {
        const QString entry = line.trimmed();
        if (entry.startsWith(QLatin1String("next="))) {
            next = NumberValue(entry.mid(5));
            if (!next) {
                return Failed(QCoreApplication::translate("LironCli", "the serial file %1: \"%2\" is not a number")
                                  .arg(fileName, entry.mid(5)));
            }
        } else if (entry.startsWith(QLatin1String("step="))) {
            const std::optional<std::uint64_t> value = NumberValue(entry.mid(5));
            if (!value || *value == 0) {
                return Failed(QCoreApplication::translate("LironCli", "the serial file %1: \"%2\" is not a step").arg(fileName, entry));
            }
            step = *value;
        } else if (!entry.isEmpty() && !entry.startsWith(QLatin1Char('#'))) {
            return Failed(QCoreApplication::translate("LironCli", "the serial file %1: \"%2\" is neither next= nor step=").arg(fileName, entry));
        }
    }
    if (!next) {
        return Failed(QCoreApplication::translate("LironCli", "the serial file %1 has no next= line").arg(fileName));
    }
    if (*next > UINT64_MAX - step) {
        return Failed(QCoreApplication::translate("LironCli", "the serial file %1: the numbers are used up").arg(fileName));
    }
    if (QString error = Replace(fileName, QStringLiteral("next=%1\nstep=%2\n").arg(*next + step).arg(step).toLatin1());
        !error.isEmpty()) {
        return Failed(error);
    }
    SerialTake take;
    take.number = SerialNumber::Of(*next);
    return take;
}

bool Skipped(const QString& line)
{
    const QString entry = line.trimmed();
    return entry.isEmpty() || entry.startsWith(QLatin1Char('#'));
}

// A list is checked whole before a number of it is used: each line a number that fits the
// field, none twice. The first fault, with its line in the file as it is now.
QString CheckList(const QString& fileName, const QStringList& lines, const std::optional<SerialField>& field)
{
    std::map<QByteArray, qsizetype> seen;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (Skipped(lines[index])) {
            continue;
        }
        const QString entry = lines[index].trimmed();
        const QString where = QCoreApplication::translate("LironCli", "the serial file %1, line %2: ")
                                  .arg(fileName)
                                  .arg(index + 1);
        const std::optional<SerialNumber> number = SerialNumber::Parse(entry);
        if (!number) {
            return where + QCoreApplication::translate("LironCli", "\"%1\" is not a number").arg(entry);
        }
        if (const auto [earlier, first] = seen.emplace(number->magnitude, index + 1); !first) {
            return where + QCoreApplication::translate("LironCli", "%1 is on line %2 too").arg(entry).arg(earlier->second);
        }
        if (field) {
            if (const SerialBytes encoded = EncodeSerial(*field, *number); !encoded.error.isEmpty()) {
                return where + encoded.error;
            }
        }
    }
    return {};
}

// A list: the first number is taken and the rest written back.
SerialTake TakeFromList(const QString& fileName, QStringList lines, const std::optional<SerialField>& field)
{
    if (QString fault = CheckList(fileName, lines, field); !fault.isEmpty()) {
        return Failed(fault);
    }
    while (!lines.isEmpty() && Skipped(lines.front())) {
        lines.removeFirst();
    }
    if (lines.isEmpty()) {
        return Failed(QCoreApplication::translate("LironCli", "the serial file %1 has no number left").arg(fileName));
    }
    const std::optional<SerialNumber> number = SerialNumber::Parse(lines.front());
    lines.removeFirst();
    QByteArray rest = lines.join(QLatin1Char('\n')).toLatin1();
    if (!rest.isEmpty() && !rest.endsWith('\n')) {
        rest += '\n';
    }
    if (QString error = Replace(fileName, rest); !error.isEmpty()) {
        return Failed(error);
    }
    SerialTake take;
    take.number = number;
    return take;
}

}  // namespace

SerialTake TakeSerialNumber(const QString& fileName, std::optional<std::uint64_t> start,
                            const std::optional<SerialField>& field)
{
    // The file itself is replaced by each take; the lock lives beside it and stays.
    const FileLock lock(fileName + QStringLiteral(".lock"));
    if (!lock.Held()) {
        return Failed(QCoreApplication::translate("LironCli", "cannot lock the serial file %1: %2").arg(fileName, lock.Error()));
    }
    QFile file(fileName);
    if (!file.exists()) {
        if (!start) {
            return Failed(QCoreApplication::translate("LironCli", "the serial file %1 does not exist (--serial-start N creates it)").arg(fileName));
        }
        return TakeFromCounter(fileName, {QStringLiteral("next=%1").arg(*start)});
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return Failed(QCoreApplication::translate("LironCli", "cannot read the serial file %1: %2").arg(fileName, file.errorString()));
    }
    const QString text = QString::fromLatin1(file.readAll());
    file.close();
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (text.contains(QLatin1String("next="))) {
        return TakeFromCounter(fileName, lines);
    }
    return TakeFromList(fileName, lines, field);
}

}  // namespace liron
