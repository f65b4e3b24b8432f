#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace liron::cli {

// The command line's own texts: written in English as CliText::tr("..."), and in Russian
// through the translation loaded for a Russian locale.
class CliText {
    Q_DECLARE_TR_FUNCTIONS(LironCli)
};

// The language of a run: Russian when the user's first language is Russian (LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG as Qt reads them), English otherwise.
enum class Language { English, Russian };
Language UserLanguage();

// Loads the translations of the language into the application: the command line's texts in
// Russian, or the core's Russian lines and the singular and plural of the command line's counts
// in English; QLocale() writes the language's decimal sign. False when they cannot be loaded.
bool InstallTranslations(Language language);

// A line of the core, written in the window's Russian, in the language of the run. Lines built
// with values are translated where they are made; fixed ones here, where they are shown.
QString CoreLine(const QString& line);
QStringList CoreLines(const QStringList& lines);

// The system's reason for an error number ("No such file or directory"), in the language of
// the run.
QString SystemReason(int error);

}  // namespace liron::cli
