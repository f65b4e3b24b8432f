#include "app/RememberedProgrammer.h"

#include "programmers/ProgrammerList.h"

#include <QSettings>

namespace liron {

namespace {
const QString kKindKey = QStringLiteral("programmer/kind");
const QString kPortKey = QStringLiteral("programmer/port");
}  // namespace

const ProgrammerEntry* RememberedProgrammer::Kind() const
{
    const QString name = QSettings().value(kKindKey).toString();
    return name.isEmpty() ? nullptr : ProgrammerNamed(name.toStdString());
}

QString RememberedProgrammer::Port() const { return QSettings().value(kPortKey).toString(); }

void RememberedProgrammer::Remember(const ProgrammerEntry& kind, const QString& port)
{
    // Outlives the run, unlike the tab's other settings, as the last folder of a file does.
    QSettings settings;
    settings.setValue(kKindKey, QString::fromLatin1(kind.name));
    settings.setValue(kPortKey, port);
}

}  // namespace liron
