#include "app/StartOptions.h"

#include "app/Dialogs.h"

#include <array>
#include <cstdio>

namespace liron {

namespace {

// Qt's options that take a value, given after them or after '=' (QGuiApplication,
// QApplication and the X11 ones they still accept).
constexpr std::array<const char*, 30> kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "style", "stylesheet", "display", "geometry", "title", "name", "visual",
    "ncols", "fn", "font", "bg", "background", "fg", "foreground", "btn", "button", "im", "inputstyle",
    "qmljsdebugger", "dialogs", "fontengine", "darkmode"};
constexpr std::array<const char*, 7> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync", "cmap",
                                                 "testability"};

// The option's name without its one or two dashes and without "=value".
QString OptionName(const QString& argument)
{
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.left(name.indexOf(QLatin1Char('=')));
}

}  // namespace

QString UnknownArgument(const QStringList& arguments)
{
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString& argument = arguments[k];
        if (argument == u"--help" || argument == u"-h" || argument == u"--version" || argument == u"--emulate"
            || argument.startsWith(QLatin1String("--emulate=")) || argument.startsWith(QLatin1String("--emulate-stall="))
            || argument.startsWith(QLatin1String("--programmer="))) {
            continue;
        }
        if (argument == u"--programmer") {
            ++k;  // its value, or nothing: the missing value is said on its own
            continue;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2) {
            return argument;
        }
        const QString name = OptionName(argument);
        bool known = false;
        for (const char* option : kQtFlags) {
            known = known || (name == QLatin1String(option) && !argument.contains(QLatin1Char('=')));
        }
        for (const char* option : kQtOptionsWithValue) {
            if (name == QLatin1String(option)) {
                known = true;
                k += argument.contains(QLatin1Char('=')) ? 0 : 1;
            }
        }
        if (!known) {
            return argument;
        }
    }
    return {};
}

QString UnknownArgumentLine(const QString& argument)
{
    return argument.startsWith(QLatin1Char('-')) && argument.size() > 1
               ? QStringLiteral("liron: unknown option %1 (--help lists the options)").arg(argument)
               : QStringLiteral("liron: unexpected argument '%1' (--help lists the options)").arg(argument);
}

void SayUnknownArgument(const QString& line, bool errorIsTerminal, Dialogs& dialogs)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    if (!errorIsTerminal) {
        dialogs.ShowError(nullptr, line);
    }
}

}  // namespace liron
