#include "operations/ImagePreparation.h"

#include "chips/ChipCatalogue.h"
#include "image/HexArray.h"
#include "link/StatusLog.h"
#include "operations/OperationFrame.h"
#include "operations/OperationHost.h"

#include <QFileInfo>

#include <algorithm>

namespace liron {

bool RefreshFromFile(const WriteSource& source, const QString& fileName, StatusLog& log,
                     MemoryOperationsHost& host)
{
    if (fileName.isEmpty()) {
        log.Clear();
        log.Append(OperationText::noFileNamed);
        source.imageEmpty = true;
        source.otherImageEmpty = true;
        return true;
    }
    const ImageFileKind kind = FileKindForRefresh(fileName, source.memory);
    // A file that cannot be read leaves the image as it was.
    if (kind != ImageFileKind::Unrecognised && QFileInfo(fileName).isReadable()) {
        PrepareImage(source.image, source.imageSize, source.fillText);
    }
    const ReadOutcome outcome = ReadImageFile(kind, fileName, source.imageSize, source.memory, source.image);
    switch (outcome.status) {
    case ReadOutcome::Status::CannotOpen:
        log.Clear();
        log.Append(CannotOpenFileLine(fileName));
        return false;
    case ReadOutcome::Status::BadTypeField:
        host.ShowErrorBox(outcome.errorBoxText);
        return false;
    case ReadOutcome::Status::Ok:
        break;
    }
    if (!outcome.Whole()) {
        log.Clear();
        for (const QString& line : ReadProblemLines(outcome)) {
            log.Append(line);
        }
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
