#include "operations/SignatureCheck.h"

#include "link/DeviceCommands.h"
#include "link/ProgrammerLink.h"

namespace liron {

std::optional<Signature> ReadChipSignature(ProgrammerLink& link)
{
    DeviceCommands commands(link);
    if (!commands.EnterProgramming(RefusalOrder::ReportThenLeave)) {
        return std::nullopt;
    }
    const Signature signature = commands.ReadSignature();
    commands.LeaveProgrammingMode();
    return signature;
}

SignatureCheck CheckChipSignature(ProgrammerLink& link, ChipModel model)
{
    const std::optional<Signature>& expected = Chip(model).signature;
    if (!expected) {
        return {};
    }
    const std::optional<Signature> read = ReadChipSignature(link);
    if (!read) {
        return {SignatureCheck::Status::Refused, *expected, {}};
    }
    return {*read == *expected ? SignatureCheck::Status::Match : SignatureCheck::Status::Mismatch, *expected, *read};
}

}  // namespace liron
