#include "config/ConfigurationFrame.h"

#include "link/Messages.h"
#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"
#include "programmers/Programmer.h"

namespace liron {

using Status = ConfigOutcome::Status;

Status CompareConfiguration(Programmer& programmer, const ConfigurationRead& read, const std::function<bool()>& matches)
{
    const TransferFailureWatch failures(programmer.Link());
    StatusLog& log = programmer.Link().Log();
    log.Clear();
    log.Append(Message::comparing);
    if (!programmer.EnterProgramming(RefusalOrder::LeaveThenReport)) {
        return Status::ProgrammingRefused;
    }
    read();
    programmer.LeaveProgrammingMode();
    const bool match = matches();
    ShowCompareResult(log, match);
    failures.WarnIfFailed(log);
    return match ? Status::Done : Status::Mismatch;
}

Status ReadConfiguration(Programmer& programmer, const ConfigurationRead& read, const std::function<void()>& decode)
{
    const TransferFailureWatch failures(programmer.Link());
    StatusLog& log = programmer.Link().Log();
    log.Clear();
    log.Append(Message::reading);
    const bool enabled = programmer.EnterProgramming(RefusalOrder::ReportThenLeave);
    if (enabled) {
        read();
        programmer.LeaveProgrammingMode();
    }
    if (decode) {
        decode();
    }
    if (!enabled) {
        return Status::ProgrammingRefused;
    }
    log.Clear();
    log.Append(Message::readingDone);
    failures.WarnIfFailed(log);
    return Status::Done;
}

}  // namespace liron
