#pragma once

#include "cli/Hosts.h"
#include "cli/ImageIo.h"
#include "cli/Output.h"
#include "cli/Plan.h"
#include "cli/Terminal.h"
#include "config/ConfigurationHost.h"
#include "config/FuseFields.h"
#include "config/ValueToWrite.h"
#include "link/ProgrammerLink.h"
#include "operations/MemoryOperations.h"
#include "operations/UpdateSequence.h"
#include "programmers/ProgrammerList.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <vector>

namespace liron::cli {

// The programmer a run drives, made over `link`: the one -c names, else the one kind attached;
// the refusal when none can be chosen or it cannot do what the run asks (a 1882 part, a -B
// slower than it goes, a target clock it does not give), before anything is sent.
struct ChosenProgrammer {
    const ProgrammerEntry* entry = nullptr;
    std::unique_ptr<Programmer> programmer;
    QString refusal;
};
ChosenProgrammer ChooseRunProgrammer(const Plan& plan, UsbBackend& backend, ProgrammerLink& link);
// Opens the link to the programmer at the run's place and tells it the chip; false when the
// programmer cannot be used. A run's connect and the socket watch go through it alike.
bool ConnectForChip(const Plan& plan, UsbBackend& backend, Programmer& programmer);

// The usage error of a serial number's field that covers bytes of the image it goes into,
// naming them; empty when the field lies on blank bytes (or the image cannot be read, which its
// run reports). Asked once at the start of a batch, before a number is taken.
QString SerialFieldCoversData(const Plan& plan, InputStore& inputs);

// One run of the command line against a programmer: the core's update sequence (every input
// read, connect, signature check, the -U operations in order with the erase at its point),
// with the window's operations doing the work. This is their host, and the sequence's.
class Session final : private MemoryOperationsHost, private ConfigurationHost, private UpdateHost,
                      private TerminalHost {
public:
    Session(const Plan& plan, UsbBackend& backend, Output& output);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The exit status: 0 when every operation held, 1 when one failed.
    int Run();

    // The serial number's bytes for this chip, placed into the plan's serial write.
    void SetSerialBytes(const QByteArray& bytes) { serialBytes_ = bytes; }
    // Inputs read by an earlier chip of the batch, taken as they were read then.
    void ShareInputs(InputStore& inputs) { files_ = &inputs; }
    // What the run did, for a production record.
    const std::vector<OperationResult>& Results() const { return results_; }
    const std::optional<OperationResult>& Failure() const { return failed_; }
    QString Port() const { return port_; }
    QString SignatureRead() const { return signatureRead_; }
    // "lfuse=0xe4" for every fuse and lock byte written.
    const QStringList& ConfigurationWritten() const { return configurationWritten_; }

private:
    // MemoryOperationsHost
    ChipModel SelectedModel() const override { return plan_.model; }
    bool EraseBeforeWrite() const override { return false; }  // the erase runs first, once
    // A chip erased and written back is verified even under -V: only its verify shows that
    // the bytes the user did not name survived.
    bool VerifyAfterWrite() const override { return plan_.verify || rewriting_; }
    EepromArea Area() const { return userArray_ ? EepromArea::UserArray : EepromArea::Eeprom; }
    // Bytes the file or the list does not name are kept as the chip holds them.
    ImageCoverage Coverage() const override { return ImageCoverage::NamedBytes; }
    bool FlashErasedSinceLastWrite() const override { return flashErased_; }
    ProgressIndicator& FlashProgress() override { return progress_; }
    ProgressIndicator& EepromProgress() override { return progress_; }
    void RunChipErase() override;
    void RunFlashVerify() override;
    void RunEepromVerify() override;
    void OperationFinished(OperationKind operation, const OperationOutcome& outcome) override;
    // ConfigurationHost (SelectedModel and VerifyAfterWrite above)
    void RunVerify() override;

    // An update's input, read before any device is touched.
    struct Input {
        std::unique_ptr<MemoryImages> images;
        std::vector<std::uint8_t> values;
        // A fuse or lock write: the byte the value is sent as.
        ValueToWrite toWrite;
    };
    // UpdateHost: each step reports its result line.
    bool PrepareStep(std::size_t step) override;
    bool Connect() override;
    bool CheckSignature() override;
    bool CheckLock(std::size_t stepsBeforeErase) override;
    EraseResult Erase() override;
    bool RunStep(std::size_t step) override;
    // Reports a step's result; false when it failed.
    bool Report(const OperationResult& result);
    // A -T command, or -t's commands; the cached writes are flushed after the last -T of a row.
    bool RunTerminalStep(std::size_t step);
    // TerminalHost: the reads and writes of the terminal, as steps of this run.
    std::optional<std::vector<std::uint8_t>> ReadMemory(Memory memory) override;
    bool WriteBytes(Memory memory, const std::map<std::uint32_t, std::uint8_t>& bytes) override;
    bool EraseChip() override;
    bool RewriteChip(const std::map<std::uint32_t, std::uint8_t>& flash,
                     const std::map<std::uint32_t, std::uint8_t>& eeprom, bool& changed) override;
    // Saves the bytes read to a backup file through the -U read's writer; its name, or the reason
    // in `reason`.
    QString SaveBackup(Memory memory, const QString& name, const std::vector<std::uint8_t>& bytes, QString& reason);
    void Print(const QString& text) override;
    std::FILE* PrintStream() override { return output_.TerminalStream(); }
    void Complain(const QString& line) override;
    void Data(const QString& command, Memory memory, std::uint32_t address,
              const std::vector<std::uint8_t>& bytes) override
    {
        output_.TerminalData(command, MemoryName(memory), address, bytes);
    }
    int Verbosity() const override { return output_.Verbosity(); }
    void SetVerbosity(int level) override { output_.SetVerbosity(level); }
    int Quell() const override { return output_.Quell(); }
    void SetQuell(int level) override { output_.SetQuell(level); }
    QString SetIspClock(double hz, const QString& given) override;
    QString SetTargetClock(double hz) override;
    // Starts what the next operation's outcomes are judged from.
    void BeginOutcomes();
    // Puts the serial number into the image of its write; the reason when it would cover data.
    QString PlaceSerial(MemoryImages& images, const Update& update);

    OperationResult Prepare(const Update& update, Input& input);
    OperationResult ConnectResult();
    // -B auto: the ISP clock from the chip's clock fuses, said once; `reenter` after a fuse
    // write, whose clock the chip takes once it leaves programming mode.
    void TakeIspClockFromFuses(bool reenter, OperationResult& result);
    // The line that says it, after the result of the step that chose it.
    void SayIspClock();
    // The clock the chip takes across a write of a clock fuse byte, set before it.
    void SlowIspClockForFuseWrite(Memory memory, std::uint8_t value);
    // The clock the programmer gives the chip, where it gives one.
    std::optional<double> SuppliedClock() const;
    OperationResult SignatureResult();
    // Why the lock stops a step: the chip's lock (when read) up to the erase, then the lock
    // byte the run's own lock writes leave; empty when nothing does.
    QString LockRefusal(std::size_t erasePoint, std::optional<std::uint8_t> lock) const;
    OperationResult RunUpdate(const Update& update, Input& input);
    void RunMemoryUpdate(const Update& update, MemoryImages& images, OperationResult& result);
    void RunByteUpdate(const Update& update, const Input& input, OperationResult& result);
    void RunCalibrationRead(const Update& update, OperationResult& result);
    void RunSignatureUpdate(const Update& update, const std::vector<std::uint8_t>& expected, OperationResult& result);
    // Runs a memory operation of the core in its own phase and judges it by its outcomes.
    void RunPhase(const QString& memory, const QString& phase, const std::function<void()>& operation);
    void Judge(OperationResult& result, const QString& done);

    Plan plan_;
    UsbBackend& backend_;
    Output& output_;
    PrintedLog log_;
    QuietView view_;
    PhaseProgress progress_;
    ProgrammerLink link_;
    std::unique_ptr<Programmer> programmer_;
    // The ISP clock follows the chip's clock fuses: no -B, no sck since.
    bool autoIspClock_ = false;
    QString ispClockLine_;
    // What the last choice found: the clock set and the clock fuses read.
    double ispClockHz_ = 0;
    std::uint8_t clockFuses_[2] = {0xFF, 0xFF};
    QString ispClockHow_;  // how it was decided, at -v
    int ispClockVerbosity_ = 0;
    const ProgrammerEntry* entry_ = nullptr;
    // The operations of the update running now, on its images.
    MemoryOperations* operations_ = nullptr;
    bool userArray_ = false;
    bool flashErased_ = false;
    bool rewriting_ = false;  // RewriteChip is writing the erased chip back
    QString phaseMemory_;
    // What the operations of the current -U reported.
    std::vector<OperationOutcome> outcomes_;
    std::vector<ConfigOutcome> configOutcomes_;
    std::function<ConfigOutcome()> configVerify_;
    long long failuresAtStart_ = 0;
    std::vector<Input> inputs_;
    // Updates of a memory the part lacks, skipped.
    std::size_t stepsSkipped_ = 0;
    std::optional<OperationResult> failed_;
    std::vector<OperationResult> results_;
    QByteArray serialBytes_;
    InputStore ownFiles_;
    InputStore* files_ = &ownFiles_;
    QString port_;
    QString signatureRead_;
    QStringList configurationWritten_;
    std::unique_ptr<Terminal> terminal_;
};

}  // namespace liron::cli
