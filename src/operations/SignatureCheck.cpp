#include "operations/SignatureCheck.h"

#include "programmers/Programmer.h"

namespace liron {

std::optional<Signature> ReadChipSignature(Programmer& programmer)
{
    if (!programmer.EnterProgramming(RefusalOrder::ReportThenLeave)) {
        return std::nullopt;
    }
    const Signature signature = programmer.ReadSignature();
    programmer.LeaveProgrammingMode();
    return signature;
}

SignatureCheck CheckChipSignature(Programmer& programmer, ChipModel model)
{
    const std::optional<Signature>& expected = Chip(model).signature;
    if (!expected) {
        return {};
    }
    const std::optional<Signature> read = ReadChipSignature(programmer);
    if (!read) {
        return {SignatureCheck::Status::Refused, *expected, {}};
    }
    return {*read == *expected ? SignatureCheck::Status::Match : SignatureCheck::Status::Mismatch, *expected, *read};
}

}  // namespace liron
