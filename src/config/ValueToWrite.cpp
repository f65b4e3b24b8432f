#include "config/ValueToWrite.h"

#include "config/FuseEditor.h"

#include <QCoreApplication>

namespace liron {

QString ValueRefusalLine(std::uint8_t value, const ValueToWrite& check)
{
    switch (check.refusal) {
    case ValueRefusal::DisablesSerialProgramming:
        return QCoreApplication::translate("Liron",
                                           "Значение %1 запрещает последовательное программирование: запись отменена")
            .arg(TwoDigitFuseText(value));
    case ValueRefusal::NotSettable:
        return QCoreApplication::translate(
                   "Liron", "Значение %1 не задается настройками микросхемы (было бы записано %2): запись отменена")
            .arg(TwoDigitFuseText(value), TwoDigitFuseText(check.written));
    case ValueRefusal::None:
        break;
    }
    return {};
}

}  // namespace liron
