// The window runs a blocking device's transfers on its runner's worker thread while it paints;
// a serial port is opened on the window's thread and used from the worker. Arduino as ISP over
// the emulated sketch's pseudo-terminal, with the window's real runner, does every piece of
// work an AVR operation asks for.
#include "app/WindowTransferRunner.h"
#include "programmers/liron/EmulatedProgrammer.h"
#include "programmers/ProgrammerList.h"
#include "programmers/arduino/emulator/EmulatedArduinoIsp.h"
#include "support/RecordingStatusLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace liron {
namespace {

// A backend whose transfers may block, as a real one: the runner hands them to its worker.
class BlockingBackend final : public UsbBackend {
public:
    void Rescan(int) override {}
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t, std::uint16_t, FindFailure& failure) override
    {
        failure = FindFailure::NotFound;
        return nullptr;
    }
    std::vector<UsbPlace> ListProgrammers(std::uint16_t, std::uint16_t) override { return {}; }
    void ChooseProgrammer(std::optional<UsbPlace>) override {}
    bool TransfersBlock() const override { return true; }
    void Pause(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

TEST(SerialThroughTheWindowsRunner, EveryAvrOperationReachesTheChip)
{
    const ChipModel model = ChipModel::Atmega16;
    EmulatedArduinoIsp sketch(model, EmulatedChipFor(model));
    sketch.SetCommitMs(0);
    ASSERT_EQ(sketch.Start(), QString());
    BlockingBackend backend;
    testing::RecordingStatusLog log;
    testing::RecordingConnectionView view;
    ProgrammerLink link(backend, log, view);
    int paints = 0;
    WindowTransferRunner runner(backend, [&paints] { ++paints; });
    link.SetTransferRunner(&runner);
    link.ChooseSerialPort(sketch.PortName(), 0);
    link.SetSerialPorts(sketch.Ports());
    const std::unique_ptr<Programmer> programmer = MakeProgrammer(*ProgrammerNamed("arduino_as_isp"), link);

    programmer->Connect(false);
    ASSERT_EQ(link.State(), LinkState::Connected);
    programmer->ChipChosen(model);
    link.BeginOperation();
    ASSERT_TRUE(programmer->EnterProgramming(RefusalOrder::LeaveThenReport));
    const Signature signature = programmer->ReadSignature();
    EXPECT_EQ(signature, (Signature{0x1E, 0x94, 0x03}));
    programmer->ChipErase(model);
    const std::vector<std::uint8_t> page(128, 0x3C);
    programmer->WriteFlashPage(model, 0, 0x3F80, page);
    std::vector<std::uint8_t> read(128);
    programmer->ReadFlash(model, 0x3F80, read);
    EXPECT_EQ(read, page);
    programmer->WriteEepromByte(9, 0x99);
    std::vector<std::uint8_t> eeprom(16);
    programmer->ReadEeprom(model, 0, eeprom);
    EXPECT_EQ(eeprom[9], 0x99);
    programmer->WriteFuse(FuseByte::High, 0xD9);
    EXPECT_EQ(programmer->ReadFuse(FuseByte::High), 0xD9);
    programmer->WriteLockBits(0xFE);
    EXPECT_EQ(programmer->ReadLockBits(), 0xFE);
    programmer->LeaveProgrammingMode();
    link.EndOperation();
    programmer->Close();

    EXPECT_EQ(link.FailedTransfers(), 0);
    EXPECT_EQ(sketch.chip().fuseHigh, 0xD9);
    EXPECT_EQ(sketch.chip().lockBits, 0xFE);
}

}  // namespace
}  // namespace liron
