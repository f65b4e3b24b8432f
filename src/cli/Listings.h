#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace liron {
struct ProgrammerEntry;
struct UsbPlace;
}  // namespace liron

namespace liron::cli {

enum class Memory;

// Where a programmer is, as --list, the connect line and the production record name it: the
// default programmer as "usb:001:004", another kind with its row's name first ("NAME usb:001:005").
QString ProgrammerPortText(const ProgrammerEntry& entry, const UsbPlace& place);
// The same with its serial-number string after it, when it has one ("usb:001:004 serial A1").
QString AttachedProgrammerText(const ProgrammerEntry& entry, const UsbPlace& place,
                               const std::optional<std::string>& serial);

// The lists --help, the manual page and the bash completion give, made from the program's own
// tables (the chip catalogue, the memories and formats of -U, the clocks of the settings tab):
// a new chip reaches all three by its catalogue row.

QStringList PartIds();
QStringList MemoryNames();
QStringList FormatLetters();
QStringList IspClockNames();     // "2MHz", ..., "5kHz"
QStringList TargetClockNames();  // "4MHz", ..., "32kHz"
QStringList ProgrammerIds();     // what -c takes: the rows' names, then "dryrun"
// The parts that have the memory, translated: empty when every part has it, else "AVR family",
// "1882 series" or the part ids.
QString MemoryParts(Memory memory);

// The manual page's pieces, in troff: the rows of the parts table (tbl), the memories and
// the formats as tagged paragraphs, and a list of clocks in bold.
QString ManualPartRows();
QString ManualMemoryItems();
QString ManualFormatItems();
QString ManualClockList(const QStringList& clocks);

// The values of the @NAME@ placeholders the lists fill in, for FillTemplate.
QMap<QString, QString> ListValues();

// Replaces every @NAME@ of `text` with its value. A placeholder without a value is left as it
// is and named in `unknown`.
QString FillTemplate(const QString& text, const QMap<QString, QString>& values, QStringList& unknown);

}  // namespace liron::cli
