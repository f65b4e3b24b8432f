#include "config/LockOperations.h"

#include "config/ConfigurationFrame.h"
#include "link/DeviceCommands.h"
#include "link/Messages.h"
#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"

#include <functional>

namespace liron {

namespace {

using Status = ConfigOutcome::Status;

Status WriteByte(ProgrammerLink& link, std::uint8_t value, ConfigurationHost& host)
{
    const TransferFailureWatch failures(link);
    StatusLog& log = link.Log();
    log.Clear();
    log.Append(Message::programming);
    const ChipModel model = host.SelectedModel();
    DeviceCommands commands(link);
    Status status = Status::ProgrammingRefused;
    switch (LockWriteAllowed(model, commands)) {
    case LockWritePermission::Allowed:
        if (commands.ProgrammingEnable()) {
            commands.WriteLockBits(value);
            log.Clear();
            log.Append(Message::programmingDone);
            failures.WarnIfFailed(log);
            status = Status::Done;
        } else {
            ReportProgrammingRefused(log);
        }
        break;
    case LockWritePermission::Refused:
        ReportProgrammingRefused(log);
        break;
    case LockWritePermission::Denied:
        log.Clear();
        log.Append(Message::lockWarning1443);
        failures.WarnIfFailed(log);
        status = Status::WriteDenied;
        break;
    }
    if (status == Status::Done && host.VerifyAfterWrite()) {
        host.RunVerify();
    }
    return status;
}

// Reads the lock byte and shows whether it matches; 0xFF after a refusal.
Status VerifyByte(ProgrammerLink& link, std::uint8_t& value, const std::function<bool(std::uint8_t)>& matches)
{
    value = 0xFF;
    return CompareConfiguration(
        link, [&](DeviceCommands& commands) { value = commands.ReadLockBits(); }, [&] { return matches(value); });
}

// Reads the lock byte, 0xFF after a refusal; `decode` runs before the result line.
Status ReadByte(ProgrammerLink& link, std::uint8_t& value, const std::function<void()>& decode)
{
    value = 0xFF;
    return ReadConfiguration(link, [&](DeviceCommands& commands) { value = commands.ReadLockBits(); }, decode);
}

}  // namespace

LockWritePermission LockWriteAllowed(ChipModel model, DeviceCommands& commands)
{
    const std::optional<Signature>& laterBatch = Chip(model).laterBatchSignature;
    if (!laterBatch) {
        return LockWritePermission::Allowed;
    }
    if (!commands.ProgrammingEnable()) {
        return LockWritePermission::Refused;
    }
    if (commands.ReadSignature() == *laterBatch) {
        return LockWritePermission::Allowed;
    }
    const std::uint8_t lowFuse = commands.ReadFuseLow();
    commands.LeaveProgrammingMode();
    return RunsOnCalibratedRc(lowFuse) ? LockWritePermission::Allowed : LockWritePermission::Denied;
}

void LockWrite(ProgrammerLink& link, LockEditorState& state, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return;
    }
    WriteByte(link, LockByteToWrite(state), host);
    state.writeEnabled = false;
    state.writePermission = false;
}

void LockVerify(ProgrammerLink& link, const LockEditorState& state, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return;
    }
    std::uint8_t value = 0xFF;
    VerifyByte(link, value, [&](std::uint8_t read) {
        return LockEditorMatches(state, FamilyOf(host.SelectedModel()), read);
    });
}

void LockRead(ProgrammerLink& link, LockEditorState& state, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return;
    }
    std::uint8_t value = 0xFF;
    ReadByte(link, value, [&] {
        state.byteText = LockByteText(DecodeLockByte(FamilyOf(host.SelectedModel()), value, state));
    });
}

ConfigOutcome LockWriteValue(ProgrammerLink& link, std::uint8_t value, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return {Status::NotConnected};
    }
    const ValueToWrite check = LockValueToWrite(FamilyOf(host.SelectedModel()), value);
    if (check.refusal != ValueRefusal::None) {
        link.Log().Clear();
        link.Log().Append(ValueRefusalLine(value, check));
        return {Status::ValueRefused, 0xFF, check.written};
    }
    return {WriteByte(link, check.written, host), 0xFF, check.written};
}

ConfigOutcome LockVerifyValue(ProgrammerLink& link, std::uint8_t value, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return {Status::NotConnected};
    }
    const Family family = FamilyOf(host.SelectedModel());
    std::uint8_t read = 0xFF;
    const Status status =
        VerifyByte(link, read, [&](std::uint8_t chipValue) { return LockValueMatches(family, value, chipValue); });
    return {status, read};
}

ConfigOutcome LockReadValue(ProgrammerLink& link, ConfigurationHost& /*host*/)
{
    if (!link.RequireConnected()) {
        return {Status::NotConnected};
    }
    std::uint8_t read = 0xFF;
    const Status status = ReadByte(link, read, {});
    return {status, read};
}

}  // namespace liron
