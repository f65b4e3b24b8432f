// The order of one update, as every front end runs it: inputs, connection, signature, the
// steps in order with the erase at its point, a stop at the first failure.
#include "operations/UpdateSequence.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace liron {
namespace {

// Writes down every call; the step or erase named in `failing` fails.
class ScriptedHost final : public UpdateHost {
public:
    bool PrepareStep(std::size_t step) override { return Note(QStringLiteral("prepare%1").arg(step)); }
    bool Connect() override { return Note(QStringLiteral("connect")); }
    bool CheckSignature() override { return Note(QStringLiteral("signature")); }
    EraseResult Erase() override
    {
        calls.append(QStringLiteral("erase"));
        return erase;
    }
    bool RunStep(std::size_t step) override { return Note(QStringLiteral("step%1").arg(step)); }
    bool CheckLock(std::size_t stepsBeforeErase) override
    {
        lockChecks.push_back(stepsBeforeErase);
        return !lockRefuses;
    }

    bool Note(const QString& call)
    {
        calls.append(call);
        return call != failing;
    }

    QStringList calls;
    std::vector<std::size_t> lockChecks;
    bool lockRefuses = false;
    QString failing;
    EraseResult erase = EraseResult::Erased;
};

struct Case {
    const char* name;
    std::vector<StepKind> steps;
    bool eraseFirst;
    bool autoErase;
    EraseResult erase;
    const char* failing;
    const char* calls;
    bool ok;
    std::size_t held;
};

TEST(UpdateSequence, StepsRunInOrderWithTheEraseAtItsPoint)
{
    using enum StepKind;
    const Case cases[] = {
        {"reads before the first Flash write see the chip before the erase", {Read, Read, FlashWrite, Verify}, false,
         true, EraseResult::Erased, "",
         "prepare0 prepare1 prepare2 prepare3 connect signature step0 step1 erase step2 step3", true, 4},
        {"-e erases before everything", {Read, FlashWrite}, true, true, EraseResult::Erased, "",
         "prepare0 prepare1 connect signature erase step0 step1", true, 2},
        {"-e with no step still erases", {}, true, true, EraseResult::Erased, "", "connect signature erase", true, 0},
        {"-D: no erase", {FlashWrite}, false, false, EraseResult::Erased, "", "prepare0 connect signature step0", true,
         1},
        {"the erase comes before the first write of anything, so that what it wrote stays",
         {Read, OtherWrite, Verify, FlashWrite}, false, true, EraseResult::Erased, "",
         "prepare0 prepare1 prepare2 prepare3 connect signature step0 erase step1 step2 step3", true, 4},
        {"no Flash write: no automatic erase", {OtherWrite, Read}, false, true, EraseResult::Erased, "",
         "prepare0 prepare1 connect signature step0 step1", true, 2},
        {"an erase that did not erase stops before the write", {Read, FlashWrite}, false, true, EraseResult::NotErased,
         "", "prepare0 prepare1 connect signature step0 erase", false, 1},
        {"a failed erase stops before the write", {FlashWrite}, false, true, EraseResult::Failed, "",
         "prepare0 connect signature erase", false, 0},
        {"-n: the erase is not sent and the steps still run", {FlashWrite}, false, true, EraseResult::NotSent, "",
         "prepare0 connect signature erase step0", true, 1},
        {"an unreadable input stops before the programmer is touched", {Read, FlashWrite}, false, true,
         EraseResult::Erased, "prepare1", "prepare0 prepare1", false, 0},
        {"a wrong chip stops before the erase", {FlashWrite}, false, true, EraseResult::Erased, "signature",
         "prepare0 connect signature", false, 0},
        {"the first failing step ends the update", {Read, Read, Read}, false, true, EraseResult::Erased, "step1",
         "prepare0 prepare1 prepare2 connect signature step0 step1", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost host;
        host.failing = QString::fromLatin1(c.failing);
        host.erase = c.erase;
        const UpdateEnd end = RunUpdate({c.steps, c.eraseFirst, c.autoErase}, host);
        EXPECT_EQ(host.calls.join(QLatin1Char(' ')).toStdString(), c.calls);
        EXPECT_EQ(end.ok, c.ok);
        EXPECT_EQ(end.stepsHeld, c.held);
    }
}

// The lock is asked once, after the signature, about the steps that meet the chip before the
// erase unlocks it; a refusal stops the update before any step.
TEST(UpdateSequence, TheLockIsCheckedForTheStepsBeforeTheErase)
{
    using enum StepKind;
    struct LockCase {
        std::vector<StepKind> steps;
        bool eraseFirst;
        bool autoErase;
        std::size_t before;
    };
    const LockCase cases[] = {
        {{Read, Verify, FlashWrite}, false, true, 2},
        {{Read, FlashWrite}, true, true, 0},
        {{Read, FlashWrite}, false, false, 2},
        {{Read, Read}, false, true, 2},
        {{Verify, OtherWrite, FlashWrite}, false, true, 1},
    };
    for (const LockCase& c : cases) {
        ScriptedHost host;
        EXPECT_TRUE(RunUpdate({c.steps, c.eraseFirst, c.autoErase}, host).ok);
        EXPECT_EQ(host.lockChecks, std::vector<std::size_t>{c.before});
    }
    ScriptedHost refusing;
    refusing.lockRefuses = true;
    const UpdateEnd end = RunUpdate({{Read, FlashWrite}, false, true}, refusing);
    EXPECT_FALSE(end.ok);
    EXPECT_EQ(refusing.calls.join(QLatin1Char(' ')).toStdString(), "prepare0 prepare1 connect signature");
}

}  // namespace
}  // namespace liron
