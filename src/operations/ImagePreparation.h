#pragma once

#include "operations/ImageFileOperations.h"

#include <QString>

namespace liron {

class HexArray;
class WindowImageHost;
class StatusLog;

// The image a write sends, with the flags a file refresh sets: the refreshed image counts as
// filled and the other one as empty, because the window no longer shows what was loaded.
struct WriteSource {
    ImageFileTarget target;
    bool& imageEmpty;
    bool& otherImageEmpty;
};

// Reads the named file again (the buffer window is hidden, so the user may have changed it);
// see RereadForWrite. False when the write must stop; the flags are then left as they were.
bool RefreshFromFile(const WriteSource& source, const QString& fileName, StatusLog& log,
                     WindowImageHost& window);

// False, with the address line logged, when a cell has no byte value: first the rows the
// grid shows, then the hidden rest of the image, since pages are sent by address.
bool CellsHoldBytes(const HexArray& image, int imageSize, StatusLog& log);

}  // namespace liron
