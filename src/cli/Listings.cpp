#include "cli/Listings.h"

#include "chips/ChipCatalogue.h"
#include "cli/CommandLine.h"
#include "cli/Plan.h"
#include "cli/Texts.h"
#include "link/ProgrammerClocks.h"
#include "programmers/ProgrammerList.h"

#include <QRegularExpression>

#include <algorithm>

namespace liron::cli {

QString ProgrammerPortText(const ProgrammerEntry& entry, const UsbPlace& place)
{
    // A serial programmer's port is its device's name; a USB one's its bus and device.
    const QString port = entry.ports == PortKind::Serial
                             ? QString::fromStdString(place.device)
                             : QStringLiteral("usb:%1:%2").arg(QString::fromStdString(place.bus),
                                                               QString::fromStdString(place.device));
    return &entry == &DefaultProgrammer() ? port : QLatin1String(entry.name) + QLatin1Char(' ') + port;
}

QString AttachedProgrammerText(const ProgrammerEntry& entry, const UsbPlace& place,
                               const std::optional<std::string>& serial)
{
    const QString port = ProgrammerPortText(entry, place);
    return serial ? port + QStringLiteral(" serial ") + QString::fromStdString(*serial) : port;
}


namespace {

template <std::size_t N>
QStringList ClockNames(const std::array<ClockEntry, N>& clocks)
{
    QStringList names;
    for (const ClockEntry& clock : clocks) {
        names << LatinFrequency(clock.hz);
    }
    return names;
}

QString SizeText(int bytes)
{
    return bytes % 1024 == 0 && bytes >= 8192 ? QStringLiteral("%1 KiB").arg(bytes / 1024)
                                              : QStringLiteral("%1 B").arg(bytes);
}

QString FamilyName(Family family)
{
    return family == Family::Avr ? CliText::tr("AVR family") : CliText::tr("1882 series");
}

// A manual page's text: a backslash and a leading dot or quote are troff's own.
QString Troff(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\e")).replace(QLatin1Char('-'), QLatin1String("\\-"));
    return text;
}

QString ManualItem(const QString& tag, const QString& text)
{
    return QStringLiteral(".TP 12\n.B %1\n%2\n").arg(Troff(tag), Troff(text));
}

}  // namespace

QStringList PartIds()
{
    QStringList ids;
    for (const ChipModel model : kChipModels) {
        ids << PartId(model);
    }
    return ids;
}

QStringList MemoryNames()
{
    QStringList names;
    for (const MemoryEntry& entry : MemoryTable()) {
        names << QLatin1String(entry.name);
    }
    return names;
}

QStringList FormatLetters()
{
    QStringList letters;
    for (const FormatEntry& entry : FormatTable()) {
        letters << QString(QLatin1Char(entry.letter));
    }
    return letters;
}

QStringList IspClockNames()
{
    return ClockNames(kIspClocks);
}

QStringList TargetClockNames()
{
    return ClockNames(kTargetClocks);
}

QString MemoryParts(Memory memory)
{
    QStringList with;
    std::array<int, 2> families{};  // parts of each family with the memory, less those without
    std::array<int, 2> sizes{};
    for (const ChipModel model : kChipModels) {
        const auto family = static_cast<std::size_t>(FamilyOf(model));
        ++sizes[family];
        if (MemoryOnModel(memory, model)) {
            with << PartId(model);
            ++families[family];
        }
    }
    if (with.size() == static_cast<qsizetype>(kChipModels.size())) {
        return {};
    }
    for (const Family family : {Family::Avr, Family::Series1882}) {
        const auto index = static_cast<std::size_t>(family);
        if (families[index] == sizes[index] && with.size() == families[index]) {
            return FamilyName(family);
        }
    }
    return with.join(QStringLiteral(", "));
}

QString ManualPartRows()
{
    QString rows;
    for (const ChipModel model : kChipModels) {
        const ChipInfo& chip = Chip(model);
        rows += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                    .arg(Troff(PartId(model)), Troff(ChipLabel(model)), FamilyName(chip.family), SizeText(chip.flashSize),
                         SizeText(chip.eepromSize));
    }
    return rows;
}

QString ManualMemoryItems()
{
    QString items;
    for (const MemoryEntry& entry : MemoryTable()) {
        QString text = CliText::tr(entry.description);
        if (entry.memory == Memory::UserArray) {
            text += QStringLiteral(", %1").arg(SizeText(kUserArraySize));
        }
        if (const QString parts = MemoryParts(entry.memory); !parts.isEmpty()) {
            text += QStringLiteral(" (%1)").arg(parts);
        }
        items += ManualItem(QLatin1String(entry.name), text);
    }
    return items;
}

QString ManualFormatItems()
{
    QString items;
    for (const FormatEntry& entry : FormatTable()) {
        items += ManualItem(QString(QLatin1Char(entry.letter)), CliText::tr(entry.description));
    }
    return items;
}

QString ManualClockList(const QStringList& clocks)
{
    QStringList bold;
    for (const QString& clock : clocks) {
        bold << QStringLiteral("\\fB%1\\fR").arg(Troff(clock));
    }
    const QString last = bold.takeLast();
    return bold.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// What -c takes: every programmer of the list, then the emulated one.
QStringList ProgrammerIds()
{
    QStringList ids;
    for (const ProgrammerEntry& entry : Programmers()) {
        ids.append(QLatin1String(entry.name));
    }
    ids.append(QLatin1String(kDryRunId));
    return ids;
}

QMap<QString, QString> ListValues()
{
    const QString space = QStringLiteral(" ");
    return {
        {QStringLiteral("PARTS"), PartIds().join(space)},
        {QStringLiteral("MEMORIES"), MemoryNames().join(space)},
        {QStringLiteral("FORMATS"), FormatLetters().join(space)},
        {QStringLiteral("ISP_CLOCKS"), IspClockNames().join(space)},
        {QStringLiteral("TARGET_CLOCKS"), TargetClockNames().join(space)},
        {QStringLiteral("PROGRAMMERS"), ProgrammerIds().join(space)},
        {QStringLiteral("PROGRAMMER_ID"), QLatin1String(kProgrammerId)},
        {QStringLiteral("DRY_RUN_ID"), QLatin1String(kDryRunId)},
        {QStringLiteral("MANUAL_PART_ROWS"), ManualPartRows()},
        {QStringLiteral("MANUAL_MEMORIES"), ManualMemoryItems()},
        {QStringLiteral("MANUAL_FORMATS"), ManualFormatItems()},
        {QStringLiteral("MANUAL_ISP_CLOCKS"), ManualClockList(IspClockNames())},
        {QStringLiteral("MANUAL_TARGET_CLOCKS"), ManualClockList(TargetClockNames())},
    };
}

QString FillTemplate(const QString& text, const QMap<QString, QString>& values, QStringList& unknown)
{
    static const QRegularExpression placeholder(QStringLiteral("@([A-Z][A-Z0-9_]*)@"));
    QString filled;
    qsizetype from = 0;
    QRegularExpressionMatchIterator matches = placeholder.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1);
        filled += text.mid(from, match.capturedStart() - from);
        if (values.contains(name)) {
            QString value = values.value(name);
            // A value that ends a line in the template does not bring a second line end.
            if (value.endsWith(QLatin1Char('\n')) && text.mid(match.capturedEnd(), 1) == u"\n") {
                value.chop(1);
            }
            filled += value;
        } else {
            filled += match.captured(0);
            unknown << name;
        }
        from = match.capturedEnd();
    }
    return filled + text.mid(from);
}

}  // namespace liron::cli
