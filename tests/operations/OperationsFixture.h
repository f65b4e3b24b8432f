#pragma once

#include "programmers/liron/EmulatedProgrammer.h"
#include "link/ProgrammerLink.h"
#include "operations/MemoryOperations.h"
#include "programmers/liron/LironProgrammer.h"
#include "support/ChipModelPrinter.h"
#include "support/FaultyUsb.h"
#include "support/RecordingStatusLog.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <ostream>

namespace liron::testing {

class FakeProgress final : public ProgressIndicator {
public:
    void SetMinimum(int value) override { minimum = value; }
    void SetMaximum(int value) override { maximum = value; }
    void SetPosition(int value) override { positions.push_back(value); }

    int minimum = -1;
    int maximum = -1;
    std::vector<int> positions;
};

class FakeWindow final : public ImageView {
public:
    bool IsShown() const override { return shown; }
    void ShowImage() override
    {
        shown = true;
        ++shows;
    }

    bool shown = false;
    int shows = 0;
};

// The window as the operations see it, both parts; nested runs go straight to the operations,
// as the window's handlers do.
class FakeHost final : public MemoryOperationsHost, public WindowImageHost {
public:
    // MemoryOperationsHost
    ChipModel SelectedModel() const override { return model; }
    bool EraseBeforeWrite() const override { return eraseBeforeWrite; }
    bool VerifyAfterWrite() const override { return verifyAfterWrite; }
    ImageCoverage Coverage() const override { return coverage; }
    ProgressIndicator& FlashProgress() override { return flashBar; }
    ProgressIndicator& EepromProgress() override { return eepromBar; }
    void RunChipErase() override { operations->ChipErase(); }
    void RunFlashVerify() override { operations->FlashVerify(); }
    void RunEepromVerify() override { operations->EepromVerify(Area()); }
    EepromArea Area() const { return userArray ? EepromArea::UserArray : EepromArea::Eeprom; }
    void OperationFinished(OperationKind operation, const OperationOutcome& outcome) override
    {
        outcomes.emplace_back(operation, outcome);
    }
    // WindowImageHost
    QString FlashFileName() const override { return flashFileName; }
    QString EepromFileName() const override { return eepromFileName; }
    void SetEepromFileName(const QString& name) override { eepromFileName = name; }
    void SetOperationAvailable(OperationKind button, bool enabled) override { buttonChanges.emplace_back(button, enabled); }
    ImageView& FlashView() override { return flashWindow; }
    ImageView& EepromView() override { return eepromWindow; }
    void ShowErrorBox(const QString& message) override { errorBoxes.append(message); }

    MemoryOperations* operations = nullptr;
    ChipModel model = ChipModel::Ve4u1887;
    bool eraseBeforeWrite = false;
    bool verifyAfterWrite = false;
    bool userArray = false;
    ImageCoverage coverage = ImageCoverage::WholeMemory;
    QString flashFileName;
    QString eepromFileName;
    std::vector<std::pair<OperationKind, bool>> buttonChanges;
    FakeProgress flashBar;
    FakeProgress eepromBar;
    FakeWindow flashWindow;
    FakeWindow eepromWindow;
    QStringList errorBoxes;
    std::vector<std::pair<OperationKind, OperationOutcome>> outcomes;
};

// A status log that also keeps every line ever appended: the final clear of an operation
// hides the "ERR\n" lines of failed transfers.
class HistoryLog final : public StatusLog {
public:
    void Clear() override { lines.clear(); }
    void Append(const QString& line) override
    {
        lines.append(line);
        appended.append(line);
    }
    void SetColour(LogColour newColour) override { colour = newColour; }

    QStringList lines;
    QStringList appended;
    LogColour colour = LogColour::Black;
};

// One page as the programmer received it.
struct WrittenPage {
    std::uint8_t kind;
    int number;
    std::vector<std::uint8_t> bytes;
};
std::vector<WrittenPage> WrittenPages(const std::vector<CommandPacket>& sent);
// The command packets without the page data packets, each as its first bytes in hex ("AC53").
QStringList CommandHeads(const std::vector<CommandPacket>& sent, int bytes = 2);

class OperationsTest : public ::testing::Test {
protected:
    OperationsTest();

    // The programmer in the model's family mode, with the record and the log cleared.
    void Select(ChipModel model);
    // The image laid out for the model as an open would leave it, its flag cleared and its
    // window shown (so that writes do not read a file).
    void PrepareFlash(const std::function<std::uint8_t(std::uint32_t)>& byteAt);
    void PrepareEeprom(int size, const std::function<std::uint8_t(std::uint32_t)>& byteAt);
    std::vector<CommandPacket> Sent() const { return programmer.SentPackets(); }
    int ButtonChangesOf(OperationKind button) const;

    EmulatedProgrammer programmer;
    FaultyUsb usb{programmer};
    HistoryLog log;
    RecordingConnectionView view;
    ProgrammerLink link{usb, log, view};
    LironProgrammer liron{link};
    MemoryImages images;
    FakeHost host;
    MemoryOperations operations{liron, images, host, &host};
};

}  // namespace liron::testing
