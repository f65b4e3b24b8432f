#pragma once

#include <QString>
#include <QStringList>

namespace liron {

class Dialogs;

// The first argument that is neither the program's own option nor one of Qt's (-platform,
// -style, -display and the others, with their values); empty when every argument is known.
QString UnknownArgument(const QStringList& arguments);

// "liron: unknown option --bogus (--help lists the options)", or for a word that is no option
// "liron: unexpected argument 'bogus' (--help lists the options)".
QString UnknownArgumentLine(const QString& argument);

// Says the line on standard error and, for a user who started the program from a menu and sees
// no terminal, in the standard error box as well.
void SayUnknownArgument(const QString& line, bool errorIsTerminal, Dialogs& dialogs);

}  // namespace liron
