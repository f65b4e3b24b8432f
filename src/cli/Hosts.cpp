/*
 * Progress goes to the output as done and total, both shifted by base_, the length of the passes
 * already finished.
 */
#include "cli/Hosts.h"

#include <algorithm>

namespace liron::cli {

void PhaseProgress::Begin(const QString& memory, const QString& phase)
{
    output_.BeginPhase(memory, phase);
    base_ = 0;
    maximum_ = 0;
    minimum_ = 0;
    position_ = 0;
}

void PhaseProgress::SetMinimum(int minimum) { minimum_ = minimum; }

void PhaseProgress::SetMaximum(int maximum)
{
    // A range set after some progress starts another pass: after 0 to 4096, a second 4096 begins
    // at 4096 of 8192.
    if (position_ > minimum_) {
        base_ += maximum_ - minimum_;
        position_ = minimum_;
    }
    maximum_ = maximum;
    output_.Progress(base_ + position_ - minimum_, base_ + maximum_ - minimum_);
}

void PhaseProgress::SetPosition(int position)
{
    if (position <= position_) {
        return;
    }
    position_ = std::min(position, maximum_);
    output_.Progress(base_ + position_ - minimum_, base_ + maximum_ - minimum_);
}

}  // namespace liron::cli
