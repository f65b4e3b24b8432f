#pragma once

#include "cli/Plan.h"
#include "image/ImageFiles.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace liron {
class HexArray;
}  // namespace liron

// The one place where the command line reads and writes image files: every format letter of
// -U ends here, on the core's readers and writer.
namespace liron::cli {

// Reads the update's file or immediate values into the image of `size` bytes: exactly the
// bytes they name are set, every other cell is left unset. Returns the reason when the file
// cannot be used; empty when it can.
QString LoadImage(const Update& update, MemoryKind memory, int size, HexArray& image);

// The `count` bytes a fuse, lock or signature update names, from the argument or a file.
QString LoadValues(const Update& update, int count, std::vector<std::uint8_t>& values);

// Writes `size` bytes of the image to the update's file (or standard output for "-"); a file
// is replaced only when written completely.
QString SaveImage(const Update& update, MemoryKind memory, int size, const HexArray& image);
QString SaveValues(const Update& update, const std::vector<std::uint8_t>& values);

}  // namespace liron::cli
