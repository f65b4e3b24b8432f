#include "config/FuseOperations.h"

#include "config/ConfigurationFrame.h"
#include "link/Messages.h"
#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"
#include "programmers/Programmer.h"

#include <functional>

namespace liron {

namespace {

using Status = ConfigOutcome::Status;

// The model's bytes in the catalogue's order.
void ReadModelFuses(Programmer& programmer, ChipModel model, FuseBytes& bytes)
{
    for (const FuseByte byte : FuseBytesOf(model)) {
        bytes.Of(byte) = programmer.ReadFuse(byte);
    }
}

// Writes the model's bytes as given, then runs the host's compare when it asks for one.
Status WriteBytes(Programmer& programmer, ChipModel model, const FuseBytes& bytes, ConfigurationHost& host)
{
    const TransferFailureWatch failures(programmer.Link());
    StatusLog& log = programmer.Link().Log();
    log.Clear();
    log.Append(Message::programming);
    if (!programmer.EnterProgramming(RefusalOrder::ReportThenLeave)) {
        return Status::ProgrammingRefused;
    }
    for (const FuseByte byte : FuseBytesOf(model)) {
        programmer.WriteFuse(byte, bytes.Of(byte));
    }
    programmer.LeaveProgrammingMode();
    log.Clear();
    log.Append(Message::programmingDone);
    failures.WarnIfFailed(log);
    if (host.VerifyAfterWrite()) {
        host.RunVerify();
    }
    return Status::Done;
}

// Reads the model's bytes and shows whether they match.
Status VerifyBytes(Programmer& programmer, ChipModel model, const std::function<bool(const FuseBytes&)>& matches,
                   FuseBytes& bytes)
{
    return CompareConfiguration(
        programmer, [&] { ReadModelFuses(programmer, model, bytes); },
        [&] { return matches(bytes); });
}

// Reads the model's bytes; after a refusal they stay 0xFF. `decode` runs before the result line.
Status ReadBytes(Programmer& programmer, ChipModel model, FuseBytes& bytes, const std::function<void()>& decode)
{
    return ReadConfiguration(
        programmer, [&] { ReadModelFuses(programmer, model, bytes); }, decode);
}

}  // namespace

void FuseWrite(Programmer& programmer, FuseEditorState& state, ConfigurationHost& host)
{
    if (!programmer.Link().RequireConnected()) {
        return;
    }
    const ChipModel model = host.SelectedModel();
    WriteBytes(programmer, model, FuseBytesToWrite(model, state), host);
}

void FuseVerify(Programmer& programmer, const FuseEditorState& state, ConfigurationHost& host)
{
    if (!programmer.Link().RequireConnected()) {
        return;
    }
    const ChipModel model = host.SelectedModel();
    FuseBytes bytes;
    VerifyBytes(programmer, model, [&](const FuseBytes& read) { return FuseEditorMatches(state, model, read); }, bytes);
}

void FuseRead(Programmer& programmer, FuseEditorState& state, ConfigurationHost& host)
{
    if (!programmer.Link().RequireConnected()) {
        return;
    }
    const ChipModel model = host.SelectedModel();
    FuseBytes bytes;
    ReadBytes(programmer, model, bytes, [&] {
        // The fields of bytes the model lacks show 0xFF, the value a blank chip would give.
        state.Text(FuseByte::Extended) = TwoDigitFuseText(bytes.extended);
        state.Text(FuseByte::Low) = TwoDigitFuseText(bytes.low);
        state.Text(FuseByte::High) = TwoDigitFuseText(bytes.high);
        for (const FuseByte byte : FuseBytesOf(model)) {
            DecodeFuseByte(model, byte, bytes.Of(byte), state);
        }
    });
}

ConfigOutcome FuseWriteValue(Programmer& programmer, FuseByte byte, std::uint8_t value, ConfigurationHost& host)
{
    if (!programmer.Link().RequireConnected()) {
        return {Status::NotConnected};
    }
    const ChipModel model = host.SelectedModel();
    const ValueToWrite check = FuseValueToWrite(model, byte, value);
    if (check.refusal != ValueRefusal::None) {
        programmer.Link().Log().Clear();
        programmer.Link().Log().Append(ValueRefusalLine(value, check));
        return {Status::ValueRefused, 0xFF, check.written};
    }
    FuseBytes bytes;
    if (FuseBytesOf(model).size() > 1) {
        // The other bytes are written back as read; one read as 0 after a failed transfer must not be.
        const TransferFailureWatch failures(programmer.Link());
        const Status read = ReadBytes(programmer, model, bytes, {});
        if (read != Status::Done) {
            return {read};
        }
        if (failures.Failures() > 0) {
            return {Status::TransfersFailed};
        }
    }
    bytes.Of(byte) = check.written;
    return {WriteBytes(programmer, model, bytes, host), 0xFF, check.written};
}

ConfigOutcome FuseVerifyValue(Programmer& programmer, FuseByte byte, std::uint8_t value, ConfigurationHost& host)
{
    if (!programmer.Link().RequireConnected()) {
        return {Status::NotConnected};
    }
    const ChipModel model = host.SelectedModel();
    FuseBytes bytes;
    const Status status = VerifyBytes(
        programmer, model, [&](const FuseBytes& read) { return FuseValueMatches(model, byte, value, read.Of(byte)); },
        bytes);
    return {status, bytes.Of(byte)};
}

ConfigOutcome FuseReadValue(Programmer& programmer, FuseByte byte, ConfigurationHost& host)
{
    if (!programmer.Link().RequireConnected()) {
        return {Status::NotConnected};
    }
    FuseBytes bytes;
    const Status status = ReadBytes(programmer, host.SelectedModel(), bytes, {});
    return {status, bytes.Of(byte)};
}

}  // namespace liron
