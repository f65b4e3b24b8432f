#include "image/FileBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>

namespace liron {

namespace {

constexpr qsizetype kReadChunk = qsizetype{64} * 1024;

#ifdef _WIN32
// The file opened by its UTF-16 name (a user folder in any script), bytes untranslated.
int OpenForReading(const QString& fileName)
{
    const int descriptor = ::_wopen(reinterpret_cast<const wchar_t*>(fileName.utf16()), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    // Windows refuses to open a folder; said as Linux says it when reading one.
    if (descriptor < 0 && errno == EACCES && QFileInfo(fileName).isDir()) {
        errno = EISDIR;
    }
    return descriptor;
}

// The size of a regular file, -1 for anything else.
qint64 RegularFileSize(int descriptor)
{
    struct _stat64 status {};
    return ::_fstat64(descriptor, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG ? status.st_size : -1;
}
#else
int OpenForReading(const QString& fileName)
{
    return ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
}

qint64 RegularFileSize(int descriptor)
{
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) ? status.st_size : -1;
}
#endif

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
    const int descriptor = OpenForReading(fileName);
    if (descriptor < 0) {
        input.error = errno;
        input.opened = false;
        return input;
    }
    input.length = RegularFileSize(descriptor);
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
