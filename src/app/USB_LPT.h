#pragma once

#include "app/FileFolders.h"
#include "app/ChipLayout.h"
#include "app/RememberedProgrammer.h"
#include "image/ImageFiles.h"
#include "link/ProgrammerLink.h"
#include "operations/MemoryOperations.h"
#include "operations/OperationHost.h"
#include "programmers/ProgrammerSwitch.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace liron {

class ConfigurationTab;
class Dialogs;
class HexBufferForm;
class MemoStatusLog;
class ProtectionTab;
class UsbBackend;
enum class GestureAction;
enum class GestureSource;

// Which programmer the window drives at start, and where the choice between them comes from.
struct WindowProgrammerOptions {
    // The kind the run drives (--programmer, an emulated programmer) and its port: taken before
    // a remembered choice; none: the remembered one, or else the one attached.
    const ProgrammerEntry* given = nullptr;
    QString givenPort;
    // The programmer list is shown from the start (--programmer given).
    bool showChoice = false;
    // The last choice is read and kept in the user's settings; not for an emulated run, whose
    // programmer and port are not the user's.
    bool remember = true;
    // The serial ports that could be a programmer of the row, found without opening any (opening
    // one may reset the board behind it); none when not set.
    std::function<QStringList(const ProgrammerEntry&)> serialPorts;
};

// The main window: five tabs, the chip line and the status log. It owns all state and binds
// each control to the operations below it.
class TForm1 final : public QWidget,
                     public ConnectionView,
                     public ChipSelectionView,
                     public MemoryOperationsHost,
                     public WindowImageHost {
    Q_OBJECT
public:
    // The window opens the programmer while it is constructed; then it creates the two
    // hidden buffer windows.
    TForm1(UsbBackend& backend, Dialogs& dialogs, WindowProgrammerOptions programmerOptions = {});
    ~TForm1() override;

    // --- Handlers ----------------------------------------------------------------------
    void PageControl1Change();
    void FormGesture(const QString& name);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ComboBox7Change();
    void ComboBox8Change();
    void ComboBox9Change();
    void Button1Click();   // open Flash file
    void Button2Click();   // save Flash file
    void Button3Click();   // Flash write
    void Button4Click();   // Flash verify
    void Button5Click();   // Flash read
    void Button6Click();   // chip erase
    void Button7Click();   // open EEPROM file
    void Button8Click();   // save EEPROM file
    void Button9Click();   // EEPROM write
    void Button10Click();  // EEPROM verify
    void Button11Click();  // EEPROM read
    void Button18Click();  // EEPROM buffer window
    void Button19Click();  // Flash buffer window
    void Label5Click();    // double click: signature read
    void Label8Click();
    void Label12Click();
    void Label13Click();
    void ProgrammerListChange();
    void PortListChange();
    // A drop on the main window (no buffer) or on a buffer window: opens the one file it names
    // as an open would, into the buffer's memory, or else by DropMemory for the current tab.
    void FileDrop(const QList<QUrl>& urls, std::optional<MemoryKind> buffer);

    // --- State the tests and the front end look at ---------------------------------------
    ProgrammerLink& Link() { return *link_; }
    const ProgrammerEntry& ChosenProgrammer() const { return programmer_->Chosen(); }
    MemoStatusLog& Log() { return *log_; }
    MemoryImages& Images() { return images_; }
    HexBufferForm& Form2() { return *form2_; }
    HexBufferForm& Form3() { return *form3_; }
    int ConnectionPictureIndex() const { return pictureIndex_; }

    // ConnectionView (and WindowImageHost: the same error box)
    void ShowProgrammerFound(bool programmerFound) override;
    void ShowErrorBox(const QString& message) override;

    // ChipSelectionView
    void ShowUserArrayOption(bool shown) override;
    void SetChipLabel(const QString& label) override;
    void LayoutProtectionTab(Family family) override;
    void LayoutConfigurationTab(ChipModel model) override;
    void SetIspClockList(int index, bool enabled) override;
    void SetTargetClockList(int index, bool enabled) override;
    bool ClockListsLocked() const override;

    // MemoryOperationsHost
    ChipModel SelectedModel() const override;
    bool EraseBeforeWrite() const override;
    bool VerifyAfterWrite() const override;
    // "Массив пользователя": the EEPROM tab's operations work on the user array.
    EepromArea SelectedEepromArea() const;
    ProgressIndicator& FlashProgress() override;
    ProgressIndicator& EepromProgress() override;
    void BlocksExpected(const BlockTransfer& transfer) override;
    void BlocksArriving(const BlockTransfer& transfer) override;
    void BlockArrived(const BlockTransfer& transfer, int index) override;
    void RunChipErase() override { Button6Click(); }
    void RunFlashVerify() override { Button4Click(); }
    void RunEepromVerify() override { Button10Click(); }

    // WindowImageHost
    QString FlashFileName() const override;
    QString EepromFileName() const override;
    void SetEepromFileName(const QString& name) override;
    void SetOperationAvailable(OperationKind button, bool enabled) override;
    ImageView& FlashView() override;
    ImageView& EepromView() override;

signals:
    // The user chose an entry of the chip list (not a reconnect, which selects the chip again);
    // sent before the choice reaches the programmer, so that an emulated socket can take the
    // model's chip first.
    void ChipChosen(liron::ChipModel model);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class BarIndicator;

    void BuildWindow();
    QWidget* BuildFlashTab();
    QWidget* BuildEepromTab();
    QWidget* BuildSettingsTab();
    void FillLists();
    // Shows the attached programmer's own ISP clock settings, when they are not shown already.
    void FillIspClockList();
    void KeepPainting();
    // Connects to the kind of programmer attached (the Liron programmer first) and offers
    // only the controls it has.
    void ConnectAttached(bool reconnect);
    // Whether a programmer other than the default one could be there: another kind attached, or
    // a serial port that could be a programmer of a row.
    bool OtherProgrammerPossible();
    // The programmer and port lists, made the first time they are needed, showing the kind
    // driven now; the port list only for a kind on a serial port.
    void ShowProgrammerChoice();
    QStringList SerialPortsOf(const ProgrammerEntry& entry) const;
    void RunGestureAction(GestureAction action);
    void OnSwipe(QEvent* event, GestureSource source);
    // The open button: the dialog chooses the name.
    void OpenImageFile(MemoryKind memory);
    // An open of the file `chooseName` gives once the image is prepared; empty: none chosen.
    void OpenImageFile(MemoryKind memory, const std::function<QString()>& chooseName);
    void SaveImageFile(MemoryKind memory);

    UsbBackend& backend_;
    Dialogs& dialogs_;
    FileFolders folders_;
    WindowProgrammerOptions programmerOptions_;
    RememberedProgrammer remembered_;
    // The kind the user chose (or the run was given, or was remembered); none: the one attached.
    const ProgrammerEntry* chosenKind_ = nullptr;
    QString chosenPort_;
    MemoryImages images_;

    QTabWidget* PageControl1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label15 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    // Flash tab
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button19 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // EEPROM tab
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button18 = nullptr;
    QCheckBox* CheckBox11 = nullptr;
    QLabel* Label13 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button10 = nullptr;
    QPushButton* Button11 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    // Configuration and protection tabs
    ConfigurationTab* configurationTab_ = nullptr;
    ProtectionTab* protectionTab_ = nullptr;
    // Settings tab
    QComboBox* ComboBox7 = nullptr;
    QComboBox* ComboBox8 = nullptr;
    QComboBox* ComboBox9 = nullptr;
    QCheckBox* CheckBox9 = nullptr;
    QLabel* Label8 = nullptr;
    QCheckBox* CheckBox10 = nullptr;
    QLabel* Label12 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    // Made only once more than the default programmer is possible.
    QLabel* ProgrammerLabel = nullptr;
    QComboBox* ProgrammerList = nullptr;
    QComboBox* PortList = nullptr;

    std::unique_ptr<MemoStatusLog> log_;
    std::unique_ptr<TransferRunner> transferRunner_;
    std::unique_ptr<ProgrammerLink> link_;
    std::unique_ptr<ProgrammerSwitch> programmer_;
    std::unique_ptr<BarIndicator> flashBar_;
    std::unique_ptr<BarIndicator> eepromBar_;
    std::unique_ptr<MemoryOperations> operations_;
    std::unique_ptr<HexBufferForm> form2_;
    std::unique_ptr<HexBufferForm> form3_;
    int pictureIndex_ = 0;
};

}  // namespace liron
