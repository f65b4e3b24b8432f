#include "programmers/arduino/ArduinoIspProgrammer.h"

#include "link/Messages.h"
#include "link/StatusLog.h"
#include "programmers/arduino/ArduinoIspMessages.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace liron {

namespace {
using isp::ConfigurationByte;
using namespace stk500;

// The waits of the data sheets the sketch does not wait itself: a chip erase (tWD_ERASE, 9 ms)
// and a fuse or lock byte (tWD_FUSE, 4.5 ms).
constexpr int kChipEraseMs = 10;
constexpr int kConfigurationWriteMs = 5;
// An Arduino resets when DTR falls: its boot loader waits, then the sketch starts.
constexpr int kLinesLowMs = 250;
constexpr int kSketchStartMs = 2000;
constexpr int kSyncAttempts = 10;
constexpr int kSyncTimeoutMs = 300;
// After a failed exchange: what is still on the line, then syncs until the sketch answers.
constexpr int kRecoverySyncAttempts = 5;

// What SET_DEVICE tells the sketch of each model, from the STK500's part codes and the data
// sheets; the 1887 series as the ATmega8535 and ATmega128 they follow.
struct DeviceRow {
    ChipModel model;
    std::uint8_t deviceCode;
    std::uint8_t eepromPageSize;
};
constexpr std::array<DeviceRow, 5> kDevices = {{
    {ChipModel::Ve4u1887, 0x69, 4},
    {ChipModel::Atmega16, 0x82, 4},
    {ChipModel::Atmega8535, 0x69, 4},
    {ChipModel::Atmega128, 0xB2, 8},
    {ChipModel::Ve7t1887, 0xB2, 8},
}};

ConfigurationByte ConfigurationOf(FuseByte byte)
{
    switch (byte) {
    case FuseByte::Low:
        return ConfigurationByte::FuseLow;
    case FuseByte::High:
        return ConfigurationByte::FuseHigh;
    case FuseByte::Extended:
        break;
    }
    return ConfigurationByte::FuseExtended;
}

QString Translated(const QString& text) { return QCoreApplication::translate("Liron", text.toUtf8().constData()); }

}  // namespace

ArduinoIspProgrammer::ArduinoIspProgrammer(ProgrammerLink& link)
    : link_(link),
      commands_(SketchStream{[&link](std::span<const std::uint8_t> bytes, int timeoutMs) { return link.SerialWrite(bytes, timeoutMs); },
                       [&link](std::span<std::uint8_t> bytes, int timeoutMs) { return link.SerialRead(bytes, timeoutMs); }})
{
}

LinkTarget ArduinoIspProgrammer::DeviceTarget()
{
    LinkTarget target;
    target.claimsInterface = false;
    target.connectedLine = arduino::Message::connected;
    target.serial = {.used = true, .baud = kDefaultBaud};
    return target;
}

bool ArduinoIspProgrammer::CouldBeBoard(std::uint16_t vendor, std::uint16_t product)
{
    constexpr std::uint16_t kArduinoLlc = 0x2341;
    constexpr std::uint16_t kArduinoSrl = 0x2A03;
    constexpr std::uint16_t kQinHeng = 0x1A86;
    constexpr std::uint16_t kCh340 = 0x7523;
    return vendor == kArduinoLlc || vendor == kArduinoSrl || (vendor == kQinHeng && product == kCh340);
}

ProgrammerRefusals ArduinoIspProgrammer::Refusals() const
{
    return {.no1882 = arduino::Message::no1882,
            .noExtendedErase = arduino::Message::noExtendedErase,
            .noTargetClock = arduino::Message::noTargetClock};
}

void ArduinoIspProgrammer::Prepare()
{
    programming_ = false;
    devicePageSize_.reset();
    readAhead_.Drop();
    pendingEeprom_ = {};
    // DTR and RTS low, then high: the falling edge through the board's capacitor resets it, and
    // a Leonardo or Micro speaks only once DTR is set.
    const bool lines = link_.SetModemLines(false, false);
    if (lines) {
        link_.Wait(kLinesLowMs);
    }
    if (!link_.SetModemLines(true, true) || !lines) {
        link_.Log().Append(Translated(arduino::Message::noModemLines));
    } else {
        link_.Wait(kSketchStartMs);
    }
    if (!Synchronise(kSyncAttempts)) {
        link_.Log().SetColour(LogColour::Red);
        link_.Log().Append(Translated(arduino::Message::noSync));
        link_.CloseProgrammerLink();
        return;
    }
    const std::optional<QByteArray> signOn = commands_.SignOn();
    if (!signOn || *signOn != QByteArray(kSketchSignOn)) {
        link_.Log().SetColour(LogColour::Red);
        link_.Log().Append(Translated(signOn ? arduino::Message::noSketch : arduino::Message::noSync));
        link_.CloseProgrammerLink();
    }
}

bool ArduinoIspProgrammer::Synchronise(int attempts)
{
    // Line noise and a half-sent command are cleared by a first sync whose answer is dropped.
    const std::array<std::uint8_t, 2> sync = {kGetSync, kCrcEop};
    link_.SerialWrite(sync, kSyncTimeoutMs);
    link_.SerialDrain();
    // The sync's answers are probes: a board that is still starting answers nothing yet.
    Stk500Commands probe(SketchStream{[this](std::span<const std::uint8_t> bytes, int timeoutMs) {
                                    return link_.SerialWrite(bytes, timeoutMs);
                                },
                                [this](std::span<std::uint8_t> bytes, int timeoutMs) {
                                    return link_.SerialProbe(bytes, timeoutMs);
                                }});
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const Reply reply = probe.GetSync(kSyncTimeoutMs);
        if (reply.ok()) {
            return true;
        }
        // NOSYNC, or the rest of an earlier answer: throw away what came and sync again.
        link_.SerialDrain();
    }
    return false;
}

void ArduinoIspProgrammer::Release()
{
    Settle();
    if (programming_) {
        keepProgramming_ = false;
        LeaveProgrammingMode();
    }
}

void ArduinoIspProgrammer::ChipChosen(ChipModel model)
{
    model_ = model;
    devicePageSize_.reset();
    if (Is1882(model)) {
        link_.Log().Clear();
        RefuseSeries1882();
    }
}

void ArduinoIspProgrammer::RefuseSeries1882()
{
    link_.Log().SetColour(LogColour::Red);
    link_.Log().Append(Translated(arduino::Message::no1882));
}

bool ArduinoIspProgrammer::Usable() const { return link_.State() == LinkState::Connected && link_.HaltReason() == Halt::None; }

bool ArduinoIspProgrammer::Checked(const Reply& reply)
{
    if (reply.ok()) {
        return true;
    }
    // A halted operation sends nothing; its end says why, once.
    if (link_.HaltReason() == Halt::None) {
        Recover();
    }
    return false;
}

void ArduinoIspProgrammer::Recover()
{
    // A time-out leaves a short count; a port that is gone fails outright.
    const bool gone = link_.lastTransferResult() == -1;
    link_.Log().SetColour(LogColour::Red);
    link_.Log().Append(Translated(arduino::Message::exchangeLost));
    if (gone) {
        link_.Log().Append(Translated(Message::serialPortGone).arg(link_.SerialPortName()));
    }
    readAhead_.Drop();
    pendingEeprom_ = {};
    link_.SerialDrain();
    // The sketch is brought back in step before anything else is sent, and lets the chip go:
    // nothing of a shifted command may reach it as an instruction.
    if (!gone && Synchronise(kRecoverySyncAttempts) && programming_) {
        commands_.LeaveProgmode();
    }
    programming_ = false;
    devicePageSize_.reset();
    link_.HaltAfterFailedExchange();
}

bool ArduinoIspProgrammer::SendDevice(std::uint16_t flashPageSize)
{
    if (!model_) {
        return false;
    }
    if (devicePageSize_ == flashPageSize) {
        return true;
    }
    const ChipInfo& chip = Chip(*model_);
    const auto row = std::find_if(kDevices.begin(), kDevices.end(), [&](const DeviceRow& r) { return r.model == *model_; });
    if (row == kDevices.end()) {
        return false;
    }
    const DeviceParameters parameters{row->deviceCode,
                                      static_cast<std::uint8_t>(chip.fuseBytes.size()),
                                      flashPageSize,
                                      static_cast<std::uint16_t>(chip.eepromSize),
                                      static_cast<std::uint32_t>(chip.flashSize),
                                      row->eepromPageSize};
    if (!Checked(commands_.SetDevice(parameters)) || !Checked(commands_.SetDeviceExt(parameters))) {
        return false;
    }
    devicePageSize_ = flashPageSize;
    return true;
}

bool ArduinoIspProgrammer::EnterProgramming(RefusalOrder order)
{
    Settle();
    if (model_ && Is1882(*model_)) {
        RefuseSeries1882();
        return false;
    }
    if (EnableProgramming()) {
        return true;
    }
    if (link_.HaltReason() != Halt::None) {
        return false;
    }
    if (order == RefusalOrder::LeaveThenReport) {
        LeaveProgrammingMode();
    }
    ReportProgrammingRefused(link_.Log());
    if (order == RefusalOrder::ReportThenLeave) {
        LeaveProgrammingMode();
    }
    return false;
}

bool ArduinoIspProgrammer::EnableProgramming()
{
    Settle();
    if (!model_ || Is1882(*model_) || !Usable()) {
        return false;
    }
    if (programming_) {
        return true;
    }
    if (!SendDevice(static_cast<std::uint16_t>(Chip(*model_).PageSize())) || !Checked(commands_.EnterProgmode())) {
        return false;
    }
    programming_ = true;
    return true;
}

void ArduinoIspProgrammer::LeaveProgrammingMode()
{
    Settle();
    if ((keepProgramming_ && programming_) || !programming_) {
        return;
    }
    // A chip stopped by the user is still let go.
    link_.AllowClosingExchange(true);
    const Reply reply = commands_.LeaveProgmode();
    link_.AllowClosingExchange(false);
    programming_ = false;
    Checked(reply);
}

std::optional<std::uint8_t> ArduinoIspProgrammer::Instruction(const isp::Instruction& instruction)
{
    // Never an instruction outside programming mode: a real board hangs until it is reset.
    if (!programming_ || !Usable()) {
        return std::nullopt;
    }
    const Reply reply = commands_.Universal(instruction);
    if (!Checked(reply)) {
        return std::nullopt;
    }
    return reply.data.front();
}

Signature ArduinoIspProgrammer::ReadSignature()
{
    Settle();
    Signature signature{};
    for (std::size_t index = 0; index < signature.size(); ++index) {
        const auto byte =
            Instruction({isp::SerialInstruction::kReadSignature, 0x00, static_cast<std::uint8_t>(index), 0x00});
        if (!byte) {
            return {};
        }
        signature[index] = *byte;
    }
    return signature;
}

void ArduinoIspProgrammer::ChipErase(ChipModel /*model*/)
{
    Settle();
    // The sketch has no CHIP_ERASE: the instruction goes as it is.
    if (Instruction({isp::SerialInstruction::kWrite, isp::SerialInstruction::kChipErase, 0x00, 0x00})) {
        link_.Wait(kChipEraseMs);
    }
}

void ArduinoIspProgrammer::WriteFlashPage(ChipModel /*model*/, std::uint32_t /*passStart*/, std::uint32_t address,
                                          std::span<const std::uint8_t> page)
{
    Settle();
    if (!programming_ || !Usable()) {
        return;
    }
    // The sketch programs by the page size it was given: the 1887ВЕ7Т's boot loader pass
    // needs its own.
    if (!SendDevice(static_cast<std::uint16_t>(page.size()))) {
        return;
    }
    if (Checked(commands_.LoadAddress(static_cast<std::uint16_t>(address / 2)))) {
        Checked(commands_.ProgPage(kFlashMemory, page));
    }
}

void ArduinoIspProgrammer::Read(std::uint8_t memory, std::uint32_t memorySize, std::uint32_t address,
                                std::span<std::uint8_t> bytes)
{
    readAhead_.Read(memory, address, bytes, [&](std::uint32_t at, std::uint32_t& start, std::vector<std::uint8_t>& block) {
        if (!programming_ || !Usable()) {
            return false;
        }
        // Blocks start at an even address: the sketch takes word addresses for both memories.
        start = at & ~1U;
        const std::uint32_t size = std::min<std::uint32_t>(kSketchBufferSize, std::max(memorySize, start + 2) - start);
        if (!Checked(commands_.LoadAddress(static_cast<std::uint16_t>(start / 2)))) {
            return false;
        }
        Reply reply = commands_.ReadPage(memory, static_cast<std::uint16_t>(size));
        if (!Checked(reply)) {
            return false;
        }
        block = std::move(reply.data);
        return true;
    });
}

void ArduinoIspProgrammer::ReadFlash(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes)
{
    if (!pendingEeprom_.bytes.empty()) {
        Settle();
    }
    Read(kFlashMemory, static_cast<std::uint32_t>(Chip(model).flashSize), address, bytes);
}

void ArduinoIspProgrammer::ReadEeprom(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes)
{
    if (!pendingEeprom_.bytes.empty()) {
        Settle();
    }
    Read(kEepromMemory, static_cast<std::uint32_t>(Chip(model).eepromSize), address, bytes);
}

void ArduinoIspProgrammer::WriteEepromByte(std::uint32_t address, std::uint8_t value)
{
    PendingEeprom& run = pendingEeprom_;
    if (!run.bytes.empty()
        && (address != run.address + run.bytes.size() || run.bytes.size() >= static_cast<std::size_t>(kSketchEepromChunk))) {
        Settle();
    }
    readAhead_.Drop();
    if (run.bytes.empty()) {
        run.address = address;
    }
    run.bytes.push_back(value);
}

void ArduinoIspProgrammer::Settle()
{
    if (pendingEeprom_.bytes.empty()) {
        return;
    }
    PendingEeprom run = std::exchange(pendingEeprom_, {});
    if (!programming_ || !Usable()) {
        return;
    }
    // The sketch writes from a word address: a run that starts at an odd byte takes the byte
    // before it along, as the chip holds it.
    if ((run.address & 1U) != 0 && model_) {
        std::array<std::uint8_t, 1> before{};
        Read(kEepromMemory, static_cast<std::uint32_t>(Chip(*model_).eepromSize), run.address - 1, before);
        if (!Usable()) {
            return;
        }
        run.bytes.insert(run.bytes.begin(), before[0]);
        --run.address;
    }
    readAhead_.Drop();
    // One sketch chunk per command: what comes while it writes one must fit its receive buffer.
    for (std::size_t done = 0; done < run.bytes.size(); done += kSketchEepromChunk) {
        const std::size_t count = std::min<std::size_t>(kSketchEepromChunk, run.bytes.size() - done);
        const auto at = static_cast<std::uint32_t>(run.address + done);
        if (!Checked(commands_.LoadAddress(static_cast<std::uint16_t>(at / 2)))
            || !Checked(commands_.ProgPage(kEepromMemory, std::span(run.bytes).subspan(done, count)))) {
            return;
        }
    }
}

void ArduinoIspProgrammer::WriteEepromChunk(std::uint32_t address, std::span<const std::uint8_t, 32> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        WriteEepromByte(static_cast<std::uint32_t>(address + i), bytes[i]);
    }
    Settle();
}

void ArduinoIspProgrammer::ReadUserArray(std::span<std::uint8_t> /*bytes*/)
{
    // Only the 1882 series has one, and EnterProgramming refuses that family.
    Settle();
}

void ArduinoIspProgrammer::WriteUserArrayHalf(std::uint8_t /*half*/, std::span<const std::uint8_t, 32> /*bytes*/)
{
    Settle();
}

std::uint8_t ArduinoIspProgrammer::ReadCalibrationByte(std::uint8_t index)
{
    Settle();
    return Instruction({isp::SerialInstruction::kReadCalibration, 0x00, index, 0x00}).value_or(0);
}

std::uint8_t ArduinoIspProgrammer::ReadFuse(FuseByte byte)
{
    Settle();
    return Instruction(isp::ReadInstruction(ConfigurationOf(byte))).value_or(0);
}

void ArduinoIspProgrammer::WriteFuse(FuseByte byte, std::uint8_t value)
{
    Settle();
    if (Instruction(isp::WriteInstruction(ConfigurationOf(byte), value))) {
        link_.Wait(kConfigurationWriteMs);
    }
}

std::uint8_t ArduinoIspProgrammer::ReadLockBits()
{
    Settle();
    return Instruction(isp::ReadInstruction(ConfigurationByte::LockBits)).value_or(0);
}

void ArduinoIspProgrammer::WriteLockBits(std::uint8_t value)
{
    Settle();
    if (Instruction(isp::WriteInstruction(ConfigurationByte::LockBits, value))) {
        link_.Wait(kConfigurationWriteMs);
    }
}

std::vector<double> ArduinoIspProgrammer::IspClocks() { return {kSketchSpiClockHz}; }

void ArduinoIspProgrammer::ExpectIspClock(double /*hz*/) { expectIspClock_ = true; }

std::optional<double> ArduinoIspProgrammer::IspClockFor(double /*hz*/) const { return kSketchSpiClockHz; }

double ArduinoIspProgrammer::SetIspClock(double /*hz*/)
{
    // The sketch has no SET_PARAMETER: nothing is sent. A clock the user asked for is answered
    // once, with the one the sketch runs at.
    if (expectIspClock_ && !clockReported_) {
        link_.Log().Append(
            Translated(arduino::Message::fixedIspClock).arg(static_cast<long long>(kSketchSpiClockHz)));
        clockReported_ = true;
    }
    return kSketchSpiClockHz;
}

}  // namespace liron
