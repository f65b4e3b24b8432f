// The terminal of avrdude's habits (-T, -t) as a user runs it against the emulated chip: each
// command beside what it prints, and every write through the update's own write and verify.
#include "CliFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#ifndef _WIN32
#include <unistd.h>
#endif
#include <QJsonObject>

namespace {

using liron::testing::CliFixture;
using liron::testing::Finished;
using liron::testing::Streams;

class CliTerminalCommands : public CliFixture {
protected:
    void SetUp() override
    {
        CliFixture::SetUp();
        // Each byte its address's low byte, after a line of text.
        eeprom.resize(512);
        for (int address = 0; address < eeprom.size(); ++address) {
            eeprom[address] = static_cast<char>(address);
        }
        eeprom.replace(0, 16, QByteArray("Liron terminal\n\0", 16));
        WriteFile(QStringLiteral("eeprom.bin"), eeprom);
        flash = Random(1024, 36);
        flash[0] = 0x0C;
        WriteFile(QStringLiteral("flash.bin"), flash);
        // The Flash write erases the chip first: the EEPROM goes after it.
        const Finished programmed = Run({QStringLiteral("-U"), QStringLiteral("flash:w:flash.bin:r"),
                                         QStringLiteral("-U"), QStringLiteral("eeprom:w:eeprom.bin:r")});
        ASSERT_EQ(programmed.exit, 0) << programmed.err.toStdString();
    }

    // A run on the ATmega16 the chip file keeps between runs, with -T before each command.
    Finished Run(QStringList arguments, const Streams& streams = {}) const
    {
        arguments.prepend(QStringLiteral("--emulate=chip.json"));
        arguments.prepend(QStringLiteral("m16"));
        arguments.prepend(QStringLiteral("-p"));
        return Cli(arguments, streams);
    }
    static QStringList Commands(const QStringList& commands)
    {
        QStringList arguments;
        for (const QString& command : commands) {
            arguments << QStringLiteral("-T") << command;
        }
        return arguments;
    }
    QByteArray ChipMemory(const char* memory)
    {
        const QString file = QStringLiteral("%1.read").arg(QLatin1String(memory));
        const Finished read = Run({QStringLiteral("-U"), QStringLiteral("%1:r:%2:r").arg(QLatin1String(memory), file)});
        EXPECT_EQ(read.exit, 0) << read.err.toStdString();
        return ReadFile(file);
    }

    QByteArray eeprom;
    QByteArray flash;
};

// Each line of commands beside the standard output it gives: dumps in avrdude's layout that go
// on where the last ended, avrdude's forms of the data of write, the signature.
TEST_F(CliTerminalCommands, CommandsAndWhatTheyPrint)
{
    struct Case {
        QStringList commands;
        QString out;
    };
    const Case cases[] = {
        {{"sig"}, "Device signature = 0x1e9403\n"},
        {{"dump eeprom 0 20"},
         "0000  4c 69 72 6f 6e 20 74 65  72 6d 69 6e 61 6c 0a 00  |Liron terminal .|\n"
         "0010  10 11 12 13                                       |....            |\n"},
        // 256 bytes by default; then on from where the last ended, as many again.
        {{"dump eeprom 0x1f8 8", "read eeprom"},
         "01f8  f8 f9 fa fb fc fd fe ff                           |........        |\n"
         "0000  4c 69 72 6f 6e 20 74 65                           |Liron te        |\n"},
        {{"dump eeprom 0x70", "dump"},
         "0070  70 71 72 73 74 75 76 77  78 79 7a 7b 7c 7d 7e 7f  |pqrstuvwxyz{|}~.|\n"
         "0080  80 81 82 83 84 85 86 87  88 89 8a 8b 8c 8d 8e 8f  |................|\n"
         "0090  90 91 92 93 94 95 96 97  98 99 9a 9b 9c 9d 9e 9f  |................|\n"
         "00a0  a0 a1 a2 a3 a4 a5 a6 a7  a8 a9 aa ab ac ad ae af  |................|\n"
         "00b0  b0 b1 b2 b3 b4 b5 b6 b7  b8 b9 ba bb bc bd be bf  |................|\n"
         "00c0  c0 c1 c2 c3 c4 c5 c6 c7  c8 c9 ca cb cc cd ce cf  |................|\n"
         "00d0  d0 d1 d2 d3 d4 d5 d6 d7  d8 d9 da db dc dd de df  |................|\n"
         "00e0  e0 e1 e2 e3 e4 e5 e6 e7  e8 e9 ea eb ec ed ee ef  |................|\n"
         "00f0  f0 f1 f2 f3 f4 f5 f6 f7  f8 f9 fa fb fc fd fe ff  |................|\n"
         "0100  00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f  |.........     ..|\n"
         "0110  10 11 12 13 14 15 16 17  18 19 1a 1b 1c 1d 1e 1f  |................|\n"
         "0120  20 21 22 23 24 25 26 27  28 29 2a 2b 2c 2d 2e 2f  | !\"#$%&'()*+,-./|\n"
         "0130  30 31 32 33 34 35 36 37  38 39 3a 3b 3c 3d 3e 3f  |0123456789:;<=>?|\n"
         "0140  40 41 42 43 44 45 46 47  48 49 4a 4b 4c 4d 4e 4f  |@ABCDEFGHIJKLMNO|\n"
         "0150  50 51 52 53 54 55 56 57  58 59 5a 5b 5c 5d 5e 5f  |PQRSTUVWXYZ[\\]^_|\n"
         "0160  60 61 62 63 64 65 66 67  68 69 6a 6b 6c 6d 6e 6f  |`abcdefghijklmno|\n"
         "0170  70 71 72 73 74 75 76 77  78 79 7a 7b 7c 7d 7e 7f  |pqrstuvwxyz{|}~.|\n"
         "0180  80 81 82 83 84 85 86 87  88 89 8a 8b 8c 8d 8e 8f  |................|\n"
         "0190  90 91 92 93 94 95 96 97  98 99 9a 9b 9c 9d 9e 9f  |................|\n"
         "01a0  a0 a1 a2 a3 a4 a5 a6 a7  a8 a9 aa ab ac ad ae af  |................|\n"
         "01b0  b0 b1 b2 b3 b4 b5 b6 b7  b8 b9 ba bb bc bd be bf  |................|\n"
         "01c0  c0 c1 c2 c3 c4 c5 c6 c7  c8 c9 ca cb cc cd ce cf  |................|\n"
         "01d0  d0 d1 d2 d3 d4 d5 d6 d7  d8 d9 da db dc dd de df  |................|\n"
         "01e0  e0 e1 e2 e3 e4 e5 e6 e7  e8 e9 ea eb ec ed ee ef  |................|\n"
         "01f0  f0 f1 f2 f3 f4 f5 f6 f7  f8 f9 fa fb fc fd fe ff  |................|\n"
         "0000  4c 69 72 6f 6e 20 74 65  72 6d 69 6e 61 6c 0a 00  |Liron terminal .|\n"
         "0010  10 11 12 13 14 15 16 17  18 19 1a 1b 1c 1d 1e 1f  |................|\n"
         "0020  20 21 22 23 24 25 26 27  28 29 2a 2b 2c 2d 2e 2f  | !\"#$%&'()*+,-./|\n"
         "0030  30 31 32 33 34 35 36 37  38 39 3a 3b 3c 3d 3e 3f  |0123456789:;<=>?|\n"
         "0040  40 41 42 43 44 45 46 47  48 49 4a 4b 4c 4d 4e 4f  |@ABCDEFGHIJKLMNO|\n"
         "0050  50 51 52 53 54 55 56 57  58 59 5a 5b 5c 5d 5e 5f  |PQRSTUVWXYZ[\\]^_|\n"
         "0060  60 61 62 63 64 65 66 67  68 69 6a 6b 6c 6d 6e 6f  |`abcdefghijklmno|\n"},
        // Numbers little-endian in the bytes their digits or suffix ask, a character, a string
        // with its NUL; the cached bytes shown over the chip's before they are written.
        {{"write eeprom 0 0x1234 0x0001 255 256 -1 1L 'A' \"ab\" 0x7hh", "dump eeprom 0 32"},
         "0000  34 12 01 00 ff 00 01 ff  01 00 00 00 41 61 62 00  |4...........Aab.|\n"
         "0010  07 11 12 13 14 15 16 17  18 19 1a 1b 1c 1d 1e 1f  |................|\n"},
        // A negative address counts from the end; 07 is octal.
        // A decimal point, an exponent or an F suffix make a 4-byte float, a D suffix an 8-byte
        // double; 0x1.8D is a hex float whose last digit is D, as avrdude reads it.
        {{"write eeprom 0 1.5 -2.5F 1e3 0x1.8p1 1.5D 0x1.8D", "dump eeprom 0 32"},
         "0000  00 00 c0 3f 00 00 20 c0  00 00 7a 44 00 00 40 40  |...?.. ...zD..@@|\n"
         "0010  00 00 00 00 00 00 f8 3f  00 80 c6 3f 1c 1d 1e 1f  |.......?...?....|\n"},
        {{"write eeprom -2 0b1 010", "dump eeprom -4 4"},
         "01fc  fc fd 01 08                                       |....            |\n"},
        // The fill: LENGTH bytes, the last item repeated; a negative length ends that many
        // bytes below the end.
        {{"write eeprom 0 10 0x1234 'A' ...", "dump eeprom 0 16"},
         "0000  34 12 41 41 41 41 41 41  41 41 69 6e 61 6c 0a 00  |4.AAAAAAAAinal .|\n"},
        {{"write eeprom -6 -1 \"ab\" ...", "dump eeprom -8 8"},
         "01f8  f8 f9 61 62 00 61 62 00                           |..ab.ab.        |\n"},
        {{"write eeprom 0x20 3 0x0102 ...", "dump eeprom 0x20 4"},
         "0020  02 01 02 23                                       |...#            |\n"},
        {{"verbose", "verbose 2", "verbose", "quell", "quell 1"},
         "Verbosity level: 0\nNew verbosity level: 2\nVerbosity level: 2\nQuell level: 0\nNew quell level: 1\n"},
        {{"sck 8", "sck 93.75kHz"}, ""},
        // COMMAND -? (or -h): that command's line of the help.
        {{"dump -?", "save -h"},
         "  dump     show a memory as hex and ASCII: dump MEMORY [ADDRESS [LENGTH]]\n"
         "  save     write a memory to a file, raw binary unless a format letter follows:\n"
         "           save MEMORY [ADDRESS LENGTH] FILE[:FORMAT]\n"},
        {{"dump lfuse"}, "0000  e1                                                |.               |\n"},
        // config: the fields by avrdude's names, each line one that can be typed back.
        {{"config"},
         "config sut_cksel=intrcosc_1mhz_6ck_64ms # 33\n"
         "config boden=bod_disabled # 1\n"
         "config bodlevel=bod_2v7 # 1\n"
         "config bootrst=application # 1\n"
         "config bootsz=bs_1024w # 0\n"
         "config eesave=ee_erased # 1\n"
         "config ckopt=less_than_full_railtorail # 1\n"
         "config spien=isp_enabled # 0\n"
         "config jtagen=jtag_disabled # 1\n"
         "config ocden=ocd_disabled # 1\n"
         "config lb=no_lock # 3\n"
         "config blb0=no_lock_in_app # 3\n"
         "config blb1=no_lock_in_boot # 3\n"},
        // A prefix names every field it begins; -f heads each byte with its value.
        {{"config -f b"},
         "#######################\n# Fuse lfuse value 0xe1\n#\n"
         "config boden=bod_disabled # 1\n"
         "config bodlevel=bod_2v7 # 1\n\n"
         "#######################\n# Fuse hfuse value 0xd9\n#\n"
         "config bootrst=application # 1\n"
         "config bootsz=bs_1024w # 0\n\n"
         "#####################################\n# Lock bits lock value 0xff mask 0x3f\n#\n"
         "config blb0=no_lock_in_app # 3\n"
         "config blb1=no_lock_in_boot # 3\n"},
        // NAME= lists the values, the chip's the one line not commented out; -v describes.
        {{"config -v bootrst=", "config bootsz=", "config -v sut"},
         "# Where a reset starts the program\n"
         "# conf bootrst=boot_section # 0\n"
         "config bootrst=application  # 1\n"
         "config bootsz=bs_1024w # 0\n"
         "# conf bootsz=bs_512w  # 1\n"
         "# conf bootsz=bs_256w  # 2\n"
         "# conf bootsz=bs_128w  # 3\n"
         "# Clock source and start-up time\n"
         "config sut_cksel=intrcosc_1mhz_6ck_64ms # 33 = 0b100001\n"},
        // The six bits the window splits into a clock source and a start-up time are one field.
        {{"config sut_cksel="},
         "# conf sut_cksel=extclk_6ck_0ms #  0\n"
         "# conf sut_cksel=intrcosc_1mhz_6ck_0ms #  1\n"
         "# conf sut_cksel=intrcosc_2mhz_6ck_0ms #  2\n"
         "# conf sut_cksel=intrcosc_4mhz_6ck_0ms #  3\n"
         "# conf sut_cksel=intrcosc_8mhz_6ck_0ms #  4\n"
         "# conf sut_cksel=extrcosc_xx_0mhz9_18ck_0ms #  5\n"
         "# conf sut_cksel=extrcosc_0mhz9_3mhz_18ck_0ms #  6\n"
         "# conf sut_cksel=extrcosc_3mhz_8mhz_18ck_0ms #  7\n"
         "# conf sut_cksel=extrcosc_8mhz_12mhz_18ck_0ms #  8\n"
         "# conf sut_cksel=extlofxtal_1kck_4ms #  9\n"
         "# conf sut_cksel=extlofxtalres_258ck_4ms # 10\n"
         "# conf sut_cksel=extlofxtalres_1kck_64ms # 11\n"
         "# conf sut_cksel=extmedfxtalres_258ck_4ms # 12\n"
         "# conf sut_cksel=extmedfxtalres_1kck_64ms # 13\n"
         "# conf sut_cksel=exthifxtalres_258ck_4ms # 14\n"
         "# conf sut_cksel=exthifxtalres_1kck_64ms # 15\n"
         "# conf sut_cksel=extclk_6ck_4ms # 16\n"
         "# conf sut_cksel=intrcosc_1mhz_6ck_4ms # 17\n"
         "# conf sut_cksel=intrcosc_2mhz_6ck_4ms # 18\n"
         "# conf sut_cksel=intrcosc_4mhz_6ck_4ms # 19\n"
         "# conf sut_cksel=intrcosc_8mhz_6ck_4ms # 20\n"
         "# conf sut_cksel=extrcosc_xx_0mhz9_18ck_4ms # 21\n"
         "# conf sut_cksel=extrcosc_0mhz9_3mhz_18ck_4ms # 22\n"
         "# conf sut_cksel=extrcosc_3mhz_8mhz_18ck_4ms # 23\n"
         "# conf sut_cksel=extrcosc_8mhz_12mhz_18ck_4ms # 24\n"
         "# conf sut_cksel=extlofxtal_1kck_64ms # 25\n"
         "# conf sut_cksel=extlofxtalres_258ck_64ms # 26\n"
         "# conf sut_cksel=extlofxtalres_16kck_0ms # 27\n"
         "# conf sut_cksel=extmedfxtalres_258ck_64ms # 28\n"
         "# conf sut_cksel=extmedfxtalres_16kck_0ms # 29\n"
         "# conf sut_cksel=exthifxtalres_258ck_64ms # 30\n"
         "# conf sut_cksel=exthifxtalres_16kck_0ms # 31\n"
         "# conf sut_cksel=extclk_6ck_64ms # 32\n"
         "config sut_cksel=intrcosc_1mhz_6ck_64ms # 33\n"
         "# conf sut_cksel=intrcosc_2mhz_6ck_64ms # 34\n"
         "# conf sut_cksel=intrcosc_4mhz_6ck_64ms # 35\n"
         "# conf sut_cksel=intrcosc_8mhz_6ck_64ms # 36\n"
         "# conf sut_cksel=extrcosc_xx_0mhz9_18ck_64ms # 37\n"
         "# conf sut_cksel=extrcosc_0mhz9_3mhz_18ck_64ms # 38\n"
         "# conf sut_cksel=extrcosc_3mhz_8mhz_18ck_64ms # 39\n"
         "# conf sut_cksel=extrcosc_8mhz_12mhz_18ck_64ms # 40\n"
         "# conf sut_cksel=extlofxtal_32kck_64ms # 41\n"
         "# conf sut_cksel=extlofxtalres_1kck_0ms # 42\n"
         "# conf sut_cksel=extlofxtalres_16kck_4ms # 43\n"
         "# conf sut_cksel=extmedfxtalres_1kck_0ms # 44\n"
         "# conf sut_cksel=extmedfxtalres_16kck_4ms # 45\n"
         "# conf sut_cksel=exthifxtalres_1kck_0ms # 46\n"
         "# conf sut_cksel=exthifxtalres_16kck_4ms # 47\n"
         "# conf sut_cksel=extrcosc_xx_0mhz9_6ck_4ms # 53\n"
         "# conf sut_cksel=extrcosc_0mhz9_3mhz_6ck_4ms # 54\n"
         "# conf sut_cksel=extrcosc_3mhz_8mhz_6ck_4ms # 55\n"
         "# conf sut_cksel=extrcosc_8mhz_12mhz_6ck_4ms # 56\n"
         "# conf sut_cksel=extlofxtalres_1kck_4ms # 58\n"
         "# conf sut_cksel=extlofxtalres_16kck_64ms # 59\n"
         "# conf sut_cksel=extmedfxtalres_1kck_4ms # 60\n"
         "# conf sut_cksel=extmedfxtalres_16kck_64ms # 61\n"
         "# conf sut_cksel=exthifxtalres_1kck_4ms # 62\n"
         "# conf sut_cksel=exthifxtalres_16kck_64ms # 63\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.commands.join(QStringLiteral("; ")).toStdString());
        const Finished run = Run(Commands(test.commands) << QStringLiteral("-n"));
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), test.out.toStdString());
    }
}

// A -T the terminal cannot run refuses the whole run before the programmer is touched, with
// the line that says why.
TEST_F(CliTerminalCommands, EveryCommandIsCheckedBeforeTheChipIsTouched)
{
    struct Case {
        QStringList arguments;
        const char* err;
    };
    const Case cases[] = {
        {{"-T", "write eeprom 0 1", "-T", "dupm"}, "liron-cli: -T dupm: dupm: unknown command (help lists the commands)\n"},
        {{"-T", "s"}, "liron-cli: -T s: s: ambiguous command (help lists the commands)\n"},
        {{"-T", "pgerase flash 0"},
         "liron-cli: -T pgerase flash 0: pgerase: liron-cli's terminal does not have this command yet (help lists the "
         "commands it has)\n"},
        {{"-T", "save eeprom x.bin:q"}, "liron-cli: -T save eeprom x.bin:q: x.bin:q: 'q' is not a format (a, i, s, r, e, m, h, d)\n"},
        {{"-T", "save eeprom x.bin:m"},
         "liron-cli: -T save eeprom x.bin:m: x.bin:m: immediate values (m) are for writing and verifying\n"},
        {{"-T", "save eeprom 0x1f0 0x20 x.bin"},
         "liron-cli: -T save eeprom 0x1f0 0x20 x.bin: 0x20: the length must be from 1 to 16, the bytes from 0x01f0 to "
         "the end of eeprom\n"},
        {{"-T", "save eeprom 0 x.bin"}, "liron-cli: -T save eeprom 0 x.bin: usage: save MEMORY [ADDRESS LENGTH] FILE[:FORMAT]\n"},
        {{"-T", "write eeprom 0x1fe 3 1 ..."},
         "liron-cli: -T write eeprom 0x1fe 3 1 ...: 3: the length must be from 1 to 2, the bytes from 0x01fe to the "
         "end of eeprom\n"},
        {{"-T", "write eeprom 0 4 ..."}, "liron-cli: -T write eeprom 0 4 ...: usage: write MEMORY ADDRESS LENGTH DATA... ...\n"},
        {{"-T", "verbose -1"}, "liron-cli: -T verbose -1: -1: the level must be a number from 0 to 100\n"},
        {{"-T", "sck fast"},
         "liron-cli: -T sck fast: fast: unknown ISP clock (2MHz, 1MHz, 500kHz, 250kHz, 125kHz, 62.5kHz, 5kHz)\n"},
        {{"-T", "fosc 8MHz"},
         "liron-cli: -T fosc 8MHz: 8MHz: unknown target clock (4MHz, 2MHz, 1MHz, 500kHz, 250kHz, 32kHz)\n"},
        {{"-T", "fosc off"},
         "liron-cli: -T fosc off: off: unknown target clock (4MHz, 2MHz, 1MHz, 500kHz, 250kHz, 32kHz)\n"},
        {{"-T", "fosc"}, "liron-cli: -T fosc: usage: fosc FREQUENCY\n"},
        {{"-T", "include"}, "liron-cli: -T include: usage: include FILE\n"},
        // The lines of an included file are read with the -T: a typo there refuses the run.
        {{"-T", "include typo.txt"},
         "liron-cli: -T include typo.txt: typo.txt, line 2: dupm: unknown command (help lists the commands)\n"},
        {{"-T", "include outer.txt"}, "liron-cli: -T include outer.txt: typo.txt, line 2: dupm: unknown command (help "
                                      "lists the commands)\n"},
        {{"-T", "include self.txt"}, "liron-cli: -T include self.txt: self.txt: included more than 16 deep\n"},
        {{"-T", "dump eprom"}, "liron-cli: -T dump eprom: eprom: no such memory on the ATmega16 (part lists them)\n"},
        {{"-T", "dump flash 0x4000"},
         "liron-cli: -T dump flash 0x4000: flash address 0x4000 is out of range [-0x4000, 0x3fff]\n"},
        {{"-T", "dump eeprom -600 4"},
         "liron-cli: -T dump eeprom -600 4: eeprom address -600 is out of range [-0x0200, 0x01ff]\n"},
        {{"-T", "write eeprom 511 0x1234"},
         "liron-cli: -T write eeprom 511 0x1234: 2 bytes from 0x01ff run past the end of eeprom (512 bytes)\n"},
        {{"-T", "write eeprom 0 1.5.2"}, "liron-cli: -T write eeprom 0 1.5.2: 1.5.2: not a number, a character or a string\n"},
        {{"-T", "write eeprom 0 078"}, "liron-cli: -T write eeprom 0 078: 078: not a number, a character or a string\n"},
        {{"-T", "write signature 0 1"}, "liron-cli: -T write signature 0 1: the signature is read only\n"},
        // config: the window's refusals before the chip is touched, and names that name nothing.
        {{"-T", "config spien=isp_disabled_warning_might_brick_the_board"},
         "liron-cli: -T config spien=isp_disabled_warning_might_brick_the_board: "
         "spien=isp_disabled_warning_might_brick_the_board would disable serial programming, after which the "
         "programmer could not reach the chip: not written\n"},
        {{"-T", "config spien=1"},
         "liron-cli: -T config spien=1: spien=1 would disable serial programming, after which the programmer could "
         "not reach the chip: not written\n"},
        {{"-T", "config sut_cksel=0x30"},
         "liron-cli: -T config sut_cksel=0x30: sut_cksel=0x30: no setting of the chip stands for this value of "
         "sut_cksel: not written\n"},
        {{"-T", "config lb=1"}, "liron-cli: -T config lb=1: lb=1: no setting of the chip stands for this value of lb: not written\n"},
        {{"-T", "config bodlevel=2"}, "liron-cli: -T config bodlevel=2: bodlevel=2: bodlevel takes 0 to 1\n"},
        {{"-T", "config bo=1"},
         "liron-cli: -T config bo=1: bo: more than one field begins so (boden, bodlevel, bootrst, bootsz): name one "
         "to set it\n"},
        {{"-T", "config bootsz=bs"},
         "liron-cli: -T config bootsz=bs: bootsz=bs: more than one value of bootsz begins so; its values are: "
         "bs_1024w, bs_512w, bs_256w, bs_128w\n"},
        {{"-T", "config eesave=kept"},
         "liron-cli: -T config eesave=kept: eesave=kept: eesave has no such value; its values are: ee_preserved, "
         "ee_erased\n"},
        {{"-T", "config wdton"},
         "liron-cli: -T config wdton: wdton: no such field on the ATmega16; its fields are: sut_cksel, boden, "
         "bodlevel, bootrst, bootsz, eesave, ckopt, spien, jtagen, ocden, lb, blb0, blb1\n"},
        {{"-T", "config -x"},
         "liron-cli: -T config -x: -x: config takes -f, -a and -v; usage: config [-f|-a] [-v] [FIELD[=VALUE]]\n"},
        {{"-T", "config -a lb"}, "liron-cli: -T config -a lb: usage: config [-f|-a] [-v] [FIELD[=VALUE]] (-a lists every field)\n"},
        {{"-T", "config bodlevel=bod_4v0", "-U", "flash:w:flash.bin:r"},
         "liron-cli: -T config bodlevel=bod_4v0: placed before a Flash write, which erases the chip first: the write "
         "would be lost; put it after the -U, or add -D\n"},
        // The Flash write erases the chip first: a terminal write before it would be lost.
        {{"-T", "write eeprom 0 1", "-U", "flash:w:flash.bin:r"},
         "liron-cli: -T write eeprom 0 1: placed before a Flash write, which erases the chip first: the write would "
         "be lost; put it after the -U, or add -D\n"},
    };
    WriteFile(QStringLiteral("typo.txt"), "write eeprom 0 1\ndupm\n");
    WriteFile(QStringLiteral("outer.txt"), "write eeprom 1 1\ninclude typo.txt\n");
    WriteFile(QStringLiteral("self.txt"), "include self.txt\n");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.join(QLatin1Char(' ')).toStdString());
        const Finished run = Run(test.arguments);
        EXPECT_EQ(run.exit, 2);
        EXPECT_EQ(run.err.toStdString(), test.err);
        EXPECT_EQ(run.out, QString());
    }
    EXPECT_EQ(ChipMemory("eeprom"), eeprom);
    EXPECT_EQ(ChipMemory("lfuse"), QByteArray("\xe1"));
    EXPECT_EQ(ChipMemory("hfuse"), QByteArray("\xd9"));
}

// config NAME=VALUE sets that field alone: each step in turn over the chip the last one left,
// by a value's name, a prefix of it, or a number; the other bits of the byte stay, and
// the byte is read back.
TEST_F(CliTerminalCommands, ConfigSetsOneFieldAndKeepsTheRestOfItsByte)
{
    struct Case {
        QStringList commands;
        QString out;
        QByteArray lowFuse, highFuse, lock;
    };
    const Case cases[] = {
        {{"config bodlevel=bod_4v0", "config bodlevel"}, "config bodlevel=bod_4v0 # 0\n", "\x61", "\xd9", "\xff"},
        {{"config sut=exthifxtalres_16kck_64ms", "config sut_cksel"},
         "config sut_cksel=exthifxtalres_16kck_64ms # 63\n", "\x7f", "\xd9", "\xff"},
        {{"config bootsz=0b10"}, "", "\x7f", "\xdd", "\xff"},
        // -v shows the field as the chip now holds it.
        {{"config -v eesave=ee_p"}, "# The EEPROM at a chip erase\nconfig eesave=ee_preserved # 0\n", "\x7f", "\xd5",
         "\xff"},
        {{"config blb1=lpm_disabled_in_boot", "config -f *lb*"},
         "#####################################\n# Lock bits lock value 0xdf mask 0x3f\n#\n"
         "config lb=no_lock # 3\n"
         "config blb0=no_lock_in_app # 3\n"
         "config blb1=lpm_disabled_in_boot # 1\n",
         "\x7f", "\xd5", "\xdf"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.commands.join(QStringLiteral("; ")).toStdString());
        const Finished run = Run(Commands(test.commands));
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), test.out.toStdString());
        EXPECT_EQ(ChipMemory("lfuse"), test.lowFuse);
        EXPECT_EQ(ChipMemory("hfuse"), test.highFuse);
        EXPECT_EQ(ChipMemory("lock"), test.lock);
    }
}

// What config prints can be typed back: piped into -t on another chip, it sets that chip's
// fields as the first holds them.
TEST_F(CliTerminalCommands, TheListingOfConfigCanBeFedBack)
{
    ASSERT_EQ(Run(Commands({"config sut_cksel=extclk_6ck_4ms", "config eesave=ee_preserved", "config bootrst=boot"})).exit,
              0);
    const Finished listing = Run(Commands({"config"}));
    ASSERT_EQ(listing.exit, 0) << listing.err.toStdString();
    Streams streams;
    streams.input = listing.out.toUtf8();
    const Finished fed = Cli({"-p", "m16", "--emulate=other.json", "-t"}, streams);
    ASSERT_EQ(fed.exit, 0) << fed.err.toStdString();
    const Finished read = Cli({"-p", "m16", "--emulate=other.json", "-U", "lfuse:r:-:h", "-U", "hfuse:r:-:h"});
    EXPECT_EQ(read.out, QStringLiteral("0xd0\n0xd0\n"));
    // The same listing as a file, through include.
    WriteFile(QStringLiteral("listing.txt"), listing.out.toUtf8());
    const Finished included = Cli({"-p", "m16", "--emulate=third.json", "-T", "include listing.txt"});
    ASSERT_EQ(included.exit, 0) << included.err.toStdString();
    const Finished third = Cli({"-p", "m16", "--emulate=third.json", "-U", "lfuse:r:-:h", "-U", "hfuse:r:-:h"});
    EXPECT_EQ(third.out, QStringLiteral("0xd0\n0xd0\n"));
}

// save writes what the terminal sees (the chip, with the cached writes over it) through -U's
// writer: raw binary unless a letter names the format; include runs a file's lines as typed.
TEST_F(CliTerminalCommands, SaveWritesThroughTheReadsWriterAndIncludeRunsAFile)
{
    WriteFile(QStringLiteral("cmds.txt"), "# patch\nwrite eeprom 1 0x49\nsave eeprom 0 4 head.bin\nconfig eesave=ee_preserved\n");
    const Finished run = Run({"-U", "eeprom:r:read.hex:i", "-T", "save eeprom whole.bin", "-T", "save eeprom saved.hex:i",
                              "-T", "save hfuse fuse.txt:h", "-T", "include cmds.txt", "-T", "save eeprom -2 -1 tail.bin"});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(ReadFile(QStringLiteral("whole.bin")), eeprom);
    EXPECT_EQ(ReadFile(QStringLiteral("saved.hex")), ReadFile(QStringLiteral("read.hex")));
    EXPECT_EQ(ReadFile(QStringLiteral("fuse.txt")), QByteArray("0xd9\n"));
    EXPECT_EQ(ReadFile(QStringLiteral("head.bin")), QByteArray("LIro"));
    EXPECT_EQ(ReadFile(QStringLiteral("tail.bin")), QByteArray("\xfe\xff"));
    QByteArray patched = eeprom;
    patched[1] = 'I';
    EXPECT_EQ(ChipMemory("eeprom"), patched);
    EXPECT_EQ(ChipMemory("hfuse"), QByteArray("\xd1"));

    // A line of the file that fails as it runs fails the -T and the run (0x1c over 0x0c would
    // need an erase, which a chip locked against programming does not get): what the lines
    // after it cache is not written.
    const Finished locked = Run({"-U", "lock:w:0xfe:m"});
    ASSERT_EQ(locked.exit, 0) << locked.err.toStdString();
    WriteFile(QStringLiteral("bad.txt"), "write flash 0 0x1c\nflush\nwrite eeprom 2 0x52\n");
    const Finished bad = Run({"-T", "include bad.txt"});
    EXPECT_EQ(bad.exit, 1);
    EXPECT_TRUE(bad.err.contains(
        QStringLiteral("liron-cli: flush: the erase and rewrite of the chip did not hold (see the lines above)\n")))
        << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains(QStringLiteral("include bad.txt: a command of bad.txt failed (see the lines above)")))
        << bad.err.toStdString();
    EXPECT_EQ(ChipMemory("flash"), flash);
    EXPECT_EQ(ChipMemory("eeprom"), patched);
}

// sck sets the ISP clock by -B's rule: the nearest setting not faster, said at -v, and a clock
// slower than the programmer goes refused.
TEST_F(CliTerminalCommands, SckSetsTheIspClockAsMinusBDoes)
{
    const Finished liron = Run({"-v", "-T", "sck 100kHz", "-T", "sck 8", "-T", "dump eeprom 0 2"});
    EXPECT_EQ(liron.exit, 0) << liron.err.toStdString();
    EXPECT_TRUE(liron.err.contains(QStringLiteral("liron-cli: sck 100kHz: ISP clock 62.5kHz\n"))) << liron.err.toStdString();
    EXPECT_FALSE(liron.err.contains(QStringLiteral("sck 8:"))) << liron.err.toStdString();  // 8 us is 125 kHz itself
    EXPECT_EQ(liron.out, QStringLiteral("0000  4c 69                                             |Li              |\n"));
    const Finished usbasp = Cli({"-c", "usbasp", "-p", "m16", "--emulate=usbasp.json", "-T", "sck 400Hz"});
    EXPECT_EQ(usbasp.exit, 1);
    EXPECT_TRUE(usbasp.err.contains(
        QStringLiteral("liron-cli: -T: sck 400Hz: slower than the slowest ISP clock of the programmer\n")))
        << usbasp.err.toStdString();
}

// fosc sets the clock the Liron programmer gives the chip, by --target-clock's list and in
// avrdude's short forms; each is one packet, in order with the commands around it. A USBasp
// gives no clock: a -T refuses the run before anything is written, and -t says so and goes on.
TEST_F(CliTerminalCommands, FoscSetsTheTargetClockOfTheLironProgrammer)
{
    struct Case {
        const char* command;
        const char* packet;  // the first three bytes of the packet sent for it
    };
    const Case cases[] = {
        {"fosc 4MHz", "bb cc b0"}, {"fosc 2M", "bb cc b4"},   {"fosc 1000k", "bb cc b1"},
        {"fosc 500kHz", "bb cc b2"}, {"fosc 250k", "bb cc b3"}, {"fosc 32kHz", "bb cc b5"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command);
        Streams recorded;
        recorded.environment << QStringLiteral("LIRON_EMULATOR_RECORD=") + Path(QStringLiteral("record.txt"));
        const Finished run = Run({"-T", "dump eeprom 0 1", "-T", test.command, "-T", "sig"}, recorded);
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        QStringList heads;
        for (const QByteArray& line : ReadFile(QStringLiteral("record.txt")).split('\n')) {
            heads << QString::fromLatin1(line.left(8));
        }
        // After the dump's reads and before the signature's.
        const qsizetype sent = heads.lastIndexOf(QLatin1String(test.packet));  // 1 MHz is also the connect's
        ASSERT_GE(sent, 0) << heads.join(QLatin1Char(',')).toStdString();
        EXPECT_GE(heads.lastIndexOf(QStringLiteral("a0 00 00"), sent), 0);
        EXPECT_EQ(heads.mid(sent + 1).filter(QStringLiteral("bb cc")), QStringList());
        EXPECT_TRUE(heads.mid(sent + 1).contains(QStringLiteral("30 00 00")));
    }
    const QStringList usbasp = {"-c", "usbasp", "-p", "m16", "--emulate=usbasp.json"};
    // Refused with the programmer, before the write ahead of it.
    const Finished script = Cli(QStringList(usbasp) << "-U" << "eeprom:w:1:m" << "-T" << "fosc 4MHz" << "-T" << "sig");
    EXPECT_EQ(script.exit, 1);
    EXPECT_TRUE(script.err.contains(QStringLiteral("liron-cli: connect: -T fosc 4MHz: -c usbasp gives the chip no clock\n")))
        << script.err.toStdString();
    EXPECT_FALSE(script.err.contains(QStringLiteral("eeprom:w"))) << script.err.toStdString();
    EXPECT_EQ(script.out, QString());
    Streams typed;
    typed.input = "fosc 4MHz\nsig\n";
    const Finished terminal = Cli(QStringList(usbasp) << "-t", typed);
    EXPECT_EQ(terminal.exit, 0) << terminal.err.toStdString();
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("liron-cli: fosc 4MHz: -c usbasp gives the chip no clock\n")))
        << terminal.err.toStdString();
    EXPECT_EQ(terminal.out, QStringLiteral("Device signature = 0x1e9403\n"));
}

// With --json, standard output holds the events alone: the terminal's text goes to standard
// error, and the bytes dump and sig show come as events of their own, before the -T's result.
TEST_F(CliTerminalCommands, WithJsonTheBytesShownAreEvents)
{
    const Finished run = Run({"--json", "-T", "sig", "-T", "dump eeprom 0x1fe 2", "-T", "dump eeprom 0 3"});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    QStringList terminal;
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        ASSERT_FALSE(event.isEmpty()) << line.toStdString();
        if (event.value(QStringLiteral("event")) == QStringLiteral("terminal")) {
            terminal << QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
        }
    }
    EXPECT_EQ(terminal.join(QLatin1Char('\n')).toStdString(),
              R"({"address":0,"command":"sig","event":"terminal","memory":"signature","operation":"-T","values":[30,148,3]})"
              "\n"
              R"({"address":510,"command":"dump eeprom 0x1fe 2","event":"terminal","memory":"eeprom","operation":"-T","values":[254,255]})"
              "\n"
              R"({"address":0,"command":"dump eeprom 0 3","event":"terminal","memory":"eeprom","operation":"-T","values":[76,105,114]})");
    EXPECT_TRUE(run.err.contains(QStringLiteral("Device signature = 0x1e9403\n"
                                                "01fe  fe ff                                             |..              |\n"
                                                "0000  4c 69 72                                          |Lir             |\n")))
        << run.err.toStdString();
}

// The fields of the other parts: avrdude's names where avrdude has the part (the 1887 series
// as the AVR part whose layout they share), Liron's own for the 1882 series.
TEST_F(CliTerminalCommands, ConfigNamesTheFieldsOfEachPart)
{
    struct Case {
        const char* part;
        QString out;
    };
    const Case cases[] = {
        {"m8535",
         "config sut_cksel=intrcosc_1mhz_6ck_64ms # 33\nconfig boden=bod_disabled # 1\nconfig bodlevel=bod_2v7 # 1\n"
         "config bootrst=application # 1\nconfig bootsz=bs_1024w # 0\nconfig eesave=ee_erased # 1\n"
         "config ckopt=less_than_full_railtorail # 1\nconfig spien=isp_enabled # 0\n"
         "config wdton=wdt_programmable # 1\nconfig s8535c=c8535_disabled # 1\nconfig lb=no_lock # 3\n"
         "config blb0=no_lock_in_app # 3\nconfig blb1=no_lock_in_boot # 3\n"},
        {"1887ve4u",
         "config sut_cksel=intrcosc_1mhz_6ck_64ms # 33\nconfig boden=bod_disabled # 1\nconfig bodlevel=bod_2v7 # 1\n"
         "config bootrst=application # 1\nconfig bootsz=bs_1024w # 0\nconfig eesave=ee_erased # 1\n"
         "config ckopt=less_than_full_railtorail # 1\nconfig spien=isp_enabled # 0\n"
         "config wdton=wdt_programmable # 1\nconfig s8535c=c8535_disabled # 1\nconfig lb=no_lock # 3\n"
         "config blb0=no_lock_in_app # 3\nconfig blb1=no_lock_in_boot # 3\n"},
        {"m128",
         "config sut_cksel=intrcosc_1mhz_6ck_64ms # 33\nconfig boden=bod_disabled # 1\nconfig bodlevel=bod_2v7 # 1\n"
         "config bootrst=application # 1\nconfig bootsz=bs_4096w # 0\nconfig eesave=ee_erased # 1\n"
         "config ckopt=less_than_full_railtorail # 1\nconfig spien=isp_enabled # 0\n"
         "config jtagen=jtag_disabled # 1\nconfig ocden=ocd_disabled # 1\nconfig wdton=wdt_programmable # 1\n"
         "config m103c=c103_enabled # 0\nconfig lb=no_lock # 3\nconfig blb0=no_lock_in_app # 3\n"
         "config blb1=no_lock_in_boot # 3\n"},
        {"1882vm1t",
         "config spien=isp_enabled # 0\nconfig freqx2=x2_disabled # 1\nconfig userpage=userpage_disabled # 1\n"
         "config clksrc=crystal # 1\nconfig lb=no_lock # 7\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.part);
        const Finished run = Cli({"-p", test.part, QStringLiteral("--emulate=%1.json").arg(QLatin1String(test.part)),
                                  "-T", "config"});
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), test.out.toStdString());
    }
}

// -T runs in its place among the -U: the read before it sees the chip as it was, the read
// after it the bytes it wrote, flushed before the next -U touched the chip.
TEST_F(CliTerminalCommands, TerminalCommandsRunInOrderWithTheUpdates)
{
    const Finished run = Run({"-U", "eeprom:r:before.bin:r", "-T", "write eeprom 3 0x55 0xaa", "-T", "dump eeprom 0 8",
                              "-U", "eeprom:r:after.bin:r", "-T", "write eeprom 3 0x11", "-T", "abort"});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("0000  4c 69 72 55 aa 20 74 65                           |LirU. te        |\n"));
    EXPECT_TRUE(run.err.contains(QStringLiteral("liron-cli: eeprom:w: 2 bytes written and verified")));
    EXPECT_EQ(ReadFile(QStringLiteral("before.bin")), eeprom);
    QByteArray patched = eeprom;
    patched[3] = '\x55';
    patched[4] = '\xaa';
    EXPECT_EQ(ReadFile(QStringLiteral("after.bin")), patched);
    EXPECT_EQ(ChipMemory("eeprom"), patched);  // abort dropped the last write
}

// config among the -U: the read before it sees the byte as it was, the read after it the field set.
TEST_F(CliTerminalCommands, ConfigRunsInOrderWithTheUpdates)
{
    const Finished run = Run({"-U", "hfuse:r:before.txt:h", "-T", "config eesave=ee_preserved", "-U",
                              "hfuse:r:after.txt:h", "-T", "config eesave"});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("config eesave=ee_preserved # 0\n"));
    EXPECT_EQ(ReadFile(QStringLiteral("before.txt")), QByteArray("0xd9\n"));
    EXPECT_EQ(ReadFile(QStringLiteral("after.txt")), QByteArray("0xd1\n"));
}

// Commands from a pipe: no prompt, a wrong line said and passed over, the cached bytes written
// at the end of the input as at quit; every byte not named stays as the chip held it.
TEST_F(CliTerminalCommands, CommandsFromAPipe)
{
    Streams streams;
    streams.input = "sig\nfoo\n# a comment\nwrite eeprom 0x100 1 2 3\nwrite flash 0x2000 0x12 0x34\ndump flash 0x2000 2";
    const Finished run = Run({QStringLiteral("-t")}, streams);
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string("Device signature = 0x1e9403\n"
                                      "2000  12 34                                             |.4              |\n"));
    EXPECT_TRUE(run.err.contains(QStringLiteral("liron-cli: foo: unknown command (help lists the commands)\n")));
    QByteArray patchedEeprom = eeprom;
    patchedEeprom.replace(0x100, 3, QByteArray("\1\2\3", 3));
    EXPECT_EQ(ChipMemory("eeprom"), patchedEeprom);
    QByteArray patchedFlash = flash;
    patchedFlash.append(QByteArray(0x2000 - flash.size(), '\xff')).append("\x12\x34", 2);
    EXPECT_EQ(ChipMemory("flash"), patchedFlash);
}

// Flash bytes whose new bits cannot be programmed over what the page holds need an erase: under
// -T and from a pipe it is done and said. The chip holds the old program with just the two bytes
// named changed, the EEPROM as it was (the erase clears it on the ATmega16), and the backup files
// named in a line hold what the chip held.
TEST_F(CliTerminalCommands, AFlashPatchThatNeedsAnEraseRewritesTheChip)
{
    struct Case {
        QStringList arguments;
        Streams streams;
    };
    Streams piped;
    // 0x1c over 0x0c: bit 4 would have to go from 0 to 1; 0xff over anything but 0xff as well.
    piped.input = "write flash 0 0x1c 0xff\nquit\n";
    const Case cases[] = {
        {Commands({QStringLiteral("write flash 0 0x1c 0xff")}), {}},
        {{QStringLiteral("-t")}, piped},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.join(QLatin1Char(' ')).toStdString());
        const QString before = Path(QStringLiteral("before"));
        QDir(directory.path()).mkdir(QStringLiteral("before"));
        for (const QString& file : QDir(directory.path()).entryList({QStringLiteral("liron-backup-*")})) {
            ASSERT_TRUE(QDir(directory.path()).rename(file, QStringLiteral("before/") + file));
        }
        const Finished run = Run(test.arguments, test.streams);
        ASSERT_EQ(run.exit, 0) << run.err.toStdString();
        const QRegularExpression said(QStringLiteral(
            "^the flash bytes written need a chip erase: all of the flash \\(16384 bytes\\) and the eeprom \\(512 "
            "bytes\\) are read, saved to a backup file, erased and written back\n"
            "the chip's contents are saved to (liron-backup-m16-\\d{8}-\\d{6}\\.hex) and "
            "(liron-backup-m16-\\d{8}-\\d{6}-eeprom\\.hex)\n$"));
        const QRegularExpressionMatch match = said.match(run.out);
        ASSERT_TRUE(match.hasMatch()) << run.out.toStdString();

        QByteArray patched = flash;
        patched.append(QByteArray(16384 - flash.size(), '\xff'));
        patched[0] = 0x1c;
        patched[1] = '\xff';
        const QByteArray chipFlash = ChipMemory("flash");
        EXPECT_EQ(chipFlash.left(2), QByteArray("\x1c\xff", 2));
        EXPECT_EQ(chipFlash, patched.left(chipFlash.size()));
        EXPECT_EQ(ChipMemory("eeprom"), eeprom);
#ifdef LIRON_SREC_CAT
        SrecCat({match.captured(1), QStringLiteral("-intel"), QStringLiteral("-o"), QStringLiteral("flash.backup"),
                 QStringLiteral("-binary")});
        SrecCat({match.captured(2), QStringLiteral("-intel"), QStringLiteral("-o"), QStringLiteral("eeprom.backup"),
                 QStringLiteral("-binary")});
        QByteArray old = flash;
        old.append(QByteArray(16384 - flash.size(), '\xff'));
        EXPECT_EQ(ReadFile(QStringLiteral("flash.backup")), old);
        EXPECT_EQ(ReadFile(QStringLiteral("eeprom.backup")), eeprom);
#endif
        // The next case starts from the old program again.
        const Finished restored = Run({QStringLiteral("-U"), QStringLiteral("flash:w:flash.bin:r"),
                                       QStringLiteral("-U"), QStringLiteral("eeprom:w:eeprom.bin:r")});
        ASSERT_EQ(restored.exit, 0) << restored.err.toStdString();
    }
}

// A chip locked against programming (lock mode 2) or reading (mode 3) is not erased: what it
// reads may not be what it holds. Nothing changes, the lock stays, and no backup is left.
TEST_F(CliTerminalCommands, AFlashPatchThatNeedsAnEraseIsRefusedOnALockedChip)
{
    const Finished locked = Run({QStringLiteral("-U"), QStringLiteral("lock:w:0xfe:m")});
    ASSERT_EQ(locked.exit, 0) << locked.err.toStdString();
    const Finished run = Run(Commands({QStringLiteral("write flash 0 0x1c")}));
    EXPECT_EQ(run.exit, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral(
        "liron-cli: rewrite: the chip is locked (lock byte 0xfe): what it reads may not be what it holds, so it is "
        "not erased and written back; nothing was changed\n")))
        << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("saved to liron-backup"))) << run.out.toStdString();
    EXPECT_TRUE(QDir(directory.path()).entryList({QStringLiteral("liron-backup-*")}).isEmpty());
    EXPECT_EQ(ChipMemory("lock"), QByteArray("\xfe", 1));
    QByteArray held = flash;
    held.append(QByteArray(16384 - flash.size(), '\xff'));
    const QByteArray chipFlash = ChipMemory("flash");
    EXPECT_EQ(chipFlash, held.left(chipFlash.size()));
    EXPECT_EQ(ChipMemory("eeprom"), eeprom);
}

// Boot lock bits programmed do not stop the rewrite: the lock byte is written back last, after
// the erase cleared it.
TEST_F(CliTerminalCommands, AFlashPatchWritesTheLockBackLast)
{
    const Finished locked = Run({QStringLiteral("-U"), QStringLiteral("lock:w:0xfb:m")});
    ASSERT_EQ(locked.exit, 0) << locked.err.toStdString();
    const Finished run = Run(Commands({QStringLiteral("write flash 0 0x1c")}));
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("liron-cli: lock:w: 0xfb written and verified"))) << run.err.toStdString();
    EXPECT_EQ(ChipMemory("lock"), QByteArray("\xfb", 1));
    EXPECT_EQ(ChipMemory("flash").left(2), QByteArray("\x1c\xa2", 2));
    EXPECT_EQ(ChipMemory("eeprom"), eeprom);
}

// -V leaves out the verify of the writes the user asked for, not of a chip erased and written
// back: only that verify shows the bytes not named came back.
TEST_F(CliTerminalCommands, UnderMinusVTheRewriteIsStillVerified)
{
    const Finished patch = Run({"-V", "-T", "write flash 0 0x1c", "-T", "write eeprom 0 0x4c"});
    ASSERT_EQ(patch.exit, 0) << patch.err.toStdString();
    EXPECT_TRUE(patch.err.contains(QStringLiteral("liron-cli: flash:w: 16384 bytes written and verified")))
        << patch.err.toStdString();
    EXPECT_TRUE(patch.err.contains(QStringLiteral("liron-cli: eeprom:w: 512 bytes written and verified")))
        << patch.err.toStdString();
    const Finished plain = Run({"-V", "-T", "write flash 0 0x0c", "-T", "write eeprom 1 0x69"});
    ASSERT_EQ(plain.exit, 0) << plain.err.toStdString();
    EXPECT_TRUE(plain.err.contains(QStringLiteral("liron-cli: flash:w: 1 byte written (")))
        << plain.err.toStdString();
    EXPECT_TRUE(plain.err.contains(QStringLiteral("liron-cli: eeprom:w: 1 byte written (")))
        << plain.err.toStdString();
}

// A backup that cannot be written stops the rewrite before the erase.
TEST_F(CliTerminalCommands, AFlashPatchIsNotWrittenWithoutItsBackup)
{
#ifndef _WIN32
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into a folder without write permission";
    }
#endif
    QFile::setPermissions(directory.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const Finished run = Run(Commands({QStringLiteral("write flash 0 0x1c")}));
    QFile::setPermissions(directory.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(run.exit, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("liron-cli: rewrite: the backup was not written, so the chip is not "
                                                "erased; nothing was changed: ")))
        << run.err.toStdString();
    QByteArray held = flash;
    held.append(QByteArray(16384 - flash.size(), '\xff'));
    const QByteArray chipFlash = ChipMemory("flash");
    EXPECT_EQ(chipFlash, held.left(chipFlash.size()));
    EXPECT_EQ(ChipMemory("eeprom"), eeprom);
}

}  // namespace
