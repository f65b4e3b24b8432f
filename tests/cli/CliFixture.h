#pragma once

// liron-cli run as a process in a temporary folder, as scripts and users run it: arguments,
// standard input and standard output as the shell would give them.
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
