/*
 * Builds emulated programmers from environment settings, puts them on a bus or behind a serial
 * port, and writes their chips back to files at the end. Set or SetSerial comes first, the
 * operations then run against the emulators, and Finish saves what they left. Set stores the
 * record file and transfer time before it calls Attach, which applies them to each emulator.
 * ChipDone and BeforePoll share one poll counter that plays the emptying and refilling of the
 * socket between chips. Errors come back as text, and an empty string means success.
 */
#include "cli/Emulation.h"

#include "cli/CommandLine.h"
#include "cli/Texts.h"
#include "emulator/EmulatedChipFile.h"
#include "image/FileBytes.h"

#include <QFile>

namespace liron::cli {

// A file that does not exist yet is no error: the chip stays as EmulatedChipFor made it, and
// Finish creates the file. Settings go in before the bus gets the backend. Moving the pointer into
// kept_ leaves the emulator at its address, even when the vector grows.
QString Emulation::Attach(ChipModel model, UsbPlace place, const QString& file, const ProgrammerEntry& programmer,
                          const std::optional<std::string>& serial)
{
    EmulatedChip chip = EmulatedChipFor(model);
    if (!file.isEmpty() && QFile::exists(file)) {
        if (QString reason = LoadEmulatedChip(file, chip); !reason.isEmpty()) {
            return reason;
        }
    }
    std::unique_ptr<ProgrammerEmulator> emulator = programmer.emulate(model, std::move(chip));
    emulator->SetPlace(std::move(place));
    emulator->SetRecording(!recordFile_.isEmpty());
    emulator->SetSerial(serial);
    emulator->SetTransferDelay(transferTime_);
    bus_.Attach(emulator->Backend());
    kept_.push_back({std::move(emulator), file});
    return {};
}

QString Emulation::Set(ChipModel model, const QString& chipFile, const ProgrammerEntry& programmer)
{
    model_ = model;
    recordFile_ = qEnvironmentVariable("LIRON_EMULATOR_RECORD");
    // Unset or not a number gives 0, so no delay.
    transferTime_ = std::chrono::microseconds(qEnvironmentVariableIntValue("LIRON_EMULATED_TRANSFER_TIME"));
    for (const QString& setting : qEnvironmentVariable("LIRON_EMULATED_SOCKET").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (setting == u"fast") {
            socketFast_ = true;
            continue;
        }
        const QStringList pair = setting.split(QLatin1Char('='));
        bool number = false;
        // Without exactly one '=' the value is 0 and `number` stays false, so "out" and "out=1=2"
        // are both refused below.
        const int value = pair.size() == 2 ? pair[1].toInt(&number) : 0;
        if (!number || value < 1 || (pair[0] != u"out" && pair[0] != u"fail")) {
            return CliText::tr("LIRON_EMULATED_SOCKET: '%1' is neither out=N, fail=M (N and M from 1) nor fast")
                .arg(setting);
        }
        (pair[0] == u"out" ? socketOut_ : socketFailEvery_) = value;
    }
    // Socket() offers the hooks only once socketOut_ is set, so "fail=3" or "fast" alone gets one
    // empty look.
    if ((socketFailEvery_ > 0 || socketFast_) && socketOut_ < 0) {
        socketOut_ = 1;
    }
    const QString hook = qEnvironmentVariable("LIRON_EMULATED_PROGRAMMERS");
    if (hook.isEmpty()) {
        return Attach(model, {"001", "001"}, chipFile, programmer, std::nullopt);
    }
    for (const QString& entry : hook.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The first '=' ends the place, so the file name may hold ':' and '='. With none, `equals`
        // is -1 and the check below refuses the entry.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        QStringList place = entry.left(equals).split(QLatin1Char(':'));
        const ProgrammerEntry* kind = &DefaultProgrammer();
        if (place.size() == 3) {
            kind = ProgrammerNamed(place[0].toStdString());
            place.removeFirst();
        }
        // A serial-number string follows the file, for -P usb:SERIAL; a file name keeps its commas
        // up to the last one.
        QString file = entry.mid(equals + 1);
        std::optional<std::string> serial;
        static const QLatin1String kSerialKey(",serial=");
        if (const qsizetype at = file.lastIndexOf(kSerialKey); at >= 0) {
            serial = file.mid(at + kSerialKey.size()).toStdString();
            file.truncate(at);
        }
        // An empty file name passes: that chip starts fresh and is never saved.
        if (kind == nullptr || equals < 0 || place.size() != 2 || place[0].isEmpty() || place[1].isEmpty() ||
            (serial && serial->empty())) {
            return CliText::tr("LIRON_EMULATED_PROGRAMMERS: '%1' is not [%2:]BUS:DEVICE=FILE[,serial=SERIAL]")
                .arg(entry, QString::fromStdString(ProgrammerNames("|", "|")));
        }
        if (QString reason = Attach(model, {place[0].toStdString(), place[1].toStdString()}, file, *kind, serial);
            !reason.isEmpty()) {
            return reason;
        }
    }
    return {};
}

QString Emulation::SetSerial(const ProgrammerEntry& entry, ChipModel model, const QString& chipFile, QString& port)
{
    if (entry.emulateSerial == nullptr) {
        return CliText::tr("--emulate: no emulated %1 here").arg(QLatin1String(entry.name));
    }
    EmulatedChip chip = EmulatedChipFor(model);
    if (!chipFile.isEmpty() && QFile::exists(chipFile)) {
        if (QString reason = LoadEmulatedChip(chipFile, chip); !reason.isEmpty()) {
            return reason;
        }
    }
    QString error;
    serialBoard_ = entry.emulateSerial(model, std::move(chip), qEnvironmentVariable("LIRON_EMULATED_SERIAL"), error);
    if (!serialBoard_) {
        return QStringLiteral("LIRON_EMULATED_SERIAL: ") + error;
    }
    if (QString reason = serialBoard_->Start(); !reason.isEmpty()) {
        return CliText::tr("--emulate: the emulated board's port cannot be made: %1").arg(reason);
    }
    port = serialBoard_->PortName();
    // Where the board is inside the process, every link reaches it through its own ports.
    UseSerialPortsInstead(serialBoard_->Ports());
    // Set last: after a failed start no file is named here, and Finish has nothing to save.
    serialBoardFile_ = chipFile;
    return {};
}

// The first failure returns at once, leaving later chips and the record unwritten.
QString Emulation::Finish()
{
    // The board stops before its chip is saved: nothing changes it after.
    if (serialBoard_) {
        serialBoard_->Stop();
        UseSerialPortsInstead(nullptr);
        // A board that received no command leaves its file untouched.
        if (serialBoard_->Commands() > 0 && !serialBoardFile_.isEmpty()) {
            if (QString reason = SaveEmulatedChip(serialBoardFile_, serialBoard_->chip()); !reason.isEmpty()) {
                return reason;
            }
        }
    }
    QByteArray record;
    for (const KeptChip& kept : kept_) {
        if (kept.emulator->OpenCount() == 0) {
            continue;
        }
        if (!kept.file.isEmpty()) {
            if (QString reason = SaveEmulatedChip(kept.file, kept.emulator->Chip()); !reason.isEmpty()) {
                return reason;
            }
        }
        record += QByteArray::fromStdString(kept.emulator->RecordLines());
    }
    // Written even when no programmer was opened; the record is then empty.
    if (!recordFile_.isEmpty()) {
        if (const QString reason = ReplaceFile(recordFile_, record); !reason.isEmpty()) {
            return CliText::tr("cannot write %1: %2").arg(recordFile_, reason);
        }
    }
    return {};
}

void Emulation::ChipDone()
{
    polls_ = 0;
}

// With out=2, looks 1 and 2 after ChipDone find the socket refusing, look 3 inserts a new chip,
// and later looks change nothing.
void Emulation::BeforePoll()
{
    ++polls_;
    for (KeptChip& kept : kept_) {
        if (polls_ <= socketOut_) {
            kept.emulator->Chip().refusesProgramming = true;  // the socket is empty
        } else if (polls_ == socketOut_ + 1) {
            // The chip from Attach is number 1, so with fail=3 the second replacement is the first
            // faulty one.
            ++kept.chipNumber;
            EmulatedChip chip = EmulatedChipFor(model_);
            if (socketFailEvery_ > 0 && kept.chipNumber % socketFailEvery_ == 0) {
                chip.stuckFirstProgrammedByte = true;
            }
            // Replaces the whole state, the refusal set above included; Finish saves whichever
            // chip is here last.
            kept.emulator->Chip() = chip;
        }
    }
}

}  // namespace liron::cli
