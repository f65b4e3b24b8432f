#pragma once

// A chip model prints as its list text in failure messages and traces.
#include "chips/ChipCatalogue.h"

#include <ostream>

namespace liron {

inline std::ostream& operator<<(std::ostream& out, ChipModel model)
{
    return out << (IsValidModel(model) ? ListText(model).toStdString() : std::to_string(ListIndex(model)));
}

}  // namespace liron
