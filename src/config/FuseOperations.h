#pragma once

#include "config/ConfigurationHost.h"
#include "config/FuseEditor.h"

namespace liron {

class ProgrammerLink;

// Write, compare and read the configuration bytes of the selected model. The bytes written
// are composed from the editor state, never taken from its fields; a read decodes into it.
void FuseWrite(ProgrammerLink& link, FuseEditorState& state, ConfigurationHost& host);
void FuseVerify(ProgrammerLink& link, const FuseEditorState& state, ConfigurationHost& host);
void FuseRead(ProgrammerLink& link, FuseEditorState& state, ConfigurationHost& host);

// The same operations on one byte given as a value (FuseValueToWrite), with the same
// exchanges. A write first reads the model's other bytes and writes them back as the chip
// holds them; a refused value touches nothing. The verify after a write is the host's RunVerify.
ConfigOutcome FuseWriteValue(ProgrammerLink& link, FuseByte byte, std::uint8_t value, ConfigurationHost& host);
ConfigOutcome FuseVerifyValue(ProgrammerLink& link, FuseByte byte, std::uint8_t value, ConfigurationHost& host);
ConfigOutcome FuseReadValue(ProgrammerLink& link, FuseByte byte, ConfigurationHost& host);

}  // namespace liron
