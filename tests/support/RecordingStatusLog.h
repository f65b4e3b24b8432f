#pragma once

#include "link/ProgrammerLink.h"
#include "link/StatusLog.h"
#include "support/QtPrinters.h"

#include <QString>
#include <QStringList>

namespace liron::testing {

// A status log that keeps its lines and colour for assertions.
class RecordingStatusLog final : public StatusLog {
public:
    void Clear() override { lines.clear(); }
    void Append(const QString& line) override { lines.append(line); }
    void SetColour(LogColour newColour) override { colour = newColour; }

    QStringList lines;
    LogColour colour = LogColour::Black;
};

// Records the connect picture and error boxes.
class RecordingConnectionView final : public ConnectionView {
public:
    void ShowProgrammerFound(bool programmerFound) override { picture = programmerFound ? 1 : 0; }
    void ShowErrorBox(const QString& message) override { errorBoxes.append(message); }

    int picture = -1;
    QStringList errorBoxes;
};

// The eight refusal lines as the user reads them, for comparisons.
QStringList RefusalLines();

}  // namespace liron::testing
