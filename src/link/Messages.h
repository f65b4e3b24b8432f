#pragma once

#include <QString>

#include <array>

namespace liron {

// Every status-log line the core writes that is not built from values and names no one
// programmer, each stated once (a programmer's own lines, its refusals among them, are in its
// folder). A text shared by Flash, EEPROM, fuse and lock operations is one entry here. The window shows
// them as written; the command line gives them the user's language through a translation of
// the context "Liron", whose source language is this Russian.
namespace Message {
// The connection.
inline const QString notConnected =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "USB программатор не подключен! Проверьте подключение"));
inline const QString connected = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "USB программатор подключен"));
inline const QString transferFailure = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "ERR\n"));
inline const QString configurationFailure = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Ошибка конфигурации\n"));
inline const QString claimFailure = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Ошибка установки связи\n"));
// Under the "not connected" line when a programmer is there but may not be opened.
inline const QString permissionHint = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron", "Нет прав доступа к USB программатору: установите правило udev из README и переподключите программатор"));
// A serial port that cannot be opened, by its name (%1).
inline const QString serialPortMissing =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Последовательный порт %1 не найден: проверьте подключение"));
// A programmer on a serial port with no port named yet.
inline const QString serialPortNone = QStringLiteral(
    QT_TRANSLATE_NOOP("Liron", "Последовательный порт программатора не выбран: укажите его (например, /dev/ttyACM0 или COM3)"));
inline const QString serialPortBusy =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Последовательный порт %1 занят другой программой"));
inline const QString serialPortDenied = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron", "Нет прав доступа к последовательному порту %1: добавьте пользователя в группу dialout "
             "и войдите в систему заново"));
// A port that went away in the middle of a run: a USB serial adapter pulled out.
inline const QString serialPortGone =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Последовательный порт %1 пропал: устройство отключено"));
inline const QString serialPortFailed =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Последовательный порт %1 не открывается"));
// Under the "not connected" line when the USB library itself cannot be loaded (libusb0.dll on
// Windows): what is missing and what to install.
inline const QString usbDriverMissing = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron", "Драйвер USB не установлен (нет libusb0.dll): установите libusb-win32, например программой Zadig, "
             "выбрав в ней libusb-win32, а не WinUSB"));
inline const QString usbDriverWrongArchitecture = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron", "Драйвер USB не загружен: libusb0.dll другой разрядности, нужна 64-разрядная libusb0.dll"));
// %1: the function's name.
inline const QString usbDriverFunctionMissing =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Драйвер USB не загружен: в libusb0.dll нет функции %1"));
// %1: the system's error code.
inline const QString usbDriverLoadFailed =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Драйвер USB не загружен: libusb0.dll не загружается (ошибка %1)"));
inline const QString errorBox = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Программатор не подключен"));

// The chip refuses programming (or a clock or mode command fails).
inline const std::array<QString, 8> refusal = {
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Проверка на разрешение программирования не пройдена.")),
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Возможные причины:")),
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", " - отсутствие микросхемы;")),
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", " - отсутствие питания;")),
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", " - неправильное подключение микросхемы;")),
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", " - отсутствие подключения или проблемы коммутации USB;")),
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", " - проблемы коммутации ISP-коннектора и микросхемы;")),
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", " - отсутствие тактирования ИМС")),
};

// The advice when the chip does not enter programming mode at its ISP clock.
inline const QString lowerIspClock =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Рекомендация: уменьшите частоту ISP в меню \"Установки\""));

// What an operation is doing, and its result.
inline const QString programming = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Программирование..."));
inline const QString programmingDone = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Программирование выполнено"));
inline const QString comparing = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Сравнение..."));
// The Flash compare has always shown two dots.
inline const QString flashComparing = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Сравнение.."));
inline const QString reading = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Чтение..."));
inline const QString readingDone = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Чтение выполнено"));
inline const QString erasing = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Стирание..."));
inline const QString erasingDone = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Стирание выполнено"));
inline const QString signatureHeading = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Сигнатура микросхемы:"));
inline const QString arrayEmpty = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "HEX-массив пуст"));
inline const QString noFileNamed = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "HEX-файл не выбран"));
// A Flash write refused before any page is sent: after an erase that did not erase; over
// contents that hold bits programming cannot take back (the erase was not asked for); or when
// those contents could not be read.
inline const QString notErasedCancel =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Программирование отменено: микросхема не стерта"));
inline const QString notErasedWrite = QStringLiteral(
    QT_TRANSLATE_NOOP("Liron", "Программирование отменено: микросхема не стерта. Включите «Стирание перед записью»"));
inline const QString contentsUnread =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Программирование отменено: содержимое микросхемы не прочитано"));

// Compares.
inline const QString match = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Совпадение"));
inline const QString mismatch = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Ошибка сравнения"));
inline const QString slowDown =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Рекомендация: уменьшите скорость работы в меню \"Установки\""));
inline const QString slowDownSpi =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Рекомендация: уменьшите скорость работы SPI \"Установки\""));

// Fuse and lock bytes.
inline const QString lockWarning1443 = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron",
    "В микросхемах с маркировкой 1443 (партия 8) и ранее, запись блокировочной информации возможна только в "
    "режиме тактирования от внутреннего RC генератора"));
inline const QString lowFuseRefused =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Некорректное значение в поле младшего конфигурационного байта"));
inline const QString highFuseRefused =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Некорректное значение в поле старшего конфигурационного байта"));
// A value typed into a byte's field but not applied before a write.
inline const QString lowFusePending = QStringLiteral(
    QT_TRANSLATE_NOOP("Liron", "Значение в поле младшего конфигурационного байта не применено: "
                               "щелкните по надписи поля, чтобы применить его, и повторите запись"));
inline const QString highFusePending = QStringLiteral(
    QT_TRANSLATE_NOOP("Liron", "Значение в поле старшего конфигурационного байта не применено: "
                               "щелкните по надписи поля, чтобы применить его, и повторите запись"));
inline const QString extendedFusePending = QStringLiteral(
    QT_TRANSLATE_NOOP("Liron", "Значение в поле расширенного конфигурационного байта не применено: "
                               "щелкните по надписи поля, чтобы применить его, и повторите запись"));
inline const QString extendedFuseRefused =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Некорректное значение в поле расширенного конфигурационного байта"));
}  // namespace Message

}  // namespace liron
