#pragma once

#include "image/ImageFiles.h"

#include <QString>

namespace liron {

class HexArray;
class MemoryOperationsHost;
class StatusLog;

// The image a write sends, with the flags a file refresh sets: the refreshed image counts as
// filled and the other one as empty, because the window no longer shows what was loaded.
struct WriteSource {
    MemoryKind memory;
    HexArray& image;
    int imageSize;
    QString fillText;  // the chip's blank cell text
    bool& imageEmpty;
    bool& otherImageEmpty;
};

// Reads the named file again (the buffer window is hidden, so the user may have changed it)
// into an image prepared as an open prepares it, so nothing of an earlier chip, read or file
// survives. False when the write must stop: the file could not be opened, is damaged or
// holds data beyond the image (the lines stay in the log), or its HEX text could not be read
// (error box); the flags are then left as they were.
bool RefreshFromFile(const WriteSource& source, const QString& fileName, StatusLog& log,
                     MemoryOperationsHost& host);

// False, with the address line logged, when a cell has no byte value: first the rows the
// grid shows, then the hidden rest of the image, since pages are sent by address.
bool CellsHoldBytes(const HexArray& image, int imageSize, StatusLog& log);

}  // namespace liron
