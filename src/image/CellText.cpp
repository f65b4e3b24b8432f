#include "image/CellText.h"

namespace liron {

namespace {

// -1 for a character that is no hexadecimal digit.
int HexDigitValue(QChar character)
{
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

}  // namespace

QString FormatRowAddress(std::uint32_t address)
{
    // Row labels keep a five-digit column; longer addresses simply grow.
    return QStringLiteral("0x") + QString::number(address, 16).rightJustified(5, QLatin1Char('0'));
}

QString ByteToCellText(std::uint8_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const QChar text[2] = {QLatin1Char(digits[value >> 4]), QLatin1Char(digits[value & 0x0F])};
    return QString(text, 2);
}

bool IsInvalidCellText(const QString& text)
{
    // Empty and single-character texts stand for "00" and "0c".
    switch (text.size()) {
    case 0:
        return false;
    case 1:
        return HexDigitValue(text[0]) < 0;
    case 2:
        return HexDigitValue(text[0]) < 0 || HexDigitValue(text[1]) < 0;
    default:
        return true;
    }
}

std::uint8_t CellTextToByte(const QString& text)
{
    if (text.size() > 2) {
        return 0;
    }
    // Padded to two characters; a character that is no digit repeats the digit before it
    // (0 for the first), which is how "1G" comes to mean 0x11.
    int high = 0;
    int low = 0;
    if (text.size() == 2) {
        high = HexDigitValue(text[0]);
        if (high < 0) {
            high = 0;
        }
        low = HexDigitValue(text[1]);
        if (low < 0) {
            low = high;
        }
    } else if (text.size() == 1) {
        low = HexDigitValue(text[0]);
        if (low < 0) {
            low = 0;
        }
    }
    return static_cast<std::uint8_t>(high * 16 + low);
}

QString AddressText(std::uint32_t address)
{
    return QString::number(address, 16);
}

}  // namespace liron
