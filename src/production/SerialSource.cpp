#include "production/SerialSource.h"

#include "image/FileBytes.h"
#include "production/FileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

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

// A list: the first number is taken and the rest written back.
SerialTake TakeFromList(const QString& fileName, QStringList lines)
{
    while (!lines.isEmpty() && (lines.front().trimmed().isEmpty() || lines.front().trimmed().startsWith(QLatin1Char('#')))) {
        lines.removeFirst();
    }
    if (lines.isEmpty()) {
        return Failed(QCoreApplication::translate("LironCli", "the serial file %1 has no number left").arg(fileName));
    }
    const std::optional<SerialNumber> number = SerialNumber::Parse(lines.front());
    if (!number) {
        return Failed(QCoreApplication::translate("LironCli", "the serial file %1: \"%2\" is not a number").arg(fileName, lines.front().trimmed()));
    }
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

SerialTake TakeSerialNumber(const QString& fileName, std::optional<std::uint64_t> start)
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
    return TakeFromList(fileName, lines);
}

}  // namespace liron
