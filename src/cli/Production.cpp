#include "cli/Production.h"

#include "chips/ChipSelection.h"
#include "cli/Console.h"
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

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace liron::cli {

namespace {

// Why the loop ends before its count: Ctrl-C (the chips' results make the exit status), or the
// user's end of the run gone, a closed terminal or console (a failure: nobody saw the end).
std::atomic<bool> interrupted{false};
std::atomic<bool> hungUp{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
// The line a Ctrl-C prints, in the run's language, made before the handler may need it.
QByteArray stopLine;

// The run's report has nowhere to go: a line of it was lost, or the reader of standard output
// or standard error went away (a closed pipe, a hung-up terminal), which a loop waiting for
// a chip writes nothing to learn.
bool OutputGone(const Output& output)
{
    return output.Failed() || ReaderGone(stdout) || ReaderGone(stderr);
}

bool StopAsked(const Output& output)
{
    return interrupted || hungUp || OutputGone(output);
}

#ifdef _WIN32

// Set once the batch has its last record line: a closed console waits for it.
HANDLE BatchEnded()
{
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}
std::atomic<bool> looping{false};
// Windows ends the process when the handler returns from a close, and at the latest 5 s after.
constexpr DWORD kCloseWait = 4500;

BOOL WINAPI AskToStop(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        // Outside a loop Ctrl-C ends the program at once, as on Linux.
        if (!looping) {
            return FALSE;
        }
        if (!interrupted.exchange(true)) {
            WriteText(stderr, stopLine.constData(), static_cast<std::size_t>(stopLine.size()));
        }
        return TRUE;
    }
    // The console closed, the user logged off or the system shuts down: the chip in hand is
    // finished and recorded, if it can be in the time Windows leaves.
    hungUp = true;
    WaitForSingleObject(BatchEnded(), kCloseWait);
    return TRUE;
}

// Ctrl-C, Ctrl-Break and a closed console ask the loop to stop, for the life of the object.
class StopRequests {
public:
    explicit StopRequests(bool loop)
    {
        looping = loop;
        ResetEvent(BatchEnded());
        // A parent may have started the program with Ctrl-C ignored: it must reach the loop.
        if (loop) {
            SetConsoleCtrlHandler(nullptr, FALSE);
        }
        SetConsoleCtrlHandler(AskToStop, TRUE);
    }
    ~StopRequests()
    {
        SetConsoleCtrlHandler(AskToStop, FALSE);
        SetEvent(BatchEnded());
    }
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;
};

#else

extern "C" void AskToStop(int signal)
{
    if (signal != SIGINT) {
        hungUp = true;
        return;
    }
    if (!interrupted.exchange(true)) {
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, stopLine.constData(), static_cast<std::size_t>(stopLine.size()));
    }
}

// For the life of the object: a closed terminal (SIGHUP) asks the batch to stop after the chip
// in hand, and so does Ctrl-C in a loop; a closed pipe gives EPIPE to the write instead of
// ending the program, so that the chip whose number is taken gets its record line.
class StopRequests {
public:
    explicit StopRequests(bool loop)
    {
        struct sigaction ask {};
        ask.sa_handler = AskToStop;
        ask.sa_flags = SA_RESTART;
        sigemptyset(&ask.sa_mask);
        sigset_t asked;
        sigemptyset(&asked);
        // Under nohup a closed terminal is meant to change nothing.
        sigaction(SIGHUP, nullptr, &hangUp_);
        if (hangUp_.sa_handler != SIG_IGN) {
            sigaction(SIGHUP, &ask, nullptr);
            sigaddset(&asked, SIGHUP);
        }
        if (loop) {
            sigaction(SIGINT, &ask, &interrupt_);
            sigaddset(&asked, SIGINT);
        }
        // A parent may have left them blocked: they must reach the loop.
        sigprocmask(SIG_UNBLOCK, &asked, nullptr);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &pipe_);
        loop_ = loop;
    }
    ~StopRequests()
    {
        sigaction(SIGHUP, &hangUp_, nullptr);
        sigaction(SIGPIPE, &pipe_, nullptr);
        if (loop_) {
            sigaction(SIGINT, &interrupt_, nullptr);
        }
    }
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

private:
    struct sigaction hangUp_ {};
    struct sigaction interrupt_ {};
    struct sigaction pipe_ {};
    bool loop_ = false;
};

#endif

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

// Waits until the socket is as wanted (a chip in it, or none); false when a stop came first.
bool WaitForSocket(bool chipWanted, const Plan& plan, UsbBackend& backend, Output& output, ChipSocketHooks* socket)
{
    output.Note(chipWanted ? CliText::tr("waiting for the next chip") : CliText::tr("waiting for the chip to be taken out"));
    // A socket is looked at four times a second; an emulated one asked to be fast, at once.
    const unsigned long pause = socket != nullptr && socket->Fast() ? 0 : 250;
    while (!StopAsked(output)) {
        // No hand takes a chip out or puts one in faster than the next look.
        QThread::msleep(pause);
        if (StopAsked(output)) {
            break;
        }
        if (socket != nullptr) {
            socket->BeforePoll();
        }
        if (ChipAnswers(plan, backend, output) == chipWanted) {
            // A stop that came during the look takes no new number.
            return !StopAsked(output);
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
    interrupted = false;
    hungUp = false;
    stopLine = (QStringLiteral("\nliron-cli: ") + CliText::tr("stopping after this chip (Ctrl-C)") + QLatin1Char('\n')).toUtf8();
    const StopRequests stopRequests(plan.loop);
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
        if (!plan.loop || chip.batchEnds || StopAsked(output) || (plan.loopCount > 0 && number >= plan.loopCount)) {
            break;
        }
        if (!WaitForSocket(false, plan, backend, output, socket) || !WaitForSocket(true, plan, backend, output, socket)) {
            break;
        }
    }
    // A batch whose end nobody could see did not hold, whatever its chips did.
    const int exit = failed == 0 && !hungUp && !OutputGone(output) ? 0 : 1;
    if (plan.loop) {
        output.Batch(CliText::tr("%n chip(s): %1 good, %2 failed", nullptr, good + failed).arg(good).arg(failed),
                     {{QStringLiteral("chips"), good + failed},
                      {QStringLiteral("good"), good},
                      {QStringLiteral("failed"), failed},
                      {QStringLiteral("exit"), exit}});
    }
    return exit;
}

}  // namespace liron::cli
