#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace liron {

bool LoadQtTranslations(QTranslator& translator)
{
    // The window is Russian whatever the system's language is.
    return translator.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void SetUpWindowApplication(QTranslator& qtTexts)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (LoadQtTranslations(qtTexts)) {
        QCoreApplication::installTranslator(&qtTexts);
    }
    QCoreApplication::setOrganizationName(QStringLiteral("liron"));
    QCoreApplication::setApplicationName(QStringLiteral("liron"));
}

}  // namespace liron
