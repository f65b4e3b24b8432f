#include "config/FuseOperations.h"

#include "link/DeviceCommands.h"
#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"

namespace liron {

namespace {

// The 1882-series byte always goes out with bit 4 set and bit 0 (serial programming) as 0,
// whatever the serial-programming list shows.
constexpr std::uint8_t kConfigByteWriteBits = 0x10;

// The model's bytes in their order: low (the configuration byte of the 1882 series), high,
// extended.
void ReadModelFuses(DeviceCommands& commands, ChipModel model, FuseBytes& bytes)
{
    bytes.low = commands.ReadFuseLow();
    if (!Is1882(model)) {
        bytes.high = commands.ReadFuseHigh();
        if (HasExtendedFuse(model)) {
            bytes.extended = commands.ReadFuseExtended();
        }
    }
}

}  // namespace

void FuseWrite(ProgrammerLink& link, FuseEditorState& state, ConfigurationHost& host)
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
    const std::uint8_t low =
        Is1882(model) ? static_cast<std::uint8_t>(ComposeConfigByte(state) | kConfigByteWriteBits) : ComposeLowFuse(state);
    const std::uint8_t high = ComposeHighFuse(state);
    const std::uint8_t extended = ComposeExtendedFuse(state);
    bool refused = false;
    if (commands.ProgrammingEnable()) {
        commands.WriteFuseLow(low);
        if (!Is1882(model)) {
            commands.WriteFuseHigh(high);
            if (HasExtendedFuse(model)) {
                commands.WriteFuseExtended(extended);
            }
        }
        commands.LeaveProgrammingMode();
        log.Clear();
        log.Append(ConfigText::written);
        failures.WarnIfFailed(log);
    } else {
        ReportProgrammingRefused(log);
        refused = true;
        commands.LeaveProgrammingMode();
    }
    if (host.VerifyAfterWrite() && !refused) {
        host.RunVerify();
    }
}

void FuseVerify(ProgrammerLink& link, const FuseEditorState& state, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return;
    }
    const TransferFailureWatch failures(link);
    StatusLog& log = link.Log();
    log.Clear();
    log.Append(ConfigText::comparing);
    const ChipModel model = host.SelectedModel();
    DeviceCommands commands(link);
    FuseBytes bytes;
    const bool enabled = commands.ProgrammingEnable();
    if (enabled) {
        ReadModelFuses(commands, model, bytes);
    }
    commands.LeaveProgrammingMode();
    if (!enabled) {
        ReportProgrammingRefused(log);
        return;
    }
    ShowCompareResult(log, FuseEditorMatches(state, model, bytes));
    failures.WarnIfFailed(log);
}

void FuseRead(ProgrammerLink& link, FuseEditorState& state, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return;
    }
    const TransferFailureWatch failures(link);
    StatusLog& log = link.Log();
    log.Clear();
    log.Append(ConfigText::reading);
    const ChipModel model = host.SelectedModel();
    DeviceCommands commands(link);
    FuseBytes bytes;
    const bool enabled = commands.ProgrammingEnable();
    if (enabled) {
        ReadModelFuses(commands, model, bytes);
    } else {
        ReportProgrammingRefused(log);
    }
    commands.LeaveProgrammingMode();

    // The fields of bytes the model lacks show 0xFF, the value a blank chip would give.
    state.Text(FuseByte::Extended) = TwoDigitFuseText(bytes.extended);
    state.Text(FuseByte::Low) = TwoDigitFuseText(bytes.low);
    state.Text(FuseByte::High) = TwoDigitFuseText(bytes.high);
    if (Is1882(model)) {
        DecodeConfigByte(bytes.low, state);
    } else {
        DecodeHighFuse(bytes.high, state);
        DecodeLowFuse(bytes.low, state);
        if (HasExtendedFuse(model)) {
            DecodeExtendedFuse(bytes.extended, state);
        }
    }
    if (enabled) {
        log.Clear();
        log.Append(ConfigText::read);
        failures.WarnIfFailed(log);
    }
}

}  // namespace liron
