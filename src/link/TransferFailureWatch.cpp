#include "link/TransferFailureWatch.h"

namespace liron {

QString TransferFailureWarning(long long failures)
{
    return QStringLiteral("Внимание: ошибок обмена с программатором - %1. Результат не подтвержден, повторите операцию")
        .arg(failures);
}

void TransferFailureWatch::WarnIfFailed(StatusLog& log) const
{
    if (const long long failures = Failures(); failures > 0) {
        log.Append(TransferFailureWarning(failures));
    }
}

}  // namespace liron
