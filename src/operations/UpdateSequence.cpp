#include "operations/UpdateSequence.h"

#include <algorithm>

namespace liron {

std::optional<std::size_t> ErasePoint(const UpdateSequence& sequence)
{
    if (sequence.eraseFirst) {
        return 0;
    }
    if (!sequence.autoErase) {
        return std::nullopt;
    }
    if (std::find(sequence.steps.begin(), sequence.steps.end(), StepKind::FlashWrite) == sequence.steps.end()) {
        return std::nullopt;
    }
    const auto firstWrite = std::find_if(sequence.steps.begin(), sequence.steps.end(), [](StepKind kind) {
        return kind == StepKind::FlashWrite || kind == StepKind::OtherWrite;
    });
    return static_cast<std::size_t>(firstWrite - sequence.steps.begin());
}

UpdateEnd RunUpdate(const UpdateSequence& sequence, UpdateHost& host)
{
    UpdateEnd end;
    const std::size_t count = sequence.steps.size();
    for (std::size_t step = 0; step < count; ++step) {
        if (!host.PrepareStep(step)) {
            end.ok = false;
            return end;
        }
    }
    const std::optional<std::size_t> erasePoint = ErasePoint(sequence);
    if (!host.Connect() || !host.CheckSignature() || !host.CheckLock(erasePoint.value_or(count))) {
        end.ok = false;
        return end;
    }
    for (std::size_t step = 0; step <= count; ++step) {
        if (erasePoint == step && !EraseAllowsWriting(host.Erase())) {
            end.ok = false;
            return end;
        }
        if (step == count) {
            break;
        }
        if (!host.RunStep(step)) {
            end.ok = false;
            return end;
        }
        ++end.stepsHeld;
    }
    return end;
}

}  // namespace liron
