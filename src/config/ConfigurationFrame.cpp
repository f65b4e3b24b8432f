#include "config/ConfigurationFrame.h"

#include "link/DeviceCommands.h"
#include "link/Messages.h"
#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"

namespace liron {

using Status = ConfigOutcome::Status;

Status CompareConfiguration(ProgrammerLink& link, const ConfigurationRead& read, const std::function<bool()>& matches)
{
    const TransferFailureWatch failures(link);
    StatusLog& log = link.Log();
    log.Clear();
    log.Append(Message::comparing);
    DeviceCommands commands(link);
    if (!commands.EnterProgramming(RefusalOrder::LeaveThenReport)) {
        return Status::ProgrammingRefused;
    }
    read(commands);
    commands.LeaveProgrammingMode();
    const bool match = matches();
    ShowCompareResult(log, match);
    failures.WarnIfFailed(log);
    return match ? Status::Done : Status::Mismatch;
}

Status ReadConfiguration(ProgrammerLink& link, const ConfigurationRead& read, const std::function<void()>& decode)
{
    const TransferFailureWatch failures(link);
    StatusLog& log = link.Log();
    log.Clear();
    log.Append(Message::reading);
    DeviceCommands commands(link);
    const bool enabled = commands.EnterProgramming(RefusalOrder::ReportThenLeave);
    if (enabled) {
        read(commands);
        commands.LeaveProgrammingMode();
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
