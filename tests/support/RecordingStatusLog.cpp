#include "support/RecordingStatusLog.h"

namespace liron::testing {

QStringList RefusalLines()
{
    RecordingStatusLog log;
    ReportProgrammingRefused(log);
    return log.lines;
}

}  // namespace liron::testing
