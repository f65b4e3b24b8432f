#pragma once

// liron-cli run as a process in a temporary folder, as scripts and users run it: arguments,
// standard input and standard output as the shell would give them.
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace liron::testing {

// The environment of a run in English, whatever the locale of the tests: LANG=C, and none of
// the variables that would name another language first.
inline QProcessEnvironment EnglishEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        environment.remove(QLatin1String(name));
    }
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    return environment;
}

struct Finished {
    int exit = -1;
    QString out;
    QString err;
};

struct TerminalRun {
    int exit = -1;
    QString screen;  // what the program wrote to the terminal, as written
};

// Where the program's standard input comes from and its standard output goes.
struct Streams {
    QByteArray input;      // written to standard input through a pipe, which is then closed
    QString outputFile;    // standard output to this file instead of a pipe
    bool append = false;   // the file opened for appending, as `>>` does
    QStringList environment;  // NAME=value added to the program's environment
};

class CliFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(directory.isValid()); }

    QString Path(const QString& name) const { return directory.filePath(name); }

    Finished Cli(const QStringList& arguments, const Streams& streams = {},
                 const QProcessEnvironment& environment = EnglishEnvironment()) const
    {
        QProcess process;
        process.setWorkingDirectory(directory.path());
        QProcessEnvironment variables = environment;
        for (const QString& variable : streams.environment) {
            variables.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        }
        process.setProcessEnvironment(variables);
        if (!streams.outputFile.isEmpty()) {
            process.setStandardOutputFile(streams.outputFile, streams.append ? QIODevice::Append : QIODevice::Truncate);
        }
        process.start(QStringLiteral(LIRON_CLI), arguments);
        process.waitForStarted(30000);
        process.write(streams.input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
    Finished Cli(const char* line, const Streams& streams = {}) const
    {
        return Cli(QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts), streams);
    }

#ifndef _WIN32
    // Runs liron-cli with its standard error on a terminal `columns` wide (a pseudo-terminal, as
    // a terminal window gives one).
    TerminalRun OnTerminal(const QStringList& arguments, const QProcessEnvironment& environment,
                           unsigned short columns) const
    {
        int master = -1;
        int slave = -1;
        winsize size{};
        size.ws_col = columns;
        size.ws_row = 24;
        termios modes{};
        cfmakeraw(&modes);  // the bytes as the program writes them, line ends untranslated
        if (openpty(&master, &slave, nullptr, &modes, &size) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return {};
        }
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
        QProcess process;
        process.setWorkingDirectory(directory.path());
        process.setProcessEnvironment(environment);
        process.setChildProcessModifier([slave] { dup2(slave, STDERR_FILENO); });
        process.start(QStringLiteral(LIRON_CLI), arguments);
        process.waitForStarted(30000);
        process.closeWriteChannel();
        close(slave);
        // Read while it runs: a terminal holds only a few kilobytes before the writer waits.
        QByteArray screen;
        while (TakeScreen(master, process, screen)) {
        }
        close(master);
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(screen)};
    }

    // Takes what the program wrote to the terminal within 20 ms; false once every writer has
    // closed it, or the program has ended and nothing is left to read.
    static bool TakeScreen(int master, QProcess& process, QByteArray& screen)
    {
        pollfd reading{master, POLLIN, 0};
        if (poll(&reading, 1, 20) > 0) {
            char buffer[4096];
            const ssize_t count = read(master, buffer, sizeof buffer);
            if (count <= 0) {
                return false;
            }
            screen.append(buffer, count);
            return true;
        }
        return !((process.state() == QProcess::NotRunning || process.waitForFinished(0)) && poll(&reading, 1, 0) <= 0);
    }

    // What is typed at a terminal once the screen shows `after` (past what the last key waited for).
    struct Key {
        const char* after;
        const char* typed;
        bool lineByLine = false;  // typed once the terminal reads line by line (a y/N question), not at the editor
    };
    // Runs liron-cli with all of its standard streams on a terminal it controls, as a shell runs
    // it, typing each key as the program gets to it; Ctrl-C there interrupts the program.
    TerminalRun Typing(const QStringList& arguments, const std::vector<Key>& keys,
                       const QStringList& variables = {}) const
    {
        int master = -1;
        int slave = -1;
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 24;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return {};
        }
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
        QProcessEnvironment environment = EnglishEnvironment();
        environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
        for (const QString& variable : variables) {
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        }
        QProcess process;
        process.setWorkingDirectory(directory.path());
        process.setProcessEnvironment(environment);
        process.setChildProcessModifier([slave] {
            setsid();  // a session of its own, whose terminal's Ctrl-C goes to it alone
            ioctl(slave, TIOCSCTTY, 0);
            for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
                dup2(slave, stream);
            }
        });
        process.start(QStringLiteral(LIRON_CLI), arguments);
        process.waitForStarted(30000);
        close(slave);
        QByteArray screen;
        qsizetype seen = 0;
        std::size_t next = 0;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (next < keys.size()) {
                const qsizetype shown = screen.indexOf(keys[next].after, seen);
                // Typed once the line editor has the terminal (no longer line by line): a key
                // typed before would be echoed and buffered by the terminal itself.
                termios modes{};
                const bool editing = tcgetattr(master, &modes) == 0 && (modes.c_lflag & ICANON) == 0;
                if (shown >= 0 && editing != keys[next].lineByLine) {
                    seen = shown + qstrlen(keys[next].after);
                    const QByteArray typed(keys[next].typed);
                    EXPECT_EQ(write(master, typed.constData(), typed.size()), typed.size());
                    ++next;
                    waited.restart();
                } else if (waited.hasExpired(30000)) {
                    ADD_FAILURE() << "the terminal never showed \"" << keys[next].after << "\"";
                    process.kill();
                    next = keys.size();
                }
            }
            if (!TakeScreen(master, process, screen)) {
                break;
            }
        }
        close(master);
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(screen)};
    }
#endif
    // The screen once everything is drawn: each line as its last draw left it.
    static QString Drawn(const QString& screen)
    {
        QStringList lines = screen.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            line = line.mid(line.lastIndexOf(QLatin1Char('\r')) + 1);
        }
        return lines.join(QLatin1Char('\n'));
    }

    static QByteArray Random(int size, quint32 seed)
    {
        QRandomGenerator generator(seed);
        QByteArray bytes(size, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(generator.bounded(256));
        }
        return bytes;
    }
    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray ReadFile(const QString& name) const { return ReadAll(Path(name)); }

    // A tool of the tool chain with its arguments, run in the folder; it must succeed.
    void RunTool(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(directory.path());
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    // Only reached where srec_cat was found: the fixtures that need it skip without it.
    void SrecCat([[maybe_unused]] const QStringList& arguments) const
    {
#ifdef LIRON_SREC_CAT
        RunTool(QStringLiteral(LIRON_SREC_CAT), arguments);
#else
        FAIL() << "srec_cat is not installed";
#endif
    }

    QTemporaryDir directory;
};

// liron-cli run over HEX files that srec_cat makes: without srec_cat every test skips.
class CliHexFixture : public CliFixture {
protected:
    void SetUp() final
    {
        CliFixture::SetUp();
#ifndef LIRON_SREC_CAT
        GTEST_SKIP() << "srec_cat is needed to make the HEX files";
#else
        if (!HasFatalFailure()) {
            MakeFiles();
        }
#endif
    }

    // The files the fixture's tests share, made once the folder is there and srec_cat is known.
    virtual void MakeFiles() = 0;

    // The bytes in `binary`, and the Intel HEX srec_cat makes of them in `hex`.
    void WriteHex(const QString& binary, const QString& hex, const QByteArray& bytes) const
    {
        WriteFile(binary, bytes);
        SrecCat({binary, QStringLiteral("-binary"), QStringLiteral("-o"), hex, QStringLiteral("-intel")});
    }
};

}  // namespace liron::testing
