// Where liron-cli reads its inputs and writes what it reads from the chip: pipes, FIFOs,
// devices and appends as the shell hands them over, and text files as tools leave them.
#include "CliFixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

namespace {

using liron::testing::CliHexFixture;
using liron::testing::Finished;
using liron::testing::Streams;

// The other end of a FIFO the program opens, in a thread of its own: it feeds the FIFO, or
// keeps what the program writes into it. Neither waits for the program beyond Finish: a
// program that never opens the FIFO fails the test rather than hanging it.
class FifoPeer {
public:
    FifoPeer(const QString& path, std::optional<QByteArray> feed) : path_(QFile::encodeName(path))
    {
        if (feed) {
            thread_ = std::thread([this, bytes = *feed] { Feed(bytes); });
        } else {
            // A reader open before the program runs: the program's open never waits for it.
            reader_ = ::open(path_.constData(), O_RDONLY | O_NONBLOCK);
            thread_ = std::thread([this] { Drain(); });
        }
    }
    FifoPeer(const FifoPeer&) = delete;
    FifoPeer& operator=(const FifoPeer&) = delete;
    ~FifoPeer() { Finish(); }

    // Called once the program has ended: what it wrote into the FIFO.
    QByteArray Finish()
    {
        ended_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return kept_;
    }

private:
    void Feed(const QByteArray& bytes)
    {
        int descriptor = -1;
        while (!ended_ && (descriptor = ::open(path_.constData(), O_WRONLY | O_NONBLOCK)) < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (descriptor < 0) {
            return;
        }
        ::fcntl(descriptor, F_SETFL, 0);
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t wrote =
                ::write(descriptor, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
            if (wrote <= 0) {
                break;
            }
            done += wrote;
        }
        ::close(descriptor);
    }

    void Drain()
    {
        if (reader_ < 0) {
            return;
        }
        for (;;) {
            const bool last = ended_;  // one more look once the program has ended
            pollfd ready{reader_, POLLIN, 0};
            if (::poll(&ready, 1, last ? 0 : 20) > 0) {
                char buffer[4096];
                const ssize_t got = ::read(reader_, buffer, sizeof buffer);
                if (got > 0) {
                    kept_.append(buffer, got);
                    continue;
                }
                if (got == 0) {
                    break;  // the program closed its end
                }
            }
            if (last) {
                break;
            }
        }
        ::close(reader_);
    }

    QByteArray path_;
    int reader_ = -1;
    std::atomic<bool> ended_ = false;
    QByteArray kept_;
    std::thread thread_;
};

class CliFiles : public CliHexFixture {
protected:
    // A reader that stops early must not end the test with a broken pipe.
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    void MakeFiles() override
    {
        application = Random(2048, 7);
        application[0] = 0x0C;
        application[2047] = 0x42;
        WriteHex(QStringLiteral("app.bin"), QStringLiteral("app.hex"), application);
        SrecCat({"app.bin", "-binary", "-o", "app.srec", "-motorola"});
    }

    // A chip file of a chip whose EEPROM was written and Flash is blank.
    void FreshChip() const
    {
        QFile::remove(Path(QStringLiteral("chip.json")));
        ASSERT_EQ(Cli("-p m16 --emulate=chip.json -U eeprom:w:0x55:m").exit, 0);
    }

    // The Flash of the chip file, read back by another run.
    QByteArray Flash() const
    {
        const Finished run = Cli("-p m16 --emulate=chip.json -U flash:r:back.bin:r");
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        return ReadFile(QStringLiteral("back.bin"));
    }

    // The application as a Flash read saves it from a blank chip: up to its last byte, which is
    // not 0xFF; the blank rest of the 16 KiB is left out.
    QByteArray Programmed() const { return application; }

    // A character device under the folder (1,3 the null device, 1,5 the zero one, 1,7 the full
    // one); false where
    // the tests may not make one.
    bool MakeDevice(const QString& name, unsigned minor) const
    {
        const QByteArray path = QFile::encodeName(Path(name));
        if (::mknod(path.constData(), S_IFCHR | 0600, makedev(1, minor)) != 0) {
            return false;
        }
        const int descriptor = ::open(path.constData(), O_WRONLY);  // not on a folder mounted nodev
        if (descriptor < 0) {
            return false;
        }
        ::close(descriptor);
        return true;
    }

    mode_t NodeType(const QString& name) const
    {
        struct stat status {};
        return ::lstat(QFile::encodeName(Path(name)).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
    }

    QByteArray application;
};

TEST_F(CliFiles, EveryInputIsReadOnceAndTextIsNeverTakenForRawBytes)
{
    const QByteArray hex = ReadFile(QStringLiteral("app.hex"));
    WriteFile(QStringLiteral("bom.hex"), "\xEF\xBB\xBF" + hex);
    WriteFile(QStringLiteral("padded.hex"), hex + '\x1A' + QByteArray(100, '\0'));
    WriteFile(QStringLiteral("padded.srec"), ReadFile(QStringLiteral("app.srec")) + '\x1A');
    WriteFile(QStringLiteral("notes.hex"), "Flash of the board, rev. 2\nbuilt on Monday\n");
    WriteFile(QStringLiteral("app.dat"), application);
    WriteFile(QStringLiteral("long.bin"), QByteArray(16385, '\x22'));
    WriteFile(QStringLiteral("empty.bin"), {});
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("in.fifo"))).constData(), 0600), 0);
    const bool devices = MakeDevice(QStringLiteral("zero"), 5);

    enum class From { File, Pipe, Fifo, Device };
    struct Case {
        const char* updates;
        From from;
        QByteArray fed;  // through the pipe or the FIFO
        int exit;
        const char* shown;  // on standard error; for exit 0 the Flash also holds the application
    };
    const Case cases[] = {
        {"-v -U flash:w:-:r", From::Pipe, application, 0, "liron-cli: standard input read\n"},
        {"-U flash:w:-", From::Pipe, hex, 0, ""},
        {"-U flash:w:/dev/stdin:i", From::Pipe, hex, 0, ""},
        {"-U flash:w:in.fifo", From::Fifo, hex, 0, ""},
        {"-U flash:w:bom.hex", From::File, {}, 0, ""},
        {"-U flash:w:padded.hex", From::File, {}, 0, ""},
        {"-U flash:w:padded.srec", From::File, {}, 0, ""},
        {"-U flash:w:notes.hex", From::File, {}, 1,
         "flash:w: notes.hex: line 1: not a record: a record begins with ':'"},
        {"-U flash:w:app.dat", From::File, {}, 1, "cannot tell the format of app.dat: name it (:i, :s, :e or :r)"},
        {"-U flash:w:-", From::Pipe, application, 1,
         "cannot tell the format of standard input: name it (:i, :s, :e or :r)"},
        {"-U flash:w:long.bin", From::File, {}, 1, "long.bin holds 16385 bytes, and the flash only 16384"},
        {"-U flash:w:-:r", From::Pipe, QByteArray(20000, '\x22'), 1,
         "standard input holds more than the 16384 bytes of the flash"},
        {"-U flash:w:zero:r", From::Device, {}, 1, "zero holds more than the 16384 bytes of the flash"},
        {"-U flash:w:zero", From::Device, {}, 1,
         "zero holds more than 34603008 bytes: no file for the flash is that long"},
        {"-U flash:w:empty.bin", From::File, {}, 1, "flash:w: empty.bin has no flash data"},
        {"-U flash:w:-:r -U flash:v:-:r", From::Pipe, application, 2,
         "-U flash:v:-:r: only one -U can read standard input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.updates);
        if (c.from == From::Device && !devices) {
            continue;  // no device node may be made here
        }
        FreshChip();
        const QByteArray chip = ReadFile(QStringLiteral("chip.json"));
        std::optional<FifoPeer> feeder;
        if (c.from == From::Fifo) {
            feeder.emplace(Path(QStringLiteral("in.fifo")), c.fed);
        }
        const Finished run = Cli(QStringLiteral("-p m16 --emulate=chip.json ").append(QLatin1String(c.updates))
                                     .split(QLatin1Char(' ')),
                                 Streams{c.from == From::Pipe ? c.fed : QByteArray(), {}, false, {}});
        feeder.reset();
        EXPECT_EQ(run.exit, c.exit) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.shown))) << run.err.toStdString();
        if (c.exit == 0) {
            EXPECT_EQ(Flash(), Programmed());
        } else {
            // Refused before the programmer was touched: nothing erased, nothing written.
            EXPECT_EQ(ReadFile(QStringLiteral("chip.json")), chip);
        }
    }
}

TEST_F(CliFiles, OutputsThatAreNoRegularFileAreWrittenInPlaceAndAppendsAppend)
{
    ASSERT_EQ(Cli("-p m16 --emulate=chip.json -U flash:w:app.hex").exit, 0);
    const bool devices = MakeDevice(QStringLiteral("null"), 3);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("out.fifo"))).constData(), 0600), 0);

    enum class To { Fifo, Device, AppendedLog };
    struct Case {
        const char* update;
        To to;
        const char* node;    // the node that must still be one after the run
        QByteArray written;  // what the FIFO's reader got, or the log after the run
        const char* shown = "";  // on standard error
    };
    ASSERT_EQ(Cli("-p m16 --emulate=chip.json -U flash:r:back.hex:i").exit, 0);
    const Case cases[] = {
        {"flash:r:out.fifo:r", To::Fifo, "out.fifo", Programmed()},
        {"flash:r:null:i", To::Device, "null", {}},
        {"flash:r:/proc/self/fd/1:i", To::AppendedLog, nullptr, "before\n" + ReadFile(QStringLiteral("back.hex"))},
        {"flash:r:-:i", To::AppendedLog, nullptr, "before\n" + ReadFile(QStringLiteral("back.hex")),
         "flash:r: 2048 bytes read to standard output; the 14336 after them, all 0xFF, left out"},
        {"lfuse:r:-:h", To::AppendedLog, nullptr, "before\n0xe1\n"},
        {"lfuse:r:/dev/fd/1:h", To::AppendedLog, nullptr, "before\n0xe1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update);
        if (c.to == To::Device && !devices) {
            continue;  // no device node may be made here
        }
        const mode_t type = c.node != nullptr ? NodeType(QString::fromUtf8(c.node)) : 0;
        std::optional<FifoPeer> reader;
        Streams streams;
        if (c.to == To::Fifo) {
            reader.emplace(Path(QStringLiteral("out.fifo")), std::nullopt);
        } else if (c.to == To::AppendedLog) {
            WriteFile(QStringLiteral("log.txt"), "before\n");
            streams = {{}, Path(QStringLiteral("log.txt")), true, {}};
        }
        const Finished run = Cli(QStringList{"-p", "m16", "--emulate=chip.json", "-U", c.update}, streams);
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.shown))) << run.err.toStdString();
        if (reader) {
            EXPECT_EQ(reader->Finish(), c.written);
        } else if (c.to == To::AppendedLog) {
            EXPECT_EQ(ReadFile(QStringLiteral("log.txt")), c.written);
        }
        if (c.node != nullptr) {
            EXPECT_EQ(NodeType(QString::fromUtf8(c.node)), type);
            EXPECT_NE(type, 0u);
        }
    }
}

// A read with format a writes what the name tells an input with format a: read out, the file
// reads back in as the same bytes.
TEST_F(CliFiles, AReadOutFileReadsBackInByItsName)
{
    ASSERT_EQ(Cli("-p m16 --emulate=chip.json -U flash:w:app.hex").exit, 0);
    struct Case {
        const char* name;
        const char* begins;  // the file's first bytes; nullptr: the application's raw bytes
    };
    const Case cases[] = {
        {"out.hex", ":10000000"}, {"out.HEX", ":10000000"}, {"out.txt", ":10000000"}, {"out.bin", nullptr},
        {"out.Bin", nullptr},     {"out.raw", nullptr},     {"out.s19", "S0"},        {"out.S", "S0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        ASSERT_EQ(Cli(QStringList{"-p", "m16", "--emulate=chip.json", "-U", "flash:r:" + name}).exit, 0);
        const QByteArray written = ReadFile(name);
        if (c.begins == nullptr) {
            EXPECT_EQ(written, Programmed());
        } else {
            EXPECT_TRUE(written.startsWith(c.begins)) << written.left(20).toStdString();
        }
        const Finished back = Cli(QStringList{"-p", "m16", "--emulate=chip.json", "-U", "flash:v:" + name});
        EXPECT_EQ(back.exit, 0) << back.err.toStdString();
    }
}

// An output that cannot be written is refused before the programmer is asked for anything, by
// the rule the final save follows, and leaves no file behind.
TEST_F(CliFiles, AnOutputThatCannotBeWrittenIsRefusedBeforeTheChipIsRead)
{
    ASSERT_TRUE(QDir(directory.path()).mkdir(QStringLiteral("ro")));
    WriteFile(QStringLiteral("locked.hex"), "kept");
    ASSERT_TRUE(QFile::setPermissions(Path(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(Path(QStringLiteral("locked.hex")), QFile::ReadOwner));
    // Permissions bind everybody but root.
    const bool permissionsBind = ::geteuid() != 0;
    struct Case {
        const char* update;
        const char* shown;
        bool needsPermissions;
    };
    const Case cases[] = {
        {"flash:r:missing/out.hex", "flash:r: cannot write missing/out.hex: ", false},
        {"eeprom:r:app.hex/out.bin:r", "eeprom:r: cannot write app.hex/out.bin: ", false},
        {"lfuse:r:missing/fuse.bin:r", "lfuse:r: cannot write missing/fuse.bin: ", false},
        {"flash:r:ro", "flash:r: cannot write ro: Is a directory\n", false},
        {"eeprom:r:.:r", "eeprom:r: cannot write .: Is a directory\n", false},
        {"flash:r:ro/out.hex", "flash:r: cannot write ro/out.hex: ", true},
        {"flash:r:locked.hex", "flash:r: cannot write locked.hex: ", true},
    };
    const QStringList before = QDir(directory.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update);
        if (c.needsPermissions && !permissionsBind) {
            continue;
        }
        const QString record = Path(QStringLiteral("record.txt"));
        const Finished run = Cli(QStringList{"-p", "m16", "--emulate", "-U", "flash:r:first.hex", "-U", c.update},
                                 Streams{{}, {}, false, {QStringLiteral("LIRON_EMULATOR_RECORD=") + record}});
        EXPECT_EQ(run.exit, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.shown))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("connect"))) << run.err.toStdString();
        // No packet went out, and the reads before it did not run either.
        EXPECT_FALSE(QFile::exists(record) && !ReadFile(QStringLiteral("record.txt")).isEmpty());
        QFile::remove(record);
        EXPECT_EQ(QDir(directory.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(QDir(Path(QStringLiteral("ro"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
    EXPECT_EQ(ReadFile(QStringLiteral("locked.hex")), "kept");
    ASSERT_TRUE(QFile::setPermissions(Path(QStringLiteral("ro")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// -e alone is an erase, and the run says so.
TEST_F(CliFiles, EraseAloneIsAnErase)
{
    ASSERT_EQ(Cli("-p m16 --emulate=chip.json -U flash:w:app.hex").exit, 0);
    const Finished run = Cli("-p m16 --emulate=chip.json -e");
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("liron-cli: erase: erased"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("liron-cli: done: the chip is erased ("))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("nothing to do"))) << run.err.toStdString();
    const Finished read = Cli("-p m16 --emulate=chip.json -U flash:r:-:r");
    EXPECT_EQ(read.out, QByteArray());  // a blank Flash saves nothing, as avrdude saves it
}

TEST_F(CliFiles, AWriteThatFailsFailsTheRun)
{
    if (!MakeDevice(QStringLiteral("full"), 7)) {
        GTEST_SKIP() << "a device node cannot be made here";
    }
    ASSERT_EQ(Cli("-p m16 --emulate=chip.json -U flash:w:app.hex").exit, 0);
    struct Case {
        const char* line;
        bool outputToDevice;  // standard output on the full device
        const char* shown;
    };
    const Case cases[] = {
        {"-p m16 --emulate=chip.json -U flash:r:full:i", false, "flash:r: cannot write full: No space left on device"},
        {"-p m16 --emulate=chip.json -U flash:r:-:i", true,
         "flash:r: cannot write standard output: No space left on device"},
        {"-p m16 --emulate=chip.json --json -U flash:r:back.hex", true,
         "cannot write standard output: No space left on device"},
        {"--version", true, "cannot write standard output: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Finished run =
            Cli(c.line, c.outputToDevice ? Streams{{}, Path(QStringLiteral("full")), false, {}} : Streams{});
        EXPECT_EQ(run.exit, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.shown))) << run.err.toStdString();
    }
}

TEST_F(CliFiles, AChipFileThatCannotBeSavedMakesTheLastSummaryFalse)
{
    // A chip file under a regular file: no user, root included, can create it.
    WriteFile(QStringLiteral("plain"), "a file, not a folder");
    const Finished json = Cli("-p m16 --emulate=plain/chip.json --json -U eeprom:w:0x55:m");
    EXPECT_EQ(json.exit, 1);
    const QStringList lines = json.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    const QJsonObject error = QJsonDocument::fromJson(lines[lines.size() - 2].toUtf8()).object();
    const QJsonObject summary = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    EXPECT_EQ(error.value(QStringLiteral("event")), QStringLiteral("error"));
    EXPECT_TRUE(error.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("cannot write plain/chip.json: ")))
        << lines[lines.size() - 2].toStdString();
    EXPECT_EQ(summary.value(QStringLiteral("event")), QStringLiteral("summary"));
    EXPECT_EQ(summary.value(QStringLiteral("ok")), false);
    EXPECT_EQ(summary.value(QStringLiteral("exit")), 1);
    EXPECT_EQ(json.out.count(QStringLiteral("\"event\":\"summary\"")), 1);

    const Finished terminal = Cli("-p m16 --emulate=plain/chip.json -U eeprom:w:0x55:m");
    EXPECT_EQ(terminal.exit, 1);
    EXPECT_TRUE(terminal.err.endsWith(
        QStringLiteral("liron-cli: the operations held; the run failed after them (see the line above)\n")))
        << terminal.err.toStdString();
}

}  // namespace
