<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>LironCli</name>
    <message>
        <source>chip</source>
        <translation>микросхема</translation>
    </message>
    <message>
        <source>erase</source>
        <translation>стирание</translation>
    </message>
    <message>
        <source>write</source>
        <translation>запись</translation>
    </message>
    <message>
        <source>verify</source>
        <translation>сравнение</translation>
    </message>
    <message>
        <source>read</source>
        <translation>чтение</translation>
    </message>
    <message>
        <source>the program memory</source>
        <translation>память программ</translation>
    </message>
    <message>
        <source>the data EEPROM</source>
        <translation>EEPROM данных</translation>
    </message>
    <message>
        <source>the low fuse byte</source>
        <translation>младший конфигурационный байт</translation>
    </message>
    <message>
        <source>the high fuse byte</source>
        <translation>старший конфигурационный байт</translation>
    </message>
    <message>
        <source>the extended fuse byte</source>
        <translation>расширенный конфигурационный байт</translation>
    </message>
    <message>
        <source>the configuration byte</source>
        <translation>конфигурационный байт</translation>
    </message>
    <message>
        <source>the lock byte</source>
        <translation>байт защиты</translation>
    </message>
    <message>
        <source>the signature bytes, read only</source>
        <translation>байты сигнатуры, только чтение</translation>
    </message>
    <message>
        <source>the user array</source>
        <translation>массив пользователя</translation>
    </message>
    <message>
        <source>auto (the default): by the content and the name</source>
        <translation>автоматически (по умолчанию): по содержимому и имени</translation>
    </message>
    <message>
        <source>Intel HEX</source>
        <translation>Intel HEX</translation>
    </message>
    <message>
        <source>Motorola S-record</source>
        <translation>Motorola S-record</translation>
    </message>
    <message>
        <source>raw binary</source>
        <translation>двоичный файл</translation>
    </message>
    <message>
        <source>ELF, as avr-gcc links it; input only</source>
        <translation>ELF, как его собирает avr-gcc; только для ввода</translation>
    </message>
    <message>
        <source>-%1: ignored: liron-cli never changes a fuse it is not asked to write</source>
        <translation>-%1: игнорируется: liron-cli не меняет конфигурационные байты, которые не просили записать</translation>
    </message>
    <message>
        <source>-C %1: ignored: liron-cli knows its parts without a configuration file</source>
        <translation>-C %1: игнорируется: liron-cli знает свои микросхемы без файла конфигурации</translation>
    </message>
    <message>
        <source>-b %1: ignored: the programmer is on USB and has no baud rate</source>
        <translation>-b %1: игнорируется: программатор подключен по USB, скорости передачи у него нет</translation>
    </message>
    <message>
        <source>-i %1: ignored: the ISP clock is set with -B</source>
        <translation>-i %1: игнорируется: частота ISP задается параметром -B</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 не принимает значения</translation>
    </message>
    <message>
        <source>--emulate= needs a file name</source>
        <translation>--emulate= требует имени файла</translation>
    </message>
    <message>
        <source>--target-clock needs a value</source>
        <translation>--target-clock требует значения</translation>
    </message>
    <message>
        <source>unknown option %1 (--help lists the options)</source>
        <translation>неизвестный параметр %1 (--help выводит список параметров)</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos; (operations are given with -U)</source>
        <translation>лишний аргумент «%1» (операции задаются параметром -U)</translation>
    </message>
    <message>
        <source>unknown option -%1 (--help lists the options)</source>
        <translation>неизвестный параметр -%1 (--help выводит список параметров)</translation>
    </message>
    <message>
        <source>option -%1 needs a value</source>
        <translation>параметр -%1 требует значения</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>невозможно записать %1: %2</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>стандартный ввод</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>стандартный вывод</translation>
    </message>
    <message>
        <source>cannot open &quot;%1&quot;: %2</source>
        <translation>Невозможно открыть файл: &quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>невозможно прочитать %1: %2</translation>
    </message>
    <message>
        <source>cannot tell the format of %1: name it (:i, :s, :e or :r)</source>
        <translation>невозможно определить формат %1: укажите его (:i, :s, :e или :r)</translation>
    </message>
    <message>
        <source>not a file format for input</source>
        <translation>это не формат файла для ввода</translation>
    </message>
    <message>
        <source>a byte count of %1 is wrong for a record of type %2</source>
        <translation>счетчик байтов %1 неверен для записи типа %2</translation>
    </message>
    <message>
        <source>the data runs past address 0xFFFFFFFF</source>
        <translation>данные выходят за адрес 0xFFFFFFFF</translation>
    </message>
    <message>
        <source>a record after the end record</source>
        <translation>запись после записи конца</translation>
    </message>
    <message>
        <source>no end record (S7, S8 or S9): the file is cut off</source>
        <translation>нет записи конца (S7, S8 или S9): файл оборван</translation>
    </message>
    <message>
        <source>%1: line %2: %3</source>
        <translation>%1: строка %2: %3</translation>
    </message>
    <message>
        <source>AVR family</source>
        <translation>семейство AVR</translation>
    </message>
    <message>
        <source>1882 series</source>
        <translation>серия 1882</translation>
    </message>
    <message>
        <source>no programmer attached</source>
        <translation>программаторы не подключены</translation>
    </message>
    <message>
        <source>cannot open the log file %1: %2</source>
        <translation>невозможно открыть файл протокола %1: %2</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 мс</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 с</translation>
    </message>
    <message>
        <source>standard error</source>
        <translation>стандартный вывод ошибок</translation>
    </message>
    <message>
        <source>the operations held; the run failed after them (see the line above)</source>
        <translation>операции выполнены; сбой произошел после них (см. строку выше)</translation>
    </message>
    <message>
        <source>expected memory:op:file[:format]</source>
        <translation>ожидается память:операция:файл[:формат]</translation>
    </message>
    <message>
        <source>the signature is read only</source>
        <translation>сигнатуру можно только читать</translation>
    </message>
    <message>
        <source>no file given</source>
        <translation>файл не указан</translation>
    </message>
    <message>
        <source>format s is for flash, eeprom and userarray; use r, h or d</source>
        <translation>формат s — для flash, eeprom и userarray; используйте r, h или d</translation>
    </message>
    <message>
        <source>immediate values (m) are for writing and verifying</source>
        <translation>значения (m) — для записи и сравнения</translation>
    </message>
    <message>
        <source>formats h and d are for reading</source>
        <translation>форматы h и d — для чтения</translation>
    </message>
    <message>
        <source>format i is for flash, eeprom and userarray; use r, h or d</source>
        <translation>формат i — для flash, eeprom и userarray; используйте r, h или d</translation>
    </message>
    <message>
        <source>standard output carries the JSON events; name a file</source>
        <translation>стандартный вывод занят событиями JSON; укажите файл</translation>
    </message>
    <message>
        <source>no part given: name the chip with -p (-p ? lists them)</source>
        <translation>микросхема не указана: укажите ее параметром -p (-p ? выводит список)</translation>
    </message>
    <message>
        <source>-p %1: unknown part (-p ? lists them)</source>
        <translation>-p %1: неизвестная микросхема (-p ? выводит список)</translation>
    </message>
    <message>
        <source>-B %1: ISP clock %2</source>
        <translation>-B %1: частота ISP %2</translation>
    </message>
    <message>
        <source>-B: the %1 runs at a fixed ISP clock</source>
        <translation>-B: у %1 частота ISP постоянная</translation>
    </message>
    <message>
        <source>-B %1: unknown ISP clock (%2)</source>
        <translation>-B %1: неизвестная частота ISP (%2)</translation>
    </message>
    <message>
        <source>--target-clock: the %1 runs at a fixed target clock</source>
        <translation>--target-clock: у %1 частота тактирования постоянная</translation>
    </message>
    <message>
        <source>--target-clock %1: unknown target clock (%2)</source>
        <translation>--target-clock %1: неизвестная частота тактирования (%2)</translation>
    </message>
    <message>
        <source>id</source>
        <translation>код</translation>
    </message>
    <message>
        <source>name</source>
        <translation>название</translation>
    </message>
    <message>
        <source>flash</source>
        <translation>flash</translation>
    </message>
    <message>
        <source>eeprom</source>
        <translation>eeprom</translation>
    </message>
    <message>
        <source>%1 refused: it would disable serial programming, and the programmer could not reach the chip again</source>
        <translation>%1 отклонено: оно запрещает последовательное программирование, и программатор больше не смог бы работать с микросхемой</translation>
    </message>
    <message>
        <source>the programmer is not connected</source>
        <translation>Программатор не подключен</translation>
    </message>
    <message>
        <source>the chip refused programming (see the lines above)</source>
        <translation>Проверка на разрешение программирования не пройдена (см. строки выше)</translation>
    </message>
    <message>
        <source>this chip takes a lock write only while clocked from its internal RC oscillator</source>
        <translation>эта микросхема принимает запись защиты только при тактировании от внутреннего RC генератора</translation>
    </message>
    <message>
        <source>-n: nothing is written to the chip</source>
        <translation>-n: в микросхему ничего не записывается</translation>
    </message>
    <message>
        <source>stopped at %1</source>
        <translation>остановлено: %1</translation>
    </message>
    <message>
        <source>stopped at %1; %2</source>
        <translation>остановлено: %1; %2</translation>
    </message>
    <message>
        <source>nothing to do: no -U given; the programmer and the chip answered (%1)</source>
        <translation>делать нечего: -U не задан; программатор и микросхема ответили (%1)</translation>
    </message>
    <message>
        <source>done: %1 (%2)</source>
        <translation>готово: %1 (%2)</translation>
    </message>
    <message>
        <source>%1 read</source>
        <translation>%1 прочитан</translation>
    </message>
    <message>
        <source>the programmer at %1 cannot be used</source>
        <translation>программатор %1 недоступен</translation>
    </message>
    <message>
        <source>no programmer found</source>
        <translation>Программатор не подключен</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source> (transfers failed)</source>
        <translation> (были ошибки обмена)</translation>
    </message>
    <message>
        <source>; going on (-F)</source>
        <translation>; продолжаем (-F)</translation>
    </message>
    <message>
        <source> (-F goes on)</source>
        <translation> (-F продолжает)</translation>
    </message>
    <message>
        <source>%1, the %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>not erased (-n)</source>
        <translation>не стерто (-n)</translation>
    </message>
    <message>
        <source>erased</source>
        <translation>микросхема стерта</translation>
    </message>
    <message>
        <source>the chip was not erased (see the lines above); nothing is written over it</source>
        <translation>микросхема не стерта (см. строки выше); поверх ничего не записывается</translation>
    </message>
    <message>
        <source>the erase did not complete; nothing is written over the chip</source>
        <translation>стирание не завершено; поверх ничего не записывается</translation>
    </message>
    <message>
        <source>%1 read; not written (-n)</source>
        <translation>%1 прочитан; не записан (-n)</translation>
    </message>
    <message>
        <source>%1 verified</source>
        <translation>Совпадение: %1</translation>
    </message>
    <message>
        <source>mismatch: the chip holds %1, expected %2</source>
        <translation>Ошибка сравнения: в микросхеме %1, ожидалось %2</translation>
    </message>
    <message>
        <source>%1 is written as %2: the bits that differ are not used by the chip</source>
        <translation>%1 записывается как %2: отличающиеся биты микросхемой не используются</translation>
    </message>
    <message>
        <source>%1 checked; not written (-n)</source>
        <translation>%1 проверено; не записано (-n)</translation>
    </message>
    <message>
        <source>%1 written and verified</source>
        <translation>Программирование выполнено, совпадение: %1</translation>
    </message>
    <message>
        <source>%1 written</source>
        <translation>Программирование выполнено: %1</translation>
    </message>
    <message>
        <source>verify mismatch: the chip holds %1, expected %2</source>
        <translation>Ошибка сравнения: в микросхеме %1, ожидалось %2</translation>
    </message>
    <message>
        <source>mismatch at byte %1: the chip answers %2, expected %3</source>
        <translation>Ошибка сравнения в байте %1: микросхема отвечает %2, ожидалось %3</translation>
    </message>
    <message>
        <source>verify mismatch at 0x%1: the chip holds %2, expected %3</source>
        <translation>Ошибка сравнения по адресу: 0x%1: в микросхеме %2, ожидалось %3</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>Нет такого файла или каталога</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Отказано в доступе</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Операция не позволена</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>Это каталог</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>Это не каталог</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>На устройстве не осталось свободного места</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Файловая система доступна только для чтения</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Ошибка ввода/вывода</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <translation>Обрыв канала</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>Нет такого устройства или адреса</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>Устройство или ресурс занято</translation>
    </message>
    <message>
        <source>connect</source>
        <translation>подключение</translation>
    </message>
    <message>
        <source>signature-check</source>
        <translation>проверка сигнатуры</translation>
    </message>
    <message>
        <source>update</source>
        <translation>выполнение</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 требует значения</translation>
    </message>
    <message>
        <source>--serial-file and --serial-start go with --serial</source>
        <translation>--serial-file и --serial-start задаются вместе с --serial</translation>
    </message>
    <message>
        <source>--serial needs --serial-file FILE, where the numbers come from</source>
        <translation>для --serial нужен --serial-file ФАЙЛ, откуда берутся номера</translation>
    </message>
    <message>
        <source>--serial-start %1: not a number</source>
        <translation>--serial-start %1: это не число</translation>
    </message>
    <message>
        <source>waiting for the next chip</source>
        <translation>ожидание следующей микросхемы</translation>
    </message>
    <message>
        <source>waiting for the chip to be taken out</source>
        <translation>ожидание, когда микросхему извлекут</translation>
    </message>
    <message>
        <source>stopping after this chip (Ctrl-C)</source>
        <translation>остановка после этой микросхемы (Ctrl-C)</translation>
    </message>
    <message>
        <source>#%1 OK%2 %3</source>
        <translation>#%1 ГОДНА%2 %3</translation>
    </message>
    <message>
        <source>#%1 FAILED%2: %3</source>
        <translation>#%1 БРАК%2: %3</translation>
    </message>
    <message>
        <source>%1 (good %2, failed %3)</source>
        <translation>%1 (годных %2, брак %3)</translation>
    </message>
    <message>
        <source>the serial number&apos;s field 0x%1..0x%2 covers data of %3 (%4 at 0x%5); nothing was written</source>
        <translation>поле серийного номера 0x%1..0x%2 закрывает данные %3 (%4 по адресу 0x%5); ничего не записано</translation>
    </message>
    <message>
        <source>cannot write the record %1: %2</source>
        <translation>невозможно записать журнал %1: %2</translation>
    </message>
    <message>
        <source>--serial %1: %2</source>
        <translation>--serial %1: %2</translation>
    </message>
    <message>
        <source>expected MEMORY:ADDRESS:SIZE[:le|be][:bin|dec|hex]</source>
        <translation>ожидается ПАМЯТЬ:АДРЕС:РАЗМЕР[:le|be][:bin|dec|hex]</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is neither a byte order (le, be) nor a format (bin, dec, hex)</source>
        <translation>«%1» — ни порядок байтов (le, be), ни формат (bin, dec, hex)</translation>
    </message>
    <message>
        <source>cannot write the serial file %1: %2</source>
        <translation>невозможно записать файл номеров %1: %2</translation>
    </message>
    <message>
        <source>the serial file %1: &quot;%2&quot; is neither next= nor step=</source>
        <translation>файл номеров %1: «%2» — ни next=, ни step=</translation>
    </message>
    <message>
        <source>the serial file %1: the numbers are used up</source>
        <translation>файл номеров %1: номера исчерпаны</translation>
    </message>
    <message>
        <source>the serial file %1 has no number left</source>
        <translation>в файле номеров %1 не осталось номеров</translation>
    </message>
    <message>
        <source>cannot lock the serial file %1: %2</source>
        <translation>невозможно заблокировать файл номеров %1: %2</translation>
    </message>
    <message>
        <source>the serial file %1 does not exist (--serial-start N creates it)</source>
        <translation>файла номеров %1 нет (--serial-start N создает его)</translation>
    </message>
    <message>
        <source>cannot read the serial file %1: %2</source>
        <translation>невозможно прочитать файл номеров %1: %2</translation>
    </message>
    <message>
        <source>-E %1: the programmer cannot set its pins on exit; leave out -E</source>
        <translation>-E %1: программатор не может задать состояние выводов при завершении; уберите -E</translation>
    </message>
    <message>
        <source>-x %1: unknown setting (the only setting is -x target_clock=VALUE)</source>
        <translation>-x %1: неизвестная настройка (настройка одна: -x target_clock=ЗНАЧЕНИЕ)</translation>
    </message>
    <message>
        <source>--loop=%1: the number of chips must be 1 or more</source>
        <translation>--loop=%1: число микросхем должно быть не меньше 1</translation>
    </message>
    <message>
        <source>usage: liron-cli -p PART [options] [-U memory:op:file[:format]]...
       liron-cli --list | --help | --version
liron-cli --help lists the options, liron-cli -p ? the parts.
</source>
        <translation>использование: liron-cli -p МИКРОСХЕМА [параметры]
                         [-U память:операция:файл[:формат]]...
               liron-cli --list | --help | --version
liron-cli --help выводит список параметров, liron-cli -p ? — микросхем.
</translation>
    </message>
    <message numerus="yes">
        <source>%1 holds more than %n byte(s): no file for the %2 is that long</source>
        <translation>
            <numerusform>%1 длиннее %n байта: файл для %2 не бывает таким длинным</numerusform>
            <numerusform>%1 длиннее %n байт: файл для %2 не бывает таким длинным</numerusform>
            <numerusform>%1 длиннее %n байта: файл для %2 не бывает таким длинным</numerusform>
        </translation>
    </message>
    <message>
        <source>not a record: a record begins with &apos;:&apos;</source>
        <translation>не запись: запись начинается с «:»</translation>
    </message>
    <message>
        <source>not a record: a record begins with S and a digit</source>
        <translation>не запись: запись начинается с S и цифры</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a hexadecimal digit</source>
        <translation>«%1» — не шестнадцатеричная цифра</translation>
    </message>
    <message numerus="yes">
        <source>%n character(s) where the record&apos;s byte count calls for %1</source>
        <translation>
            <numerusform>%n символ, а по счетчику байтов записи нужно %1</numerusform>
            <numerusform>%n символа, а по счетчику байтов записи нужно %1</numerusform>
            <numerusform>%n символов, а по счетчику байтов записи нужно %1</numerusform>
        </translation>
    </message>
    <message>
        <source>checksum %1 in the file, %2 computed</source>
        <translation>контрольная сумма в файле %1, вычислена %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a record type</source>
        <translation>«%1» — не тип записи</translation>
    </message>
    <message numerus="yes">
        <source>the count record says %n data record(s), and %1 came before it</source>
        <translation>
            <numerusform>запись-счетчик называет %n запись данных, а перед ней их %1</numerusform>
            <numerusform>запись-счетчик называет %n записи данных, а перед ней их %1</numerusform>
            <numerusform>запись-счетчик называет %n записей данных, а перед ней их %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 holds %n byte(s), and the %2 only %3</source>
        <translation>
            <numerusform>в %1 %n байт, а в %2 только %3</numerusform>
            <numerusform>в %1 %n байта, а в %2 только %3</numerusform>
            <numerusform>в %1 %n байт, а в %2 только %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 holds more than the %n byte(s) of the %2</source>
        <translation>
            <numerusform>%1 длиннее %2: больше %n байта</numerusform>
            <numerusform>%1 длиннее %2: больше %n байт</numerusform>
            <numerusform>%1 длиннее %2: больше %n байта</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 has no %2 data</source>
        <translation>в %1 нет данных для %2</translation>
    </message>
    <message>
        <source>%1 has no %2 byte</source>
        <translation>в %1 нет байта %2</translation>
    </message>
    <message>
        <source>%1 has no byte at %2; the %3 needs %4</source>
        <translation>в %1 нет байта по адресу %2; для %3 нужно %4</translation>
    </message>
    <message>
        <source>-U %1: only one -U can read standard input</source>
        <translation>-U %1: стандартный ввод может читать только один -U</translation>
    </message>
    <message>
        <source>immediate: the bytes in place of the file name, such as 0xE1,0xD9; input only</source>
        <translation>значения: байты вместо имени файла, например 0xE1,0xD9; только для ввода</translation>
    </message>
    <message>
        <source>hexadecimal bytes such as 0x1e,0x94,0x03; output only</source>
        <translation>шестнадцатеричные байты, например 0x1e,0x94,0x03; только для вывода</translation>
    </message>
    <message>
        <source>decimal bytes such as 30,148,3; output only</source>
        <translation>десятичные байты, например 30,148,3; только для вывода</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a memory (%2)</source>
        <translation>«%1» — не память (%2)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an operation (r, w or v)</source>
        <translation>«%1» — не операция (r, w или v)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a format (%2)</source>
        <translation>«%1» — не формат (%2)</translation>
    </message>
    <message>
        <source>ELF (e) is an input format only: read into i, s or r</source>
        <translation>ELF (e) — формат только для ввода: читайте в i, s или r</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a byte value</source>
        <translation>«%1» — не значение байта</translation>
    </message>
    <message numerus="yes">
        <source>%1 takes %n value(s)</source>
        <translation>
            <numerusform>%1 принимает %n значение</numerusform>
            <numerusform>%1 принимает %n значения</numerusform>
            <numerusform>%1 принимает %n значений</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 values, and the %2 holds only %n byte(s)</source>
        <translation>
            <numerusform>значений: %1, а в %2 только %n байт</numerusform>
            <numerusform>значений: %1, а в %2 только %n байта</numerusform>
            <numerusform>значений: %1, а в %2 только %n байт</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>--serial %1: the field ends beyond the %n byte(s) of the %2&apos;s %3</source>
        <translation>
            <numerusform>--serial %1: поле выходит за %n байт памяти %3 микросхемы %2</numerusform>
            <numerusform>--serial %1: поле выходит за %n байта памяти %3 микросхемы %2</numerusform>
            <numerusform>--serial %1: поле выходит за %n байт памяти %3 микросхемы %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n chip(s): %1 good, %2 failed</source>
        <translation>
            <numerusform>%n микросхема: годных %1, брак %2</numerusform>
            <numerusform>%n микросхемы: годных %1, брак %2</numerusform>
            <numerusform>%n микросхем: годных %1, брак %2</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 refused: no setting of the chip gives this value (it would be written as %2)</source>
        <translation>%1 отклонено: такое значение не задается настройками микросхемы (было бы записано %2)</translation>
    </message>
    <message>
        <source>stopped before talking to the programmer (see the lines above)</source>
        <translation>остановлено до обмена с программатором (см. строки выше)</translation>
    </message>
    <message>
        <source>could not read the fuse bytes to be kept; nothing was written</source>
        <translation>не удалось прочитать сохраняемые конфигурационные байты; ничего не записано</translation>
    </message>
    <message numerus="yes">
        <source>part %1 (%2), port %3, %n operation(s)</source>
        <translation>
            <numerusform>микросхема %1 (%2), порт %3, %n операция</numerusform>
            <numerusform>микросхема %1 (%2), порт %3, %n операции</numerusform>
            <numerusform>микросхема %1 (%2), порт %3, %n операций</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n operation(s) held</source>
        <translation>
            <numerusform>выполнено операций: %1 из %n</numerusform>
            <numerusform>выполнено операций: %1 из %n</numerusform>
            <numerusform>выполнено операций: %1 из %n</numerusform>
        </translation>
    </message>
    <message>
        <source>no programmer at %1 (--list shows the programmers)</source>
        <translation>нет программатора %1 (--list выводит список программаторов)</translation>
    </message>
    <message numerus="yes">
        <source>%n transfer(s) with the programmer failed while choosing the chip</source>
        <translation>
            <numerusform>%n ошибка обмена с программатором при выборе микросхемы</numerusform>
            <numerusform>%n ошибки обмена с программатором при выборе микросхемы</numerusform>
            <numerusform>%n ошибок обмена с программатором при выборе микросхемы</numerusform>
        </translation>
    </message>
    <message>
        <source>the chip&apos;s signature is %1, the %2&apos;s is %3: the chip is not the part given with -p</source>
        <translation>сигнатура микросхемы %1, у %2 сигнатура %3: это не микросхема, указанная в -p</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) read to %1</source>
        <translation>
            <numerusform>%n байт прочитан в %1</numerusform>
            <numerusform>%n байта прочитаны в %1</numerusform>
            <numerusform>%n байт прочитаны в %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) read to %1; the %2 after them, all 0xFF, left out</source>
        <translation>
            <numerusform>%n байт прочитан в %1; следующие за ним %2, все 0xFF, опущены</numerusform>
            <numerusform>%n байта прочитаны в %1; следующие за ними %2, все 0xFF, опущены</numerusform>
            <numerusform>%n байт прочитаны в %1; следующие за ними %2, все 0xFF, опущены</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) verified</source>
        <translation>
            <numerusform>%n байт совпадает</numerusform>
            <numerusform>%n байта совпадают</numerusform>
            <numerusform>%n байт совпадают</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) written and verified</source>
        <translation>
            <numerusform>%n байт записан и совпадает</numerusform>
            <numerusform>%n байта записаны и совпадают</numerusform>
            <numerusform>%n байт записаны и совпадают</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) written</source>
        <translation>
            <numerusform>%n байт записан</numerusform>
            <numerusform>%n байта записаны</numerusform>
            <numerusform>%n байт записаны</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n transfer(s) with the programmer failed; the result is not confirmed</source>
        <translation>
            <numerusform>%n ошибка обмена с программатором. Результат не подтвержден</numerusform>
            <numerusform>%n ошибки обмена с программатором. Результат не подтвержден</numerusform>
            <numerusform>%n ошибок обмена с программатором. Результат не подтвержден</numerusform>
        </translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a memory for a serial number (flash or eeprom)</source>
        <translation>«%1» — не память для серийного номера (flash или eeprom)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an address</source>
        <translation>«%1» — не адрес</translation>
    </message>
    <message>
        <source>the size must be 1 to 16 bytes</source>
        <translation>размер должен быть от 1 до 16 байт</translation>
    </message>
    <message>
        <source>the serial file %1: &quot;%2&quot; is not a step</source>
        <translation>файл номеров %1: «%2» — не шаг</translation>
    </message>
    <message>
        <source>the serial file %1 has no next= line</source>
        <translation>в файле номеров %1 нет строки next=</translation>
    </message>
    <message>
        <source>the serial file %1: &quot;%2&quot; is not a number</source>
        <translation>файл номеров %1: «%2» — не номер</translation>
    </message>
    <message numerus="yes">
        <source>the serial number %1 does not fit in %n byte(s)</source>
        <translation>
            <numerusform>серийный номер %1 не помещается в %n байт</numerusform>
            <numerusform>серийный номер %1 не помещается в %n байта</numerusform>
            <numerusform>серийный номер %1 не помещается в %n байт</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the serial number %1 does not fit in %n digit(s)</source>
        <translation>
            <numerusform>серийный номер %1 не помещается в %n цифру</numerusform>
            <numerusform>серийный номер %1 не помещается в %n цифры</numerusform>
            <numerusform>серийный номер %1 не помещается в %n цифр</numerusform>
        </translation>
    </message>
    <message>
        <source>no byte value given</source>
        <translation>значения байтов не указаны</translation>
    </message>
    <message>
        <source>LIRON_EMULATED_SOCKET: &apos;%1&apos; is neither out=N, fail=M (N and M from 1) nor fast</source>
        <translation>LIRON_EMULATED_SOCKET: «%1» — ни out=N, ни fail=M (N и M от 1), ни fast</translation>
    </message>
    <message>
        <source>S-records</source>
        <translation>S-записи</translation>
    </message>
    <message>
        <source>ELF</source>
        <translation>ELF</translation>
    </message>
    <message>
        <source>%1 is read as ELF: it begins with the ELF magic number</source>
        <translation>%1 читается как ELF: он начинается с сигнатуры ELF</translation>
    </message>
    <message>
        <source>%1 is read as Intel HEX: its first record begins with &apos;:&apos;</source>
        <translation>%1 читается как Intel HEX: его первая запись начинается с «:»</translation>
    </message>
    <message>
        <source>%1 is read as S-records: its first record begins with S and a digit</source>
        <translation>%1 читается как S-записи: его первая запись начинается с S и цифры</translation>
    </message>
    <message>
        <source>%1 is read as %2, as its name says</source>
        <translation>%1 читается как %2, как говорит его имя</translation>
    </message>
    <message>
        <source>the chip is not erased: it holds bits there that programming cannot turn back, so nothing was written; erase it with -e</source>
        <translation>микросхема не стерта: там есть биты, которые программирование не может вернуть, поэтому ничего не записано; сотрите ее с -e</translation>
    </message>
    <message>
        <source>the chip could not be read to see whether it takes the image; nothing was written</source>
        <translation>не удалось прочитать микросхему, чтобы узнать, примет ли она образ; ничего не записано</translation>
    </message>
    <message>
        <source>done: the chip is erased (%1)</source>
        <translation>готово: микросхема стерта (%1)</translation>
    </message>
    <message>
        <source>the serial file %1, line %2: </source>
        <translation>файл номеров %1, строка %2: </translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number</source>
        <translation>«%1» — не номер</translation>
    </message>
    <message>
        <source>%1 is on line %2 too</source>
        <translation>%1 есть и в строке %2</translation>
    </message>
    <message>
        <source>--target-clock: a USBasp gives the chip no clock</source>
        <translation>--target-clock: USBasp не тактирует микросхему</translation>
    </message>
    <message>
        <source>two kinds of programmer are attached (%1): choose one with -c liron or -c usbasp</source>
        <translation>подключены программаторы двух видов (%1): выберите один: -c liron или -c usbasp</translation>
    </message>
    <message>
        <source>-B %1: slower than the slowest ISP clock of the programmer</source>
        <translation>-B %1: медленнее самой низкой частоты ISP программатора</translation>
    </message>
    <message>
        <source>Windows has no such file: - is standard input and standard output</source>
        <translation>В Windows нет такого файла: «-» — это стандартный ввод и стандартный вывод</translation>
    </message>
    <message>
        <source>lock-check</source>
        <translation>проверка защиты</translation>
    </message>
    <message>
        <source>lock byte %1</source>
        <translation>байт защиты %1</translation>
    </message>
    <message>
        <source>%1: the chip is locked (lock byte %2): it answers a fixed pattern, not what it holds; a chip erase unlocks it, with -e</source>
        <translation>%1: микросхема защищена (байт защиты %2): вместо содержимого она отвечает постоянным образцом; защиту снимает стирание микросхемы, ключ -e</translation>
    </message>
    <message>
        <source>%1: the chip&apos;s lock byte is %2, and programmed lock bits are cleared only by a chip erase (-e)</source>
        <translation>%1: байт защиты микросхемы %2, а запрограммированные биты защиты сбрасывает только стирание микросхемы (-e)</translation>
    </message>
    <message>
        <source>%1: the chip is locked against programming (lock byte %2) and would take nothing; a chip erase unlocks it, with -e</source>
        <translation>%1: программирование микросхемы запрещено (байт защиты %2), она ничего не примет; защиту снимает стирание микросхемы, ключ -e</translation>
    </message>
    <message>
        <source>%1: %3 writes the lock byte %2 before it, which locks the chip against it; write the lock last</source>
        <translation>%1: байт защиты %2, который %3 записывает раньше, закрывает микросхему для этой операции; записывайте защиту последней</translation>
    </message>
    <message>
        <source>--serial: the serial number&apos;s field %1..%2 covers data of %3 (its bytes %4..%5); choose a field the image leaves blank</source>
        <translation>--serial: поле серийного номера %1..%2 закрывает данные %3 (их байты %4..%5); выберите поле, которое образ оставляет пустым</translation>
    </message>
    <message numerus="yes">
        <source>%1; skipped: %n</source>
        <translation>
            <numerusform>%1; пропущено: %n</numerusform>
            <numerusform>%1; пропущено: %n</numerusform>
            <numerusform>%1; пропущено: %n</numerusform>
        </translation>
    </message>
    <message>
        <source>the %1 has no %2: skipped</source>
        <translation>у %1 нет памяти %2: операция пропущена</translation>
    </message>
    <message numerus="yes">
        <source>Data beyond the chip&apos;s memory: %n byte(s), the first at 0x%1</source>
        <translation>
            <numerusform>Данные за пределами памяти микросхемы: %n байт, первый адрес: 0x%1</numerusform>
            <numerusform>Данные за пределами памяти микросхемы: %n байта, первый адрес: 0x%1</numerusform>
            <numerusform>Данные за пределами памяти микросхемы: %n байт, первый адрес: 0x%1</numerusform>
        </translation>
    </message>
    <message>
        <source>the image holds no byte at 0x%1</source>
        <translation>в образе нет байта по адресу 0x%1</translation>
    </message>
    <message>
        <source>chip</source>
        <comment>progress bar: what a chip erase works on</comment>
        <translation>микросхемы</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>progress bar: the memory, then the phase</comment>
        <translation>%2 %1</translation>
    </message>
    <message>
        <source>%1MHz</source>
        <translation>%1 МГц</translation>
    </message>
    <message>
        <source>%1kHz</source>
        <translation>%1 кГц</translation>
    </message>
    <message>
        <source>%1Hz</source>
        <translation>%1 Гц</translation>
    </message>
    <message>
        <source>-T %1: %2</source>
        <translation>-T %1: %2</translation>
    </message>
    <message>
        <source>-T %1: placed before a Flash write, which erases the chip first: the write would be lost; put it after the -U, or add -D</source>
        <translation>-T %1: стоит перед записью Flash, которая сначала стирает микросхему: записанное пропало бы; поставьте его после -U или добавьте -D</translation>
    </message>
    <message>
        <source>the terminal&apos;s commands ran</source>
        <translation>команды терминала выполнены</translation>
    </message>
    <message>
        <source>a write of the terminal failed (see the lines above)</source>
        <translation>запись из терминала не удалась (см. строки выше)</translation>
    </message>
    <message>
        <source>the erase failed</source>
        <translation>стирание не удалось</translation>
    </message>
    <message>
        <source>this command is not in liron-cli&apos;s terminal yet</source>
        <translation>этой команды в терминале liron-cli пока нет</translation>
    </message>
    <message>
        <source>the cached bytes of %1 were not written</source>
        <translation>отложенные байты %1 не записаны</translation>
    </message>
    <message>
        <source>name the memory: dump MEMORY [ADDRESS [LENGTH]]</source>
        <translation>назовите память: dump ПАМЯТЬ [АДРЕС [ДЛИНА]]</translation>
    </message>
    <message>
        <source>%1 could not be read</source>
        <translation>%1 не удалось прочитать</translation>
    </message>
    <message>
        <source>%1 was not written</source>
        <translation>%1 не записан</translation>
    </message>
    <message>
        <source>the signature could not be read</source>
        <translation>сигнатуру не удалось прочитать</translation>
    </message>
    <message>
        <source>Part: %1 (-p %2)
</source>
        <translation>Микросхема: %1 (-p %2)
</translation>
    </message>
    <message>
        <source>Memory      Size
</source>
        <translation>Память      Размер
</translation>
    </message>
    <message>
        <source>show a memory as hex and ASCII: dump MEMORY [ADDRESS [LENGTH]]</source>
        <translation>показать память в шестнадцатеричном виде и ASCII: dump ПАМЯТЬ [АДРЕС [ДЛИНА]]</translation>
    </message>
    <message>
        <source>the same as dump</source>
        <translation>то же, что dump</translation>
    </message>
    <message>
        <source>write bytes, numbers and strings: write MEMORY ADDRESS DATA...; flash and eeprom are cached</source>
        <translation>записать байты, числа и строки: write ПАМЯТЬ АДРЕС ДАННЫЕ...; flash и eeprom записываются отложенно</translation>
    </message>
    <message>
        <source>write the cached flash and eeprom bytes to the chip</source>
        <translation>записать отложенные байты flash и eeprom в микросхему</translation>
    </message>
    <message>
        <source>drop the cached flash and eeprom bytes</source>
        <translation>отбросить отложенные байты flash и eeprom</translation>
    </message>
    <message>
        <source>erase the chip; drops the cached bytes</source>
        <translation>стереть микросхему; отложенные байты отбрасываются</translation>
    </message>
    <message>
        <source>show the chip&apos;s signature</source>
        <translation>показать сигнатуру микросхемы</translation>
    </message>
    <message>
        <source>show the part and its memories</source>
        <translation>показать микросхему и её памяти</translation>
    </message>
    <message>
        <source>the same as help</source>
        <translation>то же, что help</translation>
    </message>
    <message>
        <source>write the cached bytes and leave the terminal</source>
        <translation>записать отложенные байты и выйти из терминала</translation>
    </message>
    <message>
        <source>the same as quit</source>
        <translation>то же, что quit</translation>
    </message>
    <message>
        <source>usage: dump MEMORY [ADDRESS [LENGTH]]</source>
        <translation>использование: dump ПАМЯТЬ [АДРЕС [ДЛИНА]]</translation>
    </message>
    <message>
        <source>%1: no such memory on the %2 (part lists them)</source>
        <translation>%1: такой памяти у %2 нет (part перечисляет их)</translation>
    </message>
    <message>
        <source>%1: the length must be a number of 1 or more</source>
        <translation>%1: длина должна быть числом не меньше 1</translation>
    </message>
    <message>
        <source>usage: write MEMORY ADDRESS DATA...</source>
        <translation>использование: write ПАМЯТЬ АДРЕС ДАННЫЕ...</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) from 0x%1 run past the end of %2 (%3 bytes)</source>
        <translation>
            <numerusform>%n байт от 0x%1 выходит за конец %2 (%3 байтов)</numerusform>
            <numerusform>%n байта от 0x%1 выходят за конец %2 (%3 байтов)</numerusform>
            <numerusform>%n байтов от 0x%1 выходят за конец %2 (%3 байтов)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: not a string liron-cli can write</source>
        <translation>%1: такую строку liron-cli записать не может</translation>
    </message>
    <message>
        <source>%1: not a character</source>
        <translation>%1: это не символ</translation>
    </message>
    <message>
        <source>%1: not a number, a character or a string</source>
        <translation>%1: это не число, не символ и не строка</translation>
    </message>
    <message>
        <source>%1: ambiguous command (help lists the commands)</source>
        <translation>%1: неоднозначная команда (help перечисляет команды)</translation>
    </message>
    <message>
        <source>%1: unknown command (help lists the commands)</source>
        <translation>%1: неизвестная команда (help перечисляет команды)</translation>
    </message>
    <message>
        <source>%1: liron-cli&apos;s terminal does not have this command yet (help lists the commands it has)</source>
        <translation>%1: в терминале liron-cli этой команды пока нет (help перечисляет его команды)</translation>
    </message>
    <message>
        <source>%1 takes no arguments</source>
        <translation>%1 не принимает аргументов</translation>
    </message>
    <message>
        <source>Commands:
</source>
        <translation>Команды:
</translation>
    </message>
    <message>
        <source>show the fuse and lock fields by name, or set one: config [-f|-a] [-v] [FIELD[=VALUE]]</source>
        <translation>показать поля фьюзов и блокировки по именам или задать одно: config [-f|-a] [-v] [ПОЛЕ[=ЗНАЧЕНИЕ]]</translation>
    </message>
    <message>
        <source>Clock source and start-up time</source>
        <translation>Источник тактового сигнала и задержка запуска</translation>
    </message>
    <message>
        <source>Brown-out detection</source>
        <translation>Контроль снижения питания</translation>
    </message>
    <message>
        <source>Brown-out detection level</source>
        <translation>Порог контроля снижения питания</translation>
    </message>
    <message>
        <source>Where a reset starts the program</source>
        <translation>Откуда программа начинается после сброса</translation>
    </message>
    <message>
        <source>Size of the boot loader section</source>
        <translation>Объём области загрузчика</translation>
    </message>
    <message>
        <source>The EEPROM at a chip erase</source>
        <translation>EEPROM при стирании микросхемы</translation>
    </message>
    <message>
        <source>Oscillator amplitude</source>
        <translation>Размах колебаний генератора</translation>
    </message>
    <message>
        <source>Serial programming</source>
        <translation>Последовательное программирование</translation>
    </message>
    <message>
        <source>JTAG interface</source>
        <translation>Интерфейс JTAG</translation>
    </message>
    <message>
        <source>On-chip debugging</source>
        <translation>Встроенная отладка</translation>
    </message>
    <message>
        <source>Watchdog timer</source>
        <translation>Сторожевой таймер</translation>
    </message>
    <message>
        <source>ATmega103 compatibility</source>
        <translation>Совместимость с ATmega103</translation>
    </message>
    <message>
        <source>AT90S8535 compatibility</source>
        <translation>Совместимость с AT90S8535</translation>
    </message>
    <message>
        <source>Lock of the memories</source>
        <translation>Блокировка памяти</translation>
    </message>
    <message>
        <source>Boot lock of the application section</source>
        <translation>Блокировка области приложений</translation>
    </message>
    <message>
        <source>Boot lock of the boot loader section</source>
        <translation>Блокировка области загрузчика</translation>
    </message>
    <message>
        <source>Clock source</source>
        <translation>Источник тактового сигнала</translation>
    </message>
    <message>
        <source>User page</source>
        <translation>Страница пользователя</translation>
    </message>
    <message>
        <source>Frequency doubling</source>
        <translation>Удвоение частоты</translation>
    </message>
    <message>
        <source>%1=%2: %1 takes 0 to %3</source>
        <translation>%1=%2: %1 принимает значения от 0 до %3</translation>
    </message>
    <message>
        <source>%1=%2: %1 has no such value; its values are: %3</source>
        <translation>%1=%2: у %1 нет такого значения; его значения: %3</translation>
    </message>
    <message>
        <source>%1=%2: more than one value of %1 begins so; its values are: %3</source>
        <translation>%1=%2: так начинается не одно значение %1; его значения: %3</translation>
    </message>
    <message>
        <source>%1=%2 would disable serial programming, after which the programmer could not reach the chip: not written</source>
        <translation>%1=%2 запретило бы последовательное программирование, и программатор больше не смог бы обратиться к микросхеме: не записано</translation>
    </message>
    <message>
        <source>%1=%2: no setting of the chip stands for this value of %1: not written</source>
        <translation>%1=%2: ни одна настройка микросхемы не задаёт такое значение %1: не записано</translation>
    </message>
    <message>
        <source>-%1: config takes -f, -a and -v; usage: config [-f|-a] [-v] [FIELD[=VALUE]]</source>
        <translation>-%1: config принимает -f, -a и -v; использование: config [-f|-a] [-v] [ПОЛЕ[=ЗНАЧЕНИЕ]]</translation>
    </message>
    <message>
        <source>usage: config [-f|-a] [-v] [FIELD[=VALUE]] (-a lists every field)</source>
        <translation>использование: config [-f|-a] [-v] [ПОЛЕ[=ЗНАЧЕНИЕ]] (-a перечисляет все поля)</translation>
    </message>
    <message>
        <source>%1: no such field on the %2; its fields are: %3</source>
        <translation>%1: у %2 нет такого поля; его поля: %3</translation>
    </message>
    <message>
        <source>%1: more than one field begins so (%2): name one to set it</source>
        <translation>%1: так начинается не одно поле (%2): назовите одно, чтобы задать его</translation>
    </message>
    <message>
        <source>%1: included more than %2 deep</source>
        <translation>%1: вложенность include больше %2</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>невозможно открыть %1: %2</translation>
    </message>
    <message>
        <source>a command of %1 failed (see the lines above)</source>
        <translation>команда из %1 не выполнена (см. строки выше)</translation>
    </message>
    <message>
        <source>Verbosity level: %1
</source>
        <translation>Уровень подробности: %1
</translation>
    </message>
    <message>
        <source>Quell level: %1
</source>
        <translation>Уровень тишины: %1
</translation>
    </message>
    <message>
        <source>New verbosity level: %1
</source>
        <translation>Новый уровень подробности: %1
</translation>
    </message>
    <message>
        <source>New quell level: %1
</source>
        <translation>Новый уровень тишины: %1
</translation>
    </message>
    <message>
        <source>write a memory to a file, raw binary unless a format letter follows: save MEMORY [ADDRESS LENGTH] FILE[:FORMAT]</source>
        <translation>записать память в файл, двоичный, если не указана буква формата: save ПАМЯТЬ [АДРЕС ДЛИНА] ФАЙЛ[:ФОРМАТ]</translation>
    </message>
    <message>
        <source>run the commands of a file as if they were typed: include FILE</source>
        <translation>выполнить команды из файла, как если бы они были набраны: include ФАЙЛ</translation>
    </message>
    <message>
        <source>show or set the level of -v: verbose [LEVEL]</source>
        <translation>показать или задать уровень -v: verbose [УРОВЕНЬ]</translation>
    </message>
    <message>
        <source>show or set the level of -q: quell [LEVEL]</source>
        <translation>показать или задать уровень -q: quell [УРОВЕНЬ]</translation>
    </message>
    <message>
        <source>set the ISP clock as -B does: sck PERIOD_US|FREQUENCY</source>
        <translation>задать частоту ISP, как -B: sck ПЕРИОД_МКС|ЧАСТОТА</translation>
    </message>
    <message>
        <source>usage: write MEMORY ADDRESS LENGTH DATA... ...</source>
        <translation>использование: write ПАМЯТЬ АДРЕС ДЛИНА ДАННЫЕ... ...</translation>
    </message>
    <message>
        <source>%1: the length must be from 1 to %2, the bytes from 0x%3 to the end of %4</source>
        <translation>%1: длина должна быть от 1 до %2, байты от 0x%3 до конца %4</translation>
    </message>
    <message>
        <source>usage: save MEMORY [ADDRESS LENGTH] FILE[:FORMAT]</source>
        <translation>использование: save ПАМЯТЬ [АДРЕС ДЛИНА] ФАЙЛ[:ФОРМАТ]</translation>
    </message>
    <message>
        <source>usage: %1 [LEVEL]</source>
        <translation>использование: %1 [УРОВЕНЬ]</translation>
    </message>
    <message>
        <source>%1: the level must be a number from 0 to 100</source>
        <translation>%1: уровень должен быть числом от 0 до 100</translation>
    </message>
    <message>
        <source>usage: sck PERIOD_US|FREQUENCY</source>
        <translation>использование: sck ПЕРИОД_МКС|ЧАСТОТА</translation>
    </message>
    <message>
        <source>the %1 runs at a fixed ISP clock</source>
        <translation>%1 работает на постоянной частоте ISP</translation>
    </message>
    <message>
        <source>%1: unknown ISP clock (%2)</source>
        <translation>%1: неизвестная частота ISP (%2)</translation>
    </message>
    <message>
        <source>usage: include FILE</source>
        <translation>использование: include ФАЙЛ</translation>
    </message>
    <message>
        <source>Numbers are decimal, 0x hexadecimal, 0b binary or 0 octal; a write stores them little-endian in the bytes their digits or a suffix (HH, H, L, LL) ask; &quot;text&quot; is written with its closing NUL; write MEMORY ADDRESS LENGTH DATA... ... fills LENGTH bytes, the last item repeated.
</source>
        <translation>Числа десятичные, 0x шестнадцатеричные, 0b двоичные или 0 восьмеричные; write записывает их младшим байтом вперёд в столько байтов, сколько требуют их цифры или суффикс (HH, H, L, LL); &quot;текст&quot; записывается с завершающим NUL; write ПАМЯТЬ АДРЕС ДЛИНА ДАННЫЕ... ... заполняет ДЛИНА байтов, повторяя последний элемент.
</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1, строка %2: %3</translation>
    </message>
    <message>
        <source>slower than the slowest ISP clock of the programmer</source>
        <translation>медленнее самой низкой частоты ISP программатора</translation>
    </message>
    <message>
        <source>sck %1: ISP clock %2</source>
        <translation>sck %1: частота ISP %2</translation>
    </message>
    <message>
        <source>the chip is locked (lock byte %1): what it reads may not be what it holds, so it is not erased and written back; nothing was changed</source>
        <translation>микросхема заблокирована (байт блокировки %1): прочитанное может не совпадать с её содержимым, поэтому она не стирается и не перезаписывается; ничего не изменено</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 и %2</translation>
    </message>
    <message>
        <source>the backup was not written, so the chip is not erased; nothing was changed: %1</source>
        <translation>резервная копия не записана, поэтому микросхема не стирается; ничего не изменено: %1</translation>
    </message>
    <message>
        <source>the chip&apos;s contents are saved to %1
</source>
        <translation>содержимое микросхемы сохранено в %1
</translation>
    </message>
    <message>
        <source>the erase did not complete: %1 hold what the chip held
</source>
        <translation>стирание не завершилось: в %1 сохранено прежнее содержимое микросхемы
</translation>
    </message>
    <message>
        <source>the chip was erased and not all written back: %1 hold what it held
</source>
        <translation>микросхема стёрта и записана обратно не полностью: в %1 сохранено её прежнее содержимое
</translation>
    </message>
    <message>
        <source>the flash bytes written need a chip erase: all of the flash (%1 bytes) and the eeprom (%2 bytes) are read, saved to a backup file, erased and written back</source>
        <translation>для записанных байтов flash нужно стирание микросхемы: вся flash (%1 байт) и eeprom (%2 байт) читаются, сохраняются в резервную копию, стираются и записываются обратно</translation>
    </message>
    <message>
        <source>; go on? [y/N] </source>
        <translation>; продолжить? [д/Н] </translation>
    </message>
    <message>
        <source>y</source>
        <translation>д</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>да</translation>
    </message>
    <message>
        <source>not written; the bytes stay cached (flush asks again, abort drops them)</source>
        <translation>не записано; байты остаются отложенными (flush спросит снова, abort отбросит их)</translation>
    </message>
    <message>
        <source>the erase and rewrite of the chip did not hold (see the lines above)</source>
        <translation>стирание и перезапись микросхемы не удались (см. строки выше)</translation>
    </message>
    <message>
        <source>none</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>-P usb:%1: no programmer&apos;s serial number ends with %1 (attached: %2)</source>
        <translation>-P usb:%1: ни у одного программатора серийный номер не оканчивается на %1 (подключены: %2)</translation>
    </message>
    <message>
        <source>-P usb:%1: the serial numbers of %2 programmers end with %1 (%3): give more of it</source>
        <translation>-P usb:%1: у %2 программаторов серийный номер оканчивается на %1 (%3): укажите его длиннее</translation>
    </message>
    <message>
        <source>-P %1: expected usb, usb:BUS:DEVICE or usb:SERIAL (--list shows the programmers)</source>
        <translation>-P %1: ожидается usb, usb:ШИНА:УСТРОЙСТВО или usb:СЕРИЙНЫЙ (--list выводит список программаторов)</translation>
    </message>
    <message>
        <source>the calibration bytes are read only</source>
        <translation>байты калибровки можно только читать</translation>
    </message>
    <message>
        <source>the Liron programmer has no calibration read</source>
        <translation>программатор Liron не читает байты калибровки</translation>
    </message>
    <message>
        <source>--chip-clock needs a value</source>
        <translation>--chip-clock требует значения</translation>
    </message>
    <message>
        <source>--chip-clock %1: not a frequency (as 8MHz or 3.6864MHz)</source>
        <translation>--chip-clock %1: это не частота (как 8MHz или 3.6864MHz)</translation>
    </message>
    <message>
        <source>LIRON_EMULATED_PROGRAMMERS: &apos;%1&apos; is not [%2:]BUS:DEVICE=FILE[,serial=SERIAL]</source>
        <translation>LIRON_EMULATED_PROGRAMMERS: «%1» не в виде [%2:]ШИНА:УСТРОЙСТВО=ФАЙЛ[,serial=СЕРИЙНЫЙ]</translation>
    </message>
    <message>
        <source>--chip-clock: only without -B, or with -B auto</source>
        <translation>--chip-clock: только без -B или с -B auto</translation>
    </message>
    <message>
        <source>ISP clock %1: the chip runs at %2 (--chip-clock)</source>
        <translation>частота ISP %1: микросхема работает на %2 (--chip-clock)</translation>
    </message>
    <message>
        <source>ISP clock %1: by its fuses, the chip runs at the programmer&apos;s %2</source>
        <translation>частота ISP %1: по конфигурации микросхема на частоте программатора %2</translation>
    </message>
    <message>
        <source>ISP clock %1: by its fuses, the chip runs at %2 (RC)</source>
        <translation>частота ISP %1: по конфигурации микросхема на RC %2</translation>
    </message>
    <message>
        <source>ISP clock %1: by its fuses, the chip runs at %2 (watch crystal)</source>
        <translation>частота ISP %1: по конфигурации микросхема на часовом кварце %2</translation>
    </message>
    <message>
        <source>ISP clock %1: by its fuses, the chip runs at %2 or more</source>
        <translation>частота ISP %1: по конфигурации микросхема на %2 или быстрее</translation>
    </message>
    <message>
        <source>ISP clock %1: the fuses do not say the chip&apos;s clock; the safe clock stays</source>
        <translation>частота ISP %1: по конфигурации частота микросхемы неизвестна; частота ISP остается безопасной</translation>
    </message>
    <message>
        <source>ISP clock by the fuses: lfuse %1, hfuse %2, read at %3; SCK at most a quarter of the chip&apos;s clock (a sixth from 12MHz) gives %4</source>
        <translation>частота ISP по конфигурации: lfuse %1, hfuse %2, прочитаны на %3; SCK не больше четверти частоты микросхемы (шестой части от 12 МГц) дает %4</translation>
    </message>
    <message>
        <source>ISP clock %1: the chip did not answer at %2; back to the safe clock</source>
        <translation>частота ISP %1: микросхема не ответила на %2; снова безопасная частота</translation>
    </message>
    <message>
        <source>-c %1 gives the chip no clock</source>
        <translation>-c %1 не тактирует микросхему</translation>
    </message>
    <message>
        <source>set the clock the programmer gives the chip, as --target-clock does: fosc FREQUENCY</source>
        <translation>задать частоту тактирования микросхемы от программатора, как --target-clock: fosc ЧАСТОТА</translation>
    </message>
    <message>
        <source>usage: fosc FREQUENCY</source>
        <translation>использование: fosc ЧАСТОТА</translation>
    </message>
    <message>
        <source>the %1 runs at a fixed target clock</source>
        <translation>у %1 частота тактирования постоянная</translation>
    </message>
    <message>
        <source>%1: unknown target clock (%2)</source>
        <translation>%1: неизвестная частота тактирования (%2)</translation>
    </message>
    <message>
        <source>%1 address %2 is out of range [-0x%3, 0x%4]</source>
        <translation>адрес %2 памяти %1 вне диапазона [-0x%3, 0x%4]</translation>
    </message>
    <message>
        <source>show this list; COMMAND -? shows the line of one</source>
        <translation>показать этот список; КОМАНДА -? показывает строку одной команды</translation>
    </message>
    <message>
        <source>Device signature = 0x%1
</source>
        <translation>Сигнатура микросхемы = 0x%1
</translation>
    </message>
    <message>
        <source>-T %1: -c %2 gives the chip no clock</source>
        <translation>-T %1: -c %2 не тактирует микросхему</translation>
    </message>
    <message>
        <source>the Liron programmer, USB 03eb:2050</source>
        <translation>программатор Liron, USB 03eb:2050</translation>
    </message>
    <message>
        <source>a USBasp, USB 16c0:05dc</source>
        <translation>USBasp, USB 16c0:05dc</translation>
    </message>
    <message>
        <source>a USBasp with its kind</source>
        <translation>USBasp с его видом</translation>
    </message>
    <message>
        <source>-c %1 is on a serial port: name it with -P (as -P /dev/ttyACM0 or -P COM3)</source>
        <translation>-c %1 подключается к последовательному порту: укажите его в -P (например, -P /dev/ttyACM0 или -P COM3)</translation>
    </message>
    <message>
        <source>-b %1: expected a baud rate, as -b 19200</source>
        <translation>-b %1: ожидается скорость порта, например -b 19200</translation>
    </message>
    <message>
        <source>--emulate: no emulated %1 here</source>
        <translation>--emulate: эмулированного %1 здесь нет</translation>
    </message>
    <message>
        <source>--emulate: the emulated board&apos;s port cannot be made: %1</source>
        <translation>--emulate: порт эмулированной платы не создается: %1</translation>
    </message>
    <message>
        <source>usage: liron-cli -p PART [options] [-U memory:op:file[:format]]...

Programs chips through the Liron programmer, with avrdude&apos;s options.

Options:
  -p PART              the chip: %1, or its name as the window shows it (case does not matter); -p ? lists them
  -c PROGRAMMER        %2 or %3 (an emulated Liron programmer, as --emulate); with none, the one attached
  -P PORT              usb (the first programmer found, the default), usb:BUS:DEVICE, or usb:SERIAL (the one whose USB serial number ends with SERIAL); for a programmer on a serial port, its device: /dev/ttyACM0, COM3
  -b BAUD              the serial port&apos;s baud rate (a programmer on a serial port; 19200 by default)
  -U memory:op:file[:format]
                       an operation; repeat -U for more, they run in the order given; -U FILE alone is flash:w:FILE:a
                         memory  %4
                         op      w write, r read, v verify
                         file    a file name; - is standard input for w and v, standard output for r
                         format  %5
  -t                   the terminal: avrdude&apos;s commands (dump, write, save, config, include, sig, quit...) from standard input; help lists them
  -T COMMAND           one terminal command, run in order with the -U around it; repeat -T for more
  -e                   erase the chip first
  -D                   no automatic erase before a Flash write
  -V                   no verify after writes
  -n                   go through everything but write nothing to the chip
  -F                   go on despite a signature mismatch
  -B CLOCK             the ISP clock (AVR): auto (the default: the fastest the chip&apos;s clock fuses allow, SCK at most a quarter of its clock), %6; or avrdude&apos;s bit-clock period in microseconds (-B 8 is 125kHz), or any frequency: the fastest of these that is not faster is taken
  --chip-clock FREQ    the chip&apos;s own clock (its crystal) for -B auto, over what its fuses say
  --target-clock CLOCK
                       the target clock (AVR): %7; also -x target_clock=CLOCK
  -l FILE              write the lines of the run to FILE as well
  -q                   no progress bars; -qq only errors and the summary
  -v                   more detail; -vv more still; -vvv every USB packet too
  --json               one JSON event per line on standard output
  --list               list the attached programmers as usb:BUS:DEVICE, %8, and a serial number where there is one; %10
  --emulate[=FILE]     an emulated programmer (%9) and chip; FILE keeps the chip between runs
  --serial MEMORY:ADDRESS:SIZE[:le|be][:bin|dec|hex]
                       each chip&apos;s own number in flash or eeprom, taken from --serial-file FILE (next=N and step=S, or a list of numbers); --serial-start N creates the file
  --record FILE        a line per chip: CSV, or JSON lines for a name ending in .jsonl
  --loop[=COUNT]       after each chip, wait for the next one and program it the same way; Ctrl-C ends the loop between chips
  --version            print the version
  -h, -?, --help       print this text
  -C, -b, -i, -s, -u   avrdude&apos;s options that mean nothing here: named and ignored (-b for programmers on USB)

Exit status: 0 when every operation held, 1 when one failed, 2 for a usage error.

Examples:
  liron-cli -p m128 -U flash:w:firmware.hex:i   write and verify a HEX file
  liron-cli -p m128 -U flash:r:backup.hex:i     read the Flash to a file
  liron-cli -p m16 -U lfuse:w:0xE4:m            set the low fuse byte
  liron-cli -p m16 -U hfuse:r:-:h               print the high fuse byte
  liron-cli -c dryrun -p m16 -U main.hex        program an emulated chip
</source>
        <translation>использование: liron-cli -p МИКРОСХЕМА [параметры]
                         [-U память:операция:файл[:формат]]...

Программирует микросхемы программатором Liron, с параметрами avrdude.

Параметры:
  -p МИКРОСХЕМА        микросхема: %1 или ее название, как в окне программы (регистр не важен); -p ? выводит список
  -c ПРОГРАММАТОР      %2 или %3 (эмулятор программатора Liron, как --emulate); без него — подключенный
  -P ПОРТ              usb (первый найденный программатор, по умолчанию), usb:ШИНА:УСТРОЙСТВО или usb:СЕРИЙНЫЙ (тот, чей серийный номер USB оканчивается на СЕРИЙНЫЙ); для программатора на последовательном порту — его устройство: /dev/ttyACM0, COM3
  -b СКОРОСТЬ          скорость последовательного порта (программатор на последовательном порту; по умолчанию 19200)
  -U память:операция:файл[:формат]
                       операция; -U можно повторять, операции выполняются по порядку; -U ФАЙЛ без остального — это flash:w:ФАЙЛ:a
                         память  %4
                         операция
                                 w запись, r чтение, v сравнение
                         файл    имя файла; - — стандартный ввод для w и v, стандартный вывод для r
                         формат  %5
  -t                   терминал: команды avrdude (dump, write, save, config, include, sig, quit...) со стандартного ввода; help перечисляет их
  -T КОМАНДА           одна команда терминала, по порядку с -U вокруг неё; повторите -T для следующих
  -e                   сначала стереть микросхему
  -D                   не стирать микросхему автоматически перед записью Flash
  -V                   не сравнивать после записи
  -n                   пройти все шаги, но ничего не записывать в микросхему
  -F                   продолжать, когда сигнатура не совпадает
  -B ЧАСТОТА           частота ISP (AVR): auto (по умолчанию: самая быстрая, какую допускает конфигурация тактирования микросхемы, SCK не больше четверти ее частоты), %6; или период битового такта avrdude в микросекундах (-B 8 — это 125kHz), или любая частота: берется самая быстрая из этих, что не быстрее ее
  --chip-clock ЧАСТОТА частота самой микросхемы (ее кварца) для -B auto, вместо той, что следует из конфигурации
  --target-clock ЧАСТОТА
                       частота тактирования микросхемы (AVR): %7; также -x target_clock=ЧАСТОТА
  -l ФАЙЛ              также записывать строки выполнения в ФАЙЛ
  -q                   без индикаторов хода; -qq только ошибки и итог
  -v                   подробнее; -vv еще подробнее; -vvv также каждый пакет USB
  --json               по событию JSON в строке на стандартный вывод
  --list               список подключенных программаторов в виде usb:ШИНА:УСТРОЙСТВО, %8, и серийный номер, где он есть; %10
  --emulate[=ФАЙЛ]     эмулятор программатора (%9) и микросхемы; ФАЙЛ хранит микросхему между запусками
  --serial ПАМЯТЬ:АДРЕС:РАЗМЕР[:le|be][:bin|dec|hex]
                       собственный номер каждой микросхемы во flash или eeprom из --serial-file ФАЙЛ (next=N и step=S или список номеров); --serial-start N создает файл
  --record ФАЙЛ        строка на каждую микросхему: CSV или строки JSON, если имя оканчивается на .jsonl
  --loop[=ЧИСЛО]       после каждой микросхемы ждать следующую и программировать ее так же; Ctrl-C завершает цикл между микросхемами
  --version            вывести версию
  -h, -?, --help       вывести этот текст
  -C, -b, -i, -s, -u   параметры avrdude, не имеющие здесь смысла: называются и игнорируются (-b для программаторов на USB)

Код завершения: 0, когда все операции выполнены, 1, когда операция не выполнена, 2 при ошибке в параметрах.

Примеры:
  liron-cli -p m128 -U flash:w:firmware.hex:i   записать и сравнить HEX-файл
  liron-cli -p m128 -U flash:r:backup.hex:i     прочитать Flash в файл
  liron-cli -p m16 -U lfuse:w:0xE4:m            записать младший конфигурационный байт
  liron-cli -p m16 -U hfuse:r:-:h               вывести старший конфигурационный байт
  liron-cli -c dryrun -p m16 -U main.hex        запрограммировать эмулируемую микросхему

</translation>
    </message>
    <message>
        <source>-c %1: liron-cli drives the Liron programmer (-c %2, USB 03eb:2050), the USBasp (-c %3) and Arduino as ISP (-c %4, on a serial port); -c %5 is an emulated Liron programmer</source>
        <translation>-c %1: liron-cli работает с программатором Liron (-c %2, USB 03eb:2050), с USBasp (-c %3) и с Arduino as ISP (-c %4, на последовательном порту); -c %5 — эмулятор программатора Liron</translation>
    </message>
    <message>
        <source>the RC oscillator&apos;s calibration bytes, read only, through a USBasp or Arduino as ISP</source>
        <translation>байты калибровки RC-генератора, только чтение, через USBasp или Arduino as ISP</translation>
    </message>
    <message>
        <source>with -c usbasp a USBasp, with -c arduino_as_isp the ArduinoISP sketch on a pseudo-terminal</source>
        <translation>с -c usbasp — USBasp, с -c arduino_as_isp — скетч ArduinoISP на псевдотерминале</translation>
    </message>
    <message>
        <source>serial ports that could be an Arduino, unopened</source>
        <translation>последовательные порты, за которыми может быть Arduino, без их открытия</translation>
    </message>
    <message>
        <source>an Arduino running the ArduinoISP sketch, on a serial port; also avrisp, stk500v1</source>
        <translation>Arduino со скетчем ArduinoISP на последовательном порту; также avrisp, stk500v1</translation>
    </message>
    <message>
        <source>--target-clock: Arduino as ISP gives the chip no clock</source>
        <translation>--target-clock: Arduino as ISP не подает тактовый сигнал на микросхему</translation>
    </message>
    <message>
        <source>-c %1 programs the Arduino board itself through its boot loader; an Arduino running the ArduinoISP sketch is -c %2</source>
        <translation>-c %1 программирует саму плату Arduino через ее загрузчик; Arduino со скетчем ArduinoISP — это -c %2</translation>
    </message>
</context>
</TS>
