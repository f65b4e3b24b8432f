#include "image/FileBytes.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace liron {

namespace {

constexpr qsizetype kReadChunk = qsizetype{64} * 1024;

// Reads until the end or `limit` + 1 bytes; `input.length` already set for a regular file.
void ReadUpTo(int descriptor, qint64 limit, FileBytes& input)
{
    for (;;) {
        const qsizetype at = input.bytes.size();
        if (at > limit) {
            return;
        }
        const qsizetype chunk = std::min<qint64>(kReadChunk, limit + 1 - at);
        if (input.bytes.capacity() < at + chunk) {
            input.bytes.reserve(std::max(2 * input.bytes.capacity(), at + chunk));
        }
        input.bytes.resize(at + chunk);
        const ssize_t got = ::read(descriptor, input.bytes.data() + at, static_cast<std::size_t>(chunk));
        input.bytes.resize(at + std::max<qsizetype>(got, 0));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            input.error = errno;
            return;
        }
        if (got == 0) {
            if (input.length < 0) {
                input.length = input.bytes.size();
            }
            return;
        }
    }
}

}  // namespace

FileBytes ReadFileBytes(const QString& fileName, qint64 limit)
{
    FileBytes input;
    const int descriptor = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        input.error = errno;
        input.opened = false;
        return input;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        input.length = status.st_size;
    }
    ReadUpTo(descriptor, limit, input);
    ::close(descriptor);
    return input;
}

FileBytes ReadDescriptorBytes(int descriptor, qint64 limit)
{
    FileBytes input;
    ReadUpTo(descriptor, limit, input);
    return input;
}

QString ReplaceFile(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return file.errorString();
    }
    return {};
}

QString CheckReplaceable(const QString& fileName)
{
    // The same opening as ReplaceFile's; its temporary file goes away uncommitted.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    file.cancelWriting();
    return {};
}

}  // namespace liron
