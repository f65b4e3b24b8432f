#pragma once

#include "cli/Output.h"
#include "link/ProgrammerLink.h"
#include "link/Messages.h"
#include "link/StatusLog.h"
#include "operations/OperationHost.h"

#include <functional>
#include <utility>

namespace liron::cli {

// The status log: every line an operation appends is printed; a clear removes nothing
// already printed. The window's advice to lower the clock after a compare that differs is
// left out unless `clockLikely` says that transfers failed: a mismatch on a clean line is the
// chip's or the file's, and the command line names its address and both bytes.
class PrintedLog final : public StatusLog {
public:
    PrintedLog(Output& output, std::function<bool()> clockLikely)
        : output_(output), clockLikely_(std::move(clockLikely))
    {
    }
    void Append(const QString& line) override
    {
        if ((line == Message::slowDown || line == Message::slowDownSpi) && !clockLikely_()) {
            return;
        }
        // The window's line names its check box; the result line names -e.
        if (line == Message::notErasedWrite) {
            return;
        }
        output_.Log(line, colour_);
    }
    void SetColour(LogColour colour) override { colour_ = colour; }

private:
    Output& output_;
    std::function<bool()> clockLikely_;
    LogColour colour_ = LogColour::Black;
};

// The operations' progress bar as one rising count per phase: a pass that starts again from
// 0 (the two sections of the 1887ВЕ7Т) adds to the count, and the final return to 0 is not
// shown.
class PhaseProgress final : public ProgressIndicator {
public:
    explicit PhaseProgress(Output& output) : output_(output) {}
    // A new phase begins: a bar of its own.
    void Begin(const QString& memory, const QString& phase);
    void SetMinimum(int minimum) override;
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;

private:
    Output& output_;
    long long base_ = 0;
    int maximum_ = 0;
    int minimum_ = 0;
    int position_ = 0;
};

// The error box, whose text goes into the log.
class QuietView final : public ConnectionView {
public:
    explicit QuietView(Output& output) : output_(output) {}
    void ShowErrorBox(const QString& message) override { output_.Log(message, LogColour::Red); }

private:
    Output& output_;
};

}  // namespace liron::cli
