// Serial numbers: the bytes a field holds for a number, and numbers taken from a file once each.
#include "production/SerialNumber.h"
#include "production/SerialSource.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace liron {
namespace {

TEST(SerialNumber, AFieldHoldsTheNumberInItsOrderAndFormat)
{
    struct Case {
        const char* field;
        const char* number;
        const char* bytes;  // hexadecimal, or the refusal
    };
    const Case cases[] = {
        {"eeprom:0:4", "1017", "f9030000"},
        {"eeprom:0:4:be", "1017", "000003f9"},
        {"eeprom:0:2:le:bin", "0xBEEF", "efbe"},
        {"flash:0x1F00:6:dec", "1017", "303031303137"},           // "001017"
        {"eeprom:16:4:hex", "1017", "30334639"},                  // "03F9"
        {"eeprom:0:16:be", "0x0102030405060708090A0B0C0D0E0F10", "0102030405060708090a0b0c0d0e0f10"},
        {"eeprom:0:1", "0", "00"},
        {"eeprom:0:1", "256", "the serial number 256 does not fit in 1 byte(s)"},
        {"eeprom:0:3:dec", "1017", "the serial number 1017 does not fit in 3 digit(s)"},
        {"eeprom:0:2:hex", "0x1FF", "the serial number 1FF does not fit in 2 digit(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const ParsedSerialField parsed = ParseSerialField(QString::fromLatin1(c.field));
        ASSERT_EQ(parsed.error, QString());
        const std::optional<SerialNumber> number = SerialNumber::Parse(QString::fromLatin1(c.number));
        ASSERT_TRUE(number);
        const SerialBytes encoded = EncodeSerial(parsed.field, *number);
        EXPECT_EQ(encoded.error.isEmpty() ? QString::fromLatin1(encoded.bytes.toHex()) : encoded.error,
                  QString::fromLatin1(c.bytes));
    }
}

TEST(SerialNumber, FieldsAndNumbersThatAreNotTakenSayWhy)
{
    const std::pair<const char*, const char*> fields[] = {
        {"eeprom:0", "--serial eeprom:0: expected MEMORY:ADDRESS:SIZE[:le|be][:bin|dec|hex]"},
        {"lock:0:1", "--serial lock:0:1: 'lock' is not a memory for a serial number (flash or eeprom)"},
        {"eeprom:x:1", "--serial eeprom:x:1: 'x' is not an address"},
        {"eeprom:0:17", "--serial eeprom:0:17: the size must be 1 to 16 bytes"},
        {"eeprom:0:0", "--serial eeprom:0:0: the size must be 1 to 16 bytes"},
        {"eeprom:0:4:middle", "--serial eeprom:0:4:middle: 'middle' is neither a byte order (le, be) nor a format "
                              "(bin, dec, hex)"},
    };
    for (const auto& [field, error] : fields) {
        EXPECT_EQ(ParseSerialField(QString::fromLatin1(field)).error, QString::fromUtf8(error));
    }
    for (const char* number : {"", "12a", "0x", "-1", "0x1000000000000000000000000000000000"}) {
        EXPECT_FALSE(SerialNumber::Parse(QString::fromLatin1(number))) << number;
    }
    EXPECT_EQ(SerialNumber::Of(1017).HexText(4), QStringLiteral("0x000003F9"));
    EXPECT_EQ(SerialNumber::Parse(QStringLiteral("0x0000ff"))->DecimalText(), QStringLiteral("255"));
}

class SerialFile : public ::testing::Test {
protected:
    QString Path() const { return directory.filePath(QStringLiteral("serial.txt")); }
    void Write(const QByteArray& text) const
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray Read() const
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString Take(std::optional<std::uint64_t> start = std::nullopt,
                 const std::optional<SerialField>& field = std::nullopt) const
    {
        const SerialTake take = TakeSerialNumber(Path(), start, field);
        return take.number ? take.number->DecimalText() : take.error;
    }

    QTemporaryDir directory;
};

TEST_F(SerialFile, ACounterGivesItsNextNumberAndStepsOn)
{
    EXPECT_EQ(Take(), QStringLiteral("the serial file %1 does not exist (--serial-start N creates it)").arg(Path()));
    EXPECT_EQ(Take(1000), QStringLiteral("1000"));
    EXPECT_EQ(Read(), "next=1001\nstep=1\n");
    EXPECT_EQ(Take(5), QStringLiteral("1001"));  // the start counts only for a file that does not exist
    Write("# line 3\nnext=0x10\nstep=16\n");
    EXPECT_EQ(Take(), QStringLiteral("16"));
    EXPECT_EQ(Take(), QStringLiteral("32"));
    EXPECT_EQ(Read(), "next=48\nstep=16\n");
}

TEST_F(SerialFile, AListIsUsedFromTheTopUntilItIsEmpty)
{
    Write("0xDEADBEEF00\n\n77\n");
    EXPECT_EQ(Take(), QStringLiteral("956397711104"));
    EXPECT_EQ(Take(), QStringLiteral("77"));
    EXPECT_EQ(Take(), QStringLiteral("the serial file %1 has no number left").arg(Path()));
}

// A list is checked whole before its first number is used; the file stays as it was.
TEST_F(SerialFile, AListWithAFaultAnywhereGivesNoNumber)
{
    const SerialField twoBytes{SerialField::Memory::Eeprom, 0, 2, false, SerialField::Encoding::Binary};
    const struct {
        const char* list;
        std::optional<SerialField> field;
        const char* refusal;  // after "the serial file FILE, "
    } cases[] = {
        {"12\nkey\n", std::nullopt, "line 2: \"key\" is not a number"},
        {"# made today\n7\n\n0x10\n16\n", std::nullopt, "line 5: 16 is on line 4 too"},
        {"1\n2\n70000\n", twoBytes, "line 3: the serial number 70000 does not fit in 2 byte(s)"},
        {"1,000\n", std::nullopt, "line 1: \"1,000\" is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        Write(c.list);
        EXPECT_EQ(Take(std::nullopt, c.field), QStringLiteral("the serial file %1, %2").arg(Path(), QString::fromUtf8(c.refusal)));
        EXPECT_EQ(Read(), c.list);
    }
    Write("next=1,000\nstep=1\n");
    EXPECT_EQ(Take(), QStringLiteral("the serial file %1: \"1,000\" is not a number").arg(Path()));
}

TEST_F(SerialFile, TakersSideBySideNeverGetTheSameNumber)
{
    Write("next=1\nstep=1\n");
    std::vector<QString> taken[2];
    std::vector<std::thread> takers;
    for (auto& numbers : taken) {
        takers.emplace_back([&numbers, this] {
            for (int chip = 0; chip < 50; ++chip) {
                numbers.push_back(Take());
            }
        });
    }
    for (std::thread& taker : takers) {
        taker.join();
    }
    QSet<QString> distinct;
    for (const auto& numbers : taken) {
        for (const QString& number : numbers) {
            distinct.insert(number);
        }
    }
    EXPECT_EQ(distinct.size(), 100);
    EXPECT_EQ(Read(), "next=101\nstep=1\n");
}

}  // namespace
}  // namespace liron
