#include "cli/Session.h"

#include "chips/ChipSelection.h"
#include "cli/ImageIo.h"
#include "cli/Listings.h"
#include "cli/Console.h"
#include "cli/Texts.h"
#include "config/FuseOperations.h"
#include "config/LockEditor.h"
#include "config/LockOperations.h"
#include "link/Messages.h"
#include "link/ProgrammerClocks.h"
#include "operations/IspClockChoice.h"
#include "operations/SignatureCheck.h"
#include "programmers/ProgrammerList.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <functional>


namespace liron::cli {

namespace {

QString SignatureText(const Signature& signature)
{
    return QStringLiteral("%1 %2 %3")
        .arg(signature[0], 2, 16, QLatin1Char('0'))
        .arg(signature[1], 2, 16, QLatin1Char('0'))
        .arg(signature[2], 2, 16, QLatin1Char('0'));
}

QString BytesText(const std::vector<std::uint8_t>& bytes)
{
    QStringList texts;
    for (const std::uint8_t byte : bytes) {
        texts << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return texts.join(QLatin1Char(' '));
}

// Enters programming mode, reads the catalogue's calibration bytes and leaves, as the
// signature is read.
std::optional<std::vector<std::uint8_t>> ReadChipCalibration(Programmer& programmer, ChipModel model)
{
    if (!programmer.EnterProgramming(RefusalOrder::ReportThenLeave)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Chip(model).calibrationBytes));
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        bytes[index] = programmer.ReadCalibrationByte(static_cast<std::uint8_t>(index));
    }
    programmer.LeaveProgrammingMode();
    return bytes;
}

QString PortText(const std::optional<UsbPlace>& place)
{
    return place ? QStringLiteral("usb:%1:%2").arg(QString::fromStdString(place->bus), QString::fromStdString(place->device))
                 : QStringLiteral("usb");
}

// The port a run names: a serial programmer's device, or the USB place.
QString PortText(const Plan& plan) { return plan.serialPort.isEmpty() ? PortText(plan.place) : plan.serialPort; }

QString RefusalText(std::uint8_t value, const ValueToWrite& check)
{
    if (check.refusal == ValueRefusal::DisablesSerialProgramming) {
        return CliText::tr("%1 refused: it would disable serial programming, and the programmer could not reach "
                           "the chip again")
            .arg(ByteText(value));
    }
    return CliText::tr("%1 refused: no setting of the chip gives this value (it would be written as %2)")
        .arg(ByteText(value), ByteText(check.written));
}

QString OutcomeText(OperationOutcome::Status status)
{
    switch (status) {
    case OperationOutcome::Status::NotConnected:
        return CliText::tr("the programmer is not connected");
    case OperationOutcome::Status::Stopped:
        return CliText::tr("stopped before talking to the programmer (see the lines above)");
    case OperationOutcome::Status::Refused:
        return CliText::tr("the chip refused programming (see the lines above)");
    case OperationOutcome::Status::NotErased:
        return CliText::tr("the chip is not erased: it holds bits there that programming cannot turn back, so "
                           "nothing was written; erase it with -e");
    case OperationOutcome::Status::ContentsUnread:
        return CliText::tr("the chip could not be read to see whether it takes the image; nothing was written");
    case OperationOutcome::Status::Mismatch:
    case OperationOutcome::Status::Done:
        break;
    }
    return {};
}

QString ConfigOutcomeText(ConfigOutcome::Status status)
{
    switch (status) {
    case ConfigOutcome::Status::NotConnected:
        return CliText::tr("the programmer is not connected");
    case ConfigOutcome::Status::ProgrammingRefused:
        return CliText::tr("the chip refused programming (see the lines above)");
    case ConfigOutcome::Status::WriteDenied:
        return CliText::tr("this chip takes a lock write only while clocked from its internal RC oscillator");
    case ConfigOutcome::Status::TransfersFailed:
        return CliText::tr("could not read the fuse bytes to be kept; nothing was written");
    case ConfigOutcome::Status::ValueRefused:
    case ConfigOutcome::Status::Mismatch:
    case ConfigOutcome::Status::Done:
        break;
    }
    return {};
}

QString FuseText(const std::optional<std::uint8_t>& value) { return value ? ByteText(*value) : QStringLiteral("-"); }

// The line -B auto says: the ISP clock set at `hz` and why the chip takes it.
QString IspClockLine(double hz, const ChipFrequency& chip)
{
    const QString isp = ShownFrequency(hz);
    const QString chipHz = ShownFrequency(chip.lowestHz);
    switch (chip.basis) {
    case ClockBasis::GivenByUser:
        return CliText::tr("ISP clock %1: the chip runs at %2 (--chip-clock)").arg(isp, chipHz);
    case ClockBasis::SuppliedClock:
        return CliText::tr("ISP clock %1: by its fuses, the chip runs at the programmer's %2").arg(isp, chipHz);
    case ClockBasis::Fuses:
        if (chip.kind == ClockKind::CalibratedRc) {
            return CliText::tr("ISP clock %1: by its fuses, the chip runs at %2 (RC)").arg(isp, chipHz);
        }
        if (chip.exact) {
            return CliText::tr("ISP clock %1: by its fuses, the chip runs at %2 (watch crystal)").arg(isp, chipHz);
        }
        return CliText::tr("ISP clock %1: by its fuses, the chip runs at %2 or more").arg(isp, chipHz);
    case ClockBasis::Unknown:
        break;
    }
    return CliText::tr("ISP clock %1: the fuses do not say the chip's clock; the safe clock stays").arg(isp);
}

QString ClockBasisName(ClockBasis basis)
{
    switch (basis) {
    case ClockBasis::Fuses:
        return QStringLiteral("fuses");
    case ClockBasis::SuppliedClock:
        return QStringLiteral("target-clock");
    case ClockBasis::GivenByUser:
        return QStringLiteral("chip-clock");
    case ClockBasis::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString AutoStatusName(AutoIspClock::Status status)
{
    switch (status) {
    case AutoIspClock::Status::NoAnswer:
        return QStringLiteral("no-answer");
    case AutoIspClock::Status::Unknown:
        return QStringLiteral("unknown");
    case AutoIspClock::Status::Kept:
        return QStringLiteral("kept");
    case AutoIspClock::Status::Changed:
        return QStringLiteral("changed");
    case AutoIspClock::Status::FellBack:
        break;
    }
    return QStringLiteral("fell-back");
}

// The value exchanges of the byte a byte update names, the lock or one fuse byte, chosen once.
struct ByteMemory {
    std::function<ConfigOutcome()> read;
    std::function<ConfigOutcome(std::uint8_t)> verify;
    std::function<ConfigOutcome(std::uint8_t)> write;
};

ByteMemory ByteMemoryOf(Memory memory, Programmer& programmer, ConfigurationHost& host)
{
    if (memory == Memory::Lock) {
        return {[&programmer, &host] { return LockReadValue(programmer, host); },
                [&programmer, &host](std::uint8_t value) { return LockVerifyValue(programmer, value, host); },
                [&programmer, &host](std::uint8_t value) { return LockWriteValue(programmer, value, host); }};
    }
    const FuseByte byte = FuseByteOf(memory);
    return {[&programmer, &host, byte] { return FuseReadValue(programmer, byte, host); },
            [&programmer, &host, byte](std::uint8_t value) { return FuseVerifyValue(programmer, byte, value, host); },
            [&programmer, &host, byte](std::uint8_t value) { return FuseWriteValue(programmer, byte, value, host); }};
}

// The bytes a file or a list names: the ones a write sends and a verify compares.
long long NamedBytes(const HexArray& image, int size)
{
    long long count = 0;
    for (std::uint32_t address = 0; address < static_cast<std::uint32_t>(size); ++address) {
        count += image.IsCellSet(address) ? 1 : 0;
    }
    return count;
}

// The bytes of a Flash read that a file gets: up to the last that is not 0xFF, as avrdude
// saves a Flash.
int UsedLength(const HexArray& image, int size)
{
    while (size > 0 && image.ByteAt(static_cast<std::uint32_t>(size - 1)) == 0xFF) {
        --size;
    }
    return size;
}


}  // namespace

Session::Session(const Plan& plan, UsbBackend& backend, Output& output)
    : plan_(plan),
      backend_(backend),
      output_(output),
      log_(output, [this] { return link_.FailedTransfers() > failuresAtStart_; }),
      view_(output),
      progress_(output),
      link_(backend, log_, view_),
      programmer_(MakeProgrammer(link_))
{
    if (output_.Verbosity() >= 3) {
        link_.SetPacketTrace([this](const QString& line) { output_.Note(line, 3); });
    }
}

Session::~Session()
{
    programmer_->Close();
}

int Session::Run()
{
    QElapsedTimer timer;
    timer.start();
    if (plan_.noWrite) {
        output_.Note(CliText::tr("-n: nothing is written to the chip"));
    }
    output_.Note(CliText::tr("part %1 (%2), port %3, %n operation(s)", nullptr, static_cast<int>(plan_.updates.size()))
                     .arg(PartId(plan_.model), ChipLabel(plan_.model), PortText(plan_)),
                 1);
    UpdateSequence sequence;
    for (const Update& update : plan_.updates) {
        StepKind kind = StepKind::Read;
        if (update.partLacks) {
            // Skipped, it touches nothing: no erase waits for it.
            kind = StepKind::Read;
        } else if (update.Terminal()) {
            // The terminal writes over the chip as it is: it never asks for the erase.
            kind = update.op == MemoryOp::Write ? StepKind::OtherWrite : StepKind::Read;
        } else if (update.op == MemoryOp::Verify) {
            kind = StepKind::Verify;
        } else if (update.op == MemoryOp::Write) {
            // A serial number alone goes over the Flash as it is, without erasing it.
            kind = update.memory == Memory::Flash && !update.serialOnly ? StepKind::FlashWrite : StepKind::OtherWrite;
        }
        sequence.steps.push_back(kind);
    }
    sequence.eraseFirst = plan_.erase;
    sequence.autoErase = plan_.autoErase;
    inputs_.clear();
    inputs_.resize(plan_.updates.size());
    failed_.reset();
    results_.clear();
    configurationWritten_.clear();
    signatureRead_.clear();
    stepsSkipped_ = 0;
    terminal_ = std::make_unique<Terminal>(plan_.model, static_cast<TerminalHost&>(*this));
    const UpdateEnd end = liron::RunUpdate(sequence, *this);

    const double seconds = SecondsOf(timer);
    const auto total = static_cast<int>(plan_.updates.size());
    QString count = CliText::tr("%1 of %n operation(s) held", nullptr, total).arg(end.stepsHeld - stepsSkipped_);
    if (stepsSkipped_ > 0) {
        count = CliText::tr("%1; skipped: %n", nullptr, static_cast<int>(stepsSkipped_)).arg(count);
    }
    if (!end.ok) {
        const QString where = ShownName(failed_ ? failed_->operation : QStringLiteral("update"));
        output_.Summary(false, 1, seconds,
                        total == 0 ? CliText::tr("stopped at %1").arg(where)
                                   : CliText::tr("stopped at %1; %2").arg(where, count));
        return 1;
    }
    QString done = CliText::tr("done: %1 (%2)").arg(count, DurationText(seconds));
    if (total == 0) {
        // -e alone is an erase, as in avrdude.
        done = plan_.erase ? CliText::tr("done: the chip is erased (%1)").arg(DurationText(seconds))
                           : CliText::tr("nothing to do: no -U given; the programmer and the chip answered (%1)")
                                 .arg(DurationText(seconds));
    }
    output_.Summary(true, 0, seconds, done);
    return 0;
}

bool Session::Report(const OperationResult& result)
{
    results_.push_back(result);
    output_.Result(result);
    SayIspClock();
    if (!result.ok) {
        failed_ = result;
    }
    return result.ok;
}

bool Session::PrepareStep(std::size_t step)
{
    const Update& update = plan_.updates[step];
    if (update.partLacks) {
        return true;
    }
    if (update.Terminal()) {
        return true;  // -T was read with the plan; -t reads its commands as it goes
    }
    if (update.op == MemoryOp::Read) {
        // An output that cannot be written is refused before the chip is read for it.
        OperationResult output(MemoryName(update.memory) + QLatin1Char(':') + OpLetter(update.op));
        output.text = CheckOutput(update);
        output.ok = output.text.isEmpty();
        return output.ok || Report(output);
    }
    OperationResult prepared = Prepare(update, inputs_[step]);
    if (prepared.ok && plan_.serial && step == plan_.serialUpdate) {
        prepared.text = PlaceSerial(*inputs_[step].images, update);
        prepared.ok = prepared.text.isEmpty();
    }
    if (!prepared.ok) {
        return Report(prepared);
    }
    output_.Note(prepared.text, 1);
    return true;
}

QString SerialFieldCoversData(const Plan& plan, InputStore& inputs)
{
    if (!plan.serial || plan.serialUpdate >= plan.updates.size()) {
        return {};
    }
    const Update& update = plan.updates[plan.serialUpdate];
    if (update.serialOnly) {
        return {};
    }
    const bool flash = update.memory == Memory::Flash;
    HexArray image;
    if (!LoadImage(update, flash ? MemoryKind::Flash : MemoryKind::Eeprom, MemorySize(plan.model, update.memory), image,
                   inputs)
             .isEmpty()) {
        return {};
    }
    const std::uint8_t blank = flash ? Chip(plan.model).blankValue : 0xFF;
    const std::uint32_t first = plan.serial->address;
    const std::uint32_t last = first + static_cast<std::uint32_t>(plan.serial->size) - 1;
    std::optional<std::uint32_t> from;
    std::uint32_t to = 0;
    for (std::uint32_t address = first; address <= last; ++address) {
        if (image.IsCellSet(address) && image.ByteAt(address) != blank) {
            from = from.value_or(address);
            to = address;
        }
    }
    if (!from) {
        return {};
    }
    const auto hex = [](std::uint32_t address) { return QStringLiteral("0x%1").arg(address, 4, 16, QLatin1Char('0')); };
    return CliText::tr("--serial: the serial number's field %1..%2 covers data of %3 (its bytes %4..%5); choose a "
                       "field the image leaves blank")
        .arg(hex(first), hex(last), update.file.isEmpty() ? update.argument : update.file, hex(*from), hex(to));
}

QString Session::PlaceSerial(MemoryImages& images, const Update& update)
{
    const bool flash = update.memory == Memory::Flash;
    HexArray& image = flash ? images.flash : images.eeprom;
    const std::uint8_t blank = flash ? Chip(plan_.model).blankValue : 0xFF;
    const std::uint32_t first = plan_.serial->address;
    for (std::uint32_t address = first; address < first + static_cast<std::uint32_t>(serialBytes_.size()); ++address) {
        if (image.IsCellSet(address) && image.ByteAt(address) != blank) {
            return CliText::tr("the serial number's field 0x%1..0x%2 covers data of %3 (%4 at 0x%5); nothing was "
                               "written")
                .arg(first, 4, 16, QLatin1Char('0'))
                .arg(first + static_cast<std::uint32_t>(serialBytes_.size()) - 1, 4, 16, QLatin1Char('0'))
                .arg(update.file.isEmpty() ? update.argument : update.file, ByteText(image.ByteAt(address)))
                .arg(address, 4, 16, QLatin1Char('0'));
        }
    }
    image.PutBytes(first, reinterpret_cast<const std::uint8_t*>(serialBytes_.constData()),
                   static_cast<std::size_t>(serialBytes_.size()));
    return {};
}

bool Session::Connect()
{
    return Report(ConnectResult());
}

bool Session::CheckSignature()
{
    return !Chip(plan_.model).signature || Report(SignatureResult());
}

bool Session::CheckLock(std::size_t stepsBeforeErase)
{
    // -n sends no erase: every step meets the lock as it is.
    const std::size_t before = plan_.noWrite ? plan_.updates.size() : stepsBeforeErase;
    const auto guarded = [this](const Update& update) {
        const bool write = update.op == MemoryOp::Write && !plan_.noWrite;
        const bool image = MemoryEntryOf(update.memory).shape == MemoryShape::Image;
        if (update.partLacks) {
            return false;
        }
        // The terminal reads and writes whatever its commands name.
        return update.Terminal() || (image && (write || update.op != MemoryOp::Write))
               || (write && update.memory != Memory::Signature);
    };
    const auto beforeErase = plan_.updates.begin() + static_cast<std::ptrdiff_t>(before);
    OperationResult result(QStringLiteral("lock-check"));
    result.bytes = 1;
    std::optional<std::uint8_t> lock;
    if (std::any_of(plan_.updates.begin(), beforeErase, guarded)) {
        outcomes_.clear();
        configOutcomes_.clear();
        failuresAtStart_ = link_.FailedTransfers();
        QElapsedTimer timer;
        timer.start();
        lock = ReadChipLock(*programmer_);
        result.seconds = SecondsOf(timer);
        if (!lock) {
            result.ok = false;
            result.text = OutcomeText(OperationOutcome::Status::Refused);
            return Report(result);
        }
        Judge(result, ByteText(*lock));
        if (!result.ok) {
            return Report(result);
        }
        result.values = {*lock};
        output_.Note(CliText::tr("lock byte %1").arg(ByteText(*lock)), 2);
    }
    result.text = LockRefusal(before, lock);
    result.ok = result.text.isEmpty();
    return result.ok || Report(result);
}

QString Session::LockRefusal(std::size_t erasePoint, std::optional<std::uint8_t> lock) const
{
    // The lock as each step meets it: the chip's, none after the erase, then what the run's own
    // lock writes program.
    QString lockedBy;
    for (std::size_t step = 0; step < plan_.updates.size(); ++step) {
        if (step == erasePoint) {
            lock = 0xFF;
            lockedBy.clear();
        }
        if (!lock) {
            continue;
        }
        const Update& update = plan_.updates[step];
        if (update.partLacks) {
            continue;
        }
        const LockRestriction restriction = LockRestrictionOf(*lock);
        if (update.Terminal()) {
            // Its dumps would show the fixed pattern, and a write of that pattern would verify:
            // a chip locked against programming only fails its writes at their verify.
            if (restriction.reading) {
                const QString terminal = update.terminalInput ? QStringLiteral("-t") : QStringLiteral("-T ") + update.argument;
                return CliText::tr("%1: the chip is locked (lock byte %2): it answers a fixed pattern, not what it "
                                   "holds; a chip erase unlocks it, with -e")
                    .arg(terminal, ByteText(*lock));
            }
            continue;
        }
        const QString operation = MemoryName(update.memory) + QLatin1Char(':') + OpLetter(update.op);
        const bool image = MemoryEntryOf(update.memory).shape == MemoryShape::Image;
        const bool write = update.op == MemoryOp::Write && !plan_.noWrite;
        const bool readingStopped = image && !write && restriction.reading;
        const bool writingStopped = write && update.memory != Memory::Lock && update.memory != Memory::Signature &&
                                    restriction.programming;
        if ((readingStopped || writingStopped) && !lockedBy.isEmpty()) {
            return CliText::tr("%1: %3 writes the lock byte %2 before it, which locks the chip against it; write "
                               "the lock last")
                .arg(operation, ByteText(*lock), lockedBy);
        }
        if (readingStopped) {
            return CliText::tr("%1: the chip is locked (lock byte %2): it answers a fixed pattern, not what it "
                               "holds; a chip erase unlocks it, with -e")
                .arg(operation, ByteText(*lock));
        }
        if (writingStopped) {
            return CliText::tr("%1: the chip is locked against programming (lock byte %2) and would take nothing; "
                               "a chip erase unlocks it, with -e")
                .arg(operation, ByteText(*lock));
        }
        if (write && update.memory == Memory::Lock) {
            const std::uint8_t written = inputs_[step].toWrite.written;
            if (LockBitsOnlyAnEraseClears(FamilyOf(plan_.model), *lock, written) != 0) {
                return CliText::tr("%1: the chip's lock byte is %2, and programmed lock bits are cleared only by a "
                                   "chip erase (-e)")
                    .arg(operation, ByteText(*lock));
            }
            lock = static_cast<std::uint8_t>(*lock & written);
            lockedBy = operation;
        }
    }
    return {};
}

bool Session::RunStep(std::size_t step)
{
    const Update& update = plan_.updates[step];
    if (update.partLacks) {
        OperationResult skipped(MemoryName(update.memory) + QLatin1Char(':') + OpLetter(update.op));
        skipped.Skip(CliText::tr("the %1 has no %2: skipped").arg(ChipLabel(plan_.model), MemoryName(update.memory)));
        ++stepsSkipped_;
        return Report(skipped);
    }
    if (update.Terminal()) {
        return RunTerminalStep(step);
    }
    terminal_->ForgetReads();
    return Report(RunUpdate(update, inputs_[step]));
}

bool Session::RunTerminalStep(std::size_t step)
{
    const Update& update = plan_.updates[step];
    OperationResult result(update.terminalInput ? QStringLiteral("-t") : QStringLiteral("-T"));
    // The reads of its command belong to it in the events; a write of it starts its own.
    output_.Start(result.operation, update.terminalInput ? QJsonObject()
                                                         : QJsonObject{{QStringLiteral("argument"), update.argument}});
    QElapsedTimer timer;
    timer.start();
    if (update.terminalInput) {
        result.ok = terminal_->RunInput(stdin, IsTerminal(stdin));
        result.text = result.ok ? CliText::tr("the terminal's commands ran")
                                : CliText::tr("a write of the terminal failed (see the lines above)");
    } else {
        QString reason = terminal_->Run(*update.command);
        const bool lastOfRow = step + 1 == plan_.updates.size() || !plan_.updates[step + 1].command;
        if (reason.isEmpty() && lastOfRow) {
            reason = terminal_->Flush();
        }
        result.ok = reason.isEmpty();
        result.text = result.ok ? update.argument : QStringLiteral("%1: %2").arg(update.argument, reason);
    }
    result.seconds = SecondsOf(timer);
    return Report(result);
}

void Session::BeginOutcomes()
{
    outcomes_.clear();
    configOutcomes_.clear();
    failuresAtStart_ = link_.FailedTransfers();
}

std::optional<std::vector<std::uint8_t>> Session::ReadMemory(Memory memory)
{
    BeginOutcomes();
    OperationResult read(MemoryName(memory) + QStringLiteral(":r"));
    std::vector<std::uint8_t> bytes;
    switch (MemoryEntryOf(memory).shape) {
    case MemoryShape::Image: {
        const bool flash = memory == Memory::Flash;
        userArray_ = memory == Memory::UserArray;
        MemoryImages images;
        MemoryOperations operations(*programmer_, images, *this);
        operations_ = &operations;
        RunPhase(MemoryName(memory), QStringLiteral("read"),
                 [&] { flash ? operations.FlashRead() : operations.EepromRead(Area()); });
        operations_ = nullptr;
        Judge(read, {});
        const HexArray& image = flash ? images.flash : images.eeprom;
        bytes.resize(static_cast<std::size_t>(MemorySize(plan_.model, memory)));
        for (std::uint32_t address = 0; address < bytes.size(); ++address) {
            bytes[address] = image.ByteAt(address);
        }
        break;
    }
    case MemoryShape::Value: {
        const ConfigOutcome outcome = ByteMemoryOf(memory, *programmer_, *this).read();
        configOutcomes_.push_back(outcome);
        Judge(read, {});
        bytes = {outcome.chipValue};
        break;
    }
    case MemoryShape::Signature: {
        const std::optional<Signature> signature = ReadChipSignature(*programmer_);
        if (!signature) {
            read.ok = false;
            read.text = OutcomeText(OperationOutcome::Status::Refused);
            break;
        }
        Judge(read, {});
        bytes.assign(signature->begin(), signature->end());
        break;
    }
    case MemoryShape::Calibration: {
        if (!programmer_->Abilities().calibrationRead) {
            read.ok = false;
            read.text = CliText::tr(entry_->texts.noCalibration);
            break;
        }
        std::optional<std::vector<std::uint8_t>> calibration = ReadChipCalibration(*programmer_, plan_.model);
        if (!calibration) {
            read.ok = false;
            read.text = OutcomeText(OperationOutcome::Status::Refused);
            break;
        }
        Judge(read, {});
        bytes = std::move(*calibration);
        break;
    }
    }
    if (!read.ok) {
        Report(read);
        return std::nullopt;
    }
    return bytes;
}

bool Session::WriteBytes(Memory memory, const std::map<std::uint32_t, std::uint8_t>& bytes)
{
    Update update;
    update.argument = MemoryName(memory) + QStringLiteral(":w");
    update.memory = memory;
    update.op = MemoryOp::Write;
    update.format = Format::Immediate;
    Input input;
    if (MemoryEntryOf(memory).shape == MemoryShape::Image) {
        // Only the bytes named are set: the rest of each page stays as the chip holds it.
        const bool flash = memory == Memory::Flash;
        input.images = std::make_unique<MemoryImages>();
        HexArray& image = flash ? input.images->flash : input.images->eeprom;
        image.SetRowCount(MemorySize(plan_.model, memory) / kBytesPerRow + 1);
        for (const auto& [address, value] : bytes) {
            image.PutByte(address, value);
        }
        (flash ? input.images->flashArrayEmpty : input.images->eepromArrayEmpty) = false;
    } else {
        for (const auto& [address, value] : bytes) {
            update.values.push_back(value);
        }
        if (const OperationResult prepared = Prepare(update, input); !prepared.ok) {
            return Report(prepared);
        }
    }
    return Report(RunUpdate(update, input));
}

bool Session::EraseChip()
{
    return EraseAllowsWriting(Erase());
}

QString Session::SaveBackup(Memory memory, const QString& name, const std::vector<std::uint8_t>& bytes,
                            QString& reason)
{
    Update backup;
    backup.memory = memory;
    backup.op = MemoryOp::Read;
    backup.format = Format::IntelHex;
    // An earlier backup of the same second is another state of the chip: it is kept.
    QString file = name + QStringLiteral(".hex");
    for (int copy = 2; QFileInfo::exists(file); ++copy) {
        file = QStringLiteral("%1-%2.hex").arg(name).arg(copy);
    }
    backup.file = file;
    backup.argument = MemoryName(memory) + QStringLiteral(":r:") + file + QStringLiteral(":i");
    // Every byte, to the end: a blank value left out would come back as another on the 1887 series.
    HexArray image;
    image.SetRowCount(static_cast<int>(bytes.size()) / kBytesPerRow + 1);
    image.PutBytes(0, bytes.data(), bytes.size());
    reason = CheckOutput(backup);
    if (reason.isEmpty()) {
        reason = SaveImage(backup, static_cast<int>(bytes.size()), image);
    }
    return file;
}

bool Session::RewriteChip(const std::map<std::uint32_t, std::uint8_t>& flash,
                          const std::map<std::uint32_t, std::uint8_t>& eeprom, bool& changed)
{
    changed = false;
    if (plan_.noWrite) {
        // Nothing is erased: the writes say they were not sent.
        return WriteBytes(Memory::Flash, flash) && (eeprom.empty() || WriteBytes(Memory::Eeprom, eeprom));
    }
    const SignalHold hold;
    rewriting_ = true;
    const std::unique_ptr<bool, void (*)(bool*)> rewritten(&rewriting_, [](bool* flag) { *flag = false; });
    OperationResult result(QStringLiteral("rewrite"));
    result.bytes = 1;
    BeginOutcomes();
    const std::optional<std::uint8_t> lock = ReadChipLock(*programmer_);
    if (!lock) {
        result.ok = false;
        result.text = OutcomeText(OperationOutcome::Status::Refused);
        return Report(result);
    }
    Judge(result, {});
    if (!result.ok) {
        return Report(result);
    }
    const LockRestriction restriction = LockRestrictionOf(*lock);
    if (restriction.programming || restriction.reading) {
        result.ok = false;
        result.text = CliText::tr("the chip is locked (lock byte %1): what it reads may not be what it holds, so it "
                                  "is not erased and written back; nothing was changed")
                          .arg(ByteText(*lock));
        return Report(result);
    }
    std::optional<std::vector<std::uint8_t>> oldFlash = ReadMemory(Memory::Flash);
    if (!oldFlash) {
        return false;
    }
    const bool hasEeprom = MemoryOnModel(Memory::Eeprom, plan_.model);
    std::optional<std::vector<std::uint8_t>> oldEeprom = hasEeprom ? ReadMemory(Memory::Eeprom)
                                                                   : std::optional<std::vector<std::uint8_t>>();
    if (hasEeprom && !oldEeprom) {
        return false;
    }
    const QString stem = QStringLiteral("liron-backup-%1-%2")
                             .arg(PartId(plan_.model),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString reason;
    QString files = SaveBackup(Memory::Flash, stem, *oldFlash, reason);
    if (reason.isEmpty() && hasEeprom) {
        files = CliText::tr("%1 and %2").arg(files, SaveBackup(Memory::Eeprom, stem + QStringLiteral("-eeprom"),
                                                                *oldEeprom, reason));
    }
    if (!reason.isEmpty()) {
        result.ok = false;
        result.text = CliText::tr("the backup was not written, so the chip is not erased; nothing was changed: %1")
                          .arg(reason);
        return Report(result);
    }
    Print(CliText::tr("the chip's contents are saved to %1\n").arg(files));
    const EraseResult erase = Erase();
    changed = erase != EraseResult::NotErased && erase != EraseResult::NotSent;
    if (erase != EraseResult::Erased) {
        if (changed) {
            Print(CliText::tr("the erase did not complete: %1 hold what the chip held\n").arg(files));
        }
        return false;
    }
    std::map<std::uint32_t, std::uint8_t> newFlash;
    for (std::uint32_t address = 0; address < oldFlash->size(); ++address) {
        newFlash.emplace_hint(newFlash.end(), address, (*oldFlash)[address]);
    }
    for (const auto& [address, value] : flash) {
        newFlash[address] = value;
    }
    bool ok = WriteBytes(Memory::Flash, newFlash);
    if (hasEeprom) {
        std::map<std::uint32_t, std::uint8_t> newEeprom;
        for (std::uint32_t address = 0; address < oldEeprom->size(); ++address) {
            newEeprom.emplace_hint(newEeprom.end(), address, (*oldEeprom)[address]);
        }
        for (const auto& [address, value] : eeprom) {
            newEeprom[address] = value;
        }
        ok = WriteBytes(Memory::Eeprom, newEeprom) && ok;
    }
    // Last, so that the writes before it are not locked out.
    if (ok && *lock != 0xFF) {
        ok = WriteBytes(Memory::Lock, {{0, *lock}});
    }
    if (!ok) {
        Print(CliText::tr("the chip was erased and not all written back: %1 hold what it held\n").arg(files));
    }
    return ok;
}

void Session::Print(const QString& text)
{
    output_.TerminalText(text);
}

QString Session::SetIspClock(double hz, const QString& given)
{
    // -B's rule: the programmer picks the setting nearest the clock asked, never faster.
    if (!programmer_->IspClockFor(hz)) {
        return CliText::tr("slower than the slowest ISP clock of the programmer");
    }
    // The user's clock holds from here on: no fuse write raises it again.
    autoIspClock_ = false;
    const double chosen = programmer_->SetIspClock(hz);
    if (chosen > 0 && chosen != hz) {
        output_.Note(CliText::tr("sck %1: ISP clock %2").arg(given, ShownFrequency(chosen)), 1);
    }
    return {};
}

QString Session::SetTargetClock(double hz)
{
    if (!programmer_->Abilities().targetClock) {
        return CliText::tr("-c %1 gives the chip no clock").arg(QLatin1String(entry_->name));
    }
    programmer_->SetTargetClock(hz);
    return {};
}

void Session::Complain(const QString& line)
{
    output_.Error(line);
}

OperationResult Session::Prepare(const Update& update, Input& input)
{
    OperationResult result(MemoryName(update.memory) + QLatin1Char(':') + OpLetter(update.op));
    QElapsedTimer timer;
    timer.start();
    const int size = MemorySize(plan_.model, update.memory);
    result.bytes = size;
    QString kindNote;
    if (MemoryEntryOf(update.memory).shape == MemoryShape::Image) {
        const bool flash = update.memory == Memory::Flash;
        input.images = std::make_unique<MemoryImages>();
        HexArray& image = flash ? input.images->flash : input.images->eeprom;
        result.text = LoadImage(update, flash ? MemoryKind::Flash : MemoryKind::Eeprom, size, image, *files_, &kindNote);
        (flash ? input.images->flashArrayEmpty : input.images->eepromArrayEmpty) = false;
    } else {
        result.text = LoadValues(update, size, input.values, *files_, &kindNote);
        if (result.text.isEmpty() && update.op == MemoryOp::Write) {
            // A value the chip must not take is refused before the programmer is touched.
            const std::uint8_t value = input.values.front();
            input.toWrite = update.memory == Memory::Lock
                                ? LockValueToWrite(FamilyOf(plan_.model), value)
                                : FuseValueToWrite(plan_.model, FuseByteOf(update.memory), value);
            if (input.toWrite.refusal != ValueRefusal::None) {
                result.text = RefusalText(value, input.toWrite);
            }
        }
    }
    result.ok = result.text.isEmpty();
    if (!kindNote.isEmpty()) {
        output_.Note(kindNote, 1);
    }
    if (result.ok) {
        result.text = CliText::tr("%1 read").arg(update.format == Format::Immediate ? update.argument : FileName(update));
    }
    result.seconds = SecondsOf(timer);
    return result;
}

ChosenProgrammer ChooseRunProgrammer(const Plan& plan, UsbBackend& backend, ProgrammerLink& link)
{
    ChosenProgrammer chosen;
    const ProgrammerChoice choice = ChooseProgrammer(backend, plan.programmer.toStdString(), plan.place);
    if (choice.entry == nullptr) {
        QStringList found;
        for (const AttachedProgrammer& attached : choice.attached) {
            found << ProgrammerPortText(*attached.entry, attached.place);
        }
        chosen.refusal = CliText::tr(ProgrammerListText::kSeveralKinds).arg(found.join(QStringLiteral(", ")));
        return chosen;
    }
    chosen.entry = choice.entry;
    chosen.programmer = MakeProgrammer(*chosen.entry, link);
    if (Is1882(plan.model) && !chosen.programmer->Abilities().series1882) {
        chosen.refusal = CoreLine(chosen.programmer->Refusals().no1882);
    } else if (plan.ispClockHz && !chosen.programmer->IspClockFor(*plan.ispClockHz)) {
        chosen.refusal =
            CliText::tr("-B %1: slower than the slowest ISP clock of the programmer").arg(plan.ispClockGiven);
    } else if (plan.targetClockHz && !chosen.programmer->Abilities().targetClock) {
        chosen.refusal = CliText::tr(chosen.entry->texts.noTargetClock);
    } else if (const auto fosc = std::find_if(plan.updates.begin(), plan.updates.end(),
                                              [](const Update& update) {
                                                  return update.command && update.command->verb == TerminalVerb::Fosc;
                                              });
               fosc != plan.updates.end() && !chosen.programmer->Abilities().targetClock) {
        // Refused before anything is written, as --target-clock is; at -t's prompt it is one line.
        chosen.refusal = CliText::tr("-T %1: -c %2 gives the chip no clock").arg(fosc->command->line, QLatin1String(chosen.entry->name));
    } else if (const auto calibration = std::find_if(plan.updates.begin(), plan.updates.end(),
                                                     [](const Update& update) {
                                                         return update.memory == Memory::Calibration && !update.partLacks;
                                                     });
               calibration != plan.updates.end() && !chosen.programmer->Abilities().calibrationRead) {
        // Its protocol has no such command: nothing is sent for one.
        chosen.refusal = QStringLiteral("calibration:r: ") + CliText::tr(chosen.entry->texts.noCalibration);
    }
    return chosen;
}

bool ConnectForChip(const Plan& plan, UsbBackend& backend, Programmer& programmer)
{
    backend.ChooseProgrammer(plan.place);
    programmer.Link().ChooseSerialPort(plan.serialPort, plan.baud);
    if (plan.ispClockHz) {
        programmer.ExpectIspClock(*plan.ispClockHz);
    } else if (plan.ispClockAuto && programmer.IspClockSettings().size() > 1) {
        // The setting -B auto raises it to is said in its own line, once; a fixed clock has no auto.
        programmer.ExpectIspClock(IspClockHz(ClocksOf(FamilyOf(plan.model)).ispIndex));
    }
    programmer.Connect(false);
    if (programmer.Link().State() != LinkState::Connected) {
        return false;
    }
    TellProgrammerTheChip(plan.model, programmer);
    return true;
}

OperationResult Session::ConnectResult()
{
    OperationResult result(QStringLiteral("connect"));
    QElapsedTimer timer;
    timer.start();
    ChosenProgrammer chosen = ChooseRunProgrammer(plan_, backend_, link_);
    const QString refusal = chosen.refusal;
    entry_ = chosen.entry;
    if (chosen.programmer) {
        programmer_ = std::move(chosen.programmer);
        // The operations of a run follow one another as one session, as avrdude's do.
        programmer_->KeepProgrammingBetweenOperations(true);
    }
    // Two kinds attached and none named: no programmer is chosen.
    const QString kind = entry_ != nullptr ? QLatin1String(entry_->name) : QString();
    output_.Start(result.operation, {{QStringLiteral("port"), PortText(plan_)},
                                     {QStringLiteral("part"), PartId(plan_.model)},
                                     {QStringLiteral("programmer"), kind}});
    if (!refusal.isEmpty()) {
        result.ok = false;
        result.text = refusal;
        return result;
    }
    const long long failures = link_.FailedTransfers();
    const bool connected = ConnectForChip(plan_, backend_, *programmer_);
    result.seconds = SecondsOf(timer);
    if (!connected) {
        result.ok = false;
        result.text = link_.connected() ? CliText::tr("the programmer at %1 cannot be used").arg(PortText(plan_))
                      : plan_.place    ? CliText::tr("no programmer at %1 (--list shows the programmers)").arg(PortText(plan_))
                                       : CliText::tr("no programmer found");
        return result;
    }
    if (plan_.ispClockHz) {
        const double chosen = programmer_->SetIspClock(*plan_.ispClockHz);
        if (chosen > 0 && chosen != *plan_.ispClockHz) {
            output_.Note(CliText::tr("-B %1: ISP clock %2").arg(plan_.ispClockGiven, ShownFrequency(chosen)), 1);
        }
    }
    if (plan_.targetClockHz) {
        programmer_->SetTargetClock(*plan_.targetClockHz);
    }
    result.seconds = SecondsOf(timer);
    if (const long long failed = link_.FailedTransfers() - failures; failed > 0) {
        result.ok = false;
        result.text = CliText::tr("%n transfer(s) with the programmer failed while choosing the chip", nullptr,
                                  static_cast<int>(failed));
        return result;
    }
    autoIspClock_ = plan_.ispClockAuto && HasAutoIspClock(*programmer_);
    if (autoIspClock_) {
        TakeIspClockFromFuses(false, result);
    }
    std::optional<UsbPlace> place = plan_.place;
    if (!place && !link_.Target().serial.used) {
        const std::vector<UsbPlace> places = backend_.ListDevices(link_.Target().match);
        if (!places.empty()) {
            place = places.front();
        }
    }
    port_ = place ? ProgrammerPortText(*entry_, *place) : PortText(plan_);
    result.text = CliText::tr("%1 at %2").arg(ChipLabel(plan_.model), port_);
    return result;
}

void Session::SayIspClock()
{
    if (!ispClockLine_.isEmpty()) {
        output_.IspClock(std::exchange(ispClockLine_, {}), ispClockVerbosity_);
        output_.IspClock(std::exchange(ispClockHow_, {}), 1);
    }
}

std::optional<double> Session::SuppliedClock() const
{
    // The Liron programmer clocks the chip itself: an external clock by the fuses is its own.
    if (!programmer_->Abilities().targetClock) {
        return std::nullopt;
    }
    return plan_.targetClockHz.value_or(TargetClockHz(ClocksOf(FamilyOf(plan_.model)).targetIndex));
}

void Session::SlowIspClockForFuseWrite(Memory memory, std::uint8_t value)
{
    const bool low = memory == Memory::LowFuse;
    const double hz = IspClockAcrossFuseWrite(*programmer_, plan_.model, ispClockHz_, low ? value : clockFuses_[0],
                                              low ? clockFuses_[1] : value, SuppliedClock());
    if (hz < ispClockHz_) {
        ispClockHz_ = programmer_->SetIspClock(hz);
    }
}

void Session::TakeIspClockFromFuses(bool reenter, OperationResult& result)
{
    const AutoIspClock clock = ChooseIspClockByFuses(
        *programmer_, plan_.model,
        {.chipClockHz = plan_.chipClockHz, .suppliedHz = SuppliedClock(), .reenter = reenter, .keepProgramming = true});
    ispClockHz_ = clock.hz;
    clockFuses_[0] = clock.lowFuse.value_or(0xFF);
    clockFuses_[1] = clock.highFuse.value_or(0xFF);
    if (clock.status == AutoIspClock::Status::NoAnswer) {
        // The operations say that the chip does not answer, as without auto.
        return;
    }
    ispClockHow_ = CliText::tr("ISP clock by the fuses: lfuse %1, hfuse %2, read at %3; SCK at most a quarter of the "
                               "chip's clock (a sixth from 12MHz) gives %4")
                       .arg(FuseText(clock.lowFuse), FuseText(clock.highFuse), ShownFrequency(clock.safeHz),
                            clock.triedHz > 0 ? ShownFrequency(clock.triedHz) : QStringLiteral("-"));
    QString& line = ispClockLine_;
    int& verbosity = ispClockVerbosity_;
    verbosity = 0;
    switch (clock.status) {
    case AutoIspClock::Status::FellBack:
        line = CliText::tr("ISP clock %1: the chip did not answer at %2; back to the safe clock")
                   .arg(ShownFrequency(clock.hz), ShownFrequency(clock.triedHz));
        break;
    case AutoIspClock::Status::Kept:
        // Nothing changed from a run at the safe clock: said at -v.
        verbosity = 1;
        [[fallthrough]];
    default:
        line = IspClockLine(clock.hz, clock.chip);
        break;
    }
    QJsonObject details{{QStringLiteral("hz"), clock.hz},
                        {QStringLiteral("safe_hz"), clock.safeHz},
                        {QStringLiteral("status"), AutoStatusName(clock.status)},
                        {QStringLiteral("basis"), ClockBasisName(clock.chip.basis)}};
    if (clock.chip.lowestHz > 0) {
        details.insert(QStringLiteral("chip_hz"), clock.chip.lowestHz);
    }
    details.insert(QStringLiteral("text"), line);
    result.details.insert(QStringLiteral("isp_clock"), details);
}

OperationResult Session::SignatureResult()
{
    OperationResult result(QStringLiteral("signature-check"));
    result.bytes = 3;
    output_.Start(result.operation);
    QElapsedTimer timer;
    timer.start();
    const long long failures = link_.FailedTransfers();
    const SignatureCheck check = CheckChipSignature(*programmer_, plan_.model);
    result.seconds = SecondsOf(timer);
    result.values.assign(check.read.begin(), check.read.end());
    if (check.status != SignatureCheck::Status::Refused) {
        signatureRead_ = SignatureText(check.read);
    }
    switch (check.status) {
    case SignatureCheck::Status::Refused:
        result.ok = false;
        result.values.clear();
        result.text = OutcomeText(OperationOutcome::Status::Refused);
        return result;
    case SignatureCheck::Status::Mismatch:
        result.text = CliText::tr("the chip's signature is %1, the %2's is %3: the chip is not the part given with -p")
                          .arg(SignatureText(check.read), ChipLabel(plan_.model), SignatureText(check.expected));
        if (link_.FailedTransfers() > failures) {
            result.text += CliText::tr(" (transfers failed)");
        }
        if (plan_.force) {
            result.text += CliText::tr("; going on (-F)");
        } else {
            result.ok = false;
            result.text += CliText::tr(" (-F goes on)");
        }
        return result;
    case SignatureCheck::Status::Match:
    case SignatureCheck::Status::Unknown:
        break;
    }
    result.text = CliText::tr("%1, the %2").arg(SignatureText(check.read), ChipLabel(plan_.model));
    return result;
}

EraseResult Session::Erase()
{
    OperationResult result(QStringLiteral("erase"));
    output_.Start(result.operation);
    QElapsedTimer timer;
    timer.start();
    outcomes_.clear();
    configOutcomes_.clear();
    failuresAtStart_ = link_.FailedTransfers();
    if (plan_.noWrite) {
        result.Skip(CliText::tr("not erased (-n)"));
        Report(result);
        return EraseResult::NotSent;
    }
    MemoryImages images;
    MemoryOperations operations(*programmer_, images, *this);
    operations_ = &operations;
    RunChipErase();
    operations_ = nullptr;
    result.seconds = SecondsOf(timer);
    Judge(result, CliText::tr("erased"));
    const EraseResult erase = operations.LastErase();
    flashErased_ = erase == EraseResult::Erased;
    if (erase == EraseResult::NotErased) {
        result.ok = false;
        result.text = CliText::tr("the chip was not erased (see the lines above); nothing is written over it");
    } else if (erase != EraseResult::Erased && result.ok) {
        result.ok = false;
        result.text = CliText::tr("the erase did not complete; nothing is written over the chip");
    }
    Report(result);
    return erase;
}

OperationResult Session::RunUpdate(const Update& update, Input& input)
{
    OperationResult result(MemoryName(update.memory) + QLatin1Char(':') + OpLetter(update.op));
    output_.Start(result.operation, {{QStringLiteral("memory"), MemoryName(update.memory)},
                                     {QStringLiteral("op"), OpLetter(update.op)},
                                     {QStringLiteral("file"), update.file},
                                     {QStringLiteral("argument"), update.argument}});
    QElapsedTimer timer;
    timer.start();
    outcomes_.clear();
    configOutcomes_.clear();
    failuresAtStart_ = link_.FailedTransfers();
    result.bytes = MemorySize(plan_.model, update.memory);
    switch (MemoryEntryOf(update.memory).shape) {
    case MemoryShape::Image: {
        if (!input.images) {
            input.images = std::make_unique<MemoryImages>();
        }
        MemoryOperations operations(*programmer_, *input.images, *this);
        operations_ = &operations;
        RunMemoryUpdate(update, *input.images, result);
        operations_ = nullptr;
        break;
    }
    case MemoryShape::Signature:
        RunSignatureUpdate(update, input.values, result);
        break;
    case MemoryShape::Calibration:
        RunCalibrationRead(update, result);
        break;
    case MemoryShape::Value:
        RunByteUpdate(update, input, result);
        break;
    }
    result.seconds = SecondsOf(timer);
    return result;
}

void Session::RunMemoryUpdate(const Update& update, MemoryImages& images, OperationResult& result)
{
    const bool flash = update.memory == Memory::Flash;
    userArray_ = update.memory == Memory::UserArray;
    const int size = static_cast<int>(result.bytes);
    const QString memory = MemoryName(update.memory);
    MemoryOperations& operations = *operations_;
    switch (update.op) {
    case MemoryOp::Read: {
        RunPhase(memory, QStringLiteral("read"), [&] { flash ? operations.FlashRead() : operations.EepromRead(Area()); });
        const HexArray& image = flash ? images.flash : images.eeprom;
        const int saved = update.memory == Memory::Flash ? UsedLength(image, size) : size;
        result.bytes = saved;
        Judge(result, saved == size ? CliText::tr("%n byte(s) read to %1", nullptr, saved).arg(FileName(update))
                                    : CliText::tr("%n byte(s) read to %1; the %2 after them, all 0xFF, left out",
                                                  nullptr, saved)
                                          .arg(FileName(update))
                                          .arg(size - saved));
        if (result.ok) {
            const QString reason = SaveImage(update, saved, image);
            if (!reason.isEmpty()) {
                result.ok = false;
                result.text = reason;
            }
        }
        break;
    }
    case MemoryOp::Verify:
        result.bytes = NamedBytes(flash ? images.flash : images.eeprom, size);
        RunPhase(memory, QStringLiteral("verify"), [&] { flash ? operations.FlashVerify() : operations.EepromVerify(Area()); });
        Judge(result, CliText::tr("%n byte(s) verified", nullptr, static_cast<int>(result.bytes)));
        break;
    case MemoryOp::Write:
        if (plan_.noWrite) {
            result.Skip(CliText::tr("%1 read; not written (-n)").arg(FileName(update)));
            break;
        }
        result.bytes = NamedBytes(flash ? images.flash : images.eeprom, size);
        RunPhase(memory, QStringLiteral("write"), [&] { flash ? operations.FlashWrite() : operations.EepromWrite(Area()); });
        flashErased_ = flashErased_ && !flash;
        Judge(result, VerifyAfterWrite()
                          ? CliText::tr("%n byte(s) written and verified", nullptr, static_cast<int>(result.bytes))
                          : CliText::tr("%n byte(s) written", nullptr, static_cast<int>(result.bytes)));
        break;
    }
}

void Session::RunByteUpdate(const Update& update, const Input& input, OperationResult& result)
{
    const std::uint8_t value = input.values.empty() ? 0 : input.values.front();
    const ByteMemory memory = ByteMemoryOf(update.memory, *programmer_, *this);
    if (update.op == MemoryOp::Read) {
        const ConfigOutcome outcome = memory.read();
        configOutcomes_.push_back(outcome);
        Judge(result, ByteText(outcome.chipValue));
        if (result.ok) {
            result.values = {outcome.chipValue};
            if (const QString reason = SaveValues(update, result.values); !reason.isEmpty()) {
                result.ok = false;
                result.text = reason;
            }
        }
        return;
    }

    if (update.op == MemoryOp::Verify) {
        const ConfigOutcome outcome = memory.verify(value);
        configOutcomes_.push_back(outcome);
        Judge(result, CliText::tr("%1 verified").arg(ByteText(value)));
        if (outcome.status == ConfigOutcome::Status::Mismatch) {
            result.mismatch = Mismatch{0, outcome.chipValue, value};
            result.text = CliText::tr("mismatch: the chip holds %1, expected %2")
                              .arg(ByteText(outcome.chipValue), ByteText(value));
        }
        return;
    }

    // Prepare refused every value the chip must not take.
    const std::uint8_t written = input.toWrite.written;
    if (written != value) {
        output_.Note(CliText::tr("%1 is written as %2: the bits that differ are not used by the chip")
                         .arg(ByteText(value), ByteText(written)));
    }
    if (plan_.noWrite) {
        result.Skip(CliText::tr("%1 checked; not written (-n)").arg(ByteText(written)));
        return;
    }
    configVerify_ = [verify = memory.verify, value] { return verify(value); };
    const bool clockFuse = update.memory == Memory::LowFuse || update.memory == Memory::HighFuse;
    if (autoIspClock_ && clockFuse) {
        SlowIspClockForFuseWrite(update.memory, written);
    }
    const ConfigOutcome outcome = memory.write(value);
    configOutcomes_.insert(configOutcomes_.begin(), outcome);
    configurationWritten_.append(MemoryName(update.memory) + QLatin1Char('=') + ByteText(outcome.written));
    // The clock source (CKSEL, CKOPT) takes effect once the chip leaves programming mode.
    if (autoIspClock_ && clockFuse) {
        TakeIspClockFromFuses(true, result);
    }
    Judge(result, VerifyAfterWrite() ? CliText::tr("%1 written and verified").arg(ByteText(outcome.written))
                               : CliText::tr("%1 written").arg(ByteText(outcome.written)));
    for (const ConfigOutcome& verify : configOutcomes_) {
        if (verify.status == ConfigOutcome::Status::Mismatch) {
            result.mismatch = Mismatch{0, verify.chipValue, value};
            result.text = CliText::tr("verify mismatch: the chip holds %1, expected %2")
                              .arg(ByteText(verify.chipValue), ByteText(outcome.written));
        }
    }
}

void Session::RunSignatureUpdate(const Update& update, const std::vector<std::uint8_t>& expected,
                                 OperationResult& result)
{
    const std::optional<Signature> signature = ReadChipSignature(*programmer_);
    if (!signature) {
        result.ok = false;
        result.text = OutcomeText(OperationOutcome::Status::Refused);
        return;
    }
    Judge(result, SignatureText(*signature));
    if (!result.ok) {
        return;
    }
    result.values.assign(signature->begin(), signature->end());
    if (update.op == MemoryOp::Read) {
        if (const QString reason = SaveValues(update, result.values); !reason.isEmpty()) {
            result.ok = false;
            result.text = reason;
        }
        return;
    }
    for (std::uint32_t index = 0; index < 3; ++index) {
        if ((*signature)[index] != expected[index]) {
            result.ok = false;
            result.mismatch = Mismatch{index, (*signature)[index], expected[index]};
            result.text = CliText::tr("mismatch at byte %1: the chip answers %2, expected %3")
                              .arg(index)
                              .arg(SignatureText(*signature), ByteText(expected[index]));
            return;
        }
    }
}

void Session::RunCalibrationRead(const Update& update, OperationResult& result)
{
    const std::optional<std::vector<std::uint8_t>> calibration = ReadChipCalibration(*programmer_, plan_.model);
    if (!calibration) {
        result.ok = false;
        result.text = OutcomeText(OperationOutcome::Status::Refused);
        return;
    }
    Judge(result, BytesText(*calibration));
    if (!result.ok) {
        return;
    }
    result.values = *calibration;
    if (const QString reason = SaveValues(update, result.values); !reason.isEmpty()) {
        result.ok = false;
        result.text = reason;
    }
}

void Session::RunPhase(const QString& memory, const QString& phase, const std::function<void()>& operation)
{
    const QString outer = phaseMemory_;
    phaseMemory_ = memory;
    progress_.Begin(memory, phase);
    operation();
    output_.EndPhase();
    phaseMemory_ = outer;
}

void Session::RunChipErase()
{
    RunPhase(QStringLiteral("chip"), QStringLiteral("erase"), [this] { operations_->ChipErase(); });
}

void Session::RunFlashVerify()
{
    RunPhase(phaseMemory_, QStringLiteral("verify"), [this] { operations_->FlashVerify(); });
}

void Session::RunEepromVerify()
{
    RunPhase(phaseMemory_, QStringLiteral("verify"), [this] { operations_->EepromVerify(Area()); });
}

void Session::OperationFinished(OperationKind /*operation*/, const OperationOutcome& outcome)
{
    outcomes_.push_back(outcome);
}

void Session::RunVerify()
{
    if (configVerify_) {
        configOutcomes_.push_back(configVerify_());
    }
}

void Session::Judge(OperationResult& result, const QString& done)
{
    result.ok = true;
    result.text = done;
    for (const OperationOutcome& outcome : outcomes_) {
        if (outcome.status == OperationOutcome::Status::Done) {
            continue;
        }
        result.ok = false;
        if (outcome.status == OperationOutcome::Status::Mismatch) {
            result.mismatch = Mismatch{outcome.address, outcome.chipByte, outcome.imageByte};
            result.text = CliText::tr("verify mismatch at 0x%1: the chip holds %2, expected %3")
                              .arg(outcome.address, 4, 16, QLatin1Char('0'))
                              .arg(ByteText(outcome.chipByte), ByteText(outcome.imageByte));
        } else {
            result.text = OutcomeText(outcome.status);
        }
        return;
    }
    for (const ConfigOutcome& outcome : configOutcomes_) {
        if (outcome.status == ConfigOutcome::Status::Done) {
            continue;
        }
        result.ok = false;
        result.text = ConfigOutcomeText(outcome.status);
        return;
    }
    if (const long long failures = link_.FailedTransfers() - failuresAtStart_; failures > 0) {
        result.ok = false;
        result.text =
            CliText::tr("%n transfer(s) with the programmer failed; the result is not confirmed", nullptr,
                        static_cast<int>(failures));
    }
}

}  // namespace liron::cli
