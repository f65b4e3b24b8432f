#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace liron {

// How a chip erase ended, as the steps after it must know.
enum class EraseResult {
    Erased,
    NotErased,  // the chip took no erase command (a 1887ВЕ4У of an early batch off its RC clock)
    Failed,     // not connected, refused, or a transfer failed: nothing says the chip is blank
    NotSent,    // nothing is written to the chip in this run (-n)
};

// Pages programmed over contents that were not erased are not the image: a Flash write may
// follow an erase only when the erase erased (or when nothing is written at all).
constexpr bool EraseAllowsWriting(EraseResult result)
{
    return result == EraseResult::Erased || result == EraseResult::NotSent;
}

// What a step of an update does, as far as the order of the update cares.
enum class StepKind { Read, Verify, FlashWrite, OtherWrite };

// One update of a chip: the steps the user named, in their order, and the erase asked for.
struct UpdateSequence {
    std::vector<StepKind> steps;
    bool eraseFirst = false;  // an erase before every step (-e)
    bool autoErase = true;    // with a Flash write, an erase just before the first write
};

// The step the erase runs before (steps.size(): after the last); none when no erase runs.
// A run with a Flash write erases just before its first write of anything, as avrdude does:
// what a fuse, lock or EEPROM write put there before the erase would be lost, and reads made
// before it see the chip as it was.
std::optional<std::size_t> ErasePoint(const UpdateSequence& sequence);

// A front end's part of an update. Each call does one thing, reports it as the front end
// reports, and says whether it held.
class UpdateHost {
public:
    virtual ~UpdateHost() = default;
    // Reads the input of a step (a file, values) before the programmer is touched.
    virtual bool PrepareStep(std::size_t step) = 0;
    virtual bool Connect() = 0;
    // Whether the chip is the model named (true when that cannot be told).
    virtual bool CheckSignature() = 0;
    // Whether the chip's lock lets the steps before the erase do their work (an erase unlocks
    // it). A locked chip answers as an unlocked one: only the lock byte tells.
    virtual bool CheckLock(std::size_t /*stepsBeforeErase*/) { return true; }
    // Reports the erase; the sequence judges its result.
    virtual EraseResult Erase() = 0;
    virtual bool RunStep(std::size_t step) = 0;
};

struct UpdateEnd {
    bool ok = true;
    std::size_t stepsHeld = 0;  // steps that ran and held
};

// One update, the same for every front end: every input read first, then the connection, the
// signature check, the lock check, and the steps in their order with the erase at its point, stopping at the
// first thing that fails. An erase that did not erase stops the update before anything is
// written over the chip.
UpdateEnd RunUpdate(const UpdateSequence& sequence, UpdateHost& host);

}  // namespace liron
