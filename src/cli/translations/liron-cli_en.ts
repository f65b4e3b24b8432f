<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>LironCli</name>
    <message numerus="yes">
        <source>%1 holds more than %n byte(s): no file for the %2 is that long</source>
        <translation>
            <numerusform>%1 holds more than %n byte: no file for the %2 is that long</numerusform>
            <numerusform>%1 holds more than %n bytes: no file for the %2 is that long</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n character(s) where the record&apos;s byte count calls for %1</source>
        <translation>
            <numerusform>%n character where the record&apos;s byte count calls for %1</numerusform>
            <numerusform>%n characters where the record&apos;s byte count calls for %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the count record says %n data record(s), and %1 came before it</source>
        <translation>
            <numerusform>the count record says %n data record, and %1 came before it</numerusform>
            <numerusform>the count record says %n data records, and %1 came before it</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 holds %n byte(s), and the %2 only %3</source>
        <translation>
            <numerusform>%1 holds %n byte, and the %2 only %3</numerusform>
            <numerusform>%1 holds %n bytes, and the %2 only %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 holds more than the %n byte(s) of the %2</source>
        <translation>
            <numerusform>%1 holds more than the %n byte of the %2</numerusform>
            <numerusform>%1 holds more than the %n bytes of the %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 takes %n value(s)</source>
        <translation>
            <numerusform>%1 takes %n value</numerusform>
            <numerusform>%1 takes %n values</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 values, and the %2 holds only %n byte(s)</source>
        <translation>
            <numerusform>%1 values, and the %2 holds only %n byte</numerusform>
            <numerusform>%1 values, and the %2 holds only %n bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>--serial %1: the field ends beyond the %n byte(s) of the %2&apos;s %3</source>
        <translation>
            <numerusform>--serial %1: the field ends beyond the %n byte of the %2&apos;s %3</numerusform>
            <numerusform>--serial %1: the field ends beyond the %n bytes of the %2&apos;s %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n chip(s): %1 good, %2 failed</source>
        <translation>
            <numerusform>%n chip: %1 good, %2 failed</numerusform>
            <numerusform>%n chips: %1 good, %2 failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>part %1 (%2), port %3, %n operation(s)</source>
        <translation>
            <numerusform>part %1 (%2), port %3, %n operation</numerusform>
            <numerusform>part %1 (%2), port %3, %n operations</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n operation(s) held</source>
        <translation>
            <numerusform>%1 of %n operation held</numerusform>
            <numerusform>%1 of %n operations held</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n transfer(s) with the programmer failed while choosing the chip</source>
        <translation>
            <numerusform>%n transfer with the programmer failed while choosing the chip</numerusform>
            <numerusform>%n transfers with the programmer failed while choosing the chip</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) read to %1</source>
        <translation>
            <numerusform>%n byte read to %1</numerusform>
            <numerusform>%n bytes read to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) read to %1; the %2 after them, all 0xFF, left out</source>
        <translation>
            <numerusform>%n byte read to %1; the %2 after it, all 0xFF, left out</numerusform>
            <numerusform>%n bytes read to %1; the %2 after them, all 0xFF, left out</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) verified</source>
        <translation>
            <numerusform>%n byte verified</numerusform>
            <numerusform>%n bytes verified</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) written and verified</source>
        <translation>
            <numerusform>%n byte written and verified</numerusform>
            <numerusform>%n bytes written and verified</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) written</source>
        <translation>
            <numerusform>%n byte written</numerusform>
            <numerusform>%n bytes written</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n transfer(s) with the programmer failed; the result is not confirmed</source>
        <translation>
            <numerusform>%n transfer with the programmer failed; the result is not confirmed</numerusform>
            <numerusform>%n transfers with the programmer failed; the result is not confirmed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the serial number %1 does not fit in %n byte(s)</source>
        <translation>
            <numerusform>the serial number %1 does not fit in %n byte</numerusform>
            <numerusform>the serial number %1 does not fit in %n bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the serial number %1 does not fit in %n digit(s)</source>
        <translation>
            <numerusform>the serial number %1 does not fit in %n digit</numerusform>
            <numerusform>the serial number %1 does not fit in %n digits</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1; skipped: %n</source>
        <translation>
            <numerusform>%1; skipped: %n</numerusform>
            <numerusform>%1; skipped: %n</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Data beyond the chip&apos;s memory: %n byte(s), the first at 0x%1</source>
        <translation>
            <numerusform>Data beyond the chip&apos;s memory: %n byte, the first at 0x%1</numerusform>
            <numerusform>Data beyond the chip&apos;s memory: %n bytes, the first at 0x%1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) from 0x%1 run past the end of %2 (%3 bytes)</source>
        <translation>
            <numerusform>%n byte from 0x%1 runs past the end of %2 (%3 bytes)</numerusform>
            <numerusform>%n bytes from 0x%1 run past the end of %2 (%3 bytes)</numerusform>
        </translation>
    </message>
</context>
</TS>
