#pragma once

#include "image/ImageSegments.h"

#include <QByteArray>

#include <vector>

namespace liron::testing {

// The segments laid out from address 0 to the end of the highest, gaps filled with 0 as
// avr-objcopy -O binary fills them; later segments over earlier ones.
inline QByteArray FlattenSegments(const std::vector<ImageSegment>& segments)
{
    QByteArray bytes;
    for (const ImageSegment& segment : segments) {
        const auto end = static_cast<qsizetype>(segment.address) + segment.bytes.size();
        if (bytes.size() < end) {
            bytes.append(end - bytes.size(), '\0');
        }
        bytes.replace(static_cast<qsizetype>(segment.address), segment.bytes.size(), segment.bytes);
    }
    return bytes;
}

}  // namespace liron::testing
