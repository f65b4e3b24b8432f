/*
 * Converts between Motorola S-record text and image bytes, in both directions. Reading feeds each
 * non-empty line to a single RecordReader, which decodes it, checks it and only then applies it;
 * the data record count and the end flag carry over from line to line. The first fault stops the
 * reading, and the segments gathered so far are dropped for a result that holds the damage.
 * Writing builds the text in one pass, with the narrowest address width that covers the image.
 */
#include "image/SRecordFile.h"

#include "image/HexDigits.h"
#include "image/TextLines.h"

#include <algorithm>
#include <array>

namespace liron {

namespace {

// Address bytes of each record type; 0 for S4, which has no meaning.
constexpr std::array<int, 10> kAddressBytes = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

constexpr std::size_t kMaxRecordBytes = 255;

struct RecordReader {
    SRecordRead result;
    // The fault in detail; its line is set by the caller.
    RecordFault detail;
    // Counts S1, S2 and S3 records, not their bytes, since this is what an S5 or S6 record states.
    std::uint32_t dataRecords = 0;
    bool ended = false;
    // One byte more than the largest count, because the count itself is kept at index 0 in front
    // of the bytes it counts.
    std::array<std::uint8_t, kMaxRecordBytes + 1> bytes{};

    void Fail(SRecordFault fault, RecordFault::Kind kind, std::uint32_t expected = 0, std::uint32_t found = 0,
              QString text = {})
    {
        result.fault = fault;
        detail = {kind, 0, expected, found, std::move(text)};
    }

    // Reads one non-empty line; a fault leaves its kind in `result.fault`.
    void Read(const char* line, qsizetype length)
    {
        int type = 0;
        qsizetype byteCount = 0;
        // Sound and Take work on what Decode left in `bytes`, so each runs only when the step
        // before it succeeded.
        if (Decode(line, length, type, byteCount) && Sound(type, byteCount)) {
            Take(type);
        }
    }

    // The record's type, and its bytes (count, address, data, checksum) into `bytes`; false
    // when the line is not a record of the right length.
    bool Decode(const char* line, qsizetype length, int& type, qsizetype& byteCount)
    {
        if (length < 2 || line[0] != 'S' || line[1] < '0' || line[1] > '9') {
            Fail(SRecordFault::BadCharacter, RecordFault::Kind::NotARecord);
            return false;
        }
        type = line[1] - '0';
        const qsizetype digits = length - 2;
        for (qsizetype k = 0; k < digits; ++k) {
            if (HexDigit(line[2 + k]) < 0) {
                Fail(SRecordFault::BadCharacter, RecordFault::Kind::BadDigit, 0, 0, QString::fromLatin1(line + 2 + k, 1));
                return false;
            }
        }
        // Without two digits there is no count byte to read below.
        if (digits < 2) {
            Fail(SRecordFault::BadLength, RecordFault::Kind::NotARecord);
            return false;
        }
        // Every digit was checked above.
        const auto byteAt = [line](qsizetype k) { return static_cast<std::uint8_t>(HexByte(line + 2 + 2 * k)); };
        const std::uint8_t count = byteAt(0);
        // 'S', the type, the count and `count` bytes, two digits each.
        if (const qsizetype wanted = 4 + 2 * qsizetype{count}; length != wanted) {
            Fail(SRecordFault::BadLength, RecordFault::Kind::BadLength, static_cast<std::uint32_t>(wanted),
                 static_cast<std::uint32_t>(length));
            return false;
        }
        // The length check has made the number of digits even and this value count + 1, so at most
        // 256 bytes go into the array. For S9030000FC the count is 3, the wanted length 10, and 4
        // bytes are stored.
        byteCount = digits / 2;
        for (qsizetype k = 0; k < byteCount; ++k) {
            bytes[static_cast<std::size_t>(k)] = byteAt(k);
        }
        return true;
    }

    // Whether the decoded record can be taken: a known type, a count that fits it, the
    // checksum right, and no end record before it.
    bool Sound(int type, qsizetype byteCount)
    {
        unsigned sum = 0;
        for (qsizetype k = 0; k < byteCount; ++k) {
            sum += bytes[static_cast<std::size_t>(k)];
        }
        // S4 is turned away before its entry of 0 in kAddressBytes is used.
        if (type == 4) {
            Fail(SRecordFault::UnknownType, RecordFault::Kind::UnknownType, 0, 0, QStringLiteral("S4"));
            return false;
        }
        const std::uint8_t count = bytes[0];
        const int addressBytes = kAddressBytes[static_cast<std::size_t>(type)];
        // Count, address and checksum; the count records and the end records carry no data.
        const bool carriesData = type <= 3;
        // S1 needs a count of at least 3, two address bytes and the checksum, while S5 needs
        // exactly 3 and S7 exactly 5. Take relies on this to keep its data length from going below
        // zero.
        if (count < addressBytes + 1 || (!carriesData && count != addressBytes + 1)) {
            Fail(SRecordFault::BadLength, RecordFault::Kind::BadCount, 0, count, QStringLiteral("S%1").arg(type));
            return false;
        }
        // The checksum is the complement of the sum of the bytes before it, so adding it in gives
        // 0xFF in the low byte: 03 + 00 + 00 + FC for S9030000FC.
        if ((sum & 0xFF) != 0xFF) {
            const std::uint8_t read = bytes[static_cast<std::size_t>(byteCount - 1)];
            // Taking the checksum off the sum again and complementing the rest gives the value
            // that was due.
            Fail(SRecordFault::BadChecksum, RecordFault::Kind::BadChecksum, ~(sum - read) & 0xFF, read);
            return false;
        }
        // Tested last, so a malformed record after the end is reported for its own fault. A second
        // end record is a fault too.
        if (ended) {
            Fail(SRecordFault::AfterEnd, RecordFault::Kind::AfterEnd);
            return false;
        }
        return true;
    }

    // What a sound record does: a header nothing, data its bytes, a count record checks the
    // data records so far, an end record ends the file.
    void Take(int type)
    {
        const std::uint8_t count = bytes[0];
        const int addressBytes = kAddressBytes[static_cast<std::size_t>(type)];
        std::uint32_t address = 0;
        // The address is stored high byte first: 01 02 03 in an S2 record gives 0x010203.
        for (int k = 1; k <= addressBytes; ++k) {
            address = address << 8 | bytes[static_cast<std::size_t>(k)];
        }
        const std::uint8_t* data = bytes.data() + 1 + addressBytes;
        const std::size_t dataLength = count - addressBytes - 1;
        switch (type) {
        case 0:
            return;
        case 1:
        case 2:
        case 3:
            Place(address, data, dataLength);
            return;
        case 5:
        case 6:
            if (address != dataRecords) {
                Fail(SRecordFault::BadRecordCount, RecordFault::Kind::BadRecordCount, dataRecords, address);
            }
            return;
        default:
            ended = true;
            return;
        }
    }

    void Place(std::uint32_t address, const std::uint8_t* data, std::size_t length)
    {
        // Counted before the test for an empty record, as a data record without data still belongs
        // to the S5 or S6 count.
        ++dataRecords;
        // The sum is taken in 64 bits so that it cannot wrap. At 0xFFFFFFF0 a record of 16 bytes
        // still fits, one of 17 does not.
        if (std::uint64_t{address} + length > 0x100000000u) {
            Fail(SRecordFault::BeyondAddresses, RecordFault::Kind::BeyondAddresses);
            return;
        }
        if (length == 0) {
            return;
        }
        AppendSegment(result.segments, address, reinterpret_cast<const char*>(data), length);
    }
};

// Starts from a new result, so no segments read before the fault get out, and fills in the line
// number that Fail left at 0.
SRecordRead Damaged(SRecordFault fault, RecordFault detail, int lineNumber)
{
    SRecordRead result;
    result.fault = fault;
    detail.line = lineNumber;
    result.damage = FileDamage{{kSRecordReadErrorLine, FileLineNumberLine(lineNumber)}, lineNumber, std::move(detail)};
    return result;
}

}  // namespace

SRecordRead ReadSRecordText(QByteArrayView text)
{
    RecordReader reader;
    int lastRecordLine = 0;
    bool lastWasCount = false;
    std::optional<SRecordRead> damaged;
    ForEachLine(text, [&](const char* line, qsizetype length, int number) {
        if (length == 0) {
            return true;
        }
        reader.Read(line, length);
        if (reader.result.fault != SRecordFault::None) {
            damaged = Damaged(reader.result.fault, reader.detail, number);
            return false;
        }
        // Reading line[1] is in range here, because a line of fewer than two characters has
        // already failed in Decode.
        lastWasCount = line[1] == '5' || line[1] == '6';
        lastRecordLine = number;
        return true;
    });
    if (damaged) {
        return std::move(*damaged);
    }
    if (!reader.ended && !lastWasCount) {
        return Damaged(SRecordFault::NoEndRecord, {RecordFault::Kind::NoEndRecord}, lastRecordLine + 1);
    }
    return std::move(reader.result);
}

QByteArray SRecordText(std::span<const std::uint8_t> image)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    constexpr std::size_t kDataBytes = 16;
    const std::size_t size = image.size();
    // The limits compare the size, not the last address: 0x10000 bytes end at 0xFFFF and still
    // need only two address bytes.
    const int addressBytes = size <= 0x10000 ? 2 : size <= 0x1000000 ? 3 : 4;
    const char dataType = static_cast<char>('0' + addressBytes - 1);
    const std::size_t records = (size + kDataBytes - 1) / kDataBytes;

    QByteArray text;
    // Each record takes 4 characters for 'S', type and count, two for each address, data and
    // checksum byte, and 2 for the line end: 44 with two address bytes. The extra 64 cover the
    // header, count and end records.
    const std::size_t capacity = records * (4 + 2 * (addressBytes + kDataBytes + 1) + 2) + 64;
    text.reserve(static_cast<qsizetype>(capacity));
    const auto put = [&text](char type, int addressBytes, std::uint32_t address, std::span<const std::uint8_t> data) {
        const auto count = static_cast<unsigned>(addressBytes + data.size() + 1);
        // The checksum covers the count as well, so the sum starts with it; the count digits are
        // then appended without putByte, which would add it again.
        unsigned sum = count;
        text.append('S');
        text.append(type);
        const auto putByte = [&text, &sum](unsigned value) {
            sum += value;
            text.append(digits[(value >> 4) & 0x0F]);
            text.append(digits[value & 0x0F]);
        };
        text.append(digits[count >> 4]);
        text.append(digits[count & 0x0F]);
        for (int k = addressBytes - 1; k >= 0; --k) {
            putByte((address >> (8 * k)) & 0xFF);
        }
        for (const std::uint8_t value : data) {
            putByte(value);
        }
        const unsigned checksum = ~sum & 0xFF;
        text.append(digits[checksum >> 4]);
        text.append(digits[checksum & 0x0F]);
        text.append("\r\n");
    };

    static constexpr std::uint8_t header[] = {'L', 'i', 'r', 'o', 'n'};
    put('0', 2, 0, header);
    for (std::size_t address = 0; address < size; address += kDataBytes) {
        put(dataType, addressBytes, static_cast<std::uint32_t>(address),
            image.subspan(address, std::min(kDataBytes, size - address)));
    }
    // Above 0xFFFFFF records the number fits neither count type, and the count record is left out.
    if (records <= 0xFFFF) {
        put('5', 2, static_cast<std::uint32_t>(records), {});
    } else if (records <= 0xFFFFFF) {
        put('6', 3, static_cast<std::uint32_t>(records), {});
    }
    // The end type mirrors the data type: 2 address bytes give S9, 3 give S8 and 4 give S7.
    put(static_cast<char>('0' + 11 - addressBytes), addressBytes, 0, {});
    return text;
}

}  // namespace liron
