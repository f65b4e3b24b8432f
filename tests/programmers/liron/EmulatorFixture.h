#pragma once

#include "programmers/liron/EmulatedProgrammer.h"
#include "programmers/liron/DeviceCommands.h"
#include "link/ProgrammerLink.h"
#include "support/FaultyUsb.h"
#include "support/RecordingStatusLog.h"
#include "programmers/liron/LironProgrammer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace liron::testing {

inline int CountRecorded(const EmulatedProgrammer& programmer, RecordedPacket::Direction direction)
{
    int count = 0;
    for (const RecordedPacket& packet : programmer.Record()) {
        count += packet.direction == direction ? 1 : 0;
    }
    return count;
}

// The link to an emulated programmer through a fault layer, with the log and view it reports to.
class EmulatorFixture : public ::testing::Test {
protected:
    // Connects as at start-up and forgets the post-connect traffic and lines.
    void ConnectQuietly()
    {
        link.SetTarget(LironProgrammer::DeviceTarget());
        link.OpenProgrammerLink(false);
        programmer.ClearRecord();
        log.lines.clear();
    }

    int CountRecorded(RecordedPacket::Direction direction) const
    {
        return liron::testing::CountRecorded(programmer, direction);
    }
    // The transfers the fault layer failed, in order: "out", the index, and byte 0 of the
    // packet the host sent ("out 3 48"); "in" and the index for a read.
    QStringList FailedTransfers() const
    {
        QStringList lines;
        for (const FaultyUsb::FailedTransfer& failed : usb.FailedTransfers()) {
            lines.append(failed.direction == FaultyUsb::Direction::Out
                             ? QStringLiteral("out %1 %2").arg(failed.index).arg(failed.bytes.at(0), 2, 16, QLatin1Char('0'))
                             : QStringLiteral("in %1").arg(failed.index));
        }
        return lines;
    }

    EmulatedProgrammer programmer;
    FaultyUsb usb{programmer};
    RecordingStatusLog log;
    RecordingConnectionView view;
    ProgrammerLink link{usb, log, view};
    DeviceCommands commands{link};
};

}  // namespace liron::testing
