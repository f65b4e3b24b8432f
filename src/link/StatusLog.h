#pragma once

#include <QString>

namespace liron {

// Text colour of the whole status log; one colour applies to all lines at a time.
enum class LogColour { Black, Red };

// The status log at the foot of the main window. Every operation reports through it.
class StatusLog {
public:
    virtual ~StatusLog() = default;
    // A log that streams its lines (the command line's) cannot take them back: by default a
    // clear leaves them.
    virtual void Clear() {}
    virtual void Append(const QString& line) = 0;
    virtual void SetColour(LogColour colour) = 0;
};

// The eight lines appended when the chip refuses programming (or a clock/mode command fails).
// Where LeaveProgrammingMode falls around this report differs by operation, on purpose, and the
// operation tables pin each order: Flash and EEPROM writes, the erase and every compare leave
// before the report; Flash, EEPROM, fuse, lock and signature reads and the fuse write report
// first; the lock write's pre-check reports without leaving. Do not make them alike.
void ReportProgrammingRefused(StatusLog& log);

}  // namespace liron
