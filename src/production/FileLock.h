#pragma once

#include <QString>

namespace liron {

// An exclusive lock on a file (created when missing) held for the object's life, so that
// programs running side by side on one host take turns.
class FileLock {
public:
    explicit FileLock(const QString& fileName);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return descriptor_ >= 0; }
    // Why the lock is not held.
    QString Error() const { return error_; }
    // The locked file's descriptor, open for reading and appending.
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_ = -1;
    QString error_;
};

}  // namespace liron
