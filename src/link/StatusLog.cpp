#include "link/StatusLog.h"

#include "link/Messages.h"

namespace liron {

void ReportProgrammingRefused(StatusLog& log)
{
    for (const QString& line : Message::refusal) {
        log.Append(line);
    }
}

}  // namespace liron
