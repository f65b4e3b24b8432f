#pragma once

#include <QString>

#include <cstdint>

namespace liron {

// Text rules of the buffer grids.

// "0x" and five lower-case digits for every address below 1 MiB ("0x00000", "0x1fff0").
QString FormatRowAddress(std::uint32_t address);
// Two upper-case hexadecimal digits.
QString ByteToCellText(std::uint8_t value);
// True unless the text is empty, or one or two hexadecimal digits of either case.
bool IsInvalidCellText(const QString& text);
// Byte value of a cell text of at most two characters ("" -> 0, "7" -> 7, "1G" -> 0x11).
// A text of three or more characters has no byte value: callers check it first; 0 is returned.
std::uint8_t CellTextToByte(const QString& text);
// Lower-case hexadecimal without leading zeros, as addresses appear in messages ("1a3").
QString AddressText(std::uint32_t address);

}  // namespace liron
