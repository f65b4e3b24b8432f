#pragma once

#include "operations/OperationHost.h"

#include <QString>

namespace liron {

// Keeps an operation unavailable for the whole run, nested operations included, and makes it
// available again on every way out.
class UnavailableWhileRunning {
public:
    UnavailableWhileRunning(MemoryOperationsHost& host, OperationKind operation) : host_(host), operation_(operation)
    {
        host_.SetOperationAvailable(operation_, false);
    }
    ~UnavailableWhileRunning() { host_.SetOperationAvailable(operation_, true); }
    UnavailableWhileRunning(const UnavailableWhileRunning&) = delete;
    UnavailableWhileRunning& operator=(const UnavailableWhileRunning&) = delete;

private:
    MemoryOperationsHost& host_;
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

// What a Flash read fills the image with before the chip's bytes arrive.
inline const QString kReadFill = QStringLiteral("FF");

}  // namespace liron
