#pragma once

#include "chips/ChipCatalogue.h"
#include "config/ConfigFields.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace liron::cli {

enum class Memory;

// What one `config` line asks: the fields it names and, for NAME=VALUE, the value to set.
struct ConfigRequest {
    std::vector<std::size_t> fields;     // indices into ConfigFieldsOf(model), in its order
    bool listValues = false;             // NAME=: every value of the field
    std::optional<std::uint8_t> value;   // NAME=VALUE or NAME=NUMBER
    bool byByte = false;                 // -f: a header for each byte
    bool all = false;                    // -a: every value of every field, with masks
    int verbose = 0;                     // -v: a description above each field
};

// The arguments of config after the command's name, checked against the model's fields: the
// line that says what is wrong, or nothing.
QString ParseConfig(const QStringList& arguments, ChipModel model, ConfigRequest& request);

// The memory (lfuse, hfuse, efuse, fuse or lock) that holds the field.
Memory ConfigMemory(ChipModel model, const ConfigField& field);

// The listing avrdude 7.2's config prints for the request: one `config NAME=VALUE # NUMBER`
// line per field that can be fed back. `byteOf` reads the byte of a field; none when the read
// failed, and that field and the rest of its byte are left out.
QString ConfigListing(ChipModel model, const ConfigRequest& request,
                      const std::function<std::optional<std::uint8_t>(Memory)>& byteOf);

}  // namespace liron::cli
