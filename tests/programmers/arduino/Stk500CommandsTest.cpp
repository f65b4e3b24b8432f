// The STK500v1 host's commands byte by byte: what each sends, the reply it takes, and the
// time-out it waits, against the bytes the ArduinoISP sketch expects.
#include "programmers/arduino/Stk500Commands.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace liron::stk500 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A line whose far end answers with the bytes given, in order.
struct ScriptedLine {
    // The whole reply is scripted before the first write, so a case gets the same bytes back
    // whatever the command sends.
    explicit ScriptedLine(const Bytes& reply) : pending(reply.begin(), reply.end()) {}
    // Both callbacks capture this, so the line must outlive the Stk500Commands built on it and
    // must not be moved.
    SketchStream stream()
    {
        return {[this](std::span<const std::uint8_t> bytes, int) {
                    sent.insert(sent.end(), bytes.begin(), bytes.end());
                    // A write takes every byte at once, so only replies can go wrong on this line.
                    return static_cast<int>(bytes.size());
                },
                [this](std::span<std::uint8_t> bytes, int timeoutMs) {
                    // The time-out is recorded before any byte is taken, so a read that returns
                    // nothing leaves its entry too.
                    readTimeouts.push_back(timeoutMs);
                    std::size_t got = 0;
                    // The read stops at the shorter of the buffer and the queue and never waits.
                    // With one byte left and two asked for it returns 1, and on an empty queue 0,
                    // which stands for a time-out.
                    for (; got < bytes.size() && !pending.empty(); ++got) {
                        bytes[got] = pending.front();
                        pending.pop_front();
                    }
                    return static_cast<int>(got);
                }};
    }
    std::deque<std::uint8_t> pending;
    Bytes sent;
    std::vector<int> readTimeouts;
};

// In SET_DEVICE the 2 becomes the ninth byte, and the sizes go high byte first: 128 as 00 80, 512
// as 02 00 and 0x4000 as 00 00 40 00. The last field is not sent there.
constexpr DeviceParameters kAtmega16{0x82, 2, 128, 512, 0x4000, 4};
// 0x20000 does not fit in 16 bits, so this chip checks the upper half of the four-byte Flash size.
// Its last field, 8, is the third byte of the SetDeviceExt case.
constexpr DeviceParameters kAtmega128{0xB2, 3, 256, 4096, 0x20000, 8};

struct CommandCase {
    const char* name;
    std::function<Reply(Stk500Commands&)> call;
    Bytes reply;
    Bytes sent;
    Bytes data;
    // Apart from GetSync, which is given its own, these are 1000 ms plus 2 ms for each byte sent
    // and each page byte to be read. Reading 256 bytes gives 1000 + 2 * 5 + 2 * 256 = 1522.
    int timeoutMs;
};

TEST(Stk500Commands, SendsEachCommandAsTheSketchReadsIt)
{
    const std::vector<CommandCase> cases = {
        {"get sync", [](Stk500Commands& c) { return c.GetSync(300); }, {0x14, 0x10}, {0x30, 0x20}, {}, 300},
        {"set device, ATmega16", [](Stk500Commands& c) { return c.SetDevice(kAtmega16); }, {0x14, 0x10},
         {0x42, 0x82, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x02, 0x00, 0x00,
          0x00, 0x40, 0x00, 0x20},
         {}, 1044},
        {"set device, ATmega128", [](Stk500Commands& c) { return c.SetDevice(kAtmega128); }, {0x14, 0x10},
         {0x42, 0xB2, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x10, 0x00, 0x00,
          0x02, 0x00, 0x00, 0x20},
         {}, 1044},
        {"set device ext", [](Stk500Commands& c) { return c.SetDeviceExt(kAtmega128); }, {0x14, 0x10},
         {0x45, 0x05, 0x08, 0xD7, 0xA0, 0x00, 0x20}, {}, 1014},
        {"enter progmode", [](Stk500Commands& c) { return c.EnterProgmode(); }, {0x14, 0x10}, {0x50, 0x20}, {}, 1004},
        {"leave progmode", [](Stk500Commands& c) { return c.LeaveProgmode(); }, {0x14, 0x10}, {0x51, 0x20}, {}, 1004},
        {"load address, the ATmega128's last word", [](Stk500Commands& c) { return c.LoadAddress(0xFFFF); },
         {0x14, 0x10}, {0x55, 0xFF, 0xFF, 0x20}, {}, 1008},
        {"load address, low byte first", [](Stk500Commands& c) { return c.LoadAddress(0x0180); }, {0x14, 0x10},
         {0x55, 0x80, 0x01, 0x20}, {}, 1008},
        {"universal: signature byte 1", [](Stk500Commands& c) { return c.Universal({0x30, 0x00, 0x01, 0x00}); },
         {0x14, 0x94, 0x10}, {0x56, 0x30, 0x00, 0x01, 0x00, 0x20}, {0x94}, 1012},
        {"universal: chip erase", [](Stk500Commands& c) { return c.Universal({0xAC, 0x80, 0x00, 0x00}); },
         {0x14, 0x00, 0x10}, {0x56, 0xAC, 0x80, 0x00, 0x00, 0x20}, {0x00}, 1012},
        {"universal: high fuse write", [](Stk500Commands& c) { return c.Universal({0xAC, 0xA8, 0x00, 0xD9}); },
         {0x14, 0x00, 0x10}, {0x56, 0xAC, 0xA8, 0x00, 0xD9, 0x20}, {0x00}, 1012},
        {"prog page, Flash",
         [](Stk500Commands& c) {
             const Bytes page = {0x01, 0x02, 0x03, 0x04};
             return c.ProgPage('F', page);
         },
         {0x14, 0x10}, {0x64, 0x00, 0x04, 0x46, 0x01, 0x02, 0x03, 0x04, 0x20}, {}, 1018},
        // 45 ms a byte for the sketch's EEPROM wait, and a margin.
        {"prog page, EEPROM",
         [](Stk500Commands& c) {
             // Seven bytes are sent, which makes 1014 ms, and the other 100 ms are for the two
             // EEPROM bytes.
             const Bytes bytes = {0xAA, 0xBB};
             return c.ProgPage('E', bytes);
         },
         {0x14, 0x10}, {0x64, 0x00, 0x02, 0x45, 0xAA, 0xBB, 0x20}, {}, 1114},
        {"read page, Flash", [](Stk500Commands& c) { return c.ReadPage('F', 4); },
         {0x14, 0x0C, 0x94, 0x2A, 0x00, 0x10}, {0x74, 0x00, 0x04, 0x46, 0x20}, {0x0C, 0x94, 0x2A, 0x00}, 1018},
        {"read page, 256 EEPROM bytes", [](Stk500Commands& c) { return c.ReadPage('E', 256); },
         [] {
             // 256 data bytes between the opening 0x14 and the closing 0x10. A count of 256 needs
             // both bytes of the length field, 01 00.
             Bytes reply(258, 0xFF);
             reply.front() = 0x14;
             reply.back() = 0x10;
             return reply;
         }(),
         {0x74, 0x01, 0x00, 0x45, 0x20}, Bytes(256, 0xFF), 1522},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a line of its own, so bytes left by one command cannot answer the next.
        ScriptedLine line(c.reply);
        Stk500Commands commands(line.stream());
        const Reply reply = c.call(commands);
        EXPECT_EQ(line.sent, c.sent);
        EXPECT_EQ(reply.outcome, ReplyOutcome::Ok);
        EXPECT_EQ(reply.data, c.data);
        // front() on an empty vector is undefined, so the test stops here if the command never
        // read.
        ASSERT_FALSE(line.readTimeouts.empty());
        EXPECT_EQ(line.readTimeouts.front(), c.timeoutMs);
        // A reply byte left unread would be taken as the start of the next command's reply.
        EXPECT_TRUE(line.pending.empty());
    }
}

TEST(Stk500Commands, TellsNosyncAndEveryOtherWrongReplyApart)
{
    struct ReplyCase {
        const char* name;
        Bytes reply;
        ReplyOutcome outcome;
    };
    const std::vector<ReplyCase> cases = {
        {"nosync", {0x15}, ReplyOutcome::NoSync},
        {"failed", {0x14, 0x11}, ReplyOutcome::Failed},
        {"no reply", {}, ReplyOutcome::Failed},
        {"no ok", {0x14}, ReplyOutcome::Failed},
        {"out of step: the byte of an earlier reply", {0x10, 0x14, 0x10}, ReplyOutcome::Failed},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLine line(c.reply);
        Stk500Commands commands(line.stream());
        EXPECT_EQ(commands.EnterProgmode().outcome, c.outcome);
    }
}

TEST(Stk500Commands, TakesTheSketchsSignOnAndSeesABootLoadersMissingOne)
{
    {
        ScriptedLine line({0x14, 'A', 'V', 'R', ' ', 'I', 'S', 'P', 0x10});
        Stk500Commands commands(line.stream());
        // The text comes back without the 0x14 and 0x10 that frame it.
        EXPECT_EQ(commands.SignOn(), QByteArray("AVR ISP"));
        EXPECT_EQ(line.sent, (Bytes{0x31, 0x20}));
    }
    {
        // Optiboot takes GET_SIGN_ON as a command it does not know.
        ScriptedLine line({0x14, 0x10});
        Stk500Commands commands(line.stream());
        // The optional holds an empty array here: something answered in step but gave no name.
        // That differs from nullopt, which the silent line below gives.
        EXPECT_EQ(commands.SignOn(), QByteArray());
    }
    {
        ScriptedLine line({});
        Stk500Commands commands(line.stream());
        EXPECT_EQ(commands.SignOn(), std::nullopt);
    }
}

}  // namespace
}  // namespace liron::stk500
