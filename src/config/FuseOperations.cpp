#include "config/FuseOperations.h"

#include "config/ConfigurationFrame.h"
#include "link/DeviceCommands.h"
#include "link/Messages.h"
#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"

#include <functional>

namespace liron {

namespace {

using Status = ConfigOutcome::Status;

// The command of each byte (the 1882 series' configuration byte goes by the low byte's).
std::uint8_t ReadFuse(DeviceCommands& commands, FuseByte byte)
{
    switch (byte) {
    case FuseByte::Low:
        return commands.ReadFuseLow();
    case FuseByte::High:
        return commands.ReadFuseHigh();
    case FuseByte::Extended:
        break;
    }
    return commands.ReadFuseExtended();
}

void WriteFuse(DeviceCommands& commands, FuseByte byte, std::uint8_t value)
{
    switch (byte) {
    case FuseByte::Low:
        commands.WriteFuseLow(value);
        return;
    case FuseByte::High:
        commands.WriteFuseHigh(value);
        return;
    case FuseByte::Extended:
        break;
    }
    commands.WriteFuseExtended(value);
}

// The model's bytes in the catalogue's order.
void ReadModelFuses(DeviceCommands& commands, ChipModel model, FuseBytes& bytes)
{
    for (const FuseByte byte : FuseBytesOf(model)) {
        bytes.Of(byte) = ReadFuse(commands, byte);
    }
}

// Writes the model's bytes as given, then runs the host's compare when it asks for one.
Status WriteBytes(ProgrammerLink& link, ChipModel model, const FuseBytes& bytes, ConfigurationHost& host)
{
    const TransferFailureWatch failures(link);
    StatusLog& log = link.Log();
    log.Clear();
    log.Append(Message::programming);
    DeviceCommands commands(link);
    if (!commands.EnterProgramming(RefusalOrder::ReportThenLeave)) {
        return Status::ProgrammingRefused;
    }
    for (const FuseByte byte : FuseBytesOf(model)) {
        WriteFuse(commands, byte, bytes.Of(byte));
    }
    commands.LeaveProgrammingMode();
    log.Clear();
    log.Append(Message::programmingDone);
    failures.WarnIfFailed(log);
    if (host.VerifyAfterWrite()) {
        host.RunVerify();
    }
    return Status::Done;
}

// Reads the model's bytes and shows whether they match.
Status VerifyBytes(ProgrammerLink& link, ChipModel model, const std::function<bool(const FuseBytes&)>& matches,
                   FuseBytes& bytes)
{
    return CompareConfiguration(
        link, [&](DeviceCommands& commands) { ReadModelFuses(commands, model, bytes); },
        [&] { return matches(bytes); });
}

// Reads the model's bytes; after a refusal they stay 0xFF. `decode` runs before the result line.
Status ReadBytes(ProgrammerLink& link, ChipModel model, FuseBytes& bytes, const std::function<void()>& decode)
{
    return ReadConfiguration(
        link, [&](DeviceCommands& commands) { ReadModelFuses(commands, model, bytes); }, decode);
}

}  // namespace

void FuseWrite(ProgrammerLink& link, FuseEditorState& state, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return;
    }
    const ChipModel model = host.SelectedModel();
    WriteBytes(link, model, FuseBytesToWrite(model, state), host);
}

void FuseVerify(ProgrammerLink& link, const FuseEditorState& state, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return;
    }
    const ChipModel model = host.SelectedModel();
    FuseBytes bytes;
    VerifyBytes(link, model, [&](const FuseBytes& read) { return FuseEditorMatches(state, model, read); }, bytes);
}

void FuseRead(ProgrammerLink& link, FuseEditorState& state, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return;
    }
    const ChipModel model = host.SelectedModel();
    FuseBytes bytes;
    ReadBytes(link, model, bytes, [&] {
        // The fields of bytes the model lacks show 0xFF, the value a blank chip would give.
        state.Text(FuseByte::Extended) = TwoDigitFuseText(bytes.extended);
        state.Text(FuseByte::Low) = TwoDigitFuseText(bytes.low);
        state.Text(FuseByte::High) = TwoDigitFuseText(bytes.high);
        for (const FuseByte byte : FuseBytesOf(model)) {
            DecodeFuseByte(model, byte, bytes.Of(byte), state);
        }
    });
}

ConfigOutcome FuseWriteValue(ProgrammerLink& link, FuseByte byte, std::uint8_t value, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return {Status::NotConnected};
    }
    const ChipModel model = host.SelectedModel();
    const ValueToWrite check = FuseValueToWrite(model, byte, value);
    if (check.refusal != ValueRefusal::None) {
        link.Log().Clear();
        link.Log().Append(ValueRefusalLine(value, check));
        return {Status::ValueRefused, 0xFF, check.written};
    }
    FuseBytes bytes;
    if (FuseBytesOf(model).size() > 1) {
        // The other bytes are written back as read; one read as 0 after a failed transfer must not be.
        const TransferFailureWatch failures(link);
        const Status read = ReadBytes(link, model, bytes, {});
        if (read != Status::Done) {
            return {read};
        }
        if (failures.Failures() > 0) {
            return {Status::TransfersFailed};
        }
    }
    bytes.Of(byte) = check.written;
    return {WriteBytes(link, model, bytes, host), 0xFF, check.written};
}

ConfigOutcome FuseVerifyValue(ProgrammerLink& link, FuseByte byte, std::uint8_t value, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return {Status::NotConnected};
    }
    const ChipModel model = host.SelectedModel();
    FuseBytes bytes;
    const Status status = VerifyBytes(
        link, model, [&](const FuseBytes& read) { return FuseValueMatches(model, byte, value, read.Of(byte)); },
        bytes);
    return {status, bytes.Of(byte)};
}

ConfigOutcome FuseReadValue(ProgrammerLink& link, FuseByte byte, ConfigurationHost& host)
{
    if (!link.RequireConnected()) {
        return {Status::NotConnected};
    }
    FuseBytes bytes;
    const Status status = ReadBytes(link, host.SelectedModel(), bytes, {});
    return {status, bytes.Of(byte)};
}

}  // namespace liron
