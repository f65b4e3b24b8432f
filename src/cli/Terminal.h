#pragma once

#include "chips/ChipCatalogue.h"
#include "cli/Plan.h"
#include "cli/TerminalCommands.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace liron::cli {

struct LineEditor;

// What the terminal asks of the run it is a step of. Every write goes through the run's own
// update steps, so the blank check, the verify and the failure model are the sequence's.
class TerminalHost {
public:
    virtual ~TerminalHost() = default;
    // The whole memory as the chip holds it; none when the read failed (its line said why).
    virtual std::optional<std::vector<std::uint8_t>> ReadMemory(Memory memory) = 0;
    // Writes the bytes named (address, value) as one -U write of the memory would, and
    // verifies them; false when it failed.
    virtual bool WriteBytes(Memory memory, const std::map<std::uint32_t, std::uint8_t>& bytes) = 0;
    virtual bool EraseChip() = 0;
    // The Flash bytes named need an erase: reads the lock (and refuses a locked chip), saves the
    // Flash and the EEPROM to a backup file, erases, and writes both back with the bytes named
    // over them, then the lock; Ctrl-C and a hang-up wait for it. False when it did not hold;
    // `changed` says whether the chip was touched (the erase was sent).
    virtual bool RewriteChip(const std::map<std::uint32_t, std::uint8_t>& flash,
                             const std::map<std::uint32_t, std::uint8_t>& eeprom, bool& changed) = 0;
    // The terminal's own output: standard output, as avrdude prints it.
    virtual void Print(const QString& text) = 0;
    // Where Print's text goes: the prompt and the line being edited are drawn there too.
    virtual std::FILE* PrintStream() = 0;
    // With --json, the bytes a command showed (dump, sig) as an event of their own; nothing otherwise.
    virtual void Data(const QString& command, Memory memory, std::uint32_t address,
                      const std::vector<std::uint8_t>& bytes) = 0;
    // A line that says why a command did not run.
    virtual void Complain(const QString& line) = 0;
    // verbose and quell: the levels of -v and -q for the rest of the run.
    virtual int Verbosity() const = 0;
    virtual void SetVerbosity(int level) = 0;
    virtual int Quell() const = 0;
    virtual void SetQuell(int level) = 0;
    // sck: the ISP clock as -B sets it; the reason when the programmer cannot go so slow.
    virtual QString SetIspClock(double hz, const QString& given) = 0;
    // fosc: the clock the programmer gives the chip; the reason when it gives none.
    virtual QString SetTargetClock(double hz) = 0;
};

// avrdude's terminal over one chip: dumps that go on where the last ended, and writes to
// Flash and EEPROM cached until a flush, a quit or the end of the input.
class Terminal {
public:
    Terminal(ChipModel model, TerminalHost& host) : model_(model), host_(host) {}

    // Runs one command; the reason when it did not hold (said already through the host).
    QString Run(const TerminalCommand& command);
    // -t: the commands of `input` until its end or quit, each failure said and passed over;
    // the prompt only when `prompt`. False when the final flush failed.
    bool RunInput(std::FILE* input, bool prompt);
    // Writes the cached bytes; the reason when a write failed.
    QString Flush();
    bool Quitted() const { return quitted_; }
    // The chip changed outside the terminal: what was read of it is read again.
    void ForgetReads() { read_.clear(); }

private:
    QString Dump(const TerminalCommand& command);
    QString Write(const TerminalCommand& command);
    QString Signature(const QString& line);
    QString Part();
    QString Config(const TerminalCommand& command);
    QString Save(const TerminalCommand& command);
    QString Include(const QString& file);
    QString Level(const TerminalCommand& command);
    // The commands of `input`, each failure said and passed over; false when one failed.
    bool RunLines(std::FILE* input, bool prompt);
    // The next line of `input`, none at its end: at a prompt, edited, with the lines before it
    // to recall; Ctrl-C there drops the line being typed and asks again.
    std::optional<QByteArray> ReadLine(std::FILE* input, bool prompt);
    // The memory's bytes as the terminal sees them: the chip's, with the cached writes over them.
    std::optional<std::vector<std::uint8_t>> Contents(Memory memory);
    // The chip's bytes as last read, read now when they are not; none when the read failed.
    const std::vector<std::uint8_t>* ChipBytes(Memory memory);
    // Whether a cached Flash byte has bits programming cannot take over what the chip holds.
    bool FlashNeedsErase();
    // The erase and rewrite of the chip for the cached Flash bytes, asked first at a prompt;
    // the reason when it did not run or did not hold.
    QString Rewrite();

    ChipModel model_;
    TerminalHost& host_;
    struct DumpPlace {
        std::uint32_t address = 0;
        std::uint32_t length = 0;
    };
    std::map<Memory, DumpPlace> dumps_;
    std::optional<Memory> lastDump_;
    std::map<Memory, std::vector<std::uint8_t>> read_;
    std::map<Memory, std::map<std::uint32_t, std::uint8_t>> cache_;
    bool quitted_ = false;
    // -t's input and whether it is a person at a terminal, who is asked before an erase.
    std::FILE* input_ = nullptr;
    bool prompt_ = false;
    bool declined_ = false;  // the last flush was declined at the prompt: the bytes stay cached
    int includeDepth_ = 0;  // how many includes the line being run is within
    std::shared_ptr<LineEditor> editor_;  // made at the first prompt
};

}  // namespace liron::cli
