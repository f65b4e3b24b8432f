#pragma once

#include <array>
#include <cstdint>

namespace liron {

// The three bytes a chip answers to a signature read.
using Signature = std::array<std::uint8_t, 3>;

// Writes, compares and the erase leave programming mode before reporting a refusal; reads and
// the fuse write report first (see ReportProgrammingRefused).
enum class RefusalOrder { LeaveThenReport, ReportThenLeave };

}  // namespace liron
