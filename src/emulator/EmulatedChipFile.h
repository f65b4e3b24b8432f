#pragma once

#include "emulator/EmulatedChip.h"

#include <QString>

namespace liron {

// The emulated chip kept in a JSON file between runs, so that a sequence of programs works
// on one chip: memories as hexadecimal strings, fuses and lock byte as "0x" bytes, the signature and the
// calibration bytes as hexadecimal strings ("calibration": "a1a2a3a4" unless given).
// Both return an empty text on success, otherwise the reason.
QString LoadEmulatedChip(const QString& fileName, EmulatedChip& chip);
QString SaveEmulatedChip(const QString& fileName, const EmulatedChip& chip);

}  // namespace liron
