#include "production/SerialNumber.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace liron {

namespace {

std::optional<std::uint32_t> Address(const QString& text)
{
    const std::optional<std::uint64_t> value = NumberValue(text);
    if (!value || *value > 0xFFFFFFFFULL) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

// magnitude = magnitude * base + digit, most significant byte first.
void MultiplyAdd(QByteArray& magnitude, unsigned base, unsigned digit)
{
    unsigned carry = digit;
    for (qsizetype index = magnitude.size() - 1; index >= 0; --index) {
        const unsigned value = static_cast<unsigned char>(magnitude[index]) * base + carry;
        magnitude[index] = static_cast<char>(value & 0xFF);
        carry = value >> 8;
    }
    while (carry != 0) {
        magnitude.prepend(static_cast<char>(carry & 0xFF));
        carry >>= 8;
    }
}

// magnitude / divisor, returning the remainder.
unsigned DivideBy(QByteArray& magnitude, unsigned divisor)
{
    unsigned remainder = 0;
    for (char& byte : magnitude) {
        const unsigned value = (remainder << 8) | static_cast<unsigned char>(byte);
        byte = static_cast<char>(value / divisor);
        remainder = value % divisor;
    }
    const auto firstNonZero = std::find_if(magnitude.begin(), magnitude.end(), [](char c) { return c != 0; });
    magnitude.remove(0, firstNonZero - magnitude.begin());
    return remainder;
}

}  // namespace

std::optional<std::uint64_t> NumberValue(const QString& text)
{
    bool ok = false;
    const qulonglong value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toULongLong(&ok, 16)
                                                                                         : text.toULongLong(&ok, 10);
    return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

ParsedSerialField ParseSerialField(const QString& text)
{
    ParsedSerialField parsed;
    SerialField& field = parsed.field;
    const auto wrong = [&](const QString& why) {
        parsed.error = QCoreApplication::translate("LironCli", "--serial %1: %2").arg(text, why);
        return parsed;
    };
    QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 3 || parts.size() > 5) {
        return wrong(QCoreApplication::translate("LironCli", "expected MEMORY:ADDRESS:SIZE[:le|be][:bin|dec|hex]"));
    }
    if (parts[0] == u"flash") {
        field.memory = SerialField::Memory::Flash;
    } else if (parts[0] == u"eeprom") {
        field.memory = SerialField::Memory::Eeprom;
    } else {
        return wrong(QCoreApplication::translate("LironCli", "'%1' is not a memory for a serial number (flash or eeprom)").arg(parts[0]));
    }
    const std::optional<std::uint32_t> address = Address(parts[1]);
    if (!address) {
        return wrong(QCoreApplication::translate("LironCli", "'%1' is not an address").arg(parts[1]));
    }
    field.address = *address;
    bool sizeOk = false;
    field.size = parts[2].toInt(&sizeOk);
    if (!sizeOk || field.size < 1 || field.size > kLargestSerialField) {
        return wrong(QCoreApplication::translate("LironCli", "the size must be 1 to 16 bytes"));
    }
    for (qsizetype index = 3; index < parts.size(); ++index) {
        const QString& option = parts[index];
        if (option == u"le" || option == u"be") {
            field.bigEndian = option == u"be";
        } else if (option == u"bin") {
            field.encoding = SerialField::Encoding::Binary;
        } else if (option == u"dec") {
            field.encoding = SerialField::Encoding::Decimal;
        } else if (option == u"hex") {
            field.encoding = SerialField::Encoding::Hexadecimal;
        } else {
            return wrong(QCoreApplication::translate("LironCli", "'%1' is neither a byte order (le, be) nor a format (bin, dec, hex)").arg(option));
        }
    }
    return parsed;
}

std::optional<SerialNumber> SerialNumber::Parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    const bool hex = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString digits = hex ? trimmed.mid(2) : trimmed;
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    SerialNumber number;
    for (const QChar character : digits) {
        const int digit = character.isDigit() ? character.digitValue()
                          : hex && QStringLiteral("abcdef").contains(character.toLower())
                              ? character.toLower().unicode() - u'a' + 10
                              : -1;
        if (digit < 0 || character.unicode() > 0x7F) {
            return std::nullopt;
        }
        MultiplyAdd(number.magnitude, hex ? 16 : 10, static_cast<unsigned>(digit));
        if (number.magnitude.size() > kLargestSerialField) {
            return std::nullopt;
        }
    }
    const auto firstNonZero =
        std::find_if(number.magnitude.begin(), number.magnitude.end(), [](char c) { return c != 0; });
    number.magnitude.remove(0, firstNonZero - number.magnitude.begin());
    return number;
}

SerialNumber SerialNumber::Of(std::uint64_t value)
{
    SerialNumber number;
    for (; value != 0; value >>= 8) {
        number.magnitude.prepend(static_cast<char>(value & 0xFF));
    }
    return number;
}

QString SerialNumber::HexText(int bytes) const
{
    QByteArray padded(std::max<qsizetype>(0, bytes - magnitude.size()), '\0');
    padded += magnitude;
    return QStringLiteral("0x") + QString::fromLatin1(padded.toHex().toUpper());
}

QString SerialNumber::DecimalText() const
{
    QByteArray rest = magnitude;
    QString digits;
    while (!rest.isEmpty()) {
        digits.prepend(QChar(u'0' + DivideBy(rest, 10)));
    }
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

SerialBytes EncodeSerial(const SerialField& field, const SerialNumber& number)
{
    SerialBytes encoded;
    const auto size = static_cast<qsizetype>(field.size);
    const auto fieldSize = static_cast<int>(field.size);
    QByteArray text;
    switch (field.encoding) {
    case SerialField::Encoding::Binary:
        if (number.magnitude.size() > size) {
            encoded.error = QCoreApplication::translate("LironCli", "the serial number %1 does not fit in %n byte(s)",
                                                        nullptr, fieldSize)
                                .arg(number.DecimalText());
            return encoded;
        }
        encoded.bytes = QByteArray(size - number.magnitude.size(), '\0') + number.magnitude;
        if (!field.bigEndian) {
            std::reverse(encoded.bytes.begin(), encoded.bytes.end());
        }
        return encoded;
    case SerialField::Encoding::Decimal:
        text = number.DecimalText().toLatin1();
        break;
    case SerialField::Encoding::Hexadecimal:
        text = number.magnitude.toHex().toUpper();
        text.remove(0, std::find_if(text.begin(), text.end(), [](char c) { return c != '0'; }) - text.begin());
        if (text.isEmpty()) {
            text = "0";
        }
        break;
    }
    if (text.size() > size) {
        encoded.error = QCoreApplication::translate("LironCli", "the serial number %1 does not fit in %n digit(s)",
                                                    nullptr, fieldSize)
                            .arg(QString::fromLatin1(text));
        return encoded;
    }
    encoded.bytes = QByteArray(size - text.size(), '0') + text;
    return encoded;
}

}  // namespace liron
