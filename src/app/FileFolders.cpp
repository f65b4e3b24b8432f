#include "app/FileFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace liron {

namespace {
QString KeyOf(MemoryKind memory)
{
    return memory == MemoryKind::Flash ? QStringLiteral("folders/flash") : QStringLiteral("folders/eeprom");
}
}  // namespace

QString FileFolders::Folder(MemoryKind memory) const
{
    return DialogFolder(QSettings().value(KeyOf(memory)).toString());
}

QString DialogFolder(const QString& folder)
{
    // A dialog told of a path that is no folder would offer it as the name of a file.
    return folder.isEmpty() || QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void FileFolders::Remember(MemoryKind memory, const QString& fileName)
{
    QSettings().setValue(KeyOf(memory), QFileInfo(fileName).absolutePath());
}

}  // namespace liron
