#pragma once

#include "chips/ChipCatalogue.h"
#include "cli/TerminalConfig.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace liron::cli {

enum class Memory;
enum class Format;

// The commands of the terminal (-t, -T), in avrdude's words.
enum class TerminalVerb {
    Nothing,  // an empty line or a comment
    Dump,     // dump and read
    Write,
    Erase,
    Flush,
    Abort,
    Signature,
    Part,
    Config,
    Help,
    Quit,
    Save,
    Include,
    Verbose,
    Quell,
    Sck,
    Fosc,     // the clock the programmer gives the chip, as --target-clock sets it
    Unsupported,  // a command of avrdude's that liron-cli's terminal does not have
};

// One command line of the terminal, checked against the chip before the programmer is touched.
struct TerminalCommand {
    QString line;  // as typed, for messages
    TerminalVerb verb = TerminalVerb::Nothing;
    std::optional<Memory> memory;           // dump without one goes on with the last memory
    std::optional<std::uint32_t> address;   // dump: where to start; write: where the data goes
    std::optional<std::uint32_t> length;    // dump: how many bytes
    std::vector<std::uint8_t> data;         // write: the bytes, in the order they go
    std::optional<ConfigRequest> config;    // config; with a value, `memory` is the field's byte
    QString file;                           // save, include; help: the command asked about
    std::optional<Format> format;           // save: as -U's letter, raw binary when none is given
    std::optional<int> level;               // verbose, quell: the new level; none shows it
    std::optional<double> clockHz;          // sck: the ISP clock asked for, as -B asks it; fosc: the target clock
};

struct ParsedTerminalCommand {
    TerminalCommand command;
    QString error;  // why the line is not a command: the one line to print
};

// `depth`: how many includes the line is within; the lines of an included file are checked with it.
ParsedTerminalCommand ParseTerminalCommand(const QString& line, ChipModel model, int depth = 0);

// The bytes of one data item of write, as avrdude 7.2 reads them: a number little-endian in
// as many bytes as its digits or its suffix (HH, H or S, L, LL) ask, a character 'c', or a
// string "..." with its closing NUL. Empty with `error` set when the item is none of these.
std::vector<std::uint8_t> DataItemBytes(const QString& item, QString& error);

// avrdude's hex and ASCII layout of `bytes` read from `address`: 16 a line, the address in
// four hex digits (five above 64 KiB), the bytes in two groups of eight, then the printable
// characters between bars.
QString DumpLines(std::uint32_t address, std::span<const std::uint8_t> bytes, int memorySize);

// The lines of help: each command and what it does; only the line of `command` when one is named.
QString TerminalHelpText(const QString& command = {});

}  // namespace liron::cli
