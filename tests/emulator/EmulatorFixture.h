#pragma once

#include "emulator/EmulatedProgrammer.h"
#include "link/DeviceCommands.h"
#include "link/ProgrammerLink.h"
#include "support/RecordingStatusLog.h"

#include <gtest/gtest.h>

namespace liron::testing {

inline int CountRecorded(const EmulatedProgrammer& programmer, RecordedPacket::Direction direction)
{
    int count = 0;
    for (const RecordedPacket& packet : programmer.Record()) {
        count += packet.direction == direction ? 1 : 0;
    }
    return count;
}

// The link to an emulated programmer, with the log and view it reports to.
class EmulatorFixture : public ::testing::Test {
protected:
    // Connects as at start-up and forgets the post-connect traffic and lines.
    void ConnectQuietly()
    {
        link.OpenProgrammerLink(false);
        programmer.ClearRecord();
        log.lines.clear();
    }

    int CountRecorded(RecordedPacket::Direction direction) const
    {
        return liron::testing::CountRecorded(programmer, direction);
    }

    EmulatedProgrammer programmer;
    RecordingStatusLog log;
    RecordingConnectionView view;
    ProgrammerLink link{programmer, log, view};
    DeviceCommands commands{link};
};

}  // namespace liron::testing
