/*
 * Turns the words of a config command into a checked request and, separately, turns a request plus
 * the bytes of the chip into the text to print. ParseConfig fills the ConfigRequest: options
 * first, then the fields the pattern names, then a value checked by ParseValue, each failure
 * returned as the message and success as an empty string. ConfigListing takes that request, gets
 * each byte through a callback and lets Listing build the text. Fields pass between the two as
 * indices into ConfigFieldsOf, so both calls need the same chip model. Nothing here writes to the
 * chip.
 */
#include "cli/TerminalConfig.h"

#include "cli/Plan.h"
#include "cli/Texts.h"
#include "config/FuseEditor.h"
#include "config/LockEditor.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <bit>

namespace liron::cli {

namespace {

// Values whose names differ in length by no more than this are padded to one width, as avrdude
// aligns them.
constexpr qsizetype kMostPadding = 10;

// Both pointers are to string literals. The description is kept untranslated, since the table is
// built at compile time, and DescriptionOf translates it on each lookup.
struct FieldDescription {
    const char* name;
    const char* description;
};

// What each field is, for -v and -a; English, translated in the context LironCli.
constexpr std::array<FieldDescription, 19> kDescriptions = {{
    {"sut_cksel", QT_TRANSLATE_NOOP("LironCli", "Clock source and start-up time")},
    {"boden", QT_TRANSLATE_NOOP("LironCli", "Brown-out detection")},
    {"bodlevel", QT_TRANSLATE_NOOP("LironCli", "Brown-out detection level")},
    {"bootrst", QT_TRANSLATE_NOOP("LironCli", "Where a reset starts the program")},
    {"bootsz", QT_TRANSLATE_NOOP("LironCli", "Size of the boot loader section")},
    {"eesave", QT_TRANSLATE_NOOP("LironCli", "The EEPROM at a chip erase")},
    {"ckopt", QT_TRANSLATE_NOOP("LironCli", "Oscillator amplitude")},
    {"spien", QT_TRANSLATE_NOOP("LironCli", "Serial programming")},
    {"jtagen", QT_TRANSLATE_NOOP("LironCli", "JTAG interface")},
    {"ocden", QT_TRANSLATE_NOOP("LironCli", "On-chip debugging")},
    {"wdton", QT_TRANSLATE_NOOP("LironCli", "Watchdog timer")},
    {"m103c", QT_TRANSLATE_NOOP("LironCli", "ATmega103 compatibility")},
    {"s8535c", QT_TRANSLATE_NOOP("LironCli", "AT90S8535 compatibility")},
    {"lb", QT_TRANSLATE_NOOP("LironCli", "Lock of the memories")},
    {"blb0", QT_TRANSLATE_NOOP("LironCli", "Boot lock of the application section")},
    {"blb1", QT_TRANSLATE_NOOP("LironCli", "Boot lock of the boot loader section")},
    {"clksrc", QT_TRANSLATE_NOOP("LironCli", "Clock source")},
    {"userpage", QT_TRANSLATE_NOOP("LironCli", "User page")},
    {"freqx2", QT_TRANSLATE_NOOP("LironCli", "Frequency doubling")},
}};

// Searches the table from the front and falls back to the field's own name, so a field without an
// entry still gets a heading.
QString DescriptionOf(const QString& name)
{
    for (const FieldDescription& entry : kDescriptions) {
        if (name == QLatin1String(entry.name)) {
            return CliText::tr(entry.description);
        }
    }
    return name;
}

// A name matches a pattern that begins it or, with * or ?, a wildcard pattern of all of it;
// avrdude takes both.
bool Matches(const QString& name, const QString& pattern)
{
    // The regular expression is anchored at both ends, so "boots?" matches bootsz but "boot?" does
    // not match bootrst. Without a wildcard the pattern need only be a prefix, and an empty one
    // matches every name.
    if (pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'))) {
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch();
    }
    return name.startsWith(pattern);
}

// The indices of what the pattern names: the one named exactly, else every match.
template <typename Item, typename NameOf>
std::vector<std::size_t> Matching(const std::vector<Item>& items, const QString& pattern, NameOf nameOf)
{
    std::vector<std::size_t> found;
    for (std::size_t index = 0; index < items.size(); ++index) {
        // An exact name wins at once and drops the prefix matches collected so far, so a name that
        // also begins a longer one can still be chosen. On a chip with both boden and bodlevel,
        // "bod" gives two indices and "bodl" one.
        if (nameOf(items[index]) == pattern) {
            return {index};
        }
        if (Matches(nameOf(items[index]), pattern)) {
            found.push_back(index);
        }
    }
    return found;
}

// The indices must come from this same list of fields; they are used without a range check.
QString NamesOf(const std::vector<ConfigField>& fields, const std::vector<std::size_t>& indices)
{
    QStringList names;
    for (const std::size_t index : indices) {
        names << fields[index].name;
    }
    return names.join(QStringLiteral(", "));
}

// Gives nothing when the text is not wholly a number, is negative or does not fit 32 bits;
// ParseValue then takes it for a name. "0b101" gives 5, "0x1f" 31 and "010" 8.
std::optional<std::uint32_t> ReadNumber(QString text)
{
    int base = 0;  // 0x hexadecimal, 0 octal or decimal, as C reads them
    // The prefix is cut off because the conversion with an explicit base 2 gets digits alone. A
    // bare "0b" leaves an empty text, which fails to convert.
    if (text.startsWith(QLatin1String("0b"), Qt::CaseInsensitive)) {
        base = 2;
        text.remove(0, 2);
    }
    bool ok = false;
    const std::uint32_t value = text.toUInt(&ok, base);
    return ok ? std::optional<std::uint32_t>(value) : std::nullopt;
}

// Returns the message of a refusal, or an empty string. request.value may already be set when a
// refusal by the rules comes back, so the caller must look at the message before using the
// request.
QString ParseValue(const ConfigField& field, const QString& text, ChipModel model, ConfigRequest& request)
{
    // The mask moved down to bit 0 is the highest value the field holds: mask 0x0E with a shift of
    // 1 gives 7, so 8 is refused.
    const std::uint8_t largest = field.mask >> field.Shift();
    if (const std::optional<std::uint32_t> number = ReadNumber(text)) {
        if (*number > largest) {
            return CliText::tr("%1=%2: %1 takes 0 to %3").arg(field.name, text).arg(largest);
        }
        request.value = static_cast<std::uint8_t>(*number);
    } else {
        // Names follow the same matching as fields, so an unambiguous beginning or a wildcard is
        // enough. Anything but exactly one match is refused, with every value name listed.
        const std::vector<std::size_t> found = Matching(field.values, text, [](const ConfigValue& value) { return value.name; });
        if (found.size() != 1) {
            QStringList names;
            for (const ConfigValue& value : field.values) {
                names << value.name;
            }
            return (found.empty() ? CliText::tr("%1=%2: %1 has no such value; its values are: %3")
                                  : CliText::tr("%1=%2: more than one value of %1 begins so; its values are: %3"))
                .arg(field.name, text, names.join(QStringLiteral(", ")));
        }
        request.value = field.values[found.front()].value;
    }
    // The tab's rules refuse here already what they refuse whatever the other bits of the
    // byte: serial programming disabled, a value no setting stands for. The write refuses the rest.
    ValueToWrite check;
    // The other bits of the byte come from a freshly laid out editor state, not from the chip,
    // which is not read here. Only the bits of this field are replaced before the rules judge the
    // whole byte.
    if (field.fuse) {
        FuseEditorState state;
        LayoutFuseEditor(model, state);
        const std::uint8_t composed = FuseBytesToWrite(model, state).Of(*field.fuse);
        check = FuseValueToWrite(model, *field.fuse, field.Placed(composed, *request.value));
    } else {
        LockEditorState state;
        LayoutProtectionTab(FamilyOf(model), state);
        check = LockValueToWrite(FamilyOf(model), field.Placed(ComposeLockByte(state), *request.value));
    }
    switch (check.refusal) {
    case ValueRefusal::DisablesSerialProgramming:
        return CliText::tr("%1=%2 would disable serial programming, after which the programmer could not reach the "
                           "chip: not written")
            .arg(field.name, text);
    case ValueRefusal::NotSettable:
        return CliText::tr("%1=%2: no setting of the chip stands for this value of %1: not written").arg(field.name, text);
    case ValueRefusal::None:
        break;
    }
    return {};
}

// Pads with leading zeros to `digits`: 5 in four digits is 0101.
QString Binary(std::uint8_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 2, QLatin1Char('0'));
}

// Collects the text of one listing. It holds the request by reference, so the request must outlive
// it.
struct Listing {
    const ConfigRequest& request;
    QString text;
    // Set by ConfigListing after each field; it keeps blank separator lines from appearing ahead
    // of the first one.
    bool printed = false;

    // Builds what follows the # on a value's line. `widest` is the largest value in the block and
    // sets the column: with 12 as the widest, 3 is printed with a space before it.
    QString Comment(const ConfigField& field, bool named, std::uint8_t value, int widest) const
    {
        QString comment = named ? QStringLiteral("%1").arg(value, widest >= 100 ? 3 : widest >= 10 ? 2 : 1)
                                : QStringLiteral("reserved");
        const unsigned largest = field.mask >> field.Shift();
        // The test is true only when the field has more than one bit: 7 & 6 is 6, but 1 & 0 is 0.
        // A single bit gains nothing from binary, and a field filling the whole byte is left out
        // too. The digit count is the field's width, three for 7.
        if ((largest & (largest - 1)) != 0 && field.mask != 0xFF && (request.all || request.verbose > 0)) {
            comment += QStringLiteral(" = 0b") + Binary(value, std::bit_width(largest));
        }
        if (request.all) {
            // Shows the value in its place in the byte and the shift that brings it back: value 2
            // with a shift of 1 becomes 0x04>>1.
            comment += QStringLiteral(" = 0x%1>>%2")
                           .arg(static_cast<unsigned>(value << field.Shift()), 2, 16, QLatin1Char('0'))
                           .arg(field.Shift());
        }
        return comment;
    }

    // All four texts are filled in by one arg call, so a percent sign inside one of them is not
    // taken for a placeholder.
    void Line(const QString& prefix, const ConfigField& field, const QString& value, qsizetype width,
              const QString& comment)
    {
        text += QStringLiteral("%1 %2=%3 # %4\n").arg(prefix, field.name, value.leftJustified(width), comment);
    }

    // Writes one field. `current` is already shifted down to bit 0.
    void Field(const ConfigField& field, std::uint8_t current)
    {
        const bool everyValue = request.listValues || request.all;
        const QString currentName = field.NameOf(current);
        const QString shown = currentName.isEmpty() ? QString::number(current) : currentName;
        if (request.verbose > 0) {
            text += QStringLiteral("# %1\n").arg(DescriptionOf(field.name));
        }
        qsizetype shortest = shown.size();
        qsizetype longest = shown.size();
        // Starting from the current value keeps the column wide enough even when that value has no
        // name and so is not in the list.
        int widest = current;
        if (everyValue) {
            for (const ConfigValue& value : field.values) {
                widest = std::max<int>(widest, value.value);
                shortest = std::min(shortest, value.name.size());
                longest = std::max(longest, value.name.size());
            }
        }
        // Names of 4 to 14 characters are all padded to 14; with one of 15 the width drops to 1,
        // which pads nothing. An unnamed current value counts with the length of its number.
        const qsizetype width = longest <= shortest + kMostPadding ? longest : 1;
        if (everyValue) {
            for (const ConfigValue& value : field.values) {
                // Only the current value's line is a live config command; the others begin with #
                // and so read as comments.
                Line(value.value == current ? QStringLiteral("config") : QStringLiteral("# conf"), field, value.name,
                     width, Comment(field, true, value.value, widest));
            }
            // A named current value was printed in the loop. An unnamed one was not, so it goes on
            // to the line below, shown as a number and marked reserved.
            if (!currentName.isEmpty()) {
                return;
            }
        }
        Line(QStringLiteral("config"), field, shown, width, Comment(field, !currentName.isEmpty(), current, widest));
    }

    // Starts the block of one memory byte.
    void Header(const QString& memory, bool lock, std::uint8_t value, std::uint8_t mask)
    {
        if (printed) {
            text += QLatin1Char('\n');
        }
        QString title = QStringLiteral("%1 %2 value 0x%3")
                            .arg(lock ? QStringLiteral("Lock bits") : QStringLiteral("Fuse"), memory)
                            .arg(value, 2, 16, QLatin1Char('0'));
        if (mask != 0xFF) {
            title += QStringLiteral(" mask 0x%1").arg(mask, 2, 16, QLatin1Char('0'));
        }
        // The ruler is two longer than the title to cover the "# " before it.
        text += QString(title.size() + 2, QLatin1Char('#')) + QStringLiteral("\n# ") + title + QLatin1Char('\n');
        // With -a, ConfigListing begins each field with its own # line, so one here would be
        // doubled.
        if (!request.all) {
            text += QStringLiteral("#\n");
        }
    }
};

}  // namespace

// The order of the tests matters: a field without a fuse byte belongs to the lock byte, and on an
// 1882 every other field lies in the one configuration byte, whichever fuse byte it names.
Memory ConfigMemory(ChipModel model, const ConfigField& field)
{
    if (!field.fuse) {
        return Memory::Lock;
    }
    if (Is1882(model)) {
        return Memory::ConfigByte;
    }
    switch (*field.fuse) {
    case FuseByte::Low:
        return Memory::LowFuse;
    case FuseByte::High:
        return Memory::HighFuse;
    case FuseByte::Extended:
        break;
    }
    return Memory::ExtendedFuse;
}

// Adds to `request` rather than resetting it, so the caller should pass a fresh one. Options may
// stand before or after the field.
QString ParseConfig(const QStringList& arguments, ChipModel model, ConfigRequest& request)
{
    QStringList items;
    for (const QString& argument : arguments) {
        // A lone "-" is kept as an item, not an option.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() == 1) {
            items << argument;
            continue;
        }
        // Letters can be joined: "-av" sets both, and "-vv" counts to 2.
        for (const QChar option : argument.mid(1)) {
            switch (option.toLatin1()) {
            case 'v':
                ++request.verbose;
                break;
            case 'a':
                request.all = true;
                request.byByte = true;
                break;
            case 'f':
                request.byByte = true;
                break;
            default:
                return CliText::tr("-%1: config takes -f, -a and -v; usage: config [-f|-a] [-v] [FIELD[=VALUE]]")
                    .arg(option);
            }
        }
    }
    if (items.size() > 1 || (request.all && !items.isEmpty())) {
        return CliText::tr("usage: config [-f|-a] [-v] [FIELD[=VALUE]] (-a lists every field)");
    }
    const std::vector<ConfigField> fields = ConfigFieldsOf(model);
    // No item means every field, by way of the wildcard.
    QString item = items.isEmpty() ? QStringLiteral("*") : items.front();
    const qsizetype equals = item.indexOf(QLatin1Char('='));
    QString value;
    if (equals >= 0) {
        value = item.mid(equals + 1);
        item.truncate(equals);
        // "lb=" asks for the list of values, "lb" for the current one alone, and "lb=3" sets it.
        request.listValues = value.isEmpty();
    }
    request.fields = Matching(fields, item, [](const ConfigField& field) { return field.name; });
    std::vector<std::size_t> everyField(fields.size());
    for (std::size_t index = 0; index < fields.size(); ++index) {
        everyField[index] = index;
    }
    // The empty name is refused by itself because "=3" would otherwise match every field as an
    // empty prefix.
    if (request.fields.empty() || item.isEmpty()) {
        return CliText::tr("%1: no such field on the %2; its fields are: %3")
            .arg(item, ChipLabel(model), NamesOf(fields, everyField));
    }
    // Showing may cover several fields, so this return comes before the demand for a single one.
    if (value.isEmpty()) {
        return {};
    }
    if (request.fields.size() > 1) {
        return CliText::tr("%1: more than one field begins so (%2): name one to set it")
            .arg(item, NamesOf(fields, request.fields));
    }
    return ParseValue(fields[request.fields.front()], value, model, request);
}

// byteOf is asked once for each field, so several times for a memory that holds several fields. A
// field whose byte it cannot give is left out of the text.
QString ConfigListing(ChipModel model, const ConfigRequest& request,
                      const std::function<std::optional<std::uint8_t>(Memory)>& byteOf)
{
    const std::vector<ConfigField> fields = ConfigFieldsOf(model);
    Listing listing{request, {}};
    std::optional<Memory> lastMemory;
    for (const std::size_t index : request.fields) {
        const ConfigField& field = fields[index];
        const Memory memory = ConfigMemory(model, field);
        const std::optional<std::uint8_t> byte = byteOf(memory);
        if (!byte) {
            continue;
        }
        // A header comes whenever the memory differs from that of the last field shown, so fields
        // of one byte have to be adjacent in the list to share one.
        if (request.byByte && lastMemory != memory) {
            std::uint8_t mask = 0;
            // The mask joins all of the chip's fields in this byte, not just those requested: 0x0F
            // and 0xC0 give 0xCF.
            for (const ConfigField& other : fields) {
                mask |= ConfigMemory(model, other) == memory ? other.mask : 0;
            }
            listing.Header(MemoryName(memory), !field.fuse, *byte, mask);
        }
        lastMemory = memory;
        if (request.all) {
            listing.text += QStringLiteral("#\n# Mask 0x%1 %2\n")
                                .arg(field.mask, 2, 16, QLatin1Char('0'))
                                .arg(DescriptionOf(field.name));
        } else if (listing.printed && (request.listValues || request.verbose > 1)) {
            listing.text += QLatin1Char('\n');
        }
        listing.Field(field, field.ValueIn(*byte));
        listing.printed = true;
    }
    return listing.text;
}

}  // namespace liron::cli
