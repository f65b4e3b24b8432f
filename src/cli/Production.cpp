#include "cli/Production.h"

#include "chips/ChipSelection.h"
#include "cli/Hosts.h"
#include "cli/ImageIo.h"
#include "cli/Session.h"
#include "cli/Texts.h"
#include "link/ProgrammerLink.h"
#include "programmers/ProgrammerList.h"
#include "production/ChipRecord.h"
#include "production/SerialSource.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace liron::cli {

namespace {

volatile std::sig_atomic_t stopAsked = 0;
// The line a Ctrl-C prints, in the run's language, made before the handler may need it.
QByteArray stopLine;

extern "C" void AskToStop(int /*signal*/)
{
    if (stopAsked == 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, stopLine.constData(), static_cast<std::size_t>(stopLine.size()));
    }
    stopAsked = 1;
}

// A log that keeps nothing: looking at the socket says nothing to the user.
class SilentLog final : public StatusLog {
public:
    void Append(const QString&) override {}
    void SetColour(LogColour) override {}
};

// Whether a chip sits in the programmer's socket: it answers when programming mode is entered.
bool ChipAnswers(const Plan& plan, UsbBackend& backend, Output& output)
{
    SilentLog log;
    QuietView view(output);
    ProgrammerLink link(backend, log, view);
    const ChosenProgrammer chosen = ChooseRunProgrammer(plan, backend, link);
    if (!chosen.refusal.isEmpty() || !ConnectForChip(plan, backend, *chosen.programmer)) {
        return false;
    }
    Programmer* programmer = chosen.programmer.get();
    const bool answers = programmer->EnableProgramming();
    programmer->LeaveProgrammingMode();
    programmer->Close();
    return answers;
}

// Waits until the socket is as wanted (a chip in it, or none); false when Ctrl-C came first.
bool WaitForSocket(bool chipWanted, const Plan& plan, UsbBackend& backend, Output& output, ChipSocketHooks* socket)
{
    output.Note(chipWanted ? CliText::tr("waiting for the next chip") : CliText::tr("waiting for the chip to be taken out"));
    // A socket is looked at four times a second; an emulated one asked to be fast, at once.
    const unsigned long pause = socket != nullptr && socket->Fast() ? 0 : 250;
    while (stopAsked == 0) {
        // No hand takes a chip out or puts one in faster than the next look.
        QThread::msleep(pause);
        if (stopAsked != 0) {
            break;
        }
        if (socket != nullptr) {
            socket->BeforePoll();
        }
        if (ChipAnswers(plan, backend, output) == chipWanted) {
            return true;
        }
    }
    return false;
}

struct ChipRun {
    bool ok = false;
    bool batchEnds = false;  // no number or no record: no further chip can be done
    QString serialText;
    QString failure;
    double seconds = 0;
};

ChipRun RunChip(const Plan& plan, UsbBackend& backend, Output& output, InputStore& inputs)
{
    ChipRun run;
    QElapsedTimer timer;
    timer.start();
    ChipRecordEntry entry;
    entry.time = QDateTime::currentDateTime();
    entry.chip = ChipLabel(plan.model);

    QByteArray serialBytes;
    if (plan.serial) {
        const SerialTake take = TakeSerialNumber(plan.serialFile, plan.serialStart, plan.serial);
        if (!take.number) {
            run.failure = take.error;
            run.batchEnds = true;
        } else {
            run.serialText = take.number->HexText(plan.serial->size);
            entry.serial = run.serialText;
            const SerialBytes encoded = EncodeSerial(*plan.serial, *take.number);
            serialBytes = encoded.bytes;
            run.failure = encoded.error;
        }
    }
    if (run.failure.isEmpty()) {
        Session session(plan, backend, output);
        session.SetSerialBytes(serialBytes);
        session.ShareInputs(inputs);
        run.ok = session.Run() == 0;
        entry.programmer = session.Port();
        entry.signature = session.SignatureRead();
        entry.configuration = session.ConfigurationWritten();
        for (const OperationResult& result : session.Results()) {
            entry.operations.append(result.operation + (result.ok ? QStringLiteral(" ok") : QStringLiteral(" failed")));
        }
        if (const std::optional<OperationResult>& failure = session.Failure()) {
            run.failure = QStringLiteral("%1: %2").arg(failure->operation, failure->text);
        }
    } else {
        output.Error(run.failure);
    }
    // The digest of the bytes the chip was programmed from, not of the file as it is now.
    for (const Update& update : plan.updates) {
        if (update.op == MemoryOp::Write && update.format != Format::Immediate) {
            entry.files.append(update.file);
            entry.sha256.append(inputs.Sha256(update.file));
        }
    }
    run.seconds = SecondsOf(timer);
    entry.ok = run.ok;
    entry.failure = run.failure;
    entry.seconds = run.seconds;
    if (!plan.record.isEmpty()) {
        if (const QString error = AppendChipRecord(plan.record, entry); !error.isEmpty()) {
            output.Error(error);
            run.ok = false;
            run.batchEnds = true;
            run.failure = error;
        }
    }
    return run;
}

}  // namespace

int RunProduction(const Plan& plan, UsbBackend& backend, Output& output, ChipSocketHooks* socket)
{
    // Every chip is programmed from the inputs as the first one read them.
    InputStore inputs;
    // A field over the image's data is a usage error: no number is taken for it.
    if (const QString covered = SerialFieldCoversData(plan, inputs); !covered.isEmpty()) {
        output.Error(covered);
        return 2;
    }
    stopAsked = 0;
    struct sigaction previous {};
    if (plan.loop) {
        stopLine = (QStringLiteral("\nliron-cli: ") + CliText::tr("stopping after this chip (Ctrl-C)") + QLatin1Char('\n')).toUtf8();
        struct sigaction ask {};
        ask.sa_handler = AskToStop;
        sigemptyset(&ask.sa_mask);
        sigaction(SIGINT, &ask, &previous);
        // A parent may have left SIGINT blocked: Ctrl-C must reach the loop.
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    }
    int good = 0;
    int failed = 0;
    for (int number = 1;; ++number) {
        const ChipRun chip = RunChip(plan, backend, output, inputs);
        (chip.ok ? good : failed) += 1;
        const QString serial = chip.serialText.isEmpty() ? QString() : QLatin1Char(' ') + chip.serialText;
        const QString line = chip.ok ? CliText::tr("#%1 OK%2 %3").arg(number).arg(serial, DurationText(chip.seconds))
                                     : CliText::tr("#%1 FAILED%2: %3").arg(number).arg(serial, chip.failure);
        output.Chip(plan.loop ? CliText::tr("%1 (good %2, failed %3)").arg(line).arg(good).arg(failed) : line, chip.ok,
                    {{QStringLiteral("number"), number},
                     {QStringLiteral("serial"), chip.serialText},
                     {QStringLiteral("seconds"), chip.seconds},
                     {QStringLiteral("failure"), chip.failure},
                     {QStringLiteral("good"), good},
                     {QStringLiteral("failed"), failed}});
        if (socket != nullptr) {
            socket->ChipDone();
        }
        if (!plan.loop || chip.batchEnds || stopAsked != 0 || (plan.loopCount > 0 && number >= plan.loopCount)) {
            break;
        }
        if (!WaitForSocket(false, plan, backend, output, socket) || !WaitForSocket(true, plan, backend, output, socket)) {
            break;
        }
    }
    const int exit = failed == 0 ? 0 : 1;
    if (plan.loop) {
        sigaction(SIGINT, &previous, nullptr);
        output.Batch(CliText::tr("%n chip(s): %1 good, %2 failed", nullptr, good + failed).arg(good).arg(failed),
                     {{QStringLiteral("chips"), good + failed},
                      {QStringLiteral("good"), good},
                      {QStringLiteral("failed"), failed},
                      {QStringLiteral("exit"), exit}});
    }
    return exit;
}

}  // namespace liron::cli
