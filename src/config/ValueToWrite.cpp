#include "config/ValueToWrite.h"

#include "config/FuseEditor.h"

namespace liron {

QString ValueRefusalLine(std::uint8_t value, const ValueToWrite& check)
{
    switch (check.refusal) {
    case ValueRefusal::DisablesSerialProgramming:
        return QStringLiteral("Значение %1 запрещает последовательное программирование: запись отменена").arg(TwoDigitFuseText(value));
    case ValueRefusal::NotSettable:
        return QStringLiteral("Значение %1 не задается настройками микросхемы (было бы записано %2): запись отменена")
            .arg(TwoDigitFuseText(value), TwoDigitFuseText(check.written));
    case ValueRefusal::None:
        break;
    }
    return {};
}

}  // namespace liron
