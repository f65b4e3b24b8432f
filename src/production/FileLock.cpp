#include "production/FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace liron {

#ifdef _WIN32

namespace {

// The range LockFileEx covers: the whole file, however long it grows.
constexpr DWORD kWholeFile = MAXDWORD;

// The reasons a user meets, worded as the C library words them, as on Linux; any other in
// Windows's words.
QString LastSystemError()
{
    const DWORD error = GetLastError();
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return QString::fromLocal8Bit(std::strerror(EACCES));
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    default:
        break;
    }
    return qt_error_string(static_cast<int>(error));
}

}  // namespace

FileLock::FileLock(const QString& fileName)
{
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end, as O_APPEND.
    // Shared for reading and writing, so that the other program opens it and waits in LockFileEx.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(fileName.utf16()), GENERIC_READ | FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error_ = LastSystemError();
        return;
    }
    OVERLAPPED whole{};
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, kWholeFile, kWholeFile, &whole) == 0) {
        error_ = LastSystemError();
        CloseHandle(handle);
        return;
    }
    handle_ = handle;
    held_ = true;
}

FileLock::~FileLock()
{
    if (held_) {
        OVERLAPPED whole{};
        UnlockFileEx(handle_, 0, kWholeFile, kWholeFile, &whole);
        CloseHandle(handle_);
    }
}

qint64 FileLock::Size()
{
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle_, &size) == 0) {
        error_ = LastSystemError();
        return -1;
    }
    return size.QuadPart;
}

bool FileLock::Append(const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        DWORD done = 0;
        if (WriteFile(handle_, bytes.constData() + written, static_cast<DWORD>(bytes.size() - written), &done, nullptr) == 0
            || done == 0) {
            error_ = LastSystemError();
            return false;
        }
        written += done;
    }
    if (FlushFileBuffers(handle_) == 0) {
        error_ = LastSystemError();
        return false;
    }
    return true;
}

#else

namespace {

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

FileLock::FileLock(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    descriptor_ = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor_ < 0) {
        error_ = SystemError();
        return;
    }
    int result = 0;
    do {
        result = ::flock(descriptor_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        error_ = SystemError();
        ::close(descriptor_);
        descriptor_ = -1;
        return;
    }
    held_ = true;
}

FileLock::~FileLock()
{
    if (held_) {
        ::flock(descriptor_, LOCK_UN);
        ::close(descriptor_);
    }
}

qint64 FileLock::Size()
{
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) {
        error_ = SystemError();
        return -1;
    }
    return status.st_size;
}

bool FileLock::Append(const QByteArray& bytes)
{
    // As few writes as the system allows: one for a line.
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t result =
            ::write(descriptor_, bytes.constData() + written, static_cast<std::size_t>(bytes.size() - written));
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            error_ = result < 0 ? SystemError() : QString::fromLocal8Bit(std::strerror(EIO));
            return false;
        }
        written += result;
    }
    if (::fsync(descriptor_) != 0) {
        error_ = SystemError();
        return false;
    }
    return true;
}

#endif

}  // namespace liron
