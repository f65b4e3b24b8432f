#include "link/TransferFailureWatch.h"

namespace liron {

QString TransferFailureWarning(long long failures)
{
    return QStringLiteral("Внимание: ошибок обмена с программатором - %1. Результат не подтвержден, повторите операцию")
        .arg(failures);
}

QString HaltLine(Halt reason)
{
    switch (reason) {
    case Halt::NoAnswer:
        return QStringLiteral("Программатор не отвечает: операция остановлена");
    case Halt::ByUser:
        return QStringLiteral("Операция остановлена пользователем");
    case Halt::None:
        break;
    }
    return {};
}

TransferFailureWatch::TransferFailureWatch(ProgrammerLink& link) : link_(link), start_(link.FailedTransfers())
{
    link_.BeginOperation();
}

TransferFailureWatch::~TransferFailureWatch()
{
    if (const Halt reason = link_.HaltReason(); reason != Halt::None) {
        StatusLog& log = link_.Log();
        log.Clear();
        log.Append(HaltLine(reason));
        WarnIfFailed(log);
    }
    link_.EndOperation();
}

void TransferFailureWatch::WarnIfFailed(StatusLog& log) const
{
    if (const long long failures = Failures(); failures > 0) {
        log.Append(TransferFailureWarning(failures));
    }
}

}  // namespace liron
