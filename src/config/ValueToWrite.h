#pragma once

#include <QString>

#include <cstdint>

namespace liron {

// Why a configuration or lock value given by a caller is not written.
enum class ValueRefusal {
    None,
    DisablesSerialProgramming,  // the chip would no longer answer the programmer
    NotSettable,                // no setting of the tab stands for it: the write would send another byte
};

// A value given as a byte, taken through the tab's rules: decoded into its controls and
// composed again, exactly as the window would write it.
struct ValueToWrite {
    std::uint8_t written = 0xFF;  // the byte the write sends
    ValueRefusal refusal = ValueRefusal::None;
};

// The status log line of a refusal.
QString ValueRefusalLine(std::uint8_t value, const ValueToWrite& check);

}  // namespace liron
