#pragma once

#include "image/ImageSegments.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace liron {

// What made an S-record file damaged; each names its first bad line.
enum class SRecordFault {
    None,
    BadCharacter,     // a line that is not 'S', a record digit and hex digits
    BadLength,        // a line shorter or longer than its count says, or a count too small for its type
    BadChecksum,
    UnknownType,      // S4, or a count/end record carrying data
    BadRecordCount,   // an S5/S6 count that differs from the data records before it
    BeyondAddresses,  // S3 data running past 0xFFFFFFFF
    NoEndRecord,      // the last record is neither S7/S8/S9 nor an S5/S6 count; names the line after it
    AfterEnd,         // a record after S7/S8/S9
};

struct SRecordRead {
    // Data of S1/S2/S3 records in file order; a record continuing the one before extends it.
    // Empty when the file is damaged.
    std::vector<ImageSegment> segments;
    SRecordFault fault = SRecordFault::None;
    // Set when fault is not None: kSRecordReadErrorLine and FileLineNumberLine(line), and the
    // record in detail.
    std::optional<FileDamage> damage;
    bool ok() const { return !damage; }
};

// Reads the whole text of a Motorola S-record file. CR, LF and CR LF each end a line; empty
// lines are skipped. S0 is checked and ignored, S5/S6 counts are checked, and every checksum.
// The file must end with S7/S8/S9, or with an S5/S6 count as srec_cat writes when it knows no
// start address: a file cut at a line end then shows as damaged.
SRecordRead ReadSRecordText(QByteArrayView text);

// The image as S-records from address 0: an S0 header, S1 records of 16 bytes when the image
// fits 64 KiB, S2 when it fits 16 MiB, else S3; an S5 (S6 above 65535 records) count and the
// matching S9/S8/S7 end. Upper-case hex, CR LF line ends as in the HEX files written.
QByteArray SRecordText(std::span<const std::uint8_t> image);

}  // namespace liron
