// Any bytes as the text of an S-record file: the reader must neither crash nor hand out
// anything from a damaged file, and what it reads must survive the writer.
#include "image/SRecordFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const liron::SRecordRead read =
        liron::ReadSRecordText(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (read.ok() != (read.fault == liron::SRecordFault::None)) {
        std::abort();
    }
    if (!read.ok()) {
        const liron::FileDamage& damage = *read.damage;
        if (!read.segments.empty() || damage.lines.size() != 2 || damage.lines[0] != liron::kSRecordReadErrorLine ||
            damage.lineNumber < 1 || static_cast<std::size_t>(damage.lineNumber) > size + 1) {
            std::abort();
        }
        return 0;
    }
    for (std::size_t k = 0; k < read.segments.size(); ++k) {
        const liron::ImageSegment& segment = read.segments[k];
        const std::uint64_t end = std::uint64_t{segment.address} + static_cast<std::uint64_t>(segment.bytes.size());
        if (segment.bytes.isEmpty() || end > 0x100000000u) {
            std::abort();
        }
        // A record continuing the one before extends its segment.
        if (k > 0) {
            const liron::ImageSegment& before = read.segments[k - 1];
            if (std::uint64_t{before.address} + static_cast<std::uint64_t>(before.bytes.size()) == segment.address) {
                std::abort();
            }
        }
    }
    if (!read.segments.empty()) {
        const QByteArray& bytes = read.segments.front().bytes;
        const auto again = liron::ReadSRecordText(liron::SRecordText(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()))));
        if (!again.ok() || again.segments.size() != 1 || again.segments[0].address != 0 ||
            again.segments[0].bytes != bytes) {
            std::abort();
        }
    }
    return 0;
}
