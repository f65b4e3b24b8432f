#pragma once

#include <QString>

#include <array>

namespace liron {

// Every status-log line the core writes that is not built from values, each stated once. A
// text shared by Flash, EEPROM, fuse and lock operations is one entry here.
namespace Message {
// The connection.
inline const QString notConnected = QStringLiteral("USB программатор не подключен! Проверьте подключение");
inline const QString connected = QStringLiteral("USB программатор подключен");
inline const QString transferFailure = QStringLiteral("ERR\n");
inline const QString configurationFailure = QStringLiteral("Ошибка конфигурации\n");
inline const QString claimFailure = QStringLiteral("Ошибка установки связи\n");
inline const QString errorBox = QStringLiteral("Программатор не подключен");

// The chip refuses programming (or a clock or mode command fails).
inline const std::array<QString, 8> refusal = {
    QStringLiteral("Проверка на разрешение программирования не пройдена."),
    QStringLiteral("Возможные причины:"),
    QStringLiteral(" - отсутствие микросхемы;"),
    QStringLiteral(" - отсутствие питания;"),
    QStringLiteral(" - неправильное подключение микросхемы;"),
    QStringLiteral(" - отсутствие подключения или проблемы коммутации USB;"),
    QStringLiteral(" - проблемы коммутации ISP-коннектора и микросхемы;"),
    QStringLiteral(" - отсутствие тактирования ИМС"),
};

// What an operation is doing, and its result.
inline const QString programming = QStringLiteral("Программирование...");
inline const QString programmingDone = QStringLiteral("Программирование выполнено");
inline const QString comparing = QStringLiteral("Сравнение...");
// The Flash compare has always shown two dots.
inline const QString flashComparing = QStringLiteral("Сравнение..");
inline const QString reading = QStringLiteral("Чтение...");
inline const QString readingDone = QStringLiteral("Чтение выполнено");
inline const QString erasing = QStringLiteral("Стирание...");
inline const QString erasingDone = QStringLiteral("Стирание выполнено");
inline const QString signatureHeading = QStringLiteral("Сигнатура микросхемы:");
inline const QString arrayEmpty = QStringLiteral("HEX-массив пуст");
inline const QString noFileNamed = QStringLiteral("HEX-файл не выбран");

// Compares.
inline const QString match = QStringLiteral("Совпадение");
inline const QString mismatch = QStringLiteral("Ошибка сравнения");
inline const QString differenceAt = QStringLiteral("Ошибка сравнения по адресу: ");
inline const QString slowDown = QStringLiteral("Рекомендация: уменьшите скорость работы в меню \"Установки\"");
inline const QString slowDownSpi = QStringLiteral("Рекомендация: уменьшите скорость работы SPI \"Установки\"");

// Fuse and lock bytes.
inline const QString lockWarning1443 = QStringLiteral(
    "В микросхемах с маркировкой 1443 (партия 8) и ранее, запись блокировочной информации возможна только в "
    "режиме тактирования от внутреннего RC генератора");
inline const QString lowFuseRefused = QStringLiteral("Некорректное значение в поле младшего конфигурационного байта");
inline const QString highFuseRefused = QStringLiteral("Некорректное значение в поле старшего конфигурационного байта");
inline const QString extendedFuseRefused =
    QStringLiteral("Некорректное значение в поле расширенного конфигурационного байта");
}  // namespace Message

}  // namespace liron
