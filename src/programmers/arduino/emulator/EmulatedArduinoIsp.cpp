/*
 * Plays the board's side of STK500v1: takes bytes from a line, runs them as commands and passes
 * the resulting serial-programming instructions to an emulated chip. Start opens the line and
 * launches the thread, where Run takes a command byte, Command reads the rest through Getch and
 * Fill, and the answer gathers in reply_ until Flush sends it. SET_DEVICE, LOAD_ADDRESS and
 * ENTER_PROGMODE leave sizes, an address and a mode that later commands depend on. Other threads
 * reach in through the atomics and two mutexes, one held for a whole command and one around the
 * instruction log.
 */
#include "programmers/arduino/emulator/EmulatedArduinoIsp.h"

#include "programmers/arduino/Stk500Codes.h"

#include <QStringList>

#include <algorithm>
#include <chrono>

namespace liron {

namespace {
using namespace stk500;
namespace SerialInstruction = isp::SerialInstruction;

// The board's serial receive buffer.
constexpr std::size_t kReceiveBuffer = 64;
// Also bounds how long a waiting Getch takes to notice stop_.
constexpr int kPollMs = 20;
// GET_PARAMETER's answers as the sketch gives them: hardware 2, software 1.18, a serial programmer.
constexpr std::uint8_t kHardwareVersion = 0x80;
constexpr std::uint8_t kSoftwareMajor = 0x81;
constexpr std::uint8_t kSoftwareMinor = 0x82;
constexpr std::uint8_t kProgrammerType = 0x93;

void Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

EmulatedArduinoIsp::EmulatedArduinoIsp(ChipModel model, EmulatedChip chip, SketchFaults faults,
                                       std::unique_ptr<SketchLine> line)
    : chip_(model, std::move(chip)), faults_(faults), line_(std::move(line))
{
}

EmulatedArduinoIsp::~EmulatedArduinoIsp() { Stop(); }

// Parses the comma-separated settings and builds the sketch only once all of them are understood;
// the first one that is not sets `error` and gives null.
std::unique_ptr<EmulatedSerialBoard> EmulatedArduinoIsp::Make(ChipModel model, EmulatedChip chip, const QString& settings,
                                                             QString& error)
{
    SketchFaults faults;
    // Negative means not given, which keeps the class's own default; 0 is a valid setting and
    // removes the wait.
    int eepromMs = -1;
    int commitMs = -1;
    bool inProcess = false;
    for (const QString& setting : settings.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList pair = setting.split(QLatin1Char('='));
        // True only for a single '=' with an integer after it, so "lose=3" gives 3 while "lose"
        // and "lose=x" fall through to the error. The counts must be above 0, as 0 in SketchFaults
        // means that the fault is off.
        bool number = pair.size() == 2;
        const int value = number ? pair[1].toInt(&number) : 0;
        if (setting == u"silent") {
            faults.silent = true;
        } else if (setting == u"boot-loader") {
            faults.bootLoader = true;
        } else if (setting == u"in-process") {
            inProcess = true;
        } else if (number && pair[0] == u"lose" && value > 0) {
            faults.loseReplyOf = value;
        } else if (number && pair[0] == u"vanish" && value > 0) {
            faults.vanishAfter = value;
        } else if (number && pair[0] == u"starts-after" && value > 0) {
            faults.startsAfterMs = value;
        } else if (number && pair[0] == u"eeprom-ms" && value >= 0) {
            eepromMs = value;
        } else if (number && pair[0] == u"commit-ms" && value >= 0) {
            commitMs = value;
        } else {
            error = QStringLiteral("'%1' is none of silent, boot-loader, in-process, lose=N, vanish=N, starts-after=MS, eeprom-ms=N, "
                                   "commit-ms=N")
                        .arg(setting);
            return nullptr;
        }
    }
    auto sketch = std::make_unique<EmulatedArduinoIsp>(model, std::move(chip), faults,
                                                       inProcess ? InProcessLine() : DefaultSketchLine());
    if (eepromMs >= 0) {
        sketch->SetEepromByteMs(eepromMs);
    }
    if (commitMs >= 0) {
        sketch->SetCommitMs(commitMs);
    }
    return sketch;
}

QString EmulatedArduinoIsp::Start()
{
    // The line has to be open and started_ set before the thread exists, since Run uses both at
    // once and without a lock.
    if (QString reason = line_->Open(); !reason.isEmpty()) {
        return reason;
    }
    started_ = std::chrono::steady_clock::now();
    thread_ = std::thread([this] { Run(); });
    return {};
}

// The order matters: the flag ends the thread's loops, the join waits until it no longer uses the
// line, and only then is the line closed. The destructor comes here too, after an earlier Stop as
// well, hence the joinable check.
void EmulatedArduinoIsp::Stop()
{
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    line_->Close();
}

// Waits for a running command and its reply to end, so no command sees two chips.
void EmulatedArduinoIsp::ChangeChip(ChipModel model, EmulatedChip chip)
{
    const std::lock_guard lock(commandMutex_);
    chip_.ChangeChip(model, std::move(chip));
}

// Returns a copy, as the sketch's thread may append to the log at any moment.
std::vector<isp::Instruction> EmulatedArduinoIsp::Instructions() const
{
    const std::lock_guard lock(instructionsMutex_);
    return instructions_;
}

// Takes new bytes from the line only when the buffer is empty, and then at most 64, so received_
// never outgrows the board's buffer. Bytes already buffered are still handed out after stop_ is
// set; an error on the line ends the wait just as a stop does.
std::optional<std::uint8_t> EmulatedArduinoIsp::Getch()
{
    while (received_.empty()) {
        if (stop_) {
            return std::nullopt;
        }
        std::uint8_t bytes[kReceiveBuffer];
        const int got = line_->Receive(bytes, sizeof bytes, kPollMs);
        if (got < 0) {
            return std::nullopt;
        }
        if (got > 0) {
            bytesReceived_ += got;
            received_.insert(received_.end(), bytes, bytes + got);
        }
    }
    const std::uint8_t byte = received_.front();
    received_.pop_front();
    return byte;
}

// False means the line failed or the sketch was stopped; callers then give up without a reply, and
// the buffer may be partly filled.
bool EmulatedArduinoIsp::Fill(std::vector<std::uint8_t>& buffer, std::size_t count)
{
    buffer.clear();
    while (buffer.size() < count) {
        const std::optional<std::uint8_t> byte = Getch();
        if (!byte) {
            return false;
        }
        buffer.push_back(*byte);
    }
    return true;
}

// Sleeps first and then empties the line without waiting, as if the bytes had arrived during the
// work. Those still unread in received_ take up room too: with the buffer empty, 100 arriving
// bytes leave 64 kept and 36 dropped, though all 100 count in bytesReceived_.
void EmulatedArduinoIsp::Busy(int milliseconds)
{
    Sleep(milliseconds);
    // What came meanwhile waited in the receive buffer; what did not fit is lost.
    for (;;) {
        std::uint8_t bytes[256];
        const int got = line_->Receive(bytes, sizeof bytes, 0);
        if (got <= 0) {
            return;
        }
        bytesReceived_ += got;
        for (int i = 0; i < got; ++i) {
            if (received_.size() < kReceiveBuffer) {
                received_.push_back(bytes[i]);
            }
        }
    }
}

void EmulatedArduinoIsp::Put(std::initializer_list<std::uint8_t> bytes) { reply_.insert(reply_.end(), bytes); }

void EmulatedArduinoIsp::Put(const std::vector<std::uint8_t>& bytes) { reply_.insert(reply_.end(), bytes.begin(), bytes.end()); }

// Sends a command's whole answer at once, or drops it whole, including an INSYNC put in before the
// sketch hung. Commands count from 1, so a loseReplyOf of 0 matches none.
void EmulatedArduinoIsp::Flush()
{
    const bool lost = faults_.silent || hung_ || commands_ == faults_.loseReplyOf;
    if (!lost && !reply_.empty()) {
        line_->Send(reply_.data(), reply_.size());
        bytesSent_ += static_cast<long long>(reply_.size());
    }
    reply_.clear();
}

void EmulatedArduinoIsp::Run()
{
    while (!stop_) {
        const std::optional<std::uint8_t> code = Getch();
        if (!code) {
            return;
        }
        // Judged when the byte is taken off the line. Bytes that come while the sketch is silent,
        // hung or starting are read and thrown away, so they neither pile up nor count as
        // commands.
        const bool starting = std::chrono::steady_clock::now() - started_ < std::chrono::milliseconds(faults_.startsAfterMs);
        if (faults_.silent || hung_ || starting) {
            continue;
        }
        ++commands_;
        {
            // Covers the reply as well as the command, so ChangeChip cannot come between them.
            const std::lock_guard lock(commandMutex_);
            Command(*code);
            Flush();
        }
        // Checked after Flush, so the n-th command still gets its answer before the port goes.
        if (faults_.vanishAfter > 0 && commands_ >= faults_.vanishAfter) {
            // A USB serial adapter pulled out: the port's other end is gone.
            line_->Close();
            return;
        }
    }
}

// Ends a command that has no data to return. The byte read here is used up even when it is not
// CRC_EOP, and an empty optional from a stopped line compares unequal too, so it takes the NOSYNC
// branch.
bool EmulatedArduinoIsp::EmptyReply()
{
    const std::optional<std::uint8_t> end = Getch();
    if (end == kCrcEop) {
        Put({kInSync, kOk});
        return true;
    }
    Put({kNoSync});
    return false;
}

void EmulatedArduinoIsp::ByteReply(std::uint8_t value)
{
    if (Getch() == kCrcEop) {
        Put({kInSync, value, kOk});
    } else {
        Put({kNoSync});
    }
}

// Each instruction for the chip passes through here. Outside programming mode it is neither logged
// nor run, and hung_ stays set for the rest of the object's life: Flush drops this command's reply
// and Run discards what follows.
isp::InstructionAnswer EmulatedArduinoIsp::Spi(const isp::Instruction& instruction)
{
    // The sketch's SPI is set up only in programming mode: without it a transfer never ends.
    if (!programming_) {
        hung_ = true;
        return {};
    }
    {
        const std::lock_guard lock(instructionsMutex_);
        instructions_.push_back(instruction);
    }
    return chip_.Execute(instruction);
}

// programming_ must be set before Spi is called, or the enabling instruction itself would hang the
// sketch.
void EmulatedArduinoIsp::StartProgramming()
{
    chip_.HoldReset(true);
    programming_ = true;
    Spi({SerialInstruction::kWrite, SerialInstruction::kProgrammingEnable, 0x00, 0x00});
}

void EmulatedArduinoIsp::EndProgramming()
{
    chip_.HoldReset(false);
    programming_ = false;
}

// Runs one command whose first byte is already read. Each case must take exactly its own
// parameters and end byte, because whatever is left over is read as the next command.
void EmulatedArduinoIsp::Command(std::uint8_t code)
{
    std::vector<std::uint8_t> buffer;
    switch (code) {
    case kGetSync:
        EmptyReply();
        break;
    case kGetSignOn:
        if (faults_.bootLoader) {
            EmptyReply();
        } else if (Getch() == kCrcEop) {
            Put({kInSync, 'A', 'V', 'R', ' ', 'I', 'S', 'P', kOk});
        } else {
            Put({kNoSync});
        }
        break;
    case kGetParameter: {
        const std::uint8_t which = Getch().value_or(0);
        ByteReply(which == kHardwareVersion ? 2
                  : which == kSoftwareMajor ? 1
                  : which == kSoftwareMinor ? 18
                  : which == kProgrammerType ? 'S'
                                             : 0);
        break;
    }
    case kSetDevice:
        if (Fill(buffer, kDeviceParameterCount)) {
            // The buffer starts after the command byte, so these offsets are one less than in the
            // host's array. Bytes 0x00 0x80 at 12 and 13 give a page of 128 bytes.
            pageSize_ = static_cast<std::uint16_t>((buffer[12] << 8) | buffer[13]);
            eepromSize_ = static_cast<std::uint16_t>((buffer[14] << 8) | buffer[15]);
            EmptyReply();
        }
        break;
    case kSetDeviceExt:
        if (Fill(buffer, kDeviceExtParameterCount)) {
            EmptyReply();
        }
        break;
    case kEnterProgmode:
        // A repeated ENTER_PROGMODE is answered but does not send the enabling instruction again.
        // As with LEAVE_PROGMODE, the mode changes before the end byte is checked.
        if (!programming_) {
            StartProgramming();
        }
        EmptyReply();
        break;
    case kLeaveProgmode:
        EndProgramming();
        EmptyReply();
        break;
    case kLoadAddress:
        if (Fill(buffer, 2)) {
            // Low byte first, so 0x23 0x01 becomes word 0x0123.
            here_ = static_cast<std::uint16_t>(buffer[0] | (buffer[1] << 8));
            EmptyReply();
        }
        break;
    case kUniversal:
        // The instruction runs before the command's end is looked at.
        if (Fill(buffer, 4)) {
            const isp::InstructionAnswer answer = Spi({buffer[0], buffer[1], buffer[2], buffer[3]});
            ByteReply(answer[isp::kAnswerDataAt]);
        }
        break;
    case kProgPage:
        ProgPage();
        break;
    case kReadPage:
        ReadPage();
        break;
    case kReadSign:
        // Here the end byte is checked first, so a badly framed command sends no instruction to
        // the chip.
        if (Getch() != kCrcEop) {
            Put({kNoSync});
            break;
        }
        Put({kInSync});
        for (std::uint8_t index = 0; index < 3; ++index) {
            Put({Spi({SerialInstruction::kReadSignature, 0x00, index, 0x00})[isp::kAnswerDataAt]});
        }
        Put({kOk});
        break;
    // A stray end byte is answered on its own, without reading another, so the byte after it can
    // still start a command.
    case kCrcEop:
        Put({kNoSync});
        break;
    default:
        Put({Getch() == kCrcEop ? kUnknown : kNoSync});
        break;
    }
}

std::uint32_t EmulatedArduinoIsp::CurrentPage() const
{
    // The sketch masks the word address by the page size it was told; any other size, none
    // among them before SET_DEVICE, leaves every word a page of its own.
    switch (pageSize_) {
    case 32:
    case 64:
    case 128:
    case 256:
        // Half the page size is its words, a power of two, so subtracting one gives the mask: with
        // 128 bytes the mask is 63, and word 0x0055 lies in the page at 0x0040.
        return here_ & ~static_cast<std::uint32_t>(pageSize_ / 2 - 1);
    default:
        return here_;
    }
}

// Flash and EEPROM differ in order: Flash data is read in full and its end byte checked before the
// chip is touched, while EEPROM is written as it arrives and the end byte is checked last.
void EmulatedArduinoIsp::ProgPage()
{
    std::vector<std::uint8_t> header;
    if (!Fill(header, 3)) {
        return;
    }
    const std::size_t length = static_cast<std::size_t>((header[0] << 8) | header[1]);
    const std::uint8_t memory = header[2];
    std::vector<std::uint8_t> data;
    if (memory == kFlashMemory) {
        if (!Fill(data, length)) {
            return;
        }
        if (Getch() != kCrcEop) {
            Put({kNoSync});
            return;
        }
        Put({kInSync});
        // Each word into the page buffer, committed whenever the page changes: one commit a page
        // when SET_DEVICE gave the size, one a word (and seconds for a page) when it did not.
        std::uint32_t page = CurrentPage();
        // With 128-byte pages, 256 bytes from word 0 commit page 0 when here_ reaches 64, and page
        // 64 after the loop. The check comes before the load, so a new page's first word is not
        // loaded until the old page is committed.
        for (std::size_t x = 0; x < length; x += 2) {
            if (CurrentPage() != page) {
                Spi({SerialInstruction::kWritePage, static_cast<std::uint8_t>(page >> 8), static_cast<std::uint8_t>(page), 0});
                Busy(commitMs_);
                page = CurrentPage();
            }
            Spi({SerialInstruction::kLoadPageLow, static_cast<std::uint8_t>(here_ >> 8), static_cast<std::uint8_t>(here_), data[x]});
            // An odd length ends on a low byte, and there is no high byte in data to load.
            if (x + 1 < length) {
                Spi({SerialInstruction::kLoadPageHigh, static_cast<std::uint8_t>(here_ >> 8), static_cast<std::uint8_t>(here_),
                     data[x + 1]});
            }
            ++here_;
        }
        // The loop commits a page only on leaving it, so the last one is written here; with a
        // length of 0 this commit is still sent.
        Spi({SerialInstruction::kWritePage, static_cast<std::uint8_t>(page >> 8), static_cast<std::uint8_t>(page), 0});
        Busy(commitMs_);
        Put({kOk});
        return;
    }
    std::uint8_t result = kFailed;
    // eepromSize_ is 0 until SET_DEVICE, so before that any EEPROM write with data is refused.
    if (memory == kEepromMemory && length <= eepromSize_) {
        // Written chunk by chunk before the command's end is looked at; what the host sends
        // meanwhile waits in the receive buffer.
        std::uint32_t start = static_cast<std::uint32_t>(here_) * 2;
        // 100 bytes go as chunks of 32, 32, 32 and 4.
        for (std::size_t remaining = length; remaining > 0;) {
            const std::size_t chunk = std::min<std::size_t>(remaining, kSketchEepromChunk);
            if (!Fill(data, chunk)) {
                return;
            }
            for (std::size_t x = 0; x < chunk; ++x) {
                const std::uint32_t address = start + static_cast<std::uint32_t>(x);
                Spi({SerialInstruction::kWriteEeprom, static_cast<std::uint8_t>(address >> 8),
                     static_cast<std::uint8_t>(address), data[x]});
            }
            // One wait covers the whole chunk, 32 * 45 = 1440 ms by default. Bytes of the next
            // chunk that arrive during it are kept only as far as the receive buffer has room.
            Busy(static_cast<int>(chunk) * eepromByteMs_);
            start += static_cast<std::uint32_t>(chunk);
            remaining -= chunk;
        }
        result = kOk;
    }
    // A refused EEPROM page leaves its data bytes unread: they follow as commands.
    if (Getch() == kCrcEop) {
        Put({kInSync, result});
    } else {
        Put({kNoSync});
    }
}

// Flash reading moves here_ on by a word at a time, so a following read continues where this one
// ended; EEPROM reading leaves here_ alone and needs a new LOAD_ADDRESS to move.
void EmulatedArduinoIsp::ReadPage()
{
    std::vector<std::uint8_t> header;
    if (!Fill(header, 3)) {
        return;
    }
    const std::size_t length = static_cast<std::size_t>((header[0] << 8) | header[1]);
    const std::uint8_t memory = header[2];
    if (Getch() != kCrcEop) {
        Put({kNoSync});
        return;
    }
    Put({kInSync});
    if (memory == kFlashMemory) {
        for (std::size_t x = 0; x < length; x += 2) {
            const auto high = static_cast<std::uint8_t>(here_ >> 8);
            const auto low = static_cast<std::uint8_t>(here_);
            Put({Spi({SerialInstruction::kReadFlashLow, high, low, 0x00})[isp::kAnswerDataAt]});
            Put({Spi({SerialInstruction::kReadFlashHigh, high, low, 0x00})[isp::kAnswerDataAt]});
            ++here_;
        }
    } else if (memory == kEepromMemory) {
        // here_ counts words, so word 0x10 means EEPROM byte 0x20.
        const std::uint32_t start = static_cast<std::uint32_t>(here_) * 2;
        for (std::size_t x = 0; x < length; ++x) {
            const std::uint32_t address = start + static_cast<std::uint32_t>(x);
            Put({Spi({SerialInstruction::kReadEeprom, static_cast<std::uint8_t>(address >> 8),
                      static_cast<std::uint8_t>(address), 0xFF})[isp::kAnswerDataAt]});
        }
    } else {
        // The INSYNC is already in the reply, so an unknown memory is answered INSYNC FAILED, with
        // no OK.
        Put({kFailed});
        return;
    }
    Put({kOk});
}

}  // namespace liron
