#pragma once

#include "chips/ChipCatalogue.h"
#include "link/Programming.h"

#include "link/ProgrammerLink.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace liron {

// What a programmer can do beyond the work every ISP update needs. The calls of an ability a
// programmer lacks do nothing (the seam gives them that default, so a programmer without one
// does not write them): only the front ends offer them, and they ask here first.
struct ProgrammerAbilities {
    bool targetClock = false;    // gives the chip a clock of its own
    bool targetReset = false;    // pulses the chip's reset on request
    bool extendedErase = false;  // the erase early 1887ВЕ4У batches need after the chip erase
    bool series1882 = false;     // programs the 1882 series
    bool calibrationRead = false;  // reads the RC oscillator's calibration bytes
};

// The lines a programmer gives for what it cannot do, each naming it. Asked only where its
// abilities lack the call, so a programmer with the ability gives none.
struct ProgrammerRefusals {
    QString no1882;           // a 1882 part, refused before anything is sent
    QString noExtendedErase;  // an early 1887ВЕ4У, which only the extended erase erases
    QString noTargetClock = {};  // a target clock asked for; empty: the front end's own line
};

// The work the operations ask of a programmer, at the level of an ISP update; each
// programmer implements it in a folder of its own, with its wire and its codes. Failures
// are reported in the status log and show only in the result values, as the link's do.
class Programmer {
public:
    virtual ~Programmer() = default;
    Programmer() = default;
    Programmer(const Programmer&) = delete;
    Programmer& operator=(const Programmer&) = delete;

    virtual ProgrammerAbilities Abilities() const = 0;
    virtual ProgrammerRefusals Refusals() const { return {}; }
    // The link every exchange goes through: the connection, the halts, the failure count and
    // the status log the operations report in.
    virtual ProgrammerLink& Link() = 0;
    // The device this programmer is, as the link opens it.
    virtual LinkTarget Target() const = 0;

    // Opens the link to this programmer (reconnect: the user asked again) and prepares it.
    void Connect(bool reconnect)
    {
        Link().SetTarget(Target());
        Link().OpenProgrammerLink(reconnect);
        if (Link().connected()) {
            Prepare();
        }
    }
    // What a programmer is sent once it is found.
    virtual void Prepare() {}
    // Lets the target go, then closes the link.
    void Close()
    {
        if (Link().State() == LinkState::Connected) {
            Release();
        }
        Link().CloseProgrammerLink();
    }
    // What a programmer is sent before its link closes.
    virtual void Release() {}
    // A run of several operations (the command line's) may stay in programming mode from one
    // to the next, as avrdude's session does; the chip is let go when the link closes. A
    // programmer whose leaving costs nothing extra ignores it.
    virtual void KeepProgrammingBetweenOperations(bool /*keep*/) {}
    // The chip the user chose; a programmer that has a mode per family switches to it. A chip
    // the programmer cannot program makes EnterProgramming refuse, with its reason in the log.
    virtual void ChipChosen(ChipModel /*model*/) {}

    // When the chip refuses, reports it and leaves programming mode in the given order
    // (EnterOrRefuse, the same for every programmer).
    virtual bool EnterProgramming(RefusalOrder order) = 0;
    // Enters programming mode; false when the chip does not answer, with nothing reported.
    virtual bool EnableProgramming() = 0;
    virtual void LeaveProgrammingMode() = 0;

    virtual Signature ReadSignature() = 0;
    // One of the catalogue's calibration bytes of the chip, by index.
    virtual std::uint8_t ReadCalibrationByte(std::uint8_t /*index*/) { return 0; }
    virtual void ChipErase(ChipModel model) = 0;
    virtual void ExtendedErase(ChipModel /*model*/) {}

    // One Flash page at its absolute address; its size is the page size of its pass, which
    // starts at `passStart` (the 1887ВЕ7Т's boot loader pass starts above the application).
    virtual void WriteFlashPage(ChipModel model, std::uint32_t passStart, std::uint32_t address,
                                std::span<const std::uint8_t> page) = 0;
    // Fills `bytes` from the memory at a byte address; a failed read leaves zeros.
    virtual void ReadFlash(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes) = 0;
    virtual void ReadEeprom(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes) = 0;
    virtual void WriteEepromByte(std::uint32_t address, std::uint8_t value) = 0;
    // 32 bytes at once, as the 1882 series takes its EEPROM and its user array.
    virtual void WriteEepromChunk(std::uint32_t address, std::span<const std::uint8_t, 32> bytes) = 0;
    // The user array, which only the 1882 series has: a programmer without the series
    // (ProgrammerAbilities::series1882) leaves these alone, and is never asked. `half` 1 or 2.
    virtual void ReadUserArray(std::span<std::uint8_t> /*bytes*/) {}
    virtual void WriteUserArrayHalf(std::uint8_t /*half*/, std::span<const std::uint8_t, 32> /*bytes*/) {}

    virtual std::uint8_t ReadFuse(FuseByte byte) = 0;
    virtual void WriteFuse(FuseByte byte, std::uint8_t value) = 0;
    virtual std::uint8_t ReadLockBits() = 0;
    virtual void WriteLockBits(std::uint8_t value) = 0;

    // This programmer's ISP clock settings as frequencies, fastest first: what the window's list
    // offers. One that depends on the programmer found (a setting its firmware reports) is
    // among them only once the programmer is connected.
    virtual std::vector<double> IspClockSettings() const = 0;
    // The ISP clock a run will set once it is connected (-B). A programmer that reports each
    // setting it makes then reports that one alone, so that the run says its setting once; what
    // it sends is unchanged.
    virtual void ExpectIspClock(double /*hz*/) {}
    // The ISP clock this programmer gives for `hz`: its fastest setting that is not faster;
    // none when even its slowest is.
    virtual std::optional<double> IspClockFor(double hz) const = 0;
    // Sets IspClockFor(hz) (or the slowest setting); returns the frequency set.
    virtual double SetIspClock(double hz) = 0;
    virtual void SetTargetClock(double /*hz*/) {}
    virtual void ResetTarget() {}

protected:
    // The order of a refusal, written once for every programmer: enters programming mode, and
    // when the chip does not answer, leaves it and reports the refusal (then the programmer's
    // `advice`, a line) in the order the operation asks.
    bool EnterOrRefuse(RefusalOrder order, const QString& advice = {})
    {
        if (EnableProgramming()) {
            return true;
        }
        if (order == RefusalOrder::LeaveThenReport) {
            LeaveProgrammingMode();
        }
        ReportProgrammingRefused(Link().Log());
        if (!advice.isEmpty()) {
            Link().Log().Append(advice);
        }
        if (order == RefusalOrder::ReportThenLeave) {
            LeaveProgrammingMode();
        }
        return false;
    }
};

}  // namespace liron
