#pragma once

#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"
#include "operations/OperationHost.h"
#include "programmers/Programmer.h"

#include <QString>

namespace liron {

// Keeps an operation unavailable in the window for the whole run, nested operations included,
// and makes it available again on every way out. Without a window, nothing to do.
class UnavailableWhileRunning {
public:
    UnavailableWhileRunning(WindowImageHost* window, OperationKind operation) : window_(window), operation_(operation)
    {
        if (window_ != nullptr) {
            window_->SetOperationAvailable(operation_, false);
        }
    }
    ~UnavailableWhileRunning()
    {
        if (window_ != nullptr) {
            window_->SetOperationAvailable(operation_, true);
        }
    }
    UnavailableWhileRunning(const UnavailableWhileRunning&) = delete;
    UnavailableWhileRunning& operator=(const UnavailableWhileRunning&) = delete;

private:
    WindowImageHost* window_;
    OperationKind operation_;
};

// Reports the operation's outcome to the host on every way out: Stopped unless the
// operation sets another.
class OutcomeReport {
public:
    OutcomeReport(MemoryOperationsHost& host, OperationKind operation) : host_(host), operation_(operation) {}
    ~OutcomeReport() { host_.OperationFinished(operation_, outcome_); }
    OutcomeReport(const OutcomeReport&) = delete;
    OutcomeReport& operator=(const OutcomeReport&) = delete;

    void Set(OperationOutcome::Status status) { outcome_.status = status; }
    void SetMismatch(std::uint32_t address, std::uint8_t chipByte, std::uint8_t imageByte)
    {
        outcome_ = {OperationOutcome::Status::Mismatch, address, chipByte, imageByte};
    }

private:
    MemoryOperationsHost& host_;
    OperationKind operation_;
    OperationOutcome outcome_;
};

// The frame every memory operation runs in: the outcome reported on every way out, a stop when
// no programmer is connected, the operation unavailable while it runs and the failed transfers
// watched. `body(outcome, failures)` is the operation itself.
template <typename Body>
void RunMemoryOperation(ProgrammerLink& link, MemoryOperationsHost& host, WindowImageHost* window, OperationKind kind,
                        Body&& body)
{
    OutcomeReport outcome(host, kind);
    if (!link.RequireConnected()) {
        outcome.Set(OperationOutcome::Status::NotConnected);
        return;
    }
    const UnavailableWhileRunning running(window, kind);
    const TransferFailureWatch failures(link);
    body(outcome, failures);
}

// Enables programming as Programmer::EnterProgramming does, and marks the outcome
// refused when the chip refuses.
inline bool EnterProgramming(Programmer& programmer, OutcomeReport& outcome, RefusalOrder order)
{
    if (programmer.EnterProgramming(order)) {
        return true;
    }
    outcome.Set(OperationOutcome::Status::Refused);
    return false;
}

}  // namespace liron
