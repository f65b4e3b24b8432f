#pragma once

#include <QByteArray>
#include <QString>

#include <limits>

// Whole files in and out, for every front end and every kind of file the program keeps.
namespace liron {

// For a reader that takes a file of any length.
inline constexpr qint64 kAnyLength = std::numeric_limits<qint64>::max() - 1;

// An input read once, at most `limit` + 1 bytes: the one more tells an input longer than the
// limit without reading the rest.
struct FileBytes {
    QByteArray bytes;
    // The whole input's length when known: a regular file's size, or a stream read to its end;
    // -1 for a stream stopped at the limit.
    qint64 length = -1;
    // The system's error number when the input could not be opened or read; 0 when it was.
    int error = 0;
    // False when the error came from opening the file: nothing was read.
    bool opened = true;

    bool LongerThan(qint64 limit) const { return length > limit || bytes.size() > limit; }
};

// A named file: a regular file, a FIFO or a device.
FileBytes ReadFileBytes(const QString& fileName, qint64 limit);
// A descriptor the process holds (standard input): a stream, whose length is what it gives.
FileBytes ReadDescriptorBytes(int descriptor, qint64 limit);

// Replaces the file with `bytes` only once all of them are written, so the old file stays
// whole when the new one cannot be; the system's reason when it could not be, empty when done.
QString ReplaceFile(const QString& fileName, const QByteArray& bytes);
// Whether ReplaceFile could replace the file, asked before the work that makes its bytes: the
// system's reason when it could not be, empty when it could. Leaves nothing behind.
QString CheckReplaceable(const QString& fileName);

}  // namespace liron
