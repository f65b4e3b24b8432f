#pragma once

#include "config/ConfigurationHost.h"
#include "config/FuseEditor.h"

namespace liron {

class Programmer;

// Write, compare and read the configuration bytes of the selected model. The bytes written
// are composed from the editor state, never taken from its fields; a read decodes into it.
void FuseWrite(Programmer& programmer, FuseEditorState& state, ConfigurationHost& host);
void FuseVerify(Programmer& programmer, const FuseEditorState& state, ConfigurationHost& host);
void FuseRead(Programmer& programmer, FuseEditorState& state, ConfigurationHost& host);

// The same operations on one byte given as a value (FuseValueToWrite), with the same
// exchanges. A write first reads the model's other bytes and writes them back as the chip
// holds them; a refused value touches nothing. The verify after a write is the host's RunVerify.
ConfigOutcome FuseWriteValue(Programmer& programmer, FuseByte byte, std::uint8_t value, ConfigurationHost& host);
ConfigOutcome FuseVerifyValue(Programmer& programmer, FuseByte byte, std::uint8_t value, ConfigurationHost& host);
ConfigOutcome FuseReadValue(Programmer& programmer, FuseByte byte, ConfigurationHost& host);

}  // namespace liron
