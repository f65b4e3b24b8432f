// Any bytes as the text of a HEX file: the reader must neither crash nor misplace what it
// reports as read.
#include "image/CellText.h"
#include "image/HexArray.h"
#include "image/ImageFiles.h"
#include "link/StatusLog.h"

#include <cstdlib>

namespace {

class CountingLog final : public liron::StatusLog {
public:
    void Clear() override { lines = 0; }
    void Append(const QString& line) override
    {
        if (line != liron::kHexReadErrorLine) {
            std::abort();
        }
        ++lines;
    }
    void SetColour(liron::LogColour) override {}
    int lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    liron::HexArray image;
    CountingLog log;
    const auto outcome = liron::ReadHexText(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), 4096, image, log);
    if (log.lines > 1 || image.RowCount() != 257) {
        std::abort();
    }
    if (outcome.status == liron::ReadOutcome::Status::BadTypeField && !outcome.errorBoxText.endsWith(
                                                                           "' is not a valid integer value")) {
        std::abort();
    }
    // The reader only ever places bytes, never texts without a byte value.
    if (image.FirstInvalidCell(0, 0xffffffff)) {
        std::abort();
    }
    for (std::uint32_t address = 0; address < 256; ++address) {
        const QString text = image.CellText(address);
        if (!text.isEmpty() && text != liron::ByteToCellText(image.ByteAt(address))) {
            std::abort();
        }
    }
    return 0;
}
