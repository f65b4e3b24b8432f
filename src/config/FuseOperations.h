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

}  // namespace liron
