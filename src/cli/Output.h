#pragma once

#include "link/StatusLog.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace liron::cli {

struct Mismatch {
    std::uint32_t address = 0;
    std::uint8_t chip = 0;
    std::uint8_t expected = 0;  // the file's (or the argument's) byte
};

// An operation or phase as the lines show it ("connect", "erase"), in the run's language.
QString ShownName(const QString& name);

// "12.3 ms" below a second, "1.25 s" above, with the decimal sign of the run's language.
QString DurationText(double seconds);
// The seconds since the timer started.
inline double SecondsOf(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

// How one operation of the command line ended.
struct OperationResult {
    explicit OperationResult(QString name = {}) : operation(std::move(name)) {}

    QString operation;  // "connect", "signature-check", "erase", "flash:w", ...
    bool ok = true;
    long long bytes = 0;
    double seconds = 0;
    QString text;   // the human line: what was done, or why it failed
    std::optional<Mismatch> mismatch;
    std::vector<std::uint8_t> values;  // bytes read from a fuse, the lock byte or the signature
    bool skipped = false;  // -n: checked, not written
    QJsonObject details;   // more of the result for --json (the ISP clock a connect chose)

    // A step -n skips: it moves no byte, whatever its memory's size.
    void Skip(QString why)
    {
        skipped = true;
        bytes = 0;
        text = std::move(why);
    }
};

// Everything the program shows. On a terminal: the operation lines and a progress bar per
// phase on standard error, in avrdude's manner. With --json: one event per line on standard
// output and nothing else there (start, progress, log, result, note, error, summary, programmer).
class Output {
public:
    struct Settings {
        bool json = false;
        int quiet = 0;
        int verbose = 0;
        bool errorIsTerminal = false;  // standard error is a terminal: bars and colours
        int columns = 80;              // the terminal's width: a bar line never reaches it
    };
    explicit Output(const Settings& settings, std::FILE* out = stdout, std::FILE* err = stderr);

    // -l FILE: every line of the run (no bars, no colours) goes to `log` as well, whatever -q
    // and --json say; `name` names it when a write fails.
    void KeepLog(std::FILE* log, const QString& name);

    void Start(const QString& operation, const QJsonObject& details = {});
    // A bar of its own: "flash", "write".
    void BeginPhase(const QString& memory, const QString& phase);
    void Progress(long long done, long long total);
    void EndPhase();
    // A status line of the core, in the run's language.
    void Log(const QString& line, LogColour colour);
    // A line of the program's own, shown from the given verbosity on.
    void Note(const QString& text, int verbosity = 0);
    void Result(const OperationResult& result);
    void Error(const QString& text);
    // The terminal's output (-t, -T), as avrdude prints it: on standard output, and with
    // --json on standard error, where it does not mix with the events.
    void TerminalText(const QString& text);
    std::FILE* TerminalStream() const { return settings_.json ? err_ : out_; }
    // With --json, a "terminal" event: the bytes a terminal command showed, from `address` of
    // the memory; nothing without --json, where TerminalText shows them.
    void TerminalData(const QString& command, const QString& memory, std::uint32_t address,
                      const std::vector<std::uint8_t>& bytes);
    void Summary(bool ok, int exitCode, double seconds, const QString& text);
    // An attached programmer: where it is, and its kind (-c name) for --json.
    void Programmer(const QString& port, const QString& kind, const QString& serial);
    // A production line: one chip's result ("#17 OK 0x000003F9 2.3 s"), shown at every
    // verbosity; with --json a "chip" event with the details.
    void Chip(const QString& line, bool ok, QJsonObject details);
    // The ISP clock a run took from the chip's fuses: a note at `verbosity`; with --json the
    // result of the step that chose it carries it instead (OperationResult::details).
    void IspClock(const QString& line, int verbosity);
    // The end of a batch: its counts and exit status, after every chip's line; with --json a
    // "batch" event.
    void Batch(const QString& line, QJsonObject details);

    // Holds the summary back until FlushSummary: what runs after the operations (saving the
    // emulated chip) can still make it false, and the summary stays the last word.
    void DeferSummary();
    // Writes the summary held back; when `ok` is false, `reason` is said first and the summary
    // becomes a failure with exit status 1.
    void FlushSummary(bool ok, const QString& reason);

    bool Json() const { return settings_.json; }
    // True once a line could not be written to standard output or standard error: a run
    // whose report was lost does not end with exit status 0.
    bool Failed() const { return !failure_.isEmpty(); }
    // Why, as "cannot write standard output: No space left on device".
    QString FailureText() const { return failure_; }
    int Verbosity() const { return settings_.verbose; }
    int Quell() const { return settings_.quiet; }
    // The terminal's verbose and quell: the levels of -v and -q from here on.
    void SetVerbosity(int level) { settings_.verbose = level; }
    void SetQuell(int level) { settings_.quiet = level; }

private:
    struct HeldSummary {
        bool ok;
        int exitCode;
        double seconds;
        QString text;
    };
    // Every write and flush goes through these two, which remember the first that failed.
    void Put(std::FILE* stream, const QByteArray& bytes);
    void Flush(std::FILE* stream);
    void RememberFailure(std::FILE* stream);
    void Emit(QJsonObject event);
    void PrintLine(const QString& text, bool red = false);
    // Writes the line to the log file of -l.
    void KeepLine(const QString& text);
    void DrawBar();

    Settings settings_;
    std::FILE* out_;
    std::FILE* err_;
    std::FILE* log_ = nullptr;
    QString logName_;
    QString operation_;
    QString phaseMemory_;
    QString phase_;
    bool phaseActive_ = false;
    long long done_ = -1;
    long long total_ = 0;
    int drawnPercent_ = -1;
    bool barShown_ = false;
    QByteArray held_;  // lines that wait for the bar to finish
    QElapsedTimer phaseTimer_;
    bool deferSummary_ = false;
    std::optional<HeldSummary> heldSummary_;
    QString failure_;
};

}  // namespace liron::cli
