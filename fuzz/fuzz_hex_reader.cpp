// Any bytes as the text of a HEX file: the reader must neither crash nor misplace what it
// reports as read, nor store anything beyond the image.
#include "image/CellText.h"
#include "image/HexArray.h"
#include "image/HexFile.h"
#include "image/ImageFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int kImageSize = 4096;
    const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const liron::MemoryKind memory : {liron::MemoryKind::Flash, liron::MemoryKind::Eeprom}) {
        liron::HexArray image;
        const auto outcome = liron::ReadHexText(text, kImageSize, memory, image);
        if (image.RowCount() != kImageSize / 16 + 1) {
            std::abort();
        }
        if (outcome.status == liron::ReadOutcome::Status::BadTypeField
            && !outcome.errorBoxText.endsWith("' is not a valid integer value")) {
            std::abort();
        }
        if (outcome.ok() && liron::ReadProblemLines(outcome).isEmpty() != outcome.Whole()) {
            std::abort();
        }
        // Only bytes are placed, and only inside the image.
        if (image.FirstInvalidCell(0, 0xffffffff) || !image.CellText(kImageSize).isEmpty()) {
            std::abort();
        }
        for (std::uint32_t address = 0; address < kImageSize; ++address) {
            const QString cell = image.CellText(address);
            if (!cell.isEmpty() && cell != liron::ByteToCellText(image.ByteAt(address))) {
                std::abort();
            }
        }
    }
    return 0;
}
