#include "operations/ImagePreparation.h"

#include "chips/ChipCatalogue.h"
#include "image/HexArray.h"
#include "link/Messages.h"
#include "link/StatusLog.h"
#include "operations/OperationFrame.h"
#include "operations/OperationHost.h"

#include <algorithm>

namespace liron {

bool RefreshFromFile(const WriteSource& source, const QString& fileName, StatusLog& log,
                     WindowImageHost& window)
{
    if (fileName.isEmpty()) {
        log.Clear();
        log.Append(Message::noFileNamed);
        source.imageEmpty = true;
        source.otherImageEmpty = true;
        return true;
    }
    if (!RereadForWrite(source.target, fileName, log,
                        [&window](const QString& message) { window.ShowErrorBox(message); })) {
        return false;
    }
    source.imageEmpty = false;
    source.otherImageEmpty = true;
    return true;
}

bool CellsHoldBytes(const HexArray& image, int imageSize, StatusLog& log)
{
    const auto shownEnd = static_cast<std::uint32_t>(std::max(image.DataRowCount(), 0) * kBytesPerRow);
    const auto imageEnd = static_cast<std::uint32_t>(imageSize);
    std::optional<std::uint32_t> invalid = image.FirstInvalidCell(0, shownEnd);
    if (!invalid && shownEnd < imageEnd) {
        invalid = image.FirstInvalidCell(shownEnd, imageEnd);
    }
    if (!invalid) {
        return true;
    }
    log.Clear();
    log.Append(InvalidCellLine(*invalid));
    return false;
}

}  // namespace liron
