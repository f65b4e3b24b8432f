#include "app/FileFolders.h"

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
    return QSettings().value(KeyOf(memory)).toString();
}

void FileFolders::Remember(MemoryKind memory, const QString& fileName)
{
    QSettings().setValue(KeyOf(memory), QFileInfo(fileName).absolutePath());
}

}  // namespace liron
