#include "link/TransferFailureWatch.h"

#include <QCoreApplication>

namespace liron {

QString TransferFailureWarning(long long failures)
{
    return QCoreApplication::translate(
               "Liron", "Внимание: ошибок обмена с программатором - %1. Результат не подтвержден, повторите операцию")
        .arg(failures);
}

QString HaltLine(Halt reason)
{
    switch (reason) {
    case Halt::NoAnswer:
        return QCoreApplication::translate("Liron", "Программатор не отвечает: операция остановлена");
    case Halt::ByUser:
        return QCoreApplication::translate("Liron", "Операция остановлена пользователем");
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
