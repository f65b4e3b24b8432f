#include "emulator/EmulatedChipFile.h"

#include "image/FileBytes.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cctype>
#include <optional>

namespace liron {

namespace {

QString ByteText(std::uint8_t value)
{
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
}

std::optional<std::uint8_t> ByteOf(const QJsonValue& value)
{
    QString text = value.toString();
    if (!text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    bool ok = false;
    const uint number = text.mid(2).toUInt(&ok, 16);
    if (!ok || number > 0xFF) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(number);
}

QString HexText(const std::uint8_t* bytes, std::size_t size)
{
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)).toHex());
}

// Fills the memory from the front with the hexadecimal string; what it does not cover stays.
bool TakeHex(const QJsonValue& value, std::uint8_t* bytes, std::size_t size)
{
    if (value.isUndefined()) {
        return true;
    }
    const QByteArray text = value.toString().toLatin1();
    const bool allHex = std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    if (!value.isString() || !allHex || text.size() % 2 != 0 || static_cast<std::size_t>(text.size() / 2) > size) {
        return false;
    }
    const QByteArray decoded = QByteArray::fromHex(text);
    std::copy(decoded.begin(), decoded.end(), bytes);
    return true;
}

}  // namespace

QString LoadEmulatedChip(const QString& fileName, EmulatedChip& chip)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot open %1: %2").arg(fileName, file.errorString());
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (document.isNull() || !document.isObject()) {
        return QStringLiteral("%1 is no emulated chip: %2").arg(fileName, error.errorString());
    }
    const QJsonObject object = document.object();
    const auto damaged = [&fileName](const char* key) {
        return QStringLiteral("%1: \"%2\" is damaged").arg(fileName, QLatin1String(key));
    };
    struct ByteField {
        const char* key;
        std::uint8_t* target;
    };
    const ByteField bytes[] = {{"fuseLow", &chip.fuseLow}, {"fuseHigh", &chip.fuseHigh},
                               {"fuseExtended", &chip.fuseExtended}, {"lock", &chip.lockBits}};
    for (const ByteField& field : bytes) {
        const QJsonValue value = object.value(QLatin1String(field.key));
        if (value.isUndefined()) {
            continue;
        }
        const std::optional<std::uint8_t> byte = ByteOf(value);
        if (!byte) {
            return damaged(field.key);
        }
        *field.target = *byte;
    }
    if (!TakeHex(object.value(QLatin1String("signature")), chip.signature.data(), chip.signature.size())) {
        return damaged("signature");
    }
    if (!TakeHex(object.value(QLatin1String("calibration")), chip.calibration.data(), chip.calibration.size())) {
        return damaged("calibration");
    }
    if (!TakeHex(object.value(QLatin1String("flash")), chip.flash.data(), chip.flash.size())) {
        return damaged("flash");
    }
    if (!TakeHex(object.value(QLatin1String("eeprom")), chip.eeprom.data(), chip.eeprom.size())) {
        return damaged("eeprom");
    }
    if (!TakeHex(object.value(QLatin1String("userArray")), chip.userArray.data(), chip.userArray.size())) {
        return damaged("userArray");
    }
    chip.refusesProgramming = object.value(QLatin1String("refusesProgramming")).toBool(false);
    // The crystal or clock on the chip's pins, in Hz; none when the file names none.
    if (const QJsonValue pins = object.value(QLatin1String("pinsClockHz")); pins.isDouble() && pins.toDouble() > 0) {
        chip.pinsClockHz = pins.toDouble();
    } else if (!pins.isUndefined()) {
        return damaged("pinsClockHz");
    }
    return {};
}

QString SaveEmulatedChip(const QString& fileName, const EmulatedChip& chip)
{
    QJsonObject object;
    object.insert(QLatin1String("signature"), HexText(chip.signature.data(), chip.signature.size()));
    object.insert(QLatin1String("calibration"), HexText(chip.calibration.data(), chip.calibration.size()));
    object.insert(QLatin1String("fuseLow"), ByteText(chip.fuseLow));
    object.insert(QLatin1String("fuseHigh"), ByteText(chip.fuseHigh));
    object.insert(QLatin1String("fuseExtended"), ByteText(chip.fuseExtended));
    object.insert(QLatin1String("lock"), ByteText(chip.lockBits));
    object.insert(QLatin1String("refusesProgramming"), chip.refusesProgramming);
    if (chip.pinsClockHz) {
        object.insert(QLatin1String("pinsClockHz"), *chip.pinsClockHz);
    }
    object.insert(QLatin1String("flash"), HexText(chip.flash.data(), chip.flash.size()));
    object.insert(QLatin1String("eeprom"), HexText(chip.eeprom.data(), chip.eeprom.size()));
    object.insert(QLatin1String("userArray"), HexText(chip.userArray.data(), chip.userArray.size()));
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // A run that fails half way must not leave half a chip behind.
    if (const QString reason = ReplaceFile(fileName, text); !reason.isEmpty()) {
        return QStringLiteral("cannot write %1: %2").arg(fileName, reason);
    }
    return {};
}

}  // namespace liron
