#include "config/LockOperations.h"

#include "config/ConfigurationFrame.h"
#include "link/Messages.h"
#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"
#include "programmers/Programmer.h"

#include <functional>

namespace liron {

namespace {

using Status = ConfigOutcome::Status;

Status WriteByte(Programmer& programmer, std::uint8_t value, ConfigurationHost& host)
{
    const TransferFailureWatch failures(programmer.Link());
    StatusLog& log = programmer.Link().Log();
    log.Clear();
    log.Append(Message::programming);
    const ChipModel model = host.SelectedModel();
    Status status = Status::ProgrammingRefused;
    switch (LockWriteAllowed(model, programmer)) {
    case LockWritePermission::Allowed:
        if (programmer.EnableProgramming()) {
            programmer.WriteLockBits(value);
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
Status VerifyByte(Programmer& programmer, std::uint8_t& value, const std::function<bool(std::uint8_t)>& matches)
{
    value = 0xFF;
    return CompareConfiguration(
        programmer, [&] { value = programmer.ReadLockBits(); }, [&] { return matches(value); });
}

// Reads the lock byte, 0xFF after a refusal; `decode` runs before the result line.
Status ReadByte(Programmer& programmer, std::uint8_t& value, const std::function<void()>& decode)
{
    value = 0xFF;
    return ReadConfiguration(programmer, [&] { value = programmer.ReadLockBits(); }, decode);
}

}  // namespace

LockWritePermission LockWriteAllowed(ChipModel model, Programmer& programmer)
{
    const std::optional<Signature>& laterBatch = Chip(model).laterBatchSignature;
    if (!laterBatch) {
        return LockWritePermission::Allowed;
    }
    if (!programmer.EnableProgramming()) {
        return LockWritePermission::Refused;
    }
    if (programmer.ReadSignature() == *laterBatch) {
        return LockWritePermission::Allowed;
    }
    const std::uint8_t lowFuse = programmer.ReadFuse(FuseByte::Low);
    programmer.LeaveProgrammingMode();
    return RunsOnCalibratedRc(lowFuse) ? LockWritePermission::Allowed : LockWritePermission::Denied;
}

void LockWrite(Programmer& programmer, LockEditorState& state, ConfigurationHost& host)
{
    if (!programmer.Link().RequireConnected()) {
        return;
    }
    WriteByte(programmer, LockByteToWrite(state), host);
    state.writeEnabled = false;
    state.writePermission = false;
}

void LockVerify(Programmer& programmer, const LockEditorState& state, ConfigurationHost& host)
{
    if (!programmer.Link().RequireConnected()) {
        return;
    }
    std::uint8_t value = 0xFF;
    VerifyByte(programmer, value, [&](std::uint8_t read) {
        return LockEditorMatches(state, FamilyOf(host.SelectedModel()), read);
    });
}

void LockRead(Programmer& programmer, LockEditorState& state, ConfigurationHost& host)
{
    if (!programmer.Link().RequireConnected()) {
        return;
    }
    std::uint8_t value = 0xFF;
    ReadByte(programmer, value, [&] {
        state.byteText = LockByteText(DecodeLockByte(FamilyOf(host.SelectedModel()), value, state));
    });
}

ConfigOutcome LockWriteValue(Programmer& programmer, std::uint8_t value, ConfigurationHost& host)
{
    if (!programmer.Link().RequireConnected()) {
        return {Status::NotConnected};
    }
    const ValueToWrite check = LockValueToWrite(FamilyOf(host.SelectedModel()), value);
    if (check.refusal != ValueRefusal::None) {
        programmer.Link().Log().Clear();
        programmer.Link().Log().Append(ValueRefusalLine(value, check));
        return {Status::ValueRefused, 0xFF, check.written};
    }
    return {WriteByte(programmer, check.written, host), 0xFF, check.written};
}

ConfigOutcome LockVerifyValue(Programmer& programmer, std::uint8_t value, ConfigurationHost& host)
{
    if (!programmer.Link().RequireConnected()) {
        return {Status::NotConnected};
    }
    const Family family = FamilyOf(host.SelectedModel());
    std::uint8_t read = 0xFF;
    const Status status =
        VerifyByte(programmer, read, [&](std::uint8_t chipValue) { return LockValueMatches(family, value, chipValue); });
    return {status, read};
}

ConfigOutcome LockReadValue(Programmer& programmer, ConfigurationHost& /*host*/)
{
    if (!programmer.Link().RequireConnected()) {
        return {Status::NotConnected};
    }
    std::uint8_t read = 0xFF;
    const Status status = ReadByte(programmer, read, {});
    return {status, read};
}

std::optional<std::uint8_t> ReadChipLock(Programmer& programmer)
{
    if (!programmer.EnterProgramming(RefusalOrder::ReportThenLeave)) {
        return std::nullopt;
    }
    const std::uint8_t lock = programmer.ReadLockBits();
    programmer.LeaveProgrammingMode();
    return lock;
}

}  // namespace liron
