#pragma once

#include "chips/ChipCatalogue.h"
#include "cli/CommandLine.h"
#include "cli/TerminalCommands.h"
#include "config/FuseFields.h"
#include "link/UsbBackend.h"
#include "production/SerialNumber.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace liron::cli {

enum class Memory { Flash, Eeprom, UserArray, LowFuse, HighFuse, ExtendedFuse, ConfigByte, Lock, Signature, Calibration };
enum class MemoryOp { Read, Write, Verify };
enum class Format {
    Auto,           // a: Intel HEX, S-record, ELF or raw binary by content
    IntelHex,       // i
    RawBinary,      // r
    Immediate,      // m: the values are in the argument
    HexValues,      // h: 0xe1,0x12
    DecimalValues,  // d: 225,18
    SRecord,        // s
    Elf,            // e
};

// One -U operation, checked against the chip.
struct Update {
    QString argument;  // as given, for messages
    Memory memory;
    MemoryOp op;
    QString file;  // "-" is standard output
    Format format;
    std::vector<std::uint8_t> values;  // Immediate
    bool serialOnly = false;  // a write of nothing but the serial number (--serial alone)
    // The part has no such memory: the run says so and skips the update, as avrdude 7.2 does.
    bool partLacks = false;
    // A step of the terminal in the sequence: a command of -T, or (-t) the commands read
    // from standard input after every -U.
    std::optional<TerminalCommand> command;
    bool terminalInput = false;
    bool Terminal() const { return command.has_value() || terminalInput; }
};

// Everything the command line asks for, checked before any device is touched.
struct Plan {
    ChipModel model = ChipModel::Ve4u1887;
    std::vector<Update> updates;
    std::optional<UsbPlace> place;  // -P usb:BUS:DEVICE
    QString placeSerial;            // -P usb:SERIAL: how the serial-number string ends
    QString serialPort;             // -P DEVICE of a programmer on a serial port
    int baud = 0;                   // -b; 0: the programmer's own
    QString programmer;  // -c: a name of the list of programmers; empty: the one attached
    QString ispClockGiven;               // -B as given, for messages
    std::optional<double> ispClockHz;    // the frequency -B asks for; the programmer picks its setting
    std::optional<double> targetClockHz;
    // No -B, or -B auto: the ISP clock comes from the chip's clock fuses once it answers.
    bool ispClockAuto = false;
    std::optional<double> chipClockHz;  // --chip-clock: the chip's clock, over its fuses
    bool erase = false;
    bool autoErase = true;
    bool verify = true;
    bool noWrite = false;
    bool force = false;
    // Production: each chip's serial number goes into the image of one write.
    std::optional<SerialField> serial;
    std::size_t serialUpdate = 0;
    QString serialFile;
    std::optional<std::uint64_t> serialStart;
    QString record;
    bool loop = false;
    int loopCount = 0;
};

struct PlannedRun {
    Plan plan;
    QString error;  // a usage error: the one line to print
};

// The memories and formats of -U, in the order the help and the manual list them; each
// description is English, translated in the context LironCli.
// How the command line moves a memory's bytes: as an image through the memory operations
// (Flash, EEPROM, the user array), as values through the fuse and lock operations, or as the
// signature and the calibration bytes, read only.
enum class MemoryShape { Image, Value, Signature, Calibration };
// The parts that have a memory. A chip's only configuration byte is its "fuse", as avrdude
// names it; of several, each goes by its place.
enum class MemoryAvailability { All, HavingTheFuseByte, SingleConfigurationByte, Series1882, HavingCalibration };
// One row per memory, as avrdude describes its memories: everything the command line asks of
// one is answered here.
struct MemoryEntry {
    const char* name;
    Memory memory;
    const char* description;
    MemoryShape shape;
    int size;       // bytes; 0: the chip's Flash or EEPROM size
    FuseByte fuse;  // the configuration byte a fuse memory is
    MemoryAvailability parts;
};
const MemoryEntry& MemoryEntryOf(Memory memory);
std::span<const MemoryEntry> MemoryTable();
struct FormatEntry {
    char letter;
    Format format;
    const char* description;
};
std::span<const FormatEntry> FormatTable();
// True when the model has the memory.
bool MemoryOnModel(Memory memory, ChipModel model);
// A frequency as the command line writes one: "93.75kHz", "1.5MHz".
QString LatinFrequency(double hz);
// A frequency in the words and the decimal sign of the run's language: "62.5kHz", "62,5 кГц".
QString ShownFrequency(double hz);

PlannedRun MakePlan(const CommandLine& line);
// -B's rule: the frequency a clock value asks for ("93.75kHz", or avrdude's period in
// microseconds), none when it is not one.
std::optional<double> IspClockAsked(const QString& given);
// One of the target clock list's clocks, as --target-clock names it; none when it is not one.
std::optional<double> TargetClockAsked(const QString& given);
// A read's FILE[:FORMAT] as -U takes it, checked against the memory: the reason when it is not one.
QString ReadOutputFile(const QString& fileAndFormat, Update& update);
// The -P value as a place, or as the end of a serial-number string (empty when none); neither
// for plain "usb". False when it is not one of them.
bool ParsePort(const QString& port, std::optional<UsbPlace>& place, QString& serial);

// Names as the command line writes them.
QString MemoryName(Memory memory);
QString OpLetter(MemoryOp op);
// Bytes of the memory on the model.
int MemorySize(ChipModel model, Memory memory);
// Fuses, lock and signature: values, not an image.
inline bool IsByteMemory(Memory memory) { return MemoryEntryOf(memory).shape != MemoryShape::Image; }
// The fuse byte a fuse memory names; the low one for the configuration byte.
inline FuseByte FuseByteOf(Memory memory) { return MemoryEntryOf(memory).fuse; }
// A byte as the command line shows it: "0xe1".
QString ByteText(std::uint8_t value);

// The part list of -p ?: ids, names and memory sizes.
QString PartList();

}  // namespace liron::cli
