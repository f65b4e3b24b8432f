#pragma once

#include "chips/ChipCatalogue.h"
#include "link/StatusLog.h"

namespace liron {

// What the fuse and lock operations need from the window (or a command-line front end, or a
// test): the chip chosen now, the verify-after-write option and a way to run the compare.
class ConfigurationHost {
public:
    virtual ~ConfigurationHost() = default;
    virtual ChipModel SelectedModel() const = 0;
    // "Автоматический контроль после программирования"
    virtual bool VerifyAfterWrite() const = 0;
    // Runs the compare of the same tab exactly as if its "Сравнение" button had been pressed.
    virtual void RunVerify() = 0;
};

namespace ConfigText {
inline const QString writing = QStringLiteral("Программирование...");
inline const QString written = QStringLiteral("Программирование выполнено");
inline const QString comparing = QStringLiteral("Сравнение...");
inline const QString match = QStringLiteral("Совпадение");
inline const QString mismatch = QStringLiteral("Ошибка сравнения");
inline const QString slowDown = QStringLiteral("Рекомендация: уменьшите скорость работы в меню \"Установки\"");
inline const QString reading = QStringLiteral("Чтение...");
inline const QString read = QStringLiteral("Чтение выполнено");
inline const QString lockWarning1443 = QStringLiteral(
    "В микросхемах с маркировкой 1443 (партия 8) и ранее, запись блокировочной информации возможна только в "
    "режиме тактирования от внутреннего RC генератора");
}  // namespace ConfigText

// The result of a fuse or lock compare: the log is cleared and shows the match, or the
// mismatch with the advice to slow down.
inline void ShowCompareResult(StatusLog& log, bool match)
{
    log.Clear();
    if (match) {
        log.Append(ConfigText::match);
    } else {
        log.Append(ConfigText::mismatch);
        log.Append(ConfigText::slowDown);
    }
}

}  // namespace liron
