#pragma once

#include <QString>

namespace liron::arduino {

// The status-log lines that name Arduino as ISP, in the core's context "Liron".
namespace Message {
inline const QString connected =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Программатор Arduino as ISP (скетч ArduinoISP) подключен"));
// Where the port has no modem lines (a pseudo-terminal): the board is not reset.
inline const QString noModemLines = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron", "Предупреждение: линии DTR/RTS порта не устанавливаются, плата Arduino не сброшена"));
inline const QString noSync = QStringLiteral(
    QT_TRANSLATE_NOOP("Liron", "Скетч ArduinoISP не отвечает: проверьте порт, скорость (-b) и загруженный скетч"));
// A board that answers STK500v1 without the sketch's sign-on: its own boot loader.
inline const QString noSketch = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron", "На порту отвечает не скетч ArduinoISP (нет ответа «AVR ISP»), а, вероятно, загрузчик самой платы: "
             "загрузите в Arduino скетч ArduinoISP"));
// One failed exchange ends the operation: the stream's later bytes cannot be trusted.
inline const QString exchangeLost = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron", "Обмен со скетчем ArduinoISP нарушен: операция прервана"));
inline const QString fixedIspClock = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron", "Частота ISP скетча ArduinoISP постоянна (%1 Гц): выбор частоты на нее не влияет"));
inline const QString no1882 =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Программатор Arduino as ISP не программирует микросхемы серии 1882"));
inline const QString noExtendedErase = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron", "Эта микросхема 1887ВЕ4У (ранняя партия) стирается только программатором Liron: "
             "Arduino as ISP не выполняет ее расширенное стирание"));
inline const QString noTargetClock =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Программатор Arduino as ISP не подает тактовый сигнал на микросхему"));
}  // namespace Message

}  // namespace liron::arduino
