#pragma once

#include "config/ConfigurationHost.h"
#include "config/LockEditor.h"

#include <cstdint>
#include <optional>

namespace liron {

class Programmer;

enum class LockWritePermission { Allowed, Denied, Refused };

// Early 1887ВЕ4У chips take a lock write only while clocked from the internal RC oscillator;
// the chips that do not need this are known by their signature. Other models are always allowed.
LockWritePermission LockWriteAllowed(ChipModel model, Programmer& programmer);

// Writes the lock byte composed from the lists. Every write, whatever its outcome, takes the
// write permission back. No closing LeaveProgrammingMode is sent.
void LockWrite(Programmer& programmer, LockEditorState& state, ConfigurationHost& host);
void LockVerify(Programmer& programmer, const LockEditorState& state, ConfigurationHost& host);
void LockRead(Programmer& programmer, LockEditorState& state, ConfigurationHost& host);

// The same operations on a lock byte given as a value (LockValueToWrite), with the same
// exchanges; a refused value touches nothing. The verify after a write is the host's RunVerify.
ConfigOutcome LockWriteValue(Programmer& programmer, std::uint8_t value, ConfigurationHost& host);
ConfigOutcome LockVerifyValue(Programmer& programmer, std::uint8_t value, ConfigurationHost& host);
ConfigOutcome LockReadValue(Programmer& programmer, ConfigurationHost& host);
// The lock byte alone, as a check before a run's work reads it: no progress or result line,
// only a refusal's report. None when the chip refuses programming.
std::optional<std::uint8_t> ReadChipLock(Programmer& programmer);

}  // namespace liron
