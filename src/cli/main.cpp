// liron-cli: the programmer from the command line, over the same core as the window.
#include "cli/CommandLine.h"
#include "cli/Emulation.h"
#include "cli/Output.h"
#include "cli/Plan.h"
#include "cli/Session.h"
#include "link/LibUsbBackend.h"
#include "link/Packets.h"

#include "Version.h"

#include <unistd.h>

#include <cstdio>
#include <exception>

namespace {

using namespace liron;
using namespace liron::cli;

constexpr int kUsageError = 2;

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
    void ChooseProgrammer(std::optional<UsbPlace> place) override { usb_.ChooseProgrammer(std::move(place)); }
    bool TransfersBlock() const override { return usb_.TransfersBlock(); }

private:
    LibUsbBackend usb_;
    int verbose_;
};

int List(UsbBackend& backend, Output& output)
{
    backend.Rescan(Usb::kDebugLevel);
    const std::vector<UsbPlace> places = backend.ListProgrammers(Usb::kVendorId, Usb::kProductId);
    for (const UsbPlace& place : places) {
        output.Programmer(
            QStringLiteral("usb:%1:%2").arg(QString::fromStdString(place.bus), QString::fromStdString(place.device)));
    }
    if (places.empty()) {
        output.Note(QStringLiteral("no programmer attached"));
    }
    return 0;
}

int Run(const QStringList& arguments)
{
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    const CommandLine& line = parsed.line;
    Output output({line.json, line.quiet, line.verbose, isatty(STDERR_FILENO) == 1});
    const auto usageError = [&output](const QString& text) {
        output.Error(text);
        if (output.Json()) {
            output.Summary(false, kUsageError, 0, text);
        }
        return kUsageError;
    };
    if (!parsed.error.isEmpty()) {
        return usageError(parsed.error);
    }
    for (const QString& ignored : line.ignored) {
        output.Note(ignored);
    }
    if (line.help) {
        std::fputs(UsageText().toUtf8().constData(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("liron-cli %s\n", liron::kVersion);
        return 0;
    }
    if (line.part == u"?") {
        std::fputs(PartList().toUtf8().constData(), stdout);
        return 0;
    }

    const PlannedRun planned = line.list && line.part.isEmpty() ? PlannedRun{} : MakePlan(line);
    if (!planned.error.isEmpty()) {
        return usageError(planned.error);
    }
    Emulation emulation;
    CommandLineUsb usb(line.verbose);
    UsbBackend* backend = &usb;
    if (line.emulate) {
        if (const QString reason = emulation.Set(planned.plan.model, line.emulateFile); !reason.isEmpty()) {
            output.Error(reason);
            return 1;
        }
        backend = &emulation.Bus();
    }
    if (line.list) {
        return List(*backend, output);
    }
    int status = Session(planned.plan, *backend, output).Run();
    if (line.emulate) {
        if (const QString reason = emulation.Finish(); !reason.isEmpty()) {
            output.Error(reason);
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    try {
        return Run(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "liron-cli: %s\n", error.what());
    }
    return 1;
}
