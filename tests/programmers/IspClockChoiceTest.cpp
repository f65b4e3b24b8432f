// -B auto's choice over both wire emulators: the clock fuses of each model's clock sources give
// the programmer's fastest setting within a quarter of the chip's clock, and an emulated chip
// that cannot follow the raised clock brings the safe clock back.
#include "programmers/liron/EmulatedProgrammer.h"
#include "programmers/usbasp/EmulatedUsbasp.h"
#include "operations/IspClockChoice.h"
#include "programmers/ProgrammerList.h"
#include "support/RecordingStatusLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>

namespace liron {
namespace {

// One emulated programmer of either kind with its chip, connected and told the chip.
struct Bench {
    Bench(std::string_view kind, ChipModel model, const EmulatedChip& chip)
    {
        if (kind == "usbasp") {
            auto usbasp = std::make_unique<EmulatedUsbasp>(model, chip);
            this->chip = &usbasp->chip();
            backend = std::move(usbasp);
        } else {
            auto liron = std::make_unique<EmulatedProgrammer>();
            liron->chip() = chip;
            this->chip = &liron->chip();
            backend = std::move(liron);
        }
        link = std::make_unique<ProgrammerLink>(*backend, log, view);
        programmer = MakeProgrammer(*ProgrammerNamed(kind), *link);
        programmer->Connect(false);
        programmer->ChipChosen(model);
        // What a run on the Liron programmer gives the chip: the family's start-up clock.
        programmer->SetTargetClock(1e6);
    }
    std::unique_ptr<UsbBackend> backend;
    EmulatedChip* chip = nullptr;
    testing::RecordingStatusLog log;
    testing::RecordingConnectionView view;
    std::unique_ptr<ProgrammerLink> link;
    std::unique_ptr<Programmer> programmer;
};

struct FuseCase {
    const char* name;
    ChipModel model;
    std::uint8_t low;
    std::uint8_t high;
    std::optional<double> pinsHz;  // the crystal or clock the board gives the chip
    double lironHz;                // the setting chosen on each programmer
    double usbaspHz;
    AutoIspClock::Status lironStatus;
    AutoIspClock::Status usbaspStatus;
};

using Status = AutoIspClock::Status;

TEST(IspClockChoice, TheClockFusesGiveEachProgrammersFastestSettingWithinTheRule)
{
    const FuseCase cases[] = {
        // The factory ATmega16: 1 MHz RC, a quarter is 250 kHz.
        {"m16 RC 1MHz", ChipModel::Atmega16, 0xE1, 0xD9, std::nullopt, 250e3, 187.5e3, Status::Changed, Status::Changed},
        {"m16 RC 2MHz", ChipModel::Atmega16, 0xE2, 0xD9, std::nullopt, 500e3, 375e3, Status::Changed, Status::Changed},
        {"m16 RC 4MHz", ChipModel::Atmega16, 0xE3, 0xD9, std::nullopt, 1e6, 750e3, Status::Changed, Status::Changed},
        {"m16 RC 8MHz", ChipModel::Atmega16, 0xE4, 0xD9, std::nullopt, 2e6, 1.5e6, Status::Changed, Status::Changed},
        // Crystal 3-8 MHz with CKOPT unprogrammed: at least 3 MHz, 750 kHz.
        {"m16 crystal 3-8MHz", ChipModel::Atmega16, 0xFF, 0xD9, 3e6, 500e3, 750e3, Status::Changed, Status::Changed},
        // The same CKSEL with CKOPT programmed: any crystal from 1 MHz.
        {"m16 crystal, CKOPT", ChipModel::Atmega16, 0xFF, 0xC9, 1e6, 250e3, 187.5e3, Status::Changed, Status::Changed},
        // 0.9 MHz: 225 kHz, which the Liron programmer's 125 kHz already is below.
        {"m16 crystal 0.9-3MHz", ChipModel::Atmega16, 0xFD, 0xD9, 0.9e6, 125e3, 187.5e3, Status::Kept, Status::Changed},
        // 0.4 MHz: 100 kHz, below the Liron programmer's safe clock: it is lowered (a 0.5 MHz
        // crystal follows the safe clock long enough to have its fuses read).
        {"m16 crystal 0.4-0.9MHz", ChipModel::Atmega16, 0xFB, 0xD9, 0.5e6, 62.5e3, 93.75e3, Status::Changed, Status::Kept},
        // A chip the emulator is not told the crystal of: only its fuses speak.
        {"m16 watch crystal", ChipModel::Atmega16, 0xE9, 0xD9, std::nullopt, 5e3, 8e3, Status::Changed, Status::Changed},
        {"m16 external RC 8-12MHz", ChipModel::Atmega16, 0xE8, 0xD9, 8e6, 2e6, 1.5e6, Status::Changed, Status::Changed},
        // No lower bound: the safe clock stays.
        {"m16 external RC to 0.9MHz", ChipModel::Atmega16, 0xE5, 0xD9, 0.5e6, 125e3, 93.75e3, Status::Unknown,
         Status::Unknown},
        // An external clock: the Liron programmer's own 1 MHz; a USBasp gives none.
        {"m16 external clock", ChipModel::Atmega16, 0xE0, 0xD9, std::nullopt, 250e3, 93.75e3, Status::Changed,
         Status::Unknown},
        {"m8535 RC 4MHz", ChipModel::Atmega8535, 0xE3, 0xD9, std::nullopt, 1e6, 750e3, Status::Changed, Status::Changed},
        {"m128 RC 8MHz", ChipModel::Atmega128, 0xE4, 0x99, std::nullopt, 2e6, 1.5e6, Status::Changed, Status::Changed},
        {"m128 crystal 0.9-3MHz", ChipModel::Atmega128, 0xFD, 0x99, 0.9e6, 125e3, 187.5e3, Status::Kept,
         Status::Changed},
        {"1887ve4u RC 2MHz", ChipModel::Ve4u1887, 0xE2, 0xD9, std::nullopt, 500e3, 375e3, Status::Changed,
         Status::Changed},
        {"1887ve7t RC 8MHz", ChipModel::Ve7t1887, 0xE4, 0x99, std::nullopt, 2e6, 1.5e6, Status::Changed,
         Status::Changed},
    };
    for (const FuseCase& c : cases) {
        for (const std::string_view kind : {std::string_view("liron"), std::string_view("usbasp")}) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::string(kind));
            EmulatedChip chip = EmulatedChipFor(c.model);
            chip.fuseLow = c.low;
            chip.fuseHigh = c.high;
            chip.pinsClockHz = c.pinsHz;
            Bench bench(kind, c.model, chip);
            const bool usbasp = kind == "usbasp";
            // As a run tells it: the Liron programmer gives the chip its 1 MHz.
            AutoIspClockOptions options;
            options.suppliedHz = usbasp ? std::nullopt : std::optional(1e6);
            const AutoIspClock clock = ChooseIspClockByFuses(*bench.programmer, c.model, options);
            EXPECT_EQ(clock.status, usbasp ? c.usbaspStatus : c.lironStatus);
            EXPECT_EQ(clock.hz, usbasp ? c.usbaspHz : c.lironHz);
            // The chip answers at the clock chosen.
            EXPECT_TRUE(bench.programmer->EnableProgramming());
            EXPECT_EQ(bench.programmer->ReadFuse(FuseByte::Low), c.low);
        }
    }
}

// The 1882 series' configuration byte says nothing the catalogue can time: the safe clock stays.
TEST(IspClockChoice, The1882SeriesStaysAtItsSafeClock)
{
    Bench bench("liron", ChipModel::Ve53u1882, EmulatedChipFor(ChipModel::Ve53u1882));
    const AutoIspClock clock = ChooseIspClockByFuses(*bench.programmer, ChipModel::Ve53u1882, {});
    EXPECT_EQ(clock.status, Status::Unknown);
    EXPECT_EQ(clock.hz, 62.5e3);
}

// A crystal of 1.5 MHz on fuses that promise 3 MHz or more: the chip does not answer at the
// raised clock, and the run goes on at the safe one.
TEST(IspClockChoice, AChipThatCannotFollowTheRaisedClockGetsTheSafeClockBack)
{
    for (const std::string_view kind : {std::string_view("liron"), std::string_view("usbasp")}) {
        SCOPED_TRACE(std::string(kind));
        EmulatedChip chip = EmulatedChipFor(ChipModel::Atmega16);
        chip.fuseLow = 0xFF;
        chip.pinsClockHz = 1.5e6;
        Bench bench(kind, ChipModel::Atmega16, chip);
        AutoIspClockOptions options;
        options.keepProgramming = true;
        const AutoIspClock clock = ChooseIspClockByFuses(*bench.programmer, ChipModel::Atmega16, options);
        EXPECT_EQ(clock.status, Status::FellBack);
        EXPECT_EQ(clock.triedHz, kind == "usbasp" ? 750e3 : 500e3);
        EXPECT_EQ(clock.hz, kind == "usbasp" ? 93.75e3 : 125e3);
        EXPECT_TRUE(bench.programmer->EnableProgramming());
        EXPECT_EQ(bench.programmer->ReadSignature(), (Signature{0x1E, 0x94, 0x03}));
    }
}

// The user's word for the clock counts over the fuses; from 12 MHz the rule is a sixth.
TEST(IspClockChoice, TheChipClockGivenCountsOverTheFuses)
{
    EmulatedChip chip = EmulatedChipFor(ChipModel::Atmega128);
    chip.fuseLow = 0xE0;  // an external clock, which a USBasp cannot know
    chip.pinsClockHz = 16e6;
    Bench bench("usbasp", ChipModel::Atmega128, chip);
    AutoIspClockOptions options;
    options.chipClockHz = 16e6;
    const AutoIspClock clock = ChooseIspClockByFuses(*bench.programmer, ChipModel::Atmega128, options);
    EXPECT_EQ(clock.status, Status::Changed);
    EXPECT_EQ(clock.chip.basis, ClockBasis::GivenByUser);
    EXPECT_EQ(clock.hz, 1.5e6);
    EXPECT_EQ(FastestIspClockFor(16e6), 16e6 / 6);
    EXPECT_EQ(FastestIspClockFor(11.0592e6), 11.0592e6 / 4);
}

}  // namespace
}  // namespace liron
