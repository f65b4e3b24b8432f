#include "config/LockOperations.h"

#include "link/DeviceCommands.h"
#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"

namespace liron {

namespace {

constexpr Signature kLockAnyClockSignature = {0x1E, 0x93, 0x08};

bool IsCalibratedRc(std::uint8_t lowFuse)
{
    const int clockSelect = lowFuse & kClockSourceMask;
    return clockSelect >= 1 && clockSelect <= 4;
}

}  // namespace

LockWritePermission LockWriteAllowed(ChipModel model, DeviceCommands& commands)
{
    if (model != kSignatureModel) {
        return LockWritePermission::Allowed;
    }
    if (!commands.ProgrammingEnable()) {
        return LockWritePermission::Refused;
    }
    if (commands.ReadSignature() == kLockAnyClockSignature) {
        return LockWritePermission::Allowed;
    }
    const std::uint8_t lowFuse = commands.ReadFuseLow();
    commands.LeaveProgrammingMode();
    return IsCalibratedRc(lowFuse) ? LockWritePermission::Allowed : LockWritePermission::Denied;
}

void LockWrite(ProgrammerLink& link, LockEditorState& state, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return;
    }
    const TransferFailureWatch failures(link);
    StatusLog& log = link.Log();
    log.Clear();
    log.Append(ConfigText::writing);
    const ChipModel model = host.SelectedModel();
    DeviceCommands commands(link);
    bool written = false;
    switch (LockWriteAllowed(model, commands)) {
    case LockWritePermission::Allowed: {
        const std::uint8_t value = Is1882(model) ? Series1882LockWriteValue(state) : ComposeLockByte(state);
        if (commands.ProgrammingEnable()) {
            commands.WriteLockBits(value);
            log.Clear();
            log.Append(ConfigText::written);
            failures.WarnIfFailed(log);
            written = true;
        } else {
            ReportProgrammingRefused(log);
        }
        break;
    }
    case LockWritePermission::Refused:
        ReportProgrammingRefused(log);
        break;
    case LockWritePermission::Denied:
        log.Clear();
        log.Append(ConfigText::lockWarning1443);
        failures.WarnIfFailed(log);
        break;
    }
    if (written && host.VerifyAfterWrite()) {
        host.RunVerify();
    }
    state.writeEnabled = false;
    state.writePermission = false;
}

void LockVerify(ProgrammerLink& link, const LockEditorState& state, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return;
    }
    const TransferFailureWatch failures(link);
    StatusLog& log = link.Log();
    log.Clear();
    log.Append(ConfigText::comparing);
    DeviceCommands commands(link);
    const bool enabled = commands.ProgrammingEnable();
    const std::uint8_t value = enabled ? commands.ReadLockBits() : 0xFF;
    commands.LeaveProgrammingMode();
    if (!enabled) {
        ReportProgrammingRefused(log);
        return;
    }
    ShowCompareResult(log, LockEditorMatches(state, FamilyOf(host.SelectedModel()), value));
    failures.WarnIfFailed(log);
}

void LockRead(ProgrammerLink& link, LockEditorState& state, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return;
    }
    const TransferFailureWatch failures(link);
    StatusLog& log = link.Log();
    log.Clear();
    log.Append(ConfigText::reading);
    DeviceCommands commands(link);
    const bool enabled = commands.ProgrammingEnable();
    std::uint8_t value = 0xFF;
    if (enabled) {
        value = commands.ReadLockBits();
    } else {
        ReportProgrammingRefused(log);
    }
    commands.LeaveProgrammingMode();
    state.byteText = LockByteText(DecodeLockByte(FamilyOf(host.SelectedModel()), value, state));
    if (enabled) {
        log.Clear();
        log.Append(ConfigText::read);
        failures.WarnIfFailed(log);
    }
}

}  // namespace liron
