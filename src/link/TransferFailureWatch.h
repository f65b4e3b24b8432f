#pragma once

#include "link/ProgrammerLink.h"

namespace liron {

// An operation runs its exchanges to the end even when transfers fail, and its final clear
// removes their "ERR" lines; the result line alone would then present a failed write or a
// read filled with zeros as a success. The watch spans one operation: it counts the failures
// so that a warning line can follow the result, and when the operation was halted (the
// programmer stopped answering, or the user asked it to stop) it replaces whatever the
// operation ended with by the line that says so, on every way out.
class TransferFailureWatch {
public:
    explicit TransferFailureWatch(ProgrammerLink& link);
    ~TransferFailureWatch();
    TransferFailureWatch(const TransferFailureWatch&) = delete;
    TransferFailureWatch& operator=(const TransferFailureWatch&) = delete;

    long long Failures() const { return link_.FailedTransfers() - start_; }
    // Appends the warning when a transfer failed since the watch began.
    void WarnIfFailed(StatusLog& log) const;

private:
    ProgrammerLink& link_;
    long long start_;
};

QString TransferFailureWarning(long long failures);
// The line that ends a halted operation in place of its result.
QString HaltLine(Halt reason);

}  // namespace liron
