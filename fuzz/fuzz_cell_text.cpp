// Any text typed into a cell: the text rules and the image's compact storage must agree.
#include "image/CellText.h"
#include "image/HexArray.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64) {
        return 0;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool invalid = liron::IsInvalidCellText(text);
    const std::uint8_t value = liron::CellTextToByte(text);
    if (text.size() > 2 && (!invalid || value != 0)) {
        std::abort();
    }
    if (!invalid && liron::CellTextToByte(liron::ByteToCellText(value)) != value) {
        std::abort();
    }
    if (!invalid && text.size() == 2 && text.toUpper() != liron::ByteToCellText(value)) {
        std::abort();
    }

    liron::HexArray image;
    const std::uint32_t address = size > 0 ? 0xffffffe0u + data[0] % 16 : 0;
    image.PutByte(address, 0x5a);
    image.SetCellText(address, text);
    if (image.CellText(address) != text || image.ByteAt(address) != value || image.FirstInvalidCell(address, address + 1).has_value() != invalid) {
        std::abort();
    }
    if (image.FirstInvalidCell(0, 0xffffffff).has_value() != invalid) {
        std::abort();
    }
    for (int byte = 0; byte < 256; ++byte) {
        const auto candidate = static_cast<std::uint8_t>(byte);
        const QString canonical = liron::ByteToCellText(candidate);
        if (image.CellMatchesByte(address, candidate) != (text.toUpper() == canonical) ||
            image.CellTextIs(address, candidate) != (text == canonical)) {
            std::abort();
        }
    }
    image.FillRows(1, text);
    if (image.CellText(0) != text.toUpper()) {
        std::abort();
    }
    return 0;
}
