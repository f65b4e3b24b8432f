#pragma once

#include "cli/Plan.h"
#include "image/FileBytes.h"
#include "image/ImageFiles.h"

#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace liron {
class HexArray;
}  // namespace liron

// The one place where the command line reads and writes image files: every format letter of
// -U ends here, on the core's readers and writer.
namespace liron::cli {

// The inputs a run has read, each once: every chip of a production loop is programmed from the
// same bytes, standard input included, and its record names the digest of those bytes.
class InputStore {
public:
    // The input's bytes, read at the first call for the file ("-": standard input) and this
    // limit, kept for the later ones.
    const FileBytes& Read(const QString& file, qint64 limit);
    // The SHA-256 of the file's bytes as read, in hexadecimal, worked out once for the batch;
    // empty when it was not read whole.
    QString Sha256(const QString& file);

private:
    std::map<std::pair<QString, qint64>, FileBytes> read_;
    std::map<QString, QString> digests_;
};

// Reads the update's input once ("-" is standard input; a pipe or a FIFO does as well as a
// file), never more than a file for the memory can hold, and places exactly the bytes it
// names into the image of `size` bytes: a cell the input does not name keeps an empty text.
// Returns the reason when the input cannot be used (unreadable, damaged, of a format that
// cannot be told, longer than the memory, or naming no byte of it); empty when it can.
// `kindNote`, when given, gets how a format the user did not name was told.
QString LoadImage(const Update& update, MemoryKind memory, int size, HexArray& image, InputStore& inputs,
                  QString* kindNote = nullptr);

// The `count` bytes a fuse, lock or signature update names, from the argument or its input,
// read once as LoadImage reads.
QString LoadValues(const Update& update, int count, std::vector<std::uint8_t>& values, InputStore& inputs,
                   QString* kindNote = nullptr);

// The update's file as its lines name it: "-" is standard input for w and v, standard output
// for r.
QString FileName(const Update& update);

// True for an update that reads standard input ("-" for w or v): one per run.
bool ReadsStandardInput(const Update& update);

// Writes `size` bytes of the image to the update's file. "-" and the process's own
// descriptors (/dev/stdout, /dev/fd/N) are written where they point, an append included; a
// device, a FIFO or a socket is written in place; a regular file is replaced only when
// written completely. Returns the reason when a write fails ("cannot write ...: No space
// left on device"); empty when all of it was written.
QString SaveImage(const Update& update, int size, const HexArray& image);
// Whether a read's output can be written as SaveImage and SaveValues will write it, asked
// before the chip is read: the reason when it cannot; nothing is left behind either way.
QString CheckOutput(const Update& update);
QString SaveValues(const Update& update, const std::vector<std::uint8_t>& values);

}  // namespace liron::cli
