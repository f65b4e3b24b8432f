// Whole runs of the command line in the process, against the emulated programmer: the events a
// script sees with --json, in their order, and what the chip holds afterwards.
#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "cli/Plan.h"
#include "cli/Session.h"
#include "programmers/liron/EmulatedProgrammer.h"
#include "programmers/usbasp/EmulatedUsbasp.h"
#include "support/FaultyUsb.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace liron::cli {
namespace {

using liron::testing::ReadAll;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A run as a script reads its --json events: one word per operation from its start to its
// result ("flash:w write,verify ok 3": the phases it showed progress for, whether it held, its
// bytes or "skipped"), the notes and the summary ("summary ok 0") between them, and the status
// log's lines apart. The command line's own texts are left out: they may be said in another language, the
// operations and their order may not.
struct Events {
    QStringList words;
    QStringList log;
};

Events ReadEvents(const QByteArray& json)
{
    Events events;
    QString operation;
    QStringList phases;
    for (const QByteArray& line : json.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        QJsonParseError error{};
        const QJsonObject event = QJsonDocument::fromJson(line, &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        const QString kind = event.value(QLatin1String("event")).toString();
        const QString ok = event.value(QLatin1String("ok")).toBool() ? QStringLiteral("ok") : QStringLiteral("failed");
        if (kind == u"start") {
            operation = event.value(QLatin1String("operation")).toString();
            phases.clear();
        } else if (kind == u"progress") {
            const QString phase = event.value(QLatin1String("phase")).toString();
            if (!phases.contains(phase)) {
                phases.append(phase);
            }
        } else if (kind == u"log") {
            events.log.append(event.value(QLatin1String("text")).toString());
        } else if (kind == u"result") {
            EXPECT_EQ(event.value(QLatin1String("operation")).toString(), operation) << "a result without its start";
            // A step -n skipped moved no bytes.
            const bool skipped = event.value(QLatin1String("skipped")).toBool();
            events.words.append(QStringLiteral("%1 %2 %3 %4")
                                    .arg(event.value(QLatin1String("operation")).toString(),
                                         phases.isEmpty() ? QStringLiteral("-") : phases.join(QLatin1Char(',')), ok,
                                         QString::number(event.value(QLatin1String("bytes")).toInteger())
                                             + (skipped ? QStringLiteral(" skipped") : QString())));
            operation.clear();
        } else if (kind == u"summary") {
            events.words.append(QStringLiteral("summary %1 %2").arg(ok).arg(event.value(QLatin1String("exit")).toInt()));
        } else {
            events.words.append(kind);
        }
    }
    return events;
}

struct RunCase {
    const char* name;
    const char* arguments;  // "%1" is the temporary folder
    void (*prepareChip)(EmulatedChip& chip);
    QStringList events;
    int exit;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> flashAfter;
    // A status log line the run must show.
    QString logLine = {};
    // A Flash read's file: its size and some of its bytes.
    qsizetype readSize = 0;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> readBytes = {};
};

// Old contents all over the chip: an erase takes them away, a write of a few bytes does not.
void OldContents(EmulatedChip& chip)
{
    chip.flash[0x0000] = 0x5A;
    chip.flash[0x0100] = 0xA5;
    chip.flash[0x3FFF] = 0x3C;
}

// A 1887ВЕ4У of an early batch off its RC oscillator: it takes no erase command.
void EarlyBatchOnCrystal(EmulatedChip& chip)
{
    chip.signature = {0x1E, 0x95, 0x0F};
    chip.fuseLow = 0xEF;
    chip.flash[0x0000] = 0x5A;
    chip.flash[0x0100] = 0xA5;
}

TEST(Session, AWholeRunShowsEachStepInOrderAndLeavesTheChipAsItSays)
{
    const RunCase cases[] = {
        {"write and verify: the erase at its point, only the named bytes written",
         "-p m16 --json -U flash:w:0x11,0x22,0x33:m",
         OldContents,
         {"connect - ok 0", "signature-check - ok 3", "erase erase ok 0", "flash:w write,verify ok 3", "summary ok 0"},
         0,
         {{0x0000, 0x11}, {0x0001, 0x22}, {0x0002, 0x33}, {0x0003, 0xFF}, {0x0100, 0xFF}, {0x3FFF, 0xFF}}},
        {"a read before a write sees the chip before the erase",
         "-p m16 --json -U flash:r:%1/before.bin:r -U flash:w:0x11:m",
         OldContents,
         {"connect - ok 0", "signature-check - ok 3", "flash:r read ok 16384", "erase erase ok 0",
          "flash:w write,verify ok 1", "summary ok 0"},
         0,
         {{0x0000, 0x11}, {0x0100, 0xFF}, {0x3FFF, 0xFF}},
         {},
         16384,
         {{0x0000, 0x5A}, {0x0001, 0xFF}, {0x0100, 0xA5}, {0x3FFF, 0x3C}}},
        {"an early 1887ВЕ4У that took no erase: the run stops before any page is written",
         "-p 1887ve4u --json -U flash:w:0x11,0x22:m",
         EarlyBatchOnCrystal,
         {"connect - ok 0", "erase erase failed 0", "summary failed 1"},
         1,
         {{0x0000, 0x5A}, {0x0001, 0x00}, {0x0100, 0xA5}},
         "Микросхема не стерта: сигнатура 1E 95 0F (не 1E 93 08), источник тактирования CKSEL=15 "
         "(не калиброванный RC-генератор 1..4)"},
        {"-n: everything is read and checked, nothing erased or written",
         "-p m16 --json -n -U flash:w:0x11:m -U lfuse:w:0xe4:m",
         OldContents,
         {"note", "connect - ok 0", "signature-check - ok 3", "erase - ok 0 skipped", "flash:w - ok 0 skipped",
          "lfuse:w - ok 0 skipped", "summary ok 0"},
         0,
         {{0x0000, 0x5A}, {0x0001, 0xFF}, {0x0100, 0xA5}, {0x3FFF, 0x3C}}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString arguments = QString::fromUtf8(c.arguments).replace(QLatin1String("%1"), folder.path());
        const ParsedCommandLine parsed = ParseCommandLine(arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        ASSERT_EQ(parsed.error, QString());
        const PlannedRun planned = MakePlan(parsed.line);
        ASSERT_EQ(planned.error, QString());
        EmulatedProgrammer programmer;
        programmer.chip() = EmulatedChipFor(planned.plan.model);
        c.prepareChip(programmer.chip());
        const std::uint8_t lowFuse = programmer.chip().fuseLow;
        const QString outName = folder.filePath(QStringLiteral("out"));
        const QString errName = folder.filePath(QStringLiteral("err"));
        const File out(std::fopen(outName.toLocal8Bit().constData(), "w"));
        const File err(std::fopen(errName.toLocal8Bit().constData(), "w"));
        ASSERT_TRUE(out && err);
        Output output({.json = true, .quiet = 0, .verbose = 0, .errorIsTerminal = false}, out.get(), err.get());

        const int exit = Session(planned.plan, programmer, output).Run();

        std::fflush(out.get());
        std::fflush(err.get());
        EXPECT_EQ(exit, c.exit);
        const Events events = ReadEvents(ReadAll(outName));
        EXPECT_EQ(events.words.join(QLatin1Char('\n')).toStdString(), c.events.join(QLatin1Char('\n')).toStdString());
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(events.log.contains(c.logLine)) << events.log.join(QLatin1Char('\n')).toStdString();
        }
        // With --json, standard output carries everything and standard error nothing.
        EXPECT_EQ(ReadAll(errName), QByteArray());
        for (const auto& [address, value] : c.flashAfter) {
            EXPECT_EQ(programmer.chip().flash[address], value) << "Flash at " << address;
        }
        EXPECT_EQ(programmer.chip().fuseLow, lowFuse);
        if (c.readSize > 0) {
            const QByteArray read = ReadAll(folder.filePath(QStringLiteral("before.bin")));
            ASSERT_EQ(read.size(), c.readSize);
            for (const auto& [address, value] : c.readBytes) {
                EXPECT_EQ(static_cast<std::uint8_t>(read[address]), value) << "file at " << address;
            }
        }
    }
}

// A programmer whose transfers fail, come back short or stop when it is unplugged, at every
// point of a write, a verify and a read back: the run never ends "done" unless the chip holds
// exactly the image and the file read holds exactly the chip.
template <typename Emulated>
void ExpectNoFaultEndsDone(const QString& programmer, const std::function<std::unique_ptr<Emulated>()>& make)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString back = folder.filePath(QStringLiteral("back.bin"));
    const PlannedRun planned = MakePlan(ParseCommandLine(QStringList{"-c", programmer, "-p", "m16", "-U",
                                                                     "flash:w:0x11,0x22,0x33:m", "-U",
                                                                     QStringLiteral("flash:r:%1:r").arg(back)})
                                            .line);
    ASSERT_EQ(planned.error, QString());
    using Fault = liron::testing::FaultyUsb::Fault;
    const auto run = [&](Fault fault, int at, Emulated& emulated) {
        QFile::remove(back);
        liron::testing::FaultyUsb usb(emulated);
        usb.Inject(fault, at);
        const File out(std::fopen(folder.filePath(QStringLiteral("out")).toLocal8Bit().constData(), "w"));
        Output output({.json = true, .quiet = 0, .verbose = 0, .errorIsTerminal = false}, out.get(), out.get());
        const int exit = Session(planned.plan, usb, output).Run();
        return std::pair(exit, usb.TransferCount());
    };
    const std::unique_ptr<Emulated> clean = make();
    const auto [cleanExit, transfers] = run(Fault::None, 0, *clean);
    ASSERT_EQ(cleanExit, 0);
    ASSERT_GT(transfers, 10);
    for (const Fault fault : {Fault::Fails, Fault::Short, Fault::Unplugged}) {
        for (int at = 1; at <= transfers; ++at) {
            SCOPED_TRACE(::testing::Message() << "fault " << static_cast<int>(fault) << " at transfer " << at);
            const std::unique_ptr<Emulated> emulated = make();
            const int exit = run(fault, at, *emulated).first;
            if (exit != 0) {
                continue;
            }
            const std::vector<std::uint8_t>& flash = emulated->chip().flash;
            EXPECT_TRUE(flash[0] == 0x11 && flash[1] == 0x22 && flash[2] == 0x33 && flash[3] == 0xFF);
            // The file leaves out the blank bytes at the end of the Flash.
            const QByteArray read = ReadAll(back);
            ASSERT_GE(read.size(), 3);
            EXPECT_TRUE(std::equal(read.begin(), read.end(), flash.begin(),
                                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
            EXPECT_TRUE(std::all_of(flash.begin() + read.size(), flash.begin() + 16384,
                                    [](std::uint8_t byte) { return byte == 0xFF; }));
            // Unplugged before its last transfer (the leaving at close, after the summary), the
            // run cannot have ended well.
            EXPECT_FALSE(fault == Fault::Unplugged && at < transfers);
        }
    }
}

TEST(Session, AFaultAnywhereIsNeverReportedAsSuccess)
{
    {
        SCOPED_TRACE("liron");
        ExpectNoFaultEndsDone<EmulatedProgrammer>(QStringLiteral("liron"), [] {
            auto programmer = std::make_unique<EmulatedProgrammer>();
            programmer->chip() = EmulatedChipFor(ChipModel::Atmega16);
            return programmer;
        });
    }
    {
        SCOPED_TRACE("usbasp");
        ExpectNoFaultEndsDone<EmulatedUsbasp>(QStringLiteral("usbasp"),
                                              [] { return std::make_unique<EmulatedUsbasp>(ChipModel::Atmega16); });
    }
}

}  // namespace
}  // namespace liron::cli
