// How the program starts: Qt's own texts in Russian, and a clear word when there is no display.
#include "WindowFixture.h"
#include "app/QtTranslations.h"
#include "app/StartOptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTranslator>

namespace liron {
namespace {

TEST(QtTexts, FileDialogAndFieldMenusSpeakRussian)
{
    QTranslator translator;
    ASSERT_TRUE(LoadQtTranslations(translator)) << "qt6-translations-l10n is not installed";
    QCoreApplication::installTranslator(&translator);

    {
        QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("HEX Files (*.HEX *.hex)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
        EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Открыть"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(), QStringLiteral("&Имя файла:"));

        QLineEdit field;
        field.setText(QStringLiteral("0xFF"));
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList actions;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                actions << action->text().section(QLatin1Char('\t'), 0, 0);
            }
        }
        EXPECT_TRUE(actions.contains(QStringLiteral("&Копировать"))) << actions.join('|').toStdString();
        EXPECT_TRUE(actions.contains(QStringLiteral("Выделить всё"))) << actions.join('|').toStdString();
    }
    QCoreApplication::removeTranslator(&translator);
}

// Qt's own options and their values pass; the first argument that is neither Qt's nor the
// program's is named.
TEST(ProgramStart, AnArgumentNeitherQtNorTheProgramKnowsIsNamed)
{
    const struct {
        QStringList arguments;
        const char* unknown;
    } cases[] = {
        {{"-platform", "xcb", "-style", "fusion", "-display", ":1", "--emulate"}, ""},
        {{"--platform=offscreen", "-style=Windows", "--stylesheet", "a.qss", "-reverse", "-geometry", "500x400"}, ""},
        {{"--emulate=chip.json", "--programmer", "usbasp"}, ""},
        {{"--emulate", "--programmer=liron", "--emulate-stall=3", "--help", "-h", "--version"}, ""},
        {{"--bogus"}, "--bogus"},
        {{"-style", "fusion", "--bogus=1"}, "--bogus=1"},
        {{"--emulate", "chip.json"}, "chip.json"},
        {{"-reverse=1"}, "-reverse=1"},
        {{"-"}, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(UnknownArgument(c.arguments), QString::fromUtf8(c.unknown));
    }
    EXPECT_EQ(UnknownArgumentLine(QStringLiteral("--bogus")), "liron: unknown option --bogus (--help lists the options)");
    EXPECT_EQ(UnknownArgumentLine(QStringLiteral("chip.json")),
              "liron: unexpected argument 'chip.json' (--help lists the options)");
}

// Started from a menu there is no terminal to read standard error on: the line is in a box too.
TEST(ProgramStart, AnUnknownArgumentIsInABoxWithoutATerminal)
{
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "no terminal");
        testing::ScriptedDialogs dialogs;
        SayUnknownArgument(QStringLiteral("liron: unknown option --bogus (--help lists the options)"), terminal, dialogs);
        EXPECT_EQ(dialogs.errors, terminal ? QStringList()
                                           : QStringList{"liron: unknown option --bogus (--help lists the options)"});
    }
}

#ifdef LIRON_WINDOW_PROGRAM
// No display: nothing the program refuses can open a box, nor block a test on one.
QProcessEnvironment NoDisplayEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    return environment;
}

// A display server is Linux's question: Windows always has a desktop.
#ifndef _WIN32
TEST(ProgramStart, WithoutADisplayItSaysHowToStartAndExitsWithOne)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LIRON_WINDOW_PROGRAM), {QStringLiteral("--emulate")});
    ASSERT_TRUE(program.waitForFinished(10000));

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);  // no abort
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()),
              "liron: no display found (DISPLAY and WAYLAND_DISPLAY are not set); to start it anyway: "
              "xvfb-run liron, or QT_QPA_PLATFORM=offscreen liron\n");
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}
#endif

TEST(ProgramStart, ProgrammerOptionsThatDoNotFitAreRefusedBeforeAnyWindow)
{
    const struct {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{"--programmer", "usbasp"}, "liron: --programmer chooses the emulated programmer: give it with --emulate\n"},
        {{"--emulate", "--programmer=stk500v2"}, "liron: --programmer takes liron, usbasp or arduino_as_isp\n"},
        {{"--emulate", "--programmer"}, "liron: --programmer takes liron, usbasp or arduino_as_isp\n"},
        {{"--emulate", "--programmer", "usbasp", "--emulate-stall=5"},
         "liron: --emulate-stall works with the emulated Liron programmer only, not with --programmer usbasp\n"},
        {{"--emulate="}, "liron: --emulate= needs a file name\n"},
        {{"--emulate=chip.json", "--programmer", "stk500v2"}, "liron: --programmer takes liron, usbasp or arduino_as_isp\n"},
        // Without a display there is no box: standard error alone, before the real USB is opened.
        // Windows always has a desktop, where the box would wait for a person: the box is tested
        // above, in this test program.
#ifndef _WIN32
        {{"--bogus"}, "liron: unknown option --bogus (--help lists the options)\n"},
        {{"-style", "fusion", "--emulate", "--bogus"}, "liron: unknown option --bogus (--help lists the options)\n"},
        {{"emulate"}, "liron: unexpected argument 'emulate' (--help lists the options)\n"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(NoDisplayEnvironment());
        program.start(QStringLiteral(LIRON_WINDOW_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 2);
        // Windows's C library ends a text line with CR LF.
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  QString::fromUtf8(c.error));
    }
}

// Qt's options with their values are Qt's: the program goes on as without them.
TEST(ProgramStart, QtsOwnOptionsAreNoUnknownOptions)
{
    QProcess program;
    program.setProcessEnvironment(NoDisplayEnvironment());
    program.start(QStringLiteral(LIRON_WINDOW_PROGRAM), {"-platform", "offscreen", "-style", "fusion", "-display", ":7",
                                                          "--stylesheet=a.qss", "--help"});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().startsWith("usage: liron"));
    EXPECT_TRUE(program.readAllStandardError().isEmpty());
}
#endif

}  // namespace
}  // namespace liron
