<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>Liron</name>
    <message>
        <source>USB программатор не подключен! Проверьте подключение</source>
        <translation>USB programmer not connected! Check the connection</translation>
    </message>
    <message>
        <source>USB программатор подключен</source>
        <translation>USB programmer connected</translation>
    </message>
    <message>
        <source>ERR
</source>
        <translation>ERR
</translation>
    </message>
    <message>
        <source>Ошибка конфигурации
</source>
        <translation>Configuration error
</translation>
    </message>
    <message>
        <source>Ошибка установки связи
</source>
        <translation>Cannot establish the connection
</translation>
    </message>
    <message>
        <source>Программатор не подключен</source>
        <translation>Programmer not connected</translation>
    </message>
    <message>
        <source>Проверка на разрешение программирования не пройдена.</source>
        <translation>The programming enable check failed.</translation>
    </message>
    <message>
        <source>Возможные причины:</source>
        <translation>Possible causes:</translation>
    </message>
    <message>
        <source> - отсутствие микросхемы;</source>
        <translation> - no chip;</translation>
    </message>
    <message>
        <source> - отсутствие питания;</source>
        <translation> - no power;</translation>
    </message>
    <message>
        <source> - неправильное подключение микросхемы;</source>
        <translation> - the chip is wrongly connected;</translation>
    </message>
    <message>
        <source> - отсутствие подключения или проблемы коммутации USB;</source>
        <translation> - no USB connection, or a poor USB contact;</translation>
    </message>
    <message>
        <source> - проблемы коммутации ISP-коннектора и микросхемы;</source>
        <translation> - a poor contact between the ISP connector and the chip;</translation>
    </message>
    <message>
        <source> - отсутствие тактирования ИМС</source>
        <translation> - no clock to the chip</translation>
    </message>
    <message>
        <source>Программирование...</source>
        <translation>Programming...</translation>
    </message>
    <message>
        <source>Программирование выполнено</source>
        <translation>Programming done</translation>
    </message>
    <message>
        <source>Сравнение...</source>
        <translation>Comparing...</translation>
    </message>
    <message>
        <source>Сравнение..</source>
        <translation>Comparing...</translation>
    </message>
    <message>
        <source>Чтение...</source>
        <translation>Reading...</translation>
    </message>
    <message>
        <source>Чтение выполнено</source>
        <translation>Reading done</translation>
    </message>
    <message>
        <source>Стирание...</source>
        <translation>Erasing...</translation>
    </message>
    <message>
        <source>Стирание выполнено</source>
        <translation>Erasing done</translation>
    </message>
    <message>
        <source>Сигнатура микросхемы:</source>
        <translation>Chip signature:</translation>
    </message>
    <message>
        <source>HEX-массив пуст</source>
        <translation>The HEX array is empty</translation>
    </message>
    <message>
        <source>HEX-файл не выбран</source>
        <translation>No HEX file chosen</translation>
    </message>
    <message>
        <source>Совпадение</source>
        <translation>Match</translation>
    </message>
    <message>
        <source>Ошибка сравнения</source>
        <translation>Mismatch</translation>
    </message>
    <message>
        <source>Рекомендация: уменьшите скорость работы в меню &quot;Установки&quot;</source>
        <translation>Advice: lower the ISP clock (-B)</translation>
    </message>
    <message>
        <source>Рекомендация: уменьшите скорость работы SPI &quot;Установки&quot;</source>
        <translation>Advice: lower the ISP clock (-B)</translation>
    </message>
    <message>
        <source>В микросхемах с маркировкой 1443 (партия 8) и ранее, запись блокировочной информации возможна только в режиме тактирования от внутреннего RC генератора</source>
        <translation>Chips marked 1443 (batch 8) and earlier accept a lock write only when clocked from their internal RC oscillator</translation>
    </message>
    <message>
        <source>Некорректное значение в поле младшего конфигурационного байта</source>
        <translation>Invalid value in the low fuse byte field</translation>
    </message>
    <message>
        <source>Некорректное значение в поле старшего конфигурационного байта</source>
        <translation>Invalid value in the high fuse byte field</translation>
    </message>
    <message>
        <source>Некорректное значение в поле расширенного конфигурационного байта</source>
        <translation>Invalid value in the extended fuse byte field</translation>
    </message>
    <message>
        <source>Нет прав доступа к USB программатору: установите правило udev из README и переподключите программатор</source>
        <translation>No permission to open the USB programmer: install the udev rule from the README and replug the programmer</translation>
    </message>
    <message>
        <source>Внимание: ошибок обмена с программатором - %1. Результат не подтвержден, повторите операцию</source>
        <translation>Warning: failed transfers with the programmer: %1. The result is not confirmed; repeat the operation</translation>
    </message>
    <message>
        <source>Программатор не отвечает: операция остановлена</source>
        <translation>The programmer does not answer: operation stopped</translation>
    </message>
    <message>
        <source>Операция остановлена пользователем</source>
        <translation>Operation stopped by the user</translation>
    </message>
    <message>
        <source>Невозможно открыть файл: &quot;%1&quot;</source>
        <translation>Cannot open the file: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Ошибка в HEX-массиве по адресу: %1h</source>
        <translation>Error in the HEX array at address %1h</translation>
    </message>
    <message>
        <source>Первая ошибочная строка файла: %1</source>
        <translation>First bad line of the file: %1</translation>
    </message>
    <message>
        <source>Нет записи конца файла: файл оборван</source>
        <translation>No end-of-file record: the file is cut off</translation>
    </message>
    <message>
        <source>младший %1</source>
        <translation>low %1</translation>
    </message>
    <message>
        <source>старший %1</source>
        <translation>high %1</translation>
    </message>
    <message>
        <source>расширенный %1</source>
        <translation>extended %1</translation>
    </message>
    <message>
        <source>защита %1</source>
        <translation>lock %1</translation>
    </message>
    <message>
        <source>Конфигурация в ELF-файле: %1</source>
        <translation>Configuration in the ELF file: %1</translation>
    </message>
    <message>
        <source>Ошибка в читаемом HEX-файле</source>
        <translation>Error in the HEX file</translation>
    </message>
    <message>
        <source>Файл не выбран</source>
        <translation>No file chosen</translation>
    </message>
    <message>
        <source>Ошибка в читаемом S-record файле</source>
        <translation>Error in the S-record file</translation>
    </message>
    <message>
        <source>Строка %1</source>
        <translation>Line %1</translation>
    </message>
    <message>
        <source>Ошибка в читаемом ELF-файле</source>
        <translation>Error in the ELF file</translation>
    </message>
    <message>
        <source>Файл не в формате ELF</source>
        <translation>The file is not an ELF file</translation>
    </message>
    <message>
        <source>ELF-файл не 32-разрядный</source>
        <translation>The ELF file is not 32-bit</translation>
    </message>
    <message>
        <source>ELF-файл собран не для AVR (машина %1)</source>
        <translation>The ELF file is not built for AVR (machine %1)</translation>
    </message>
    <message>
        <source>ELF-файл обрезан</source>
        <translation>The ELF file is cut off</translation>
    </message>
    <message>
        <source>В ELF-файле нет загружаемых сегментов</source>
        <translation>The ELF file has no loadable segments</translation>
    </message>
    <message>
        <source>Сегмент ELF-файла выходит за 32-разрядные адреса</source>
        <translation>A segment of the ELF file runs past the 32-bit addresses</translation>
    </message>
    <message>
        <source>Микросхема не стерта: сигнатура %1 (не %2), источник тактирования CKSEL=%3 (не калиброванный RC-генератор 1..4)</source>
        <translation>The chip was not erased: signature %1 (not %2), clock source CKSEL=%3 (not the calibrated RC oscillator 1..4)</translation>
    </message>
    <message>
        <source>Ошибка сравнения по адресу: %1h</source>
        <translation>Mismatch at address %1h</translation>
    </message>
    <message>
        <source>Программирование отменено: микросхема не стерта</source>
        <translation>Programming cancelled: the chip was not erased</translation>
    </message>
    <message>
        <source>Значение в поле младшего конфигурационного байта не применено: щелкните по надписи поля, чтобы применить его, и повторите запись</source>
        <translation>The value in the low fuse byte field was not applied: click the field&apos;s caption to apply it, and write again</translation>
    </message>
    <message>
        <source>Значение в поле старшего конфигурационного байта не применено: щелкните по надписи поля, чтобы применить его, и повторите запись</source>
        <translation>The value in the high fuse byte field was not applied: click the field&apos;s caption to apply it, and write again</translation>
    </message>
    <message>
        <source>Значение в поле расширенного конфигурационного байта не применено: щелкните по надписи поля, чтобы применить его, и повторите запись</source>
        <translation>The value in the extended fuse byte field was not applied: click the field&apos;s caption to apply it, and write again</translation>
    </message>
    <message>
        <source>Значение %1 запрещает последовательное программирование: запись отменена</source>
        <translation>The value %1 disables serial programming: write cancelled</translation>
    </message>
    <message>
        <source>Значение %1 не задается настройками микросхемы (было бы записано %2): запись отменена</source>
        <translation>No setting of the chip gives the value %1 (%2 would be written): write cancelled</translation>
    </message>
    <message numerus="yes">
        <source>Данные за пределами памяти микросхемы: %1 байт, первый адрес: %2h</source>
        <translation>
            <numerusform>Data beyond the chip&apos;s memory: %1 byte, first address %2h</numerusform>
            <numerusform>Data beyond the chip&apos;s memory: %1 bytes, first address %2h</numerusform>
        </translation>
    </message>
    <message>
        <source>Программирование отменено: микросхема не стерта. Включите «Стирание перед записью»</source>
        <translation>Programming cancelled: the chip is not erased. Turn on “Erase before writing”</translation>
    </message>
    <message>
        <source>Программирование отменено: содержимое микросхемы не прочитано</source>
        <translation>Programming cancelled: the chip&apos;s contents could not be read</translation>
    </message>
    <message>
        <source>USB программатор USBasp подключен</source>
        <translation>USBasp programmer connected</translation>
    </message>
    <message>
        <source>Программатор USBasp не программирует микросхемы серии 1882</source>
        <translation>a USBasp does not program the 1882 series</translation>
    </message>
    <message>
        <source>Эта микросхема 1887ВЕ4У (ранняя партия) стирается только программатором Liron: USBasp не выполняет ее расширенное стирание</source>
        <translation>this 1887ВЕ4У (an early batch) is erased only by the Liron programmer: a USBasp cannot give it the extended erase</translation>
    </message>
    <message>
        <source>Рекомендация: уменьшите частоту ISP в меню &quot;Установки&quot;</source>
        <translation>advice: a lower ISP clock (-B) may let the chip answer</translation>
    </message>
    <message>
        <source>Частота ISP программатора USBasp: %1 Гц</source>
        <translation>USBasp ISP clock: %1 Hz</translation>
    </message>
    <message>
        <source>Драйвер USB не установлен (нет libusb0.dll): установите libusb-win32, например программой Zadig, выбрав в ней libusb-win32, а не WinUSB</source>
        <translation>The USB driver is missing (no libusb0.dll): install libusb-win32, e.g. with Zadig, choosing libusb-win32 there, not WinUSB</translation>
    </message>
    <message>
        <source>Драйвер USB не загружен: libusb0.dll другой разрядности, нужна 64-разрядная libusb0.dll</source>
        <translation>The USB driver is not loaded: wrong architecture: a 64-bit libusb0.dll is needed</translation>
    </message>
    <message>
        <source>Драйвер USB не загружен: в libusb0.dll нет функции %1</source>
        <translation>The USB driver is not loaded: libusb0.dll has no function %1</translation>
    </message>
    <message>
        <source>Драйвер USB не загружен: libusb0.dll не загружается (ошибка %1)</source>
        <translation>The USB driver is not loaded: libusb0.dll cannot be loaded (error %1)</translation>
    </message>
    <message>
        <source>ELF-файл с порядком байтов big-endian, не как у AVR</source>
        <translation>The ELF file is big-endian, unlike AVR&apos;s</translation>
    </message>
    <message>
        <source>Заголовки ELF-файла повреждены</source>
        <translation>The ELF file&apos;s headers are damaged</translation>
    </message>
    <message>
        <source>Файл не в формате Intel HEX: первая строка не начинается с &quot;:&quot;</source>
        <translation>The file is not Intel HEX: its first line does not begin with &quot;:&quot;</translation>
    </message>
    <message>
        <source>Последовательный порт %1 не найден: проверьте подключение</source>
        <translation>Serial port %1 not found: check the connection</translation>
    </message>
    <message>
        <source>Последовательный порт %1 занят другой программой</source>
        <translation>Serial port %1 is in use by another program</translation>
    </message>
    <message>
        <source>Нет прав доступа к последовательному порту %1: добавьте пользователя в группу dialout и войдите в систему заново</source>
        <translation>No permission to open serial port %1: add the user to the dialout group and log in again</translation>
    </message>
    <message>
        <source>Последовательный порт %1 не открывается</source>
        <translation>Serial port %1 cannot be opened</translation>
    </message>
    <message>
        <source>Программатор Arduino as ISP (скетч ArduinoISP) подключен</source>
        <translation>Arduino as ISP programmer (ArduinoISP sketch) connected</translation>
    </message>
    <message>
        <source>Предупреждение: линии DTR/RTS порта не устанавливаются, плата Arduino не сброшена</source>
        <translation>Warning: the port&apos;s DTR/RTS lines cannot be set; the Arduino board was not reset</translation>
    </message>
    <message>
        <source>Скетч ArduinoISP не отвечает: проверьте порт, скорость (-b) и загруженный скетч</source>
        <translation>The ArduinoISP sketch does not answer: check the port, the baud rate (-b) and the sketch uploaded</translation>
    </message>
    <message>
        <source>На порту отвечает не скетч ArduinoISP (нет ответа «AVR ISP»), а, вероятно, загрузчик самой платы: загрузите в Arduino скетч ArduinoISP</source>
        <translation>What answers on the port is not the ArduinoISP sketch (no &quot;AVR ISP&quot; sign-on) but most likely the board&apos;s own boot loader: upload the ArduinoISP sketch to the Arduino</translation>
    </message>
    <message>
        <source>Обмен со скетчем ArduinoISP нарушен: операция прервана</source>
        <translation>The exchange with the ArduinoISP sketch broke down: the operation was stopped</translation>
    </message>
    <message>
        <source>Частота ISP скетча ArduinoISP постоянна (%1 Гц): выбор частоты на нее не влияет</source>
        <translation>The ArduinoISP sketch&apos;s ISP clock is fixed (%1 Hz): choosing a clock has no effect on it</translation>
    </message>
    <message>
        <source>Программатор Arduino as ISP не программирует микросхемы серии 1882</source>
        <translation>Arduino as ISP does not program the 1882 series</translation>
    </message>
    <message>
        <source>Эта микросхема 1887ВЕ4У (ранняя партия) стирается только программатором Liron: Arduino as ISP не выполняет ее расширенное стирание</source>
        <translation>This 1887ВЕ4У (early batch) is erased only by the Liron programmer: Arduino as ISP does not do its extended erase</translation>
    </message>
    <message>
        <source>Программатор Arduino as ISP не подает тактовый сигнал на микросхему</source>
        <translation>Arduino as ISP gives the chip no clock</translation>
    </message>
    <message>
        <source>Последовательный порт %1 пропал: устройство отключено</source>
        <translation>Serial port %1 is gone: the device was unplugged</translation>
    </message>
    <message>
        <source>Последовательный порт программатора не выбран: укажите его (например, /dev/ttyACM0 или COM3)</source>
        <translation>No serial port chosen for the programmer: name it (as /dev/ttyACM0 or COM3)</translation>
    </message>
</context>
</TS>
