#pragma once

#include <QString>

namespace liron {

// Text colour of the whole status log; one colour applies to all lines at a time.
enum class LogColour { Black, Red };

// The status log at the foot of the main window. Every operation reports through it.
class StatusLog {
public:
    virtual ~StatusLog() = default;
    virtual void Clear() = 0;
    virtual void Append(const QString& line) = 0;
    virtual void SetColour(LogColour colour) = 0;
};

// The eight lines appended when the chip refuses programming (or a clock/mode command fails).
void ReportProgrammingRefused(StatusLog& log);

}  // namespace liron
