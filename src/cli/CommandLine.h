#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace liron::cli {

// The options as given, in avrdude's habits: short options take their value joined or as the
// next argument (-pm128, -p m128), flags may be bundled (-eV), -U repeats and keeps its order.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool list = false;
    bool json = false;
    QString part;         // -p; empty when not given
    QString port;         // -P; empty when not given
    QStringList updates;  // -U, in order
    // -T: a terminal command, run in order with the -U around it.
    struct TerminalArgument {
        qsizetype updatesBefore;  // the -U given before it
        QString command;
    };
    std::vector<TerminalArgument> terminalCommands;
    bool terminal = false;     // -t: the terminal's commands from standard input
    bool erase = false;        // -e
    bool noAutoErase = false;  // -D
    bool noVerify = false;     // -V
    bool noWrite = false;      // -n
    bool force = false;        // -F
    int quiet = 0;             // -q, -qq
    int verbose = 0;           // -v, -vv
    QString ispClock;          // -B
    QString baud;              // -b: a serial programmer's baud rate
    QString targetClock;       // --target-clock
    QString chipClock;         // --chip-clock: the chip's own clock, as the user knows it
    QString programmer;        // -c: a name of the list of programmers; empty when not given
    bool emulate = false;      // --emulate[=FILE], or -c dryrun
    QString emulateFile;
    QString logFile;           // -l: the log lines go there as well
    // Production: a serial number per chip, a record of every chip, a loop over chips.
    QString serial;            // --serial MEMORY:ADDRESS:SIZE[:le|be][:bin|dec|hex]
    QString serialFile;        // --serial-file
    QString serialStart;       // --serial-start
    QString record;            // --record
    bool loop = false;         // --loop[=COUNT]
    int loopCount = 0;         // chips before the loop ends by itself; 0: until Ctrl-C
    // avrdude's options that mean nothing for this programmer, taken and ignored: one line each.
    QStringList ignored;
};

// The programmer ids -c takes besides the list of programmers' names: the Liron programmer's,
// and avrdude's id of an emulated one (an emulated Liron programmer).
inline constexpr const char* kProgrammerId = "liron";
inline constexpr const char* kDryRunId = "dryrun";

struct ParsedCommandLine {
    CommandLine line;
    QString error;  // a usage error: the one line to print
};

// `arguments` without the program name.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

// The text of --help, in 80 columns: each option's text is written on one line and broken
// here, the lists of the tables in it.
QString UsageText();
// What liron-cli alone prints: how it is called, and where to read on.
QString ShortUsageText();

// Breaks each line longer than `width` at a space; the rest of it goes on below under the
// line's text.
QString FitToWidth(const QString& text, int width);

}  // namespace liron::cli
