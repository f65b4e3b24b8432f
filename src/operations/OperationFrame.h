#pragma once

#include "operations/OperationHost.h"

#include <QString>

namespace liron {

// Keeps an operation's button disabled for the whole run, nested operations included, and
// enables it again on every way out.
class ButtonDisabledWhileRunning {
public:
    ButtonDisabledWhileRunning(MemoryOperationsHost& host, OperationButton button) : host_(host), button_(button)
    {
        host_.SetButtonEnabled(button_, false);
    }
    ~ButtonDisabledWhileRunning() { host_.SetButtonEnabled(button_, true); }
    ButtonDisabledWhileRunning(const ButtonDisabledWhileRunning&) = delete;
    ButtonDisabledWhileRunning& operator=(const ButtonDisabledWhileRunning&) = delete;

private:
    MemoryOperationsHost& host_;
    OperationButton button_;
};

// Reports the operation's outcome to the host on every way out: Stopped unless the
// operation sets another.
class OutcomeReport {
public:
    OutcomeReport(MemoryOperationsHost& host, OperationButton operation) : host_(host), operation_(operation) {}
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
    OperationButton operation_;
    OperationOutcome outcome_;
};

// What a Flash read fills the image with before the chip's bytes arrive.
inline const QString kReadFill = QStringLiteral("FF");

}  // namespace liron
