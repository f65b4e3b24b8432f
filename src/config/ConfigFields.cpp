#include "config/ConfigFields.h"

#include "config/FuseEditor.h"
#include "config/FuseFields.h"
#include "config/LockEditor.h"

#include <algorithm>
#include <bit>

namespace liron {

namespace {

ConfigField BitField(const BitNames& names, std::optional<FuseByte> fuse, std::uint8_t mask)
{
    return {QLatin1String(names.field), fuse, mask,
            {{QLatin1String(names.programmed), 0}, {QLatin1String(names.unprogrammed), 1}}};
}

ConfigField ListField(const char* name, std::optional<FuseByte> fuse, std::uint8_t mask, ListEntries entries)
{
    ConfigField field{QLatin1String(name), fuse, mask, {}};
    for (const ListEntry& entry : entries) {
        field.values.push_back({QLatin1String(entry.name), field.ValueIn(entry.bits)});
    }
    return field;
}

// avrdude's one six-bit field over what the window splits in two lists: each clock source
// with each entry of the start-up list it loads.
ConfigField ClockField()
{
    ConfigField field{QStringLiteral("sut_cksel"), FuseByte::Low,
                      static_cast<std::uint8_t>(kClockSourceMask | kStartupMask), {}};
    for (const ClockSourceEntry& source : kClockSources) {
        for (const ListEntry& startup : StartupEntries(StartupListOf(source.group))) {
            field.values.push_back({QStringLiteral("%1_%2").arg(QLatin1String(source.name), QLatin1String(startup.name)),
                                    static_cast<std::uint8_t>(source.bits | startup.bits)});
        }
    }
    return field;
}

void SortFields(std::vector<ConfigField>& fields)
{
    for (ConfigField& field : fields) {
        std::sort(field.values.begin(), field.values.end(),
                  [](const ConfigValue& a, const ConfigValue& b) { return a.value < b.value; });
    }
    const auto byteRank = [](const ConfigField& field) { return field.fuse ? static_cast<int>(*field.fuse) : 3; };
    std::stable_sort(fields.begin(), fields.end(), [&](const ConfigField& a, const ConfigField& b) {
        return byteRank(a) != byteRank(b) ? byteRank(a) < byteRank(b) : a.Shift() < b.Shift();
    });
}

}  // namespace

int ConfigField::Shift() const { return std::countr_zero(static_cast<unsigned>(mask)); }

std::uint8_t ConfigField::ValueIn(std::uint8_t byte) const { return static_cast<std::uint8_t>((byte & mask) >> Shift()); }

std::uint8_t ConfigField::Placed(std::uint8_t byte, std::uint8_t value) const
{
    return static_cast<std::uint8_t>((byte & ~mask) | ((value << Shift()) & mask));
}

QString ConfigField::NameOf(std::uint8_t value) const
{
    for (const ConfigValue& entry : values) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return {};
}

std::vector<ConfigField> ConfigFieldsOf(ChipModel model)
{
    std::vector<ConfigField> fields;
    if (Is1882(model)) {
        fields.push_back(ListField("clksrc", FuseByte::Low, kSeries1882ClockMask, kSeries1882Clocks));
        fields.push_back(ListField("userpage", FuseByte::Low, kUserPageMask, kUserPages));
        fields.push_back(ListField("freqx2", FuseByte::Low, kFrequencyDoublingMask, kFrequencyDoublings));
        fields.push_back(ListField("spien", FuseByte::Low, kSerialProgrammingMask, kSerialProgrammings));
        fields.push_back(ListField("lb", std::nullopt, kProtectionLevelMask, kProtectionLevels));
        SortFields(fields);
        return fields;
    }
    const ChipInfo& chip = Chip(model);
    fields.push_back(ClockField());
    for (const CheckBoxBit& bit : kCheckBoxBits) {
        if (!HasFuseByte(model, bit.byte)) {
            continue;
        }
        const bool otherMeaning = chip.highFuseBoxes != HighFuseBoxes::DebugInterface
                                  && bit.compatibilityNames.field != nullptr;
        fields.push_back(BitField(otherMeaning ? bit.compatibilityNames : bit.names, bit.byte, bit.mask));
    }
    if (HasFuseByte(model, FuseByte::High) && chip.bootList) {
        fields.push_back(ListField("bootsz", FuseByte::High, kBootSizeMask, BootEntries(*chip.bootList)));
        fields.push_back(BitField(kSerialProgrammingEnableNames, FuseByte::High, kSerialProgrammingEnableBit));
    }
    for (const auto& [name, lock] : {std::pair{"lb", kLockModeField}, std::pair{"blb0", kApplicationField},
                                     std::pair{"blb1", kBootField}}) {
        fields.push_back(ListField(name, std::nullopt, lock.mask, lock.entries));
    }
    SortFields(fields);
    return fields;
}

}  // namespace liron
