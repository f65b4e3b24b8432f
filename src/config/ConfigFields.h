#pragma once

#include "chips/ChipCatalogue.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace liron {

// One named value of a field: its name and the field's value (the bits under the mask, shifted
// down to bit 0), as avrdude's `config` shows it.
struct ConfigValue {
    QString name;
    std::uint8_t value;
};

// A field of a fuse or lock byte by name, built from the configuration and protection tabs'
// own tables: the same masks, the same entries, one more column for the name.
struct ConfigField {
    QString name;
    std::optional<FuseByte> fuse;  // none: the lock byte
    std::uint8_t mask;
    std::vector<ConfigValue> values;  // ascending

    int Shift() const;
    std::uint8_t ValueIn(std::uint8_t byte) const;
    // The byte with this field set to `value` and its other bits kept.
    std::uint8_t Placed(std::uint8_t byte, std::uint8_t value) const;
    // The name of a value; empty for one no entry stands for.
    QString NameOf(std::uint8_t value) const;
};

// The fields of the model, byte by byte (low, high, extended, then the lock), each byte's from
// its lowest bit up, as avrdude lists them.
std::vector<ConfigField> ConfigFieldsOf(ChipModel model);

}  // namespace liron
