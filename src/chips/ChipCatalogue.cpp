#include "chips/ChipCatalogue.h"

namespace liron {

std::optional<ChipModel> ChipModelNamed(QStringView name)
{
    for (const ChipModel model : kChipModels) {
        for (const QString& known : {PartId(model), ListText(model), ChipLabel(model)}) {
            if (name.compare(known, Qt::CaseInsensitive) == 0) {
                return model;
            }
        }
    }
    return std::nullopt;
}

}  // namespace liron
