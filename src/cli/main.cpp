// liron-cli: the programmer from the command line, over the same core as the window.
#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/Emulation.h"
#include "cli/ImageIo.h"
#include "cli/Output.h"
#include "cli/Plan.h"
#include "cli/Production.h"
#include "cli/Session.h"
#include "cli/Texts.h"
#include "link/ProgrammerLink.h"
#include "link/SystemUsbBackend.h"
#include "cli/Listings.h"
#include "programmers/ProgrammerList.h"

#include "Version.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace {

using namespace liron;
using namespace liron::cli;

constexpr int kUsageError = 2;
constexpr int kUnknownColumns = 80;

struct ClosesFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The real programmer, with libusb's own debugging lines only from -vv on: a script's
// standard error carries nothing but the program's lines.
class CommandLineUsb final : public UsbBackend {
public:
    explicit CommandLineUsb(int verbose) : verbose_(verbose) {}
    void Rescan(int debugLevel) override { usb_.Rescan(verbose_ >= 2 ? debugLevel : 0); }
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                              FindFailure& failure) override
    {
        return usb_.FindProgrammer(vendor, product, failure);
    }
    std::vector<UsbPlace> ListProgrammers(std::uint16_t vendor, std::uint16_t product) override
    {
        return usb_.ListProgrammers(vendor, product);
    }
    std::unique_ptr<UsbDevice> FindDevice(const UsbDeviceMatch& match, FindFailure& failure) override
    {
        return usb_.FindDevice(match, failure);
    }
    std::vector<UsbPlace> ListDevices(const UsbDeviceMatch& match) override { return usb_.ListDevices(match); }
    void ChooseProgrammer(std::optional<UsbPlace> place) override { usb_.ChooseProgrammer(std::move(place)); }
    bool TransfersBlock() const override { return usb_.TransfersBlock(); }
    void Pause(int milliseconds) override { usb_.Pause(milliseconds); }
    std::optional<UsbUnavailable> Unavailable() const override { return usb_.Unavailable(); }

private:
    SystemUsbBackend usb_;
    int verbose_;
};

// A last word on standard error, where nothing else can be said.
void SayOnError(const QString& text)
{
    const QByteArray line = QStringLiteral("liron-cli: %1\n").arg(text).toUtf8();
    WriteText(stderr, line.constData(), static_cast<std::size_t>(line.size()));
}

// The exit status once everything is written: 1 when a line of the report was lost.
int Checked(int status, const Output& output)
{
    if (!output.Failed()) {
        return status;
    }
    SayOnError(output.FailureText());
    return status == 0 ? 1 : status;
}

int List(UsbBackend& backend, Output& output, bool serialPorts)
{
    // Without its USB library the program can list nothing: it says what is missing.
    if (const std::optional<UsbUnavailable> why = backend.Unavailable()) {
        output.Error(UsbUnavailableLine(*why));
        return 1;
    }
    backend.Rescan(kUsbDebugLevel);
    const std::vector<AttachedProgrammer> attached = AttachedWithSerials(backend);
    for (const AttachedProgrammer& programmer : attached) {
        output.Programmer(ProgrammerPortText(*programmer.entry, programmer.place), QLatin1String(programmer.entry->name),
                          QString::fromStdString(programmer.serial.value_or(std::string())));
    }
    // Serial ports are named by their adapters' ids, never opened: opening one resets the board behind it.
    const std::vector<SerialPortCandidate> serial =
        serialPorts ? SerialProgrammerCandidates(ListSerialPorts()) : std::vector<SerialPortCandidate>{};
    for (const SerialPortCandidate& candidate : serial) {
        output.Programmer(QLatin1String(candidate.entry->name) + QLatin1Char(' ') + candidate.port.name,
                          QLatin1String(candidate.entry->name), candidate.port.serial);
    }
    if (attached.empty() && serial.empty()) {
        output.Note(CliText::tr("no programmer attached"));
    }
    return 0;
}

// Text the program prints and exits after (help, version, part list, the short usage): exit
// status 1 when it could not be written.
int Print(const QString& text, std::FILE* stream = stdout)
{
    const QByteArray bytes = text.toUtf8();
    if (WriteText(stream, bytes.constData(), static_cast<std::size_t>(bytes.size())) && std::fflush(stream) == 0) {
        return 0;
    }
    const QString reason = SystemReason(errno);
    const QString name = stream == stdout ? CliText::tr("standard output") : CliText::tr("standard error");
    SayOnError(CliText::tr("cannot write %1: %2").arg(name, reason));
    return 1;
}

// The width of the terminal on standard error: COLUMNS when it holds a number, as the
// user's own setting, else what the terminal says, else 80.
int TerminalColumns()
{
    bool number = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &number);
    if (number && columns > 0) {
        return columns;
    }
    if (const int width = TerminalWidth(stderr); width > 0) {
        return width;
    }
    return kUnknownColumns;
}

// Standard input can be read once: a second -U that reads it would get nothing.
QString SecondStandardInput(const Plan& plan)
{
    bool read = false;
    for (const Update& update : plan.updates) {
        if (ReadsStandardInput(update)) {
            if (read) {
                return CliText::tr("-U %1: only one -U can read standard input").arg(update.argument);
            }
            read = true;
        }
    }
    return {};
}

// A command line that cannot run: the error, and in JSON the summary that says so.
int UsageError(Output& output, const QString& text)
{
    output.Error(text);
    if (output.Json()) {
        output.Summary(false, kUsageError, 0, text);
    }
    return kUsageError;
}

// -l: the log file, opened before anything is said so that it holds every line. False when
// it cannot be opened (the error is said).
bool OpenLog(const CommandLine& line, Output& output, std::unique_ptr<std::FILE, ClosesFile>& log)
{
    if (line.logFile.isEmpty()) {
        return true;
    }
#ifdef _WIN32
    // By its UTF-16 name, and in bytes as on Linux (LF, not CR LF).
    log.reset(::_wfopen(reinterpret_cast<const wchar_t*>(line.logFile.utf16()), L"wb"));
#else
    log.reset(std::fopen(QFile::encodeName(line.logFile).constData(), "w"));
#endif
    if (!log) {
        output.Error(CliText::tr("cannot open the log file %1: %2").arg(line.logFile, SystemReason(errno)));
        return false;
    }
    output.KeepLog(log.get(), line.logFile);
    return true;
}

// Help, the version or the part list, when the line asks for one: the exit status of
// printing it; none when the line asks for work.
std::optional<int> PrintRequested(const CommandLine& line)
{
    if (line.help) {
        return Print(UsageText());
    }
    if (line.version) {
        return Print(QStringLiteral("liron-cli %1\n").arg(QLatin1String(liron::kVersion)));
    }
    if (line.part == u"?") {
        return Print(PartList());
    }
    return std::nullopt;
}

// The planned work on the chosen bus: a production run, or one session with its summary.
// -P usb:SERIAL as the place of the one programmer (of the -c kind, when named) whose
// serial-number string ends with SERIAL; the refusal when none or several do.
QString PlaceBySerial(UsbBackend& backend, Plan& plan)
{
    if (const std::optional<UsbUnavailable> why = backend.Unavailable()) {
        return UsbUnavailableLine(*why);
    }
    backend.Rescan(kUsbDebugLevel);
    const std::vector<AttachedProgrammer> attached = AttachedWithSerials(backend);
    const std::string end = plan.placeSerial.toStdString();
    QStringList seen;
    QStringList matching;
    for (const AttachedProgrammer& programmer : attached) {
        const QString text = AttachedProgrammerText(*programmer.entry, programmer.place, programmer.serial);
        seen << text;
        const bool kind = plan.programmer.isEmpty() || plan.programmer == QLatin1String(programmer.entry->name);
        if (kind && programmer.serial && programmer.serial->ends_with(end)) {
            matching << text;
            plan.place = programmer.place;
        }
    }
    if (matching.size() == 1) {
        return {};
    }
    const QString attachedText = seen.isEmpty() ? CliText::tr("none") : seen.join(QStringLiteral(", "));
    if (matching.isEmpty()) {
        return CliText::tr("-P usb:%1: no programmer's serial number ends with %1 (attached: %2)")
            .arg(plan.placeSerial, attachedText);
    }
    return CliText::tr("-P usb:%1: the serial numbers of %2 programmers end with %1 (%3): give more of it")
        .arg(plan.placeSerial)
        .arg(matching.size())
        .arg(matching.join(QStringLiteral(", ")));
}

int RunPlan(const CommandLine& line, Plan plan, UsbBackend& backend, Output& output, Emulation& emulation)
{
    if (!plan.placeSerial.isEmpty()) {
        if (const QString refusal = PlaceBySerial(backend, plan); !refusal.isEmpty()) {
            output.Error(refusal);
            return Checked(1, output);
        }
    }
    if (plan.loop || plan.serial || !plan.record.isEmpty()) {
        // A loop would wait for a chip that no programmer can be found for.
        if (const std::optional<UsbUnavailable> why = backend.Unavailable()) {
            output.Error(UsbUnavailableLine(*why));
            return Checked(1, output);
        }
        int status = RunProduction(plan, backend, output, line.emulate ? emulation.Socket() : nullptr);
        if (const QString saveFailure = line.emulate ? emulation.Finish() : QString(); !saveFailure.isEmpty()) {
            output.Error(saveFailure);
            status = 1;
        }
        return Checked(status, output);
    }
    // The emulated chip is saved before the summary: a save that fails makes it false.
    output.DeferSummary();
    int status = Session(plan, backend, output).Run();
    const QString saveFailure = line.emulate ? emulation.Finish() : QString();
    if (!saveFailure.isEmpty()) {
        status = 1;
    }
    output.FlushSummary(saveFailure.isEmpty(), saveFailure);
    return Checked(status, output);
}

int Run(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        // As avrdude: how to call it, on standard error, and nothing done.
        return Print(ShortUsageText(), stderr);
    }
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    const CommandLine& line = parsed.line;
    const bool terminal = IsTerminal(stderr);
    Output output({line.json, line.quiet, line.verbose, terminal, terminal ? TerminalColumns() : kUnknownColumns});
    if (!parsed.error.isEmpty()) {
        return UsageError(output, parsed.error);
    }
    std::unique_ptr<std::FILE, ClosesFile> log;
    if (!OpenLog(line, output, log)) {
        return 1;
    }
    for (const QString& ignored : line.ignored) {
        output.Note(ignored);
    }
    if (const std::optional<int> printed = PrintRequested(line)) {
        return *printed;
    }

    const PlannedRun planned = line.list && line.part.isEmpty() ? PlannedRun{} : MakePlan(line);
    if (!planned.error.isEmpty()) {
        return UsageError(output, planned.error);
    }
    if (const QString error = SecondStandardInput(planned.plan); !error.isEmpty()) {
        return UsageError(output, error);
    }
    Emulation emulation;
    CommandLineUsb usb(line.verbose);
    UsbBackend* backend = &usb;
    Plan plan = planned.plan;
    const ProgrammerEntry* named = ProgrammerNamed(line.programmer.toStdString());
    if (line.emulate && named != nullptr && named->OnSerialPort()) {
        QString port;
        if (const QString reason = emulation.SetSerial(*named, plan.model, line.emulateFile, port); !reason.isEmpty()) {
            output.Error(reason);
            return 1;
        }
        if (plan.serialPort.isEmpty()) {
            plan.serialPort = port;
        }
    } else if (line.emulate) {
        if (const QString reason = emulation.Set(planned.plan.model, line.emulateFile, named ? *named : DefaultProgrammer());
            !reason.isEmpty()) {
            output.Error(reason);
            return 1;
        }
        backend = &emulation.Bus();
    }
    if (line.list) {
        // An emulated run lists the emulated programmers alone.
        return Checked(List(*backend, output, !line.emulate), output);
    }
    return RunPlan(line, plan, *backend, output, emulation);
}

}  // namespace

int main(int argc, char* argv[])
{
    // For the translations; it also takes the user's locale for the C library's own texts.
    const QCoreApplication application(argc, argv);
    PrepareStandardStreams();
    InstallTranslations(UserLanguage());
#ifdef _WIN32
    // From the UTF-16 command line: argv holds only what the ANSI code page can spell.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
#else
    QStringList arguments;
    for (int index = 1; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
#endif
    try {
        return Run(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "liron-cli: %s\n", error.what());
    }
    return 1;
}
