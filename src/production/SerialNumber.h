#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace liron {

// Where and how each chip of a batch gets its own number: SIZE bytes at ADDRESS of the Flash
// or the EEPROM, as a binary number (little- or big-endian) or as ASCII decimal or hexadecimal
// digits, most significant first and padded with zeros to SIZE.
struct SerialField {
    enum class Memory { Flash, Eeprom };
    enum class Encoding { Binary, Decimal, Hexadecimal };
    Memory memory = Memory::Eeprom;
    std::uint32_t address = 0;
    int size = 0;  // 1..16
    bool bigEndian = false;
    Encoding encoding = Encoding::Binary;
};

inline constexpr int kLargestSerialField = 16;

// A field's address, a counter's next number or step: decimal, or hexadecimal after "0x" (either
// case); none for anything else.
std::optional<std::uint64_t> NumberValue(const QString& text);

struct ParsedSerialField {
    SerialField field;
    QString error;  // why MEMORY:ADDRESS:SIZE[:le|be][:bin|dec|hex] was not taken
};
ParsedSerialField ParseSerialField(const QString& text);

// A serial number: its digits as given ("1000", "0x3F9"), any size a field can hold.
struct SerialNumber {
    // The value, most significant byte first, without leading zero bytes.
    QByteArray magnitude;

    // Decimal or 0x-hexadecimal digits; none for anything else.
    static std::optional<SerialNumber> Parse(const QString& text);
    static SerialNumber Of(std::uint64_t value);
    // "0x000003F9" as wide as the field (two digits per byte).
    QString HexText(int bytes) const;
    QString DecimalText() const;
};

// The bytes the field holds for the number, or the reason it does not fit.
struct SerialBytes {
    QByteArray bytes;
    QString error;
};
SerialBytes EncodeSerial(const SerialField& field, const SerialNumber& number);

}  // namespace liron
