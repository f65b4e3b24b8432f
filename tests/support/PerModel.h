#pragma once

#include "chips/ChipCatalogue.h"

#include <array>
#include <cstddef>
#include <utility>

namespace liron {

// A test table with one row per chip model, in the chip list's order. A model added to the
// catalogue without its row in such a table does not compile.
template <typename Row, std::size_t N>
std::array<Row, N> RowPerModel(Row (&&rows)[N])
{
    static_assert(N == kChipModelCount, "the table needs one row for every chip model");
    return std::to_array(std::move(rows));
}

}  // namespace liron
