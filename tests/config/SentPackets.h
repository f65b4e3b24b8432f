#pragma once

#include "programmers/liron/EmulatedProgrammer.h"

#include <QString>
#include <QStringList>

namespace liron::testing {

// The first four bytes of every packet sent, as "AC 53 00 00".
inline QStringList SentHeads(const EmulatedProgrammer& programmer)
{
    QStringList sent;
    for (const CommandPacket& packet : programmer.SentPackets()) {
        sent << QStringLiteral("%1 %2 %3 %4")
                    .arg(packet[0], 2, 16, QLatin1Char('0'))
                    .arg(packet[1], 2, 16, QLatin1Char('0'))
                    .arg(packet[2], 2, 16, QLatin1Char('0'))
                    .arg(packet[3], 2, 16, QLatin1Char('0'))
                    .toUpper();
    }
    return sent;
}

}  // namespace liron::testing
