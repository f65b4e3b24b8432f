#include "cli/Texts.h"

#include <QLocale>
#include <QTranslator>

#include <cerrno>

namespace liron::cli {

Language UserLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return !languages.isEmpty() && languages.first().startsWith(QLatin1String("ru"), Qt::CaseInsensitive)
               ? Language::Russian
               : Language::English;
}

bool InstallTranslations(Language language)
{
    // Numbers as the language writes them: "0,52 с", "0.52 s"; never grouped.
    QLocale numbers = language == Language::Russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(numbers);
    // They live as long as the program: the application keeps only pointers to them.
    static QTranslator texts;
    static QTranslator counts;
    if (language == Language::Russian) {
        return texts.load(QStringLiteral(":/translations/liron-cli_ru.qm")) && QCoreApplication::installTranslator(&texts);
    }
    // English: the core's lines, and the command line's counts in their singular and plural.
    return texts.load(QStringLiteral(":/translations/liron_en.qm")) && QCoreApplication::installTranslator(&texts)
           && counts.load(QStringLiteral(":/translations/liron-cli_en.qm")) && QCoreApplication::installTranslator(&counts);
}

QString CoreLine(const QString& line)
{
    return QCoreApplication::translate("Liron", line.toUtf8().constData());
}

QStringList CoreLines(const QStringList& lines)
{
    QStringList shown;
    for (const QString& line : lines) {
        shown << CoreLine(line);
    }
    return shown;
}

QString SystemReason(int error)
{
    // The reasons a user meets with files and devices, worded as the C library words them in
    // each language; any other in the C library's words.
    switch (error) {
    case ENOENT:
        return CliText::tr("No such file or directory");
    case EACCES:
        return CliText::tr("Permission denied");
    case EPERM:
        return CliText::tr("Operation not permitted");
    case EISDIR:
        return CliText::tr("Is a directory");
    case ENOTDIR:
        return CliText::tr("Not a directory");
    case ENOSPC:
        return CliText::tr("No space left on device");
    case EROFS:
        return CliText::tr("Read-only file system");
    case EIO:
        return CliText::tr("Input/output error");
    case EPIPE:
        return CliText::tr("Broken pipe");
    case ENXIO:
        return CliText::tr("No such device or address");
    case EBUSY:
        return CliText::tr("Device or resource busy");
    default:
        break;
    }
    return qt_error_string(error);
}

}  // namespace liron::cli
