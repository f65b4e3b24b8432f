// The status lines of a run as liron-cli prints them, in the process: the window's advice to
// lower the clock only where failed transfers make the clock a likely cause, and every line in
// the -l file as well, with --json too.
#include "cli/Hosts.h"
#include "cli/Output.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace liron::cli {
namespace {

// unique_ptr runs its deleter only on a non-null pointer, so a File whose fopen failed is
// destroyed without a call to fclose.
struct ClosesFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, ClosesFile>;

class PrintedLines : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(directory.isValid()); }

    // Mode w+ empties an existing file and lets the same handle read back what was written, so a
    // loop that reuses the names starts each round from nothing.
    File Open(const char* name) const { return File(std::fopen(directory.filePath(QLatin1String(name)).toUtf8().constData(), "w+")); }

    // Reads the file back through the handle it was written with, from its first byte. The bytes
    // are decoded only once all are gathered: a Cyrillic letter takes two bytes in UTF-8 and could
    // otherwise be split at the 4096-byte edge of the buffer.
    static QString Text(std::FILE* file)
    {
        std::fflush(file);
        std::rewind(file);
        QByteArray text;
        char buffer[4096];
        for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            text.append(buffer, static_cast<qsizetype>(got));
        }
        return QString::fromUtf8(text);
    }

    QTemporaryDir directory;
};

TEST_F(PrintedLines, TheClockAdviceShowsOnlyWhenTransfersFailed)
{
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed);
        const File out = Open("out.txt");
        const File err = Open("err.txt");
        Output output({false, 0, 0, false}, out.get(), err.get());
        // The predicate decides about both advice lines, the one naming SPI and the one naming the
        // menu: on false they vanish, while the error lines before them stay.
        PrintedLog log(output, [failed] { return failed; });
        log.Append(QStringLiteral("Ошибка сравнения по адресу: 10h"));
        log.Append(QStringLiteral("Рекомендация: уменьшите скорость работы SPI \"Установки\""));
        log.Append(QStringLiteral("Ошибка сравнения"));
        log.Append(QStringLiteral("Рекомендация: уменьшите скорость работы в меню \"Установки\""));
        EXPECT_EQ(Text(err.get()),
                  failed ? QStringLiteral("Ошибка сравнения по адресу: 10h\n"
                                          "Рекомендация: уменьшите скорость работы SPI \"Установки\"\n"
                                          "Ошибка сравнения\n"
                                          "Рекомендация: уменьшите скорость работы в меню \"Установки\"\n")
                         : QStringLiteral("Ошибка сравнения по адресу: 10h\nОшибка сравнения\n"));
    }
}

TEST_F(PrintedLines, TheLogFileKeepsEveryLineWhateverJsonAndQuietSay)
{
    const File out = Open("out.txt");
    const File err = Open("err.txt");
    const File kept = Open("run.log");
    // With JSON on and quiet at 2 standard error stays empty, so the kept file is where the lines
    // still appear as plain text.
    Output output({true, 2, 0, false}, out.get(), err.get());
    output.KeepLog(kept.get(), QStringLiteral("run.log"));
    output.Note(QStringLiteral("-s: ignored"));
    output.Start(QStringLiteral("erase"));
    output.Log(QStringLiteral("Стирание выполнено\n"), LogColour::Black);
    OperationResult result(QStringLiteral("erase"));
    result.text = QStringLiteral("erased");
    output.Result(result);
    output.Summary(true, 0, 0, QStringLiteral("done"));
    EXPECT_EQ(Text(kept.get()), QStringLiteral("liron-cli: -s: ignored\n"
                                               "Стирание выполнено\n"
                                               "liron-cli: erase: erased\n"
                                               "liron-cli: done\n"));
    EXPECT_EQ(Text(err.get()), QString());
    // Note, Start, Log, Result and Summary give one event each. Start has no line of its own in
    // the kept file, hence four lines there.
    EXPECT_EQ(Text(out.get()).count(QLatin1Char('\n')), 5);  // the JSON events
}

}  // namespace
}  // namespace liron::cli
