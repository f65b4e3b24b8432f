#pragma once

#include "image/ImageFiles.h"

#include <QString>

namespace liron {

// The folder of the last file opened or saved for each memory, kept in the user's settings so
// that the dialogs start there in the next run too.
class FileFolders {
public:
    // Empty until a file of that memory was opened or saved; the home folder once the folder
    // remembered no longer exists.
    QString Folder(MemoryKind memory) const;
    void Remember(MemoryKind memory, const QString& fileName);
};

// The folder a dialog starts in: the one given while it exists (empty: the platform's choice),
// the home folder otherwise.
QString DialogFolder(const QString& folder);

}  // namespace liron
