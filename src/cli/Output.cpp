#include "cli/Output.h"

#include "cli/Console.h"
#include "cli/Plan.h"
#include "cli/Texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cerrno>

namespace liron::cli {

namespace {
// A bar shorter than this says nothing: the line keeps its percentage and time alone.
constexpr int kShortestBar = 10;
const char* const kRed = "\033[31m";
const char* const kPlain = "\033[0m";

// The words of the operations and phases that the lines and bars show; --json keeps them as
// they are. A -U shows as given ("flash:w").
constexpr std::array<const char*, 9> kShownWords = {
    QT_TRANSLATE_NOOP("LironCli", "connect"), QT_TRANSLATE_NOOP("LironCli", "signature-check"),
    QT_TRANSLATE_NOOP("LironCli", "lock-check"),
    QT_TRANSLATE_NOOP("LironCli", "update"),  QT_TRANSLATE_NOOP("LironCli", "chip"),
    QT_TRANSLATE_NOOP("LironCli", "erase"),   QT_TRANSLATE_NOOP("LironCli", "write"),
    QT_TRANSLATE_NOOP("LironCli", "verify"),  QT_TRANSLATE_NOOP("LironCli", "read"),
};
}  // namespace

QString ShownName(const QString& name)
{
    for (const char* known : kShownWords) {
        if (name == QLatin1String(known)) {
            return CliText::tr(known);
        }
    }
    return name;
}

namespace {
// The widest of the names as shown: the bars' label fields line up in every language.
int WidestShown(const QStringList& names)
{
    qsizetype widest = 0;
    for (const QString& name : names) {
        widest = std::max(widest, ShownName(name).size());
    }
    return static_cast<int>(widest);
}

// The memory a bar's phase works on; the chip as a whole has a word of its own there, for a
// language that says it in another case ("стирание микросхемы").
QString BarMemoryName(const QString& memory)
{
    return memory == u"chip" ? CliText::tr("chip", "progress bar: what a chip erase works on") : ShownName(memory);
}

// "flash     write  | ####      |  40% 0.52 s": the labels, the bar and the time in `columns`
// less one (a terminal that wraps at its last column would put the next redraw on a new line).
// The time keeps room for "999.99 s", so that the line never grows past the width.
QString BarLine(const QString& memory, const QString& phase, long long done, long long total, double seconds,
                int columns)
{
    // Only the memories read and written as images have bars; the chip's erase has one too.
    qsizetype memoryWidth = BarMemoryName(QStringLiteral("chip")).size();
    for (const MemoryEntry& entry : MemoryTable()) {
        if (entry.shape == MemoryShape::Image) {
            memoryWidth = std::max(memoryWidth, BarMemoryName(QLatin1String(entry.name)).size());
        }
    }
    const int phaseWidth =
        WidestShown({QStringLiteral("erase"), QStringLiteral("write"), QStringLiteral("verify"), QStringLiteral("read")});
    // English names the memory first ("chip erase"); Russian the phase, then what it works on
    // ("стирание микросхемы", "запись flash").
    const QString labels = CliText::tr("%1 %2", "progress bar: the memory, then the phase")
                               .arg(BarMemoryName(memory), -static_cast<int>(memoryWidth))
                               .arg(ShownName(phase), -phaseWidth);
    const QString percent = QStringLiteral("%1%").arg(done * 100 / total, 3);
    const QString time = CliText::tr("%1 s").arg(QLocale().toString(seconds, 'f', 2));
    const auto timeRoom = CliText::tr("%1 s").arg(QLocale().toString(999.99, 'f', 2)).size();
    const auto barWidth = columns - 1 - labels.size() - percent.size() - timeRoom - 7;
    if (barWidth < kShortestBar) {
        return QStringLiteral("%1 %2 %3").arg(labels, percent, time);
    }
    const auto filled = static_cast<qsizetype>(done * barWidth / total);
    return QStringLiteral("%1 | %2%3 | %4 %5")
        .arg(labels, QString(filled, QLatin1Char('#')), QString(barWidth - filled, QLatin1Char(' ')), percent, time);
}
}  // namespace

QString DurationText(double seconds)
{
    return seconds < 1 ? CliText::tr("%1 ms").arg(QLocale().toString(seconds * 1e3, 'f', 1))
                       : CliText::tr("%1 s").arg(QLocale().toString(seconds, 'f', 2));
}

Output::Output(const Settings& settings, std::FILE* out, std::FILE* err) : settings_(settings), out_(out), err_(err) {}

void Output::KeepLog(std::FILE* log, const QString& name)
{
    log_ = log;
    logName_ = name;
}

void Output::Put(std::FILE* stream, const QByteArray& bytes)
{
    const auto size = static_cast<std::size_t>(bytes.size());
    if (size > 0 && !WriteText(stream, bytes.constData(), size)) {
        RememberFailure(stream);
    }
}

void Output::Flush(std::FILE* stream)
{
    if (std::fflush(stream) != 0) {
        RememberFailure(stream);
    }
}

void Output::RememberFailure(std::FILE* stream)
{
    if (failure_.isEmpty()) {
        const int error = errno;
        const QString name = stream == log_   ? logName_
                             : stream == err_ ? CliText::tr("standard error")
                                              : CliText::tr("standard output");
        failure_ = CliText::tr("cannot write %1: %2").arg(name, SystemReason(error));
    }
}

void Output::Emit(QJsonObject event)
{
    if (!operation_.isEmpty() && !event.contains(QLatin1String("operation"))) {
        event.insert(QLatin1String("operation"), operation_);
    }
    Put(out_, QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
    Flush(out_);
}

void Output::KeepLine(const QString& text)
{
    if (log_ != nullptr) {
        Put(log_, text.toUtf8() + '\n');
        Flush(log_);
    }
}

void Output::PrintLine(const QString& text, bool red)
{
    const bool colour = red && settings_.errorIsTerminal;
    const QByteArray line = (colour ? QByteArray(kRed) : QByteArray()) + text.toUtf8() + (colour ? kPlain : "") + '\n';
    if (barShown_) {
        // The bar finishes first: the lines of a phase follow it, as in avrdude.
        held_ += line;
        return;
    }
    Put(err_, line);
    Flush(err_);
}

void Output::Start(const QString& operation, const QJsonObject& details)
{
    operation_ = operation;
    if (settings_.json) {
        QJsonObject event = details;
        event.insert(QLatin1String("event"), QStringLiteral("start"));
        Emit(event);
    }
}

void Output::BeginPhase(const QString& memory, const QString& phase)
{
    EndPhase();
    phaseMemory_ = memory;
    phase_ = phase;
    phaseActive_ = true;
    done_ = -1;
    total_ = 0;
    drawnPercent_ = -1;
    phaseTimer_.start();
}

void Output::Progress(long long done, long long total)
{
    if (!phaseActive_ || total <= 0 || (done == done_ && total == total_)) {
        return;
    }
    const bool newTotal = total != total_;
    done_ = done;
    total_ = total;
    if (settings_.json) {
        // One event a percent, as the bar is drawn: an EEPROM write moves a byte at a time.
        const int percent = static_cast<int>(done * 100 / total);
        if (percent == drawnPercent_ && !newTotal) {
            return;
        }
        drawnPercent_ = percent;
        Emit({{QLatin1String("event"), QStringLiteral("progress")},
              {QLatin1String("phase"), phase_},
              {QLatin1String("done"), done},
              {QLatin1String("total"), total}});
        return;
    }
    DrawBar();
}

void Output::EndPhase()
{
    if (!phaseActive_) {
        return;
    }
    if (total_ > 0 && done_ < total_) {
        Progress(total_, total_);
    }
    if (barShown_) {
        Put(err_, "\n");
        barShown_ = false;
    }
    Put(err_, held_);
    Flush(err_);
    held_.clear();
    phaseActive_ = false;
}

void Output::DrawBar()
{
    if (!phaseActive_ || settings_.json || settings_.quiet > 0 || !settings_.errorIsTerminal || total_ <= 0) {
        return;
    }
    if (done_ <= 0 && !barShown_) {
        return;  // the phase's first lines come before its bar
    }
    const int percent = static_cast<int>(done_ * 100 / total_);
    if (percent == drawnPercent_) {
        return;
    }
    drawnPercent_ = percent;
    const double seconds = SecondsOf(phaseTimer_);
    Put(err_, (QLatin1Char('\r') + BarLine(phaseMemory_, phase_, done_, total_, seconds, settings_.columns)).toUtf8());
    Flush(err_);
    barShown_ = true;
}

void Output::Log(const QString& line, LogColour colour)
{
    QString text = CoreLine(line);
    while (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    KeepLine(text);
    if (settings_.json) {
        Emit({{QLatin1String("event"), QStringLiteral("log")},
              {QLatin1String("text"), text},
              {QLatin1String("colour"), colour == LogColour::Red ? QStringLiteral("red") : QStringLiteral("black")}});
        return;
    }
    if (settings_.quiet < 2) {
        PrintLine(text, colour == LogColour::Red);
    }
}

void Output::Note(const QString& text, int verbosity)
{
    if (verbosity > settings_.verbose) {
        return;
    }
    KeepLine(QStringLiteral("liron-cli: ") + text);
    if (settings_.json) {
        Emit({{QLatin1String("event"), QStringLiteral("note")}, {QLatin1String("text"), text}});
        return;
    }
    if (settings_.quiet < 2) {
        PrintLine(QStringLiteral("liron-cli: ") + text);
    }
}

namespace {
// "liron-cli: flash:w: 2048 bytes written and verified (0.52 s)".
QString ResultLine(const OperationResult& result)
{
    const QString duration =
        result.ok && result.seconds > 0 ? QStringLiteral(" (%1)").arg(DurationText(result.seconds)) : QString();
    return QStringLiteral("liron-cli: %1: %2%3").arg(ShownName(result.operation), result.text, duration);
}
}  // namespace

void Output::Result(const OperationResult& result)
{
    EndPhase();
    KeepLine(ResultLine(result));
    if (settings_.json) {
        QJsonObject event{{QLatin1String("event"), QStringLiteral("result")},
                          {QLatin1String("operation"), result.operation},
                          {QLatin1String("ok"), result.ok},
                          {QLatin1String("bytes"), result.bytes},
                          {QLatin1String("seconds"), result.seconds},
                          {QLatin1String("text"), result.text}};
        if (result.skipped) {
            event.insert(QLatin1String("skipped"), true);
        }
        for (auto detail = result.details.begin(); detail != result.details.end(); ++detail) {
            event.insert(detail.key(), detail.value());
        }
        if (result.mismatch) {
            event.insert(QLatin1String("mismatch"), QJsonObject{{QLatin1String("address"), qint64{result.mismatch->address}},
                                                                {QLatin1String("chip"), result.mismatch->chip},
                                                                {QLatin1String("expected"), result.mismatch->expected}});
        }
        if (!result.values.empty()) {
            QJsonArray values;
            for (std::uint8_t value : result.values) {
                values.append(value);
            }
            event.insert(QLatin1String("values"), values);
        }
        Emit(event);
    } else if (!result.ok || settings_.quiet < 2) {
        PrintLine(ResultLine(result), !result.ok);
    }
    operation_.clear();
}

void Output::Error(const QString& text)
{
    EndPhase();
    KeepLine(QStringLiteral("liron-cli: ") + text);
    if (settings_.json) {
        Emit({{QLatin1String("event"), QStringLiteral("error")}, {QLatin1String("text"), text}});
    }
    PrintLine(QStringLiteral("liron-cli: ") + text, true);
}

void Output::TerminalText(const QString& text)
{
    EndPhase();
    std::FILE* stream = TerminalStream();
    Put(stream, text.toUtf8());
    Flush(stream);
}

void Output::TerminalData(const QString& command, const QString& memory, std::uint32_t address,
                          const std::vector<std::uint8_t>& bytes)
{
    if (!settings_.json) {
        return;
    }
    QJsonArray values;
    for (const std::uint8_t value : bytes) {
        values.append(value);
    }
    Emit({{QLatin1String("event"), QStringLiteral("terminal")},
          {QLatin1String("command"), command},
          {QLatin1String("memory"), memory},
          {QLatin1String("address"), qint64{address}},
          {QLatin1String("values"), values}});
}

void Output::Summary(bool ok, int exitCode, double seconds, const QString& text)
{
    EndPhase();
    operation_.clear();
    if (deferSummary_) {
        heldSummary_ = HeldSummary{ok, exitCode, seconds, text};
        return;
    }
    KeepLine(QStringLiteral("liron-cli: ") + text);
    if (settings_.json) {
        Emit({{QLatin1String("event"), QStringLiteral("summary")},
              {QLatin1String("ok"), ok},
              {QLatin1String("exit"), exitCode},
              {QLatin1String("seconds"), seconds},
              {QLatin1String("text"), text}});
        return;
    }
    // The last word, at every -q: -qq leaves errors and the summary.
    PrintLine(QStringLiteral("liron-cli: ") + text, !ok);
}

void Output::Chip(const QString& line, bool ok, QJsonObject details)
{
    if (settings_.json) {
        details.insert(QLatin1String("event"), QStringLiteral("chip"));
        details.insert(QLatin1String("ok"), ok);
        details.insert(QLatin1String("text"), line);
        Emit(details);
        return;
    }
    PrintLine(line, !ok);
}

void Output::IspClock(const QString& line, int verbosity)
{
    if (!settings_.json) {
        Note(line, verbosity);
    } else if (verbosity <= settings_.verbose) {
        KeepLine(QStringLiteral("liron-cli: ") + line);
    }
}

void Output::Batch(const QString& line, QJsonObject details)
{
    if (settings_.json) {
        KeepLine(QStringLiteral("liron-cli: ") + line);
        details.insert(QLatin1String("event"), QStringLiteral("batch"));
        details.insert(QLatin1String("text"), line);
        Emit(details);
        return;
    }
    Note(line);
}

void Output::Programmer(const QString& port, const QString& kind, const QString& serial)
{
    if (settings_.json) {
        QJsonObject event{{QLatin1String("event"), QStringLiteral("programmer")},
                          {QLatin1String("port"), port.section(QLatin1Char(' '), -1)},
                          {QLatin1String("kind"), kind}};
        if (!serial.isEmpty()) {
            event.insert(QLatin1String("serial"), serial);
        }
        Emit(event);
        return;
    }
    Put(out_, (serial.isEmpty() ? port : port + QStringLiteral(" serial ") + serial).toUtf8() + '\n');
    Flush(out_);
}

void Output::DeferSummary()
{
    deferSummary_ = true;
}

void Output::FlushSummary(bool ok, const QString& reason)
{
    deferSummary_ = false;
    if (!ok) {
        Error(reason);
    }
    if (!heldSummary_) {
        return;
    }
    HeldSummary summary = *heldSummary_;
    heldSummary_.reset();
    if (!ok && summary.ok) {
        summary = {false, 1, summary.seconds,
                   CliText::tr("the operations held; the run failed after them (see the line above)")};
    }
    Summary(summary.ok, summary.exitCode, summary.seconds, summary.text);
}

}  // namespace liron::cli
