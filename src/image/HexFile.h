#pragma once

#include "image/FileKinds.h"
#include "image/ImageFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Intel HEX: the reader and the writer.
namespace liron {

class HexArray;

// Sets the target's row count to size/16 + 1 and places the records of a whole HEX text; it
// neither labels nor fills, and stores nothing at or beyond the image size. For EEPROM,
// records at kEepromSectionAddress and above are placed at their address minus it.
ReadOutcome ReadHexText(QByteArrayView text, int imageSize, MemoryKind memory, HexArray& target);

struct WriteOutcome {
    bool ok = true;
    // When not ok: the one line for the status log.
    QString errorLine;
};
struct HexImage {
    // Empty when refused.
    QByteArray text;
    // When not empty: the refusal line for the status log.
    QString errorLine;
    bool ok() const { return errorLine.isEmpty(); }
};
// How HEX text is written: as the window has always saved it (lower-case digits, an extended
// segment address record of 0 first), or as avr-objcopy writes a binary's bytes (upper-case
// digits, no record before the data). Both: 16 bytes a record, a segment record at 64 KiB,
// CR LF line ends.
enum class HexStyle { Window, Objcopy };
// The whole image of `imageSize` bytes as Intel HEX text (the last record shorter when the
// size is no multiple of 16), or the refusal when a cell has no byte value.
HexImage HexImageText(int imageSize, const HexArray& source, HexStyle style = HexStyle::Window);
// Writes HexImageText to the file, nothing when it is refused; replaces the target only when
// the file is complete.
WriteOutcome WriteHexImage(const QString& fileName, int imageSize, const HexArray& source);

}  // namespace liron
