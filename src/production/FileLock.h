#pragma once

#include <QByteArray>
#include <QString>

namespace liron {

// An exclusive lock on a file (created when missing) held for the object's life, so that
// programs running side by side on one host take turns. The file is open for reading and
// appending: what is appended lands after everything written before, whoever wrote it.
class FileLock {
public:
    explicit FileLock(const QString& fileName);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return held_; }
    // Why the lock is not held, or why the last Size or Append failed.
    QString Error() const { return error_; }
    // The file's length now; -1 when it cannot be told.
    qint64 Size();
    // Appends all of `bytes` and waits until they are on the disk; false when that failed.
    bool Append(const QByteArray& bytes);

private:
    bool held_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;  // a HANDLE; <windows.h> stays out of the header
#else
    int descriptor_ = -1;
#endif
    QString error_;
};

}  // namespace liron
