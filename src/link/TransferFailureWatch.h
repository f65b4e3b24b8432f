#pragma once

#include "link/ProgrammerLink.h"

namespace liron {

// An operation runs its exchanges to the end even when transfers fail, and its final clear
// removes their "ERR" lines; the result line alone would then present a failed write or a
// read filled with zeros as a success. The watch counts the failures of one operation so
// that a warning line can follow its result.
class TransferFailureWatch {
public:
    explicit TransferFailureWatch(const ProgrammerLink& link) : link_(link), start_(link.FailedTransfers()) {}

    long long Failures() const { return link_.FailedTransfers() - start_; }
    // Appends the warning when a transfer failed since the watch began.
    void WarnIfFailed(StatusLog& log) const;

private:
    const ProgrammerLink& link_;
    long long start_;
};

QString TransferFailureWarning(long long failures);

}  // namespace liron
