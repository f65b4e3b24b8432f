#pragma once

#include "chips/ChipCatalogue.h"
#include "link/Messages.h"
#include "link/StatusLog.h"

namespace liron {

// What the fuse and lock operations need from the window (or a command-line front end, or a
// test): the chip chosen now, the verify-after-write option and a way to run the compare.
class ConfigurationHost {
public:
    virtual ~ConfigurationHost() = default;
    virtual ChipModel SelectedModel() const = 0;
    // "Автоматический контроль после программирования"
    virtual bool VerifyAfterWrite() const = 0;
    // Runs the compare of the same tab exactly as if its "Сравнение" button had been pressed.
    virtual void RunVerify() = 0;
};

// How a fuse or lock operation given values ended, for a caller that acts on it (the window
// shows only the log).
struct ConfigOutcome {
    enum class Status {
        Done,
        NotConnected,
        ProgrammingRefused,  // ProgrammingEnable was refused
        ValueRefused,        // the value given is not written (ValueRefusal)
        WriteDenied,         // the chip takes no lock write at its present clock
        TransfersFailed,     // reading the bytes to keep failed, so nothing was written
        Mismatch,
    };
    Status status = Status::Done;
    std::uint8_t chipValue = 0xFF;  // the byte a read or a compare took from the chip
    std::uint8_t written = 0xFF;    // the byte a write sent
};

// The result of a fuse or lock compare: the log is cleared and shows the match, or the
// mismatch with the advice to slow down.
inline void ShowCompareResult(StatusLog& log, bool match)
{
    log.Clear();
    if (match) {
        log.Append(Message::match);
    } else {
        log.Append(Message::mismatch);
        log.Append(Message::slowDown);
    }
}

}  // namespace liron
