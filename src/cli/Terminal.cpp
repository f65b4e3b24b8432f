/*
 * Reads command lines from a prompt or a file, parses each and carries it out on the chip through
 * host_. Bytes written to the image memories gather in cache_ and reach the chip at a flush, a
 * quit or the end of the input; a fuse or lock byte goes at once. read_ keeps what was read from
 * the chip without the cached bytes, so its entry must be dropped before that memory is written.
 * Dumps and saves lay the cache over read_. A flush whose flash bytes cannot be programmed over
 * what the chip holds turns into a rewrite of the whole chip.
 */
#include "cli/Terminal.h"

#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/ImageIo.h"
#include "cli/Texts.h"
#include "image/HexArray.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>

#include <algorithm>

#ifndef _WIN32
#include <histedit.h>

#include <csignal>
#endif

namespace liron::cli {

namespace {

// Caps a memory's first dump when no length is given; a smaller memory is shown once, whole.
constexpr std::uint32_t kDumpLength = 256;
constexpr int kHistoryLines = 500;

#ifndef _WIN32
// Set by the signal handler and read after the interrupted call returns, hence the volatile
// sig_atomic_t. It is cleared before each wait, so an earlier Ctrl-C does not count against the
// next line.
volatile std::sig_atomic_t interrupted = 0;

void Interrupt(int /*signal*/)
{
    interrupted = 1;
}

const char* Prompt(EditLine* /*editor*/)
{
    return "liron-cli> ";
}
#endif

// The answer to a question at the prompt, as typed; none at the end of the input or on Ctrl-C,
// which is a no there as it is a dropped line at the prompt: the cached writes stay.
std::optional<QByteArray> Answer(std::FILE* input)
{
#ifndef _WIN32
    struct sigaction cancel {};
    // sa_flags stays zero, without SA_RESTART, so Ctrl-C makes the blocked fgetc return EOF
    // instead of waiting on for the line.
    cancel.sa_handler = Interrupt;
    sigemptyset(&cancel.sa_mask);
    struct sigaction before {};
    interrupted = 0;
    sigaction(SIGINT, &cancel, &before);
#endif
    QByteArray answer;
    int c = 0;
    while ((c = std::fgetc(input)) != EOF && c != '\n') {
        answer.append(static_cast<char>(c));
    }
#ifndef _WIN32
    // The handler that was there before is put back on every way out, so Ctrl-C acts as usual
    // while a command runs.
    sigaction(SIGINT, &before, nullptr);
    if (interrupted != 0) {
        // The interrupted read leaves the stream's error flag set; it is cleared so that later
        // reads start from a clean state. What was typed before the Ctrl-C is dropped.
        std::clearerr(input);
        return std::nullopt;
    }
#endif
    // An answer ended by the end of the input still counts if something was typed: "y" without a
    // line end is a yes, while nothing at all gives no answer.
    return c == EOF && answer.isEmpty() ? std::nullopt : std::optional<QByteArray>(answer);
}

}  // namespace

#ifndef _WIN32
// libedit's editor over the terminal, and the lines typed at its prompt this run.
struct LineEditor {
    // The global history function is called with :: because the member of the same name hides it
    // here. H_SETUNIQUE keeps a line repeated straight after itself from entering the history
    // twice.
    LineEditor(std::FILE* input, std::FILE* output)
        : editor(el_init("liron-cli", input, output, output)), history(history_init())
    {
        HistEvent event{};
        ::history(history, &event, H_SETSIZE, kHistoryLines);
        ::history(history, &event, H_SETUNIQUE, 1);
        el_set(editor, EL_EDITOR, "emacs");
        el_set(editor, EL_PROMPT, Prompt);
        el_set(editor, EL_HIST, ::history, history);
        // libedit puts the terminal back as it was on a stop, a resize or an interrupt.
        el_set(editor, EL_SIGNAL, 1);
    }
    ~LineEditor()
    {
        // The editor goes first, as it still refers to the history set by EL_HIST.
        el_end(editor);
        history_end(history);
    }
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;
    LineEditor(LineEditor&&) = delete;
    LineEditor& operator=(LineEditor&&) = delete;

    EditLine* editor;
    History* history;
};
#endif

// Returns the reason a command failed, empty when it held; RunLines puts the command's line before
// it. The optional fields a verb needs are dereferenced unchecked, so the parser must have filled
// them.
QString Terminal::Run(const TerminalCommand& command)
{
    QString reason;
    switch (command.verb) {
    case TerminalVerb::Nothing:
        break;
    case TerminalVerb::Dump:
        reason = Dump(command);
        break;
    case TerminalVerb::Write:
        reason = Write(command);
        break;
    case TerminalVerb::Erase:
        // The cached bytes were meant for the chip as it was, as in avrdude.
        cache_.clear();
        // What was read before the erase no longer describes the chip. Both maps are emptied
        // before the erase is tried, so they stay empty even when it fails.
        read_.clear();
        if (!host_.EraseChip()) {
            reason = CliText::tr("the erase failed");
        }
        break;
    case TerminalVerb::Flush:
        reason = Flush();
        break;
    case TerminalVerb::Abort:
        // read_ stays: the dropped bytes never reached the chip, so what was read from it still
        // holds.
        cache_.clear();
        break;
    case TerminalVerb::Signature:
        reason = Signature(command.line);
        break;
    case TerminalVerb::Part:
        reason = Part();
        break;
    case TerminalVerb::Config:
        reason = Config(command);
        break;
    case TerminalVerb::Help:
        host_.Print(TerminalHelpText(command.file));
        break;
    case TerminalVerb::Quit:
        reason = Flush();
        // A "no" to the erase keeps the terminal open with the bytes cached.
        quitted_ = !declined_;
        break;
    case TerminalVerb::Save:
        reason = Save(command);
        break;
    case TerminalVerb::Include:
        reason = Include(command.file);
        break;
    case TerminalVerb::Verbose:
    case TerminalVerb::Quell:
        reason = Level(command);
        break;
    case TerminalVerb::Sck:
        reason = host_.SetIspClock(*command.clockHz, command.file);
        break;
    case TerminalVerb::Fosc:
        reason = host_.SetTargetClock(*command.clockHz);
        break;
    case TerminalVerb::Unsupported:
        reason = CliText::tr("this command is not in liron-cli's terminal yet");
        break;
    }
    return reason;
}

bool Terminal::RunInput(std::FILE* input, bool prompt)
{
    // Kept for Rewrite, whose question is answered from this input even when the flush that asks
    // it stands in an included file.
    input_ = input;
    prompt_ = prompt;
    RunLines(input, prompt);
    // Cleared before the last flush, which has nobody left to ask: a rewrite needed there goes
    // ahead without the question. After a quit that flush is skipped, since the quit ran its own.
    prompt_ = false;
    // The end of the input is a quit: what is cached is written.
    return quitted_ || Flush().isEmpty();
}

// Runs lines until the input ends or a quit. A line that fails to parse or to run is reported and
// the next one still runs; the result only tells whether every line held. Include calls this again
// for its file, and since quitted_ is shared, a quit in there ends the outer loops too.
bool Terminal::RunLines(std::FILE* input, bool prompt)
{
    bool ok = true;
    while (!quitted_) {
        const std::optional<QByteArray> line = ReadLine(input, prompt);
        if (!line) {
            break;
        }
        // The trim also takes the carriage return off a line from a file with CRLF line ends.
        const ParsedTerminalCommand parsed = ParseTerminalCommand(QString::fromUtf8(*line).trimmed(), model_, includeDepth_);
        if (!parsed.error.isEmpty()) {
            host_.Complain(parsed.error);
            ok = false;
            continue;
        }
        if (const QString reason = Run(parsed.command); !reason.isEmpty()) {
            host_.Complain(QStringLiteral("%1: %2").arg(parsed.command.line, reason));
            ok = false;
        }
    }
    return ok;
}

std::optional<QByteArray> Terminal::ReadLine(std::FILE* input, bool prompt)
{
#ifndef _WIN32
    if (prompt) {
        std::FILE* output = host_.PrintStream();
        if (!editor_) {
            // Made at the first prompt and kept for later lines, so the history lasts; it stays
            // bound to the input and output of that first call.
            editor_ = std::make_shared<LineEditor>(input, output);
        }
        for (;;) {
            // An interrupt ends the read without restarting it: the line is dropped, not the run.
            struct sigaction cancel {};
            cancel.sa_handler = Interrupt;
            sigemptyset(&cancel.sa_mask);
            struct sigaction before {};
            interrupted = 0;
            sigaction(SIGINT, &cancel, &before);
            int count = 0;
            const char* read = el_gets(editor_->editor, &count);
            sigaction(SIGINT, &before, nullptr);
            // Looked at before the result of el_gets, because an interrupted read can look like
            // the end of the input and would otherwise close the terminal.
            if (interrupted != 0) {
                std::fputs("\n", output);
                std::fflush(output);
                continue;
            }
            if (read == nullptr || count <= 0) {
                // Ctrl-D: the shell's prompt starts on a line of its own.
                std::fputs("\n", output);
                std::fflush(output);
                return std::nullopt;
            }
            QByteArray line(read, count);
            if (line.endsWith('\n')) {
                line.chop(1);
            }
            // Blank lines stay out of the history but are still returned, so that they do not end
            // the loop in RunLines.
            if (!line.trimmed().isEmpty()) {
                HistEvent event{};
                history(editor_->history, &event, H_ENTER, line.constData());
            }
            return line;
        }
    }
#endif
    if (std::feof(input) != 0) {
        return std::nullopt;  // a last line without its line end was the end
    }
    if (prompt) {
        host_.Print(QStringLiteral("liron-cli> "));
    }
    QByteArray line;
    int c = 0;
    while ((c = std::fgetc(input)) != EOF && c != '\n') {
        line.append(static_cast<char>(c));
    }
    if (c == EOF && line.isEmpty()) {
        return std::nullopt;
    }
    return line;
}

// Runs the file's lines with no prompt, through the same cache: bytes its writes leave cached stay
// so afterwards, and are not flushed when the file ends. The depth is raised only around these
// lines and is handed to the parser with each of them.
QString Terminal::Include(const QString& file)
{
    std::FILE* input = std::fopen(QFile::encodeName(file).constData(), "r");
    if (input == nullptr) {
        return CliText::tr("cannot open %1: %2").arg(file, SystemReason(errno));
    }
    ++includeDepth_;
    const bool ok = RunLines(input, false);
    --includeDepth_;
    std::fclose(input);
    return ok ? QString() : CliText::tr("a command of %1 failed (see the lines above)").arg(file);
}

// Saves a stretch of a memory as the terminal sees it, cached bytes included, by filling in an
// Update as for a -U read and giving it to the same writers. Address and length must lie within
// the memory, as the copy below does not check them.
QString Terminal::Save(const TerminalCommand& command)
{
    const Memory memory = *command.memory;
    const std::optional<std::vector<std::uint8_t>> contents = Contents(memory);
    if (!contents) {
        return CliText::tr("%1 could not be read").arg(MemoryName(memory));
    }
    Update update;
    update.argument = command.line;
    update.memory = memory;
    update.op = MemoryOp::Read;
    update.file = command.file;
    update.format = *command.format;
    const auto first = contents->begin() + *command.address;
    const std::vector<std::uint8_t> bytes(first, first + *command.length);
    if (IsByteMemory(memory)) {
        return SaveValues(update, bytes);
    }
    // The segment is its own file, from address 0, as the bytes of a raw read would be.
    HexArray image;
    // The division drops a partly filled last row, so one is added; a size that is an exact
    // multiple gets a spare row.
    image.SetRowCount(static_cast<int>(bytes.size()) / kBytesPerRow + 1);
    for (std::size_t address = 0; address < bytes.size(); ++address) {
        image.PutByte(static_cast<std::uint32_t>(address), bytes[address]);
    }
    return SaveImage(update, static_cast<int>(bytes.size()), image);
}

QString Terminal::Level(const TerminalCommand& command)
{
    const bool verbose = command.verb == TerminalVerb::Verbose;
    if (!command.level) {
        host_.Print((verbose ? CliText::tr("Verbosity level: %1\n") : CliText::tr("Quell level: %1\n"))
                        .arg(verbose ? host_.Verbosity() : host_.Quell()));
        return {};
    }
    verbose ? host_.SetVerbosity(*command.level) : host_.SetQuell(*command.level);
    host_.Print((verbose ? CliText::tr("New verbosity level: %1\n") : CliText::tr("New quell level: %1\n"))
                    .arg(*command.level));
    return {};
}

// Writes the cached bytes and returns the reason if that fails. Flash is judged first, because a
// rewrite takes the cached flash and eeprom together and must not follow an eeprom write already
// made here.
QString Terminal::Flush()
{
    // Reset at each flush, so that Quit sees only the answer given to its own flush.
    declined_ = false;
    if (const auto flash = cache_.find(Memory::Flash); flash != cache_.end() && !flash->second.empty() &&
                                                       FlashNeedsErase()) {
        return Rewrite();
    }
    QString reason;
    for (auto& [memory, bytes] : cache_) {
        if (bytes.empty()) {
            continue;
        }
        // Dropped before the write, so that even after a failed or partial write the next look at
        // this memory reads the chip.
        read_.erase(memory);
        if (!host_.WriteBytes(memory, bytes)) {
            reason = CliText::tr("the cached bytes of %1 were not written").arg(MemoryName(memory));
        }
        // Cleared whether or not the write held: a later flush does not try these bytes again. The
        // other memories are still written after a failure, and the last failure is the one
        // returned.
        bytes.clear();
    }
    return reason;
}

// Reads a memory once and serves it from read_ until the entry is dropped; the pointer is good
// only that long. A failed read is not remembered, so the next call asks the chip again.
const std::vector<std::uint8_t>* Terminal::ChipBytes(Memory memory)
{
    auto read = read_.find(memory);
    if (read == read_.end()) {
        std::optional<std::vector<std::uint8_t>> bytes = host_.ReadMemory(memory);
        if (!bytes) {
            return nullptr;
        }
        read = read_.emplace(memory, std::move(*bytes)).first;
    }
    return &read->second;
}

bool Terminal::FlashNeedsErase()
{
    const std::vector<std::uint8_t>* chip = ChipBytes(Memory::Flash);
    if (chip == nullptr) {
        // Unread, the write's own check of the pages decides and says why.
        return false;
    }
    // Programming takes bits away from the blank value only: 1 to 0, or 0 to 1 on the 1887 series.
    const std::uint8_t blank = Chip(model_).blankValue;
    return std::any_of(cache_[Memory::Flash].begin(), cache_[Memory::Flash].end(), [&](const auto& cached) {
        const std::uint8_t held = (*chip)[cached.first];
        const std::uint8_t wanted = cached.second;
        // With a blank of 0xFF, 0x0F over a held 0xFF only clears bits and passes, but over 0xF0
        // the AND gives 0x00, so an erase is needed. Otherwise bits can only be set: 0x0E over
        // 0x00 passes, while over 0x0F the OR gives 0x0F, and 0x0E cannot be reached.
        return blank == 0xFF ? (held & wanted) != wanted : (held | wanted) != wanted;
    });
}

// Says what the rewrite costs, asks at a prompt, and has the host erase the chip and write it back
// with the cached bytes merged in. Without a prompt it goes ahead after printing the cost.
QString Terminal::Rewrite()
{
    const auto flashSize = MemorySize(model_, Memory::Flash);
    const auto eepromSize = MemoryOnModel(Memory::Eeprom, model_) ? MemorySize(model_, Memory::Eeprom) : 0;
    const QString cost = CliText::tr("the flash bytes written need a chip erase: all of the flash (%1 bytes) and the "
                                     "eeprom (%2 bytes) are read, saved to a backup file, erased and written back")
                             .arg(flashSize)
                             .arg(eepromSize);
    if (prompt_) {
        // Wrapped to the terminal's 80 columns, so that the answer is typed after a whole word.
        QString question = FitToWidth(cost + CliText::tr("; go on? [y/N] "), 80);
        if (!question.endsWith(QLatin1Char(' '))) {
            question += QLatin1Char(' ');  // the fitting took the gap before the answer
        }
        host_.Print(question);
        const std::optional<QByteArray> answer = Answer(input_);
        if (!answer) {
            host_.Print(QStringLiteral("\n"));
        }
        // No answer and an empty line both end up as an empty string, which is a no. The English
        // words are accepted beside the translated ones.
        const QString given = QString::fromUtf8(answer.value_or(QByteArray())).trimmed().toLower();
        if (given != QStringLiteral("y") && given != QStringLiteral("yes") && given != CliText::tr("y") &&
            given != CliText::tr("yes")) {
            declined_ = true;
            return CliText::tr("not written; the bytes stay cached (flush asks again, abort drops them)");
        }
    } else {
        host_.Print(cost + QLatin1Char('\n'));
    }
    bool changed = false;
    const bool ok = host_.RewriteChip(cache_[Memory::Flash], cache_[Memory::Eeprom], changed);
    // The chip may have changed even on failure, so nothing read before is kept. The cached bytes
    // go only if the chip was changed or all held; when it stopped before that they remain for
    // another flush.
    read_.clear();
    if (changed || ok) {
        // Written, or the chip erased under them: the backup file holds what it held.
        cache_.clear();
    }
    return ok ? QString() : CliText::tr("the erase and rewrite of the chip did not hold (see the lines above)");
}

std::optional<std::vector<std::uint8_t>> Terminal::Contents(Memory memory)
{
    const std::vector<std::uint8_t>* chip = ChipBytes(memory);
    if (chip == nullptr) {
        return std::nullopt;
    }
    // A copy, so that read_ keeps the chip's own bytes, which FlashNeedsErase compares with the
    // cached ones.
    std::vector<std::uint8_t> contents = *chip;
    if (const auto cached = cache_.find(memory); cached != cache_.end()) {
        for (const auto& [address, value] : cached->second) {
            contents[address] = value;
        }
    }
    return contents;
}

// Each memory keeps its own place, so a dump without an address goes on where its last one ended,
// with the last length given. A dump without a memory takes the one dumped last.
QString Terminal::Dump(const TerminalCommand& command)
{
    if (!command.memory && !lastDump_) {
        return CliText::tr("name the memory: dump MEMORY [ADDRESS [LENGTH]]");
    }
    const Memory memory = command.memory.value_or(*lastDump_);
    const auto size = static_cast<std::uint32_t>(MemorySize(model_, memory));
    DumpPlace& place = dumps_[memory];
    if (place.length == 0) {
        place.length = std::min(kDumpLength, size);
    }
    if (command.address) {
        place.address = *command.address;
    }
    if (command.length) {
        place.length = *command.length;
    }
    const std::optional<std::vector<std::uint8_t>> contents = Contents(memory);
    if (!contents) {
        return CliText::tr("%1 could not be read").arg(MemoryName(memory));
    }
    std::vector<std::uint8_t> shown(place.length);
    for (std::uint32_t index = 0; index < place.length; ++index) {
        // Runs past the end back to the start: in a memory of 512 bytes, 256 from address 384 show
        // 384 to 511 and then 0 to 127, and the next dump starts at 128.
        shown[index] = (*contents)[(place.address + index) % size];
    }
    host_.Print(DumpLines(place.address, shown, static_cast<int>(size)));
    host_.Data(command.line, memory, place.address, shown);
    place.address = (place.address + place.length) % size;
    lastDump_ = memory;
    return {};
}

// Lays the data out from the address upwards: three bytes at 0x10 go to 0x10, 0x11 and 0x12. For
// an image memory they are only cached, and a later write to the same address replaces the earlier
// value.
QString Terminal::Write(const TerminalCommand& command)
{
    const Memory memory = *command.memory;
    std::map<std::uint32_t, std::uint8_t> bytes;
    for (std::size_t index = 0; index < command.data.size(); ++index) {
        bytes[*command.address + static_cast<std::uint32_t>(index)] = command.data[index];
    }
    if (MemoryEntryOf(memory).shape != MemoryShape::Image) {
        // A fuse or the lock is one byte, written at once through the -U write's refusals.
        read_.erase(memory);
        return host_.WriteBytes(memory, bytes) ? QString() : CliText::tr("%1 was not written").arg(MemoryName(memory));
    }
    for (const auto& [address, value] : bytes) {
        cache_[memory][address] = value;
    }
    return {};
}

QString Terminal::Signature(const QString& line)
{
    // Asked of the host and not of read_, so each signature command reads the chip anew.
    const std::optional<std::vector<std::uint8_t>> signature = host_.ReadMemory(Memory::Signature);
    if (!signature) {
        return CliText::tr("the signature could not be read");
    }
    QString hex;
    for (const std::uint8_t byte : *signature) {
        hex += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    host_.Print(CliText::tr("Device signature = 0x%1\n").arg(hex));
    host_.Data(line, Memory::Signature, 0, *signature);
    return {};
}

QString Terminal::Config(const TerminalCommand& command)
{
    const ConfigRequest& request = *command.config;
    std::map<Memory, std::optional<std::uint8_t>> bytes;
    // Reads each byte at most once per command, however many fields lie in it, and remembers a
    // failed read as an empty value. It goes past read_, so the listing shows the chip and not an
    // older read.
    const auto byteOf = [&](Memory memory) {
        auto known = bytes.find(memory);
        if (known == bytes.end()) {
            const std::optional<std::vector<std::uint8_t>> read = host_.ReadMemory(memory);
            known = bytes.emplace(memory, read ? std::optional<std::uint8_t>(read->front()) : std::nullopt).first;
        }
        return known->second;
    };
    if (!request.value) {
        // The listing fills the map through byteOf, so the check for failed reads can only come
        // after it.
        host_.Print(ConfigListing(model_, request, byteOf));
        for (const auto& [memory, byte] : bytes) {
            if (!byte) {
                return CliText::tr("%1 could not be read").arg(MemoryName(memory));
            }
        }
        return {};
    }
    const ConfigField field = ConfigFieldsOf(model_)[request.fields.front()];
    const Memory memory = *command.memory;
    const std::optional<std::uint8_t> byte = byteOf(memory);
    if (!byte) {
        return CliText::tr("%1 could not be read").arg(MemoryName(memory));
    }
    // The other bits of the byte stay as the chip holds them; a byte that would not change is
    // not written, as in avrdude.
    const std::uint8_t written = field.Placed(*byte, *request.value);
    if (written != *byte) {
        read_.erase(memory);
        if (!host_.WriteBytes(memory, {{0, written}})) {
            return CliText::tr("%1 was not written").arg(MemoryName(memory));
        }
    }
    if (request.verbose > 0) {
        ConfigRequest confirm = request;
        // Without its value the copy is a plain listing request, and emptying the map makes byteOf
        // read again, so what is shown is the chip after the write and not the byte from before
        // it.
        confirm.value.reset();
        bytes.clear();
        host_.Print(ConfigListing(model_, confirm, byteOf));
    }
    return {};
}

QString Terminal::Part()
{
    QString text = CliText::tr("Part: %1 (-p %2)\n").arg(ChipLabel(model_), PartId(model_));
    text += CliText::tr("Memory      Size\n");
    for (const MemoryEntry& entry : MemoryTable()) {
        if (MemoryOnModel(entry.memory, model_)) {
            // "calibration" fills the name column; its size is one digit, so a gap still stays.
            text += QStringLiteral("%1%2\n").arg(QLatin1String(entry.name), -11).arg(MemorySize(model_, entry.memory), 5);
        }
    }
    host_.Print(text);
    return {};
}

}  // namespace liron::cli
