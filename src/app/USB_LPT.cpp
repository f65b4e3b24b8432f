#include "app/USB_LPT.h"

#include "app/ConfigurationTab.h"
#include "app/ConnectionPictures.h"
#include "app/Controls.h"
#include "app/Dialogs.h"
#include "app/Gestures.h"
#include "app/HexBufferForm.h"
#include "app/MemoStatusLog.h"
#include "app/OperationScope.h"
#include "app/WindowTransferRunner.h"
#include "operations/ImageFileOperations.h"
#include "app/ProtectionTab.h"
#include "app/WidgetEvents.h"
#include "image/HexArray.h"
#include "programmers/ProgrammerList.h"

#include "Version.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QGestureEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSwipeGesture>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#ifdef _WIN32
#include <QDir>
#include <QFile>

#include <memory>
#endif

namespace liron {

namespace {

// A clock as the settings tab writes it: "2МГц", "62,5кГц", "93,75кГц".
QString ClockCaption(double hz)
{
    const auto [value, unit] = hz >= 1e6   ? std::pair(hz / 1e6, "МГц")
                               : hz >= 1e3 ? std::pair(hz / 1e3, "кГц")
                                           : std::pair(hz, "Гц");
    return QString::number(value, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')) + QString::fromUtf8(unit);
}

template <typename Widget>
Widget* Make(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QPoint& at)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    label->adjustSize();
    return label;
}

QCheckBox* MakeCaptionlessBox(QWidget* parent, const char* name, const QPoint& at)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->move(at);
    box->adjustSize();
    return box;
}

// Where LIRON_TRACE's packet lines go: standard error. A window on Windows has no console, so
// there they go to the file the variable names, or with LIRON_TRACE=1 to liron-trace.txt in
// the temporary folder, begun anew at each start.
std::function<void(const QString& line)> PacketTrace()
{
#ifdef _WIN32
    const QString named = qEnvironmentVariable("LIRON_TRACE");
    const QString path =
        named.isEmpty() || named == u"1" ? QDir(QDir::tempPath()).filePath(QStringLiteral("liron-trace.txt")) : named;
    auto file = std::make_shared<QFile>(path);
    if (file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return [file](const QString& line) {
            file->write(line.toUtf8() + "\r\n");
            file->flush();
        };
    }
#endif
    return [](const QString& line) { std::fprintf(stderr, "%s\n", qUtf8Printable(line)); };
}

}  // namespace

// A progress bar that, like the original control, clamps its position into its range.
class TForm1::BarIndicator final : public ProgressIndicator {
public:
    explicit BarIndicator(QProgressBar* bar) : bar_(bar) {}
    void SetMinimum(int minimum) override { bar_->setMinimum(minimum); }
    void SetMaximum(int maximum) override { bar_->setMaximum(maximum); }
    void SetPosition(int position) override
    {
        bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
    }

private:
    QProgressBar* bar_;
};

TForm1::TForm1(UsbBackend& backend, Dialogs& dialogs, WindowProgrammerOptions programmerOptions)
    : QWidget(nullptr), backend_(backend), dialogs_(dialogs), programmerOptions_(std::move(programmerOptions))
{
    chosenKind_ = programmerOptions_.given;
    chosenPort_ = programmerOptions_.givenPort;
    if (chosenKind_ == nullptr && programmerOptions_.remember) {
        chosenKind_ = remembered_.Kind();
        chosenPort_ = remembered_.Port();
        programmerOptions_.showChoice = programmerOptions_.showChoice || chosenKind_ != nullptr;
    }
    setObjectName(QStringLiteral("Form1"));
    BuildWindow();

    log_ = std::make_unique<MemoStatusLog>(Memo1);
    link_ = std::make_unique<ProgrammerLink>(backend_, *log_, *this);
    programmer_ = std::make_unique<ProgrammerSwitch>(*link_);
    transferRunner_ = std::make_unique<WindowTransferRunner>(backend_, [this] { KeepPainting(); });
    link_->SetTransferRunner(transferRunner_.get());
    // With LIRON_TRACE set, every packet is written down: a problem with a real programmer can
    // then be reported with its traffic.
    if (qEnvironmentVariableIsSet("LIRON_TRACE")) {
        link_->SetPacketTrace(PacketTrace());
    }
    OperationScope::DropInputWhileRunning([this] { link_->RequestStop(); });
    flashBar_ = std::make_unique<BarIndicator>(ProgressBar1);
    eepromBar_ = std::make_unique<BarIndicator>(ProgressBar2);

    configurationTab_ = new ConfigurationTab(*programmer_, *log_, [this] { return SelectedModel(); },
                                             [this] { return VerifyAfterWrite(); }, PageControl1);
    protectionTab_ = new ProtectionTab(*programmer_, *log_, [this] { return SelectedModel(); },
                                       [this] { return VerifyAfterWrite(); }, PageControl1);
    PageControl1->insertTab(2, configurationTab_, QStringLiteral("Конфигурация"));
    PageControl1->insertTab(3, protectionTab_, QStringLiteral("Защита памяти"));
    PageControl1->widget(2)->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->widget(3)->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->setCurrentIndex(0);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });

    // Construction steps: colours, centre, log, lists, options, texts, chip label, connect.
    SetTextColour(findChild<QLabel*>(QStringLiteral("Label21")), Colour::darkGray);
    SetTextColour(findChild<QLabel*>(QStringLiteral("Label22")), Colour::darkGray);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    log_->Clear();
    CheckBox11->hide();
    Label13->hide();
    FillLists();
    CheckBox9->setChecked(false);
    Label15->setText(ChipLabel(ChipModel::Ve4u1887));
    SpeedButton1->show();
    ConnectAttached(false);

    operations_ = std::make_unique<MemoryOperations>(*programmer_, images_, *this, this);
    form2_ = std::make_unique<TForm2>(images_.flash, this);
    form3_ = std::make_unique<TForm3>(images_.eeprom, this);
    connect(form2_.get(), &HexBufferForm::Dropped, this,
            [this](const QList<QUrl>& urls) { FileDrop(urls, MemoryKind::Flash); });
    connect(form3_.get(), &HexBufferForm::Dropped, this,
            [this](const QList<QUrl>& urls) { FileDrop(urls, MemoryKind::Eeprom); });

    // A file dropped anywhere on the window opens; no field takes it as text.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAcceptDrops(false);
    }
    setAcceptDrops(true);
}

TForm1::~TForm1()
{
    OperationScope::DropInputWhileRunning({});
    programmer_->Close();
}

void TForm1::BuildWindow()
{
    setWindowTitle(QStringLiteral("Программатор Лирон (версия %1)").arg(QLatin1String(kVersion)));
    setWindowIcon(QIcon(QStringLiteral(":/liron/liron.png")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(457, 321);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    setFont(font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    auto* panel = Make<QWidget>(this, "Panel1", QRect(0, 0, 457, 321));
    PageControl1 = Make<QTabWidget>(panel, "PageControl1", QRect(0, 9, 457, 220));
    PageControl1->setDocumentMode(true);
    PageControl1->tabBar()->setExpanding(false);
    PageControl1->addTab(BuildFlashTab(), QStringLiteral(" Flash"));
    PageControl1->addTab(BuildEepromTab(), QStringLiteral("EEPROM"));
    PageControl1->addTab(BuildSettingsTab(), QStringLiteral(" Установки "));
    PageControl1->tabBar()->setTabTextColor(0, Colour::clBlue);

    Label5 = MakeLabel(panel, "Label5", QStringLiteral("Микросхема:"), QPoint(8, 229));
    SetTextColour(Label5, Colour::clGray);
    Label15 = MakeLabel(panel, "Label15", QString(), QPoint(Label5->x() + Label5->width() + 6, 229));
    Label15->setMinimumWidth(120);
    SetTextColour(Label15, Colour::clMaroon);
    OnDoubleClick(Label5, [this] { Label5Click(); });

    Memo1 = Make<QPlainTextEdit>(panel, "Memo1", QRect(4, 246, 449, 72));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines wrap at word boundaries (a file name without spaces wherever it must): the
    // log has no horizontal scroll bar, and nothing it says may be cut off at its edge.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A narrower margin than Qt's 4 pixels keeps the longest lines of the operations on one line.
    Memo1->document()->setDocumentMargin(2);
    Memo1->setFont(font);

    grabGesture(Qt::SwipeGesture);
    Memo1->viewport()->grabGesture(Qt::SwipeGesture);
    Memo1->viewport()->installEventFilter(this);
}

QWidget* TForm1::BuildFlashTab()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("TabSheet1"));
    MakeLabel(page, "Label21", QStringLiteral("Имя файла"), QPoint(8, 8));
    Edit1 = Make<QLineEdit>(page, "Edit1", QRect(8, 26, 238, 22));
    Edit1->setReadOnly(true);
    Button1 = MakeButton(page, "Button1", QStringLiteral("Открыть"), QRect(252, 24, 64, 26));
    Button2 = MakeButton(page, "Button2", QStringLiteral("Сохранить"), QRect(320, 24, 74, 26));
    Button19 = MakeButton(page, "Button19", QStringLiteral("Буфер"), QRect(398, 24, 50, 26));
    MakeLabel(page, "Label22", QStringLiteral("Действия"), QPoint(8, 60));
    SpeedButton2 = Make<QToolButton>(page, "SpeedButton2", QRect(348, 54, 100, 22));
    SpeedButton2->setText(QStringLiteral("Сброс МК"));
    SpeedButton2->setAutoRaise(true);
    SetTextColour(SpeedButton2, Colour::clMaroon);
    Button3 = MakeButton(page, "Button3", QStringLiteral("Запись"), QRect(8, 80, 106, 28));
    Button4 = MakeButton(page, "Button4", QStringLiteral("Сравнение"), QRect(120, 80, 106, 28));
    Button5 = MakeButton(page, "Button5", QStringLiteral("Чтение"), QRect(232, 80, 106, 28));
    Button6 = MakeButton(page, "Button6", QStringLiteral("Стирание"), QRect(344, 80, 104, 28));
    SetTextColour(Button6, Colour::clBlack);
    ProgressBar1 = Make<QProgressBar>(page, "ProgressBar1", QRect(8, 120, 440, 18));
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button19, &QPushButton::clicked, this, [this] { Button19Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    return page;
}

QWidget* TForm1::BuildEepromTab()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("TabSheet2"));
    SetTextColour(MakeLabel(page, "Label4", QStringLiteral("Имя файла"), QPoint(8, 8)), Colour::clGray);
    Edit2 = Make<QLineEdit>(page, "Edit2", QRect(8, 26, 238, 22));
    Button7 = MakeButton(page, "Button7", QStringLiteral("Открыть"), QRect(252, 24, 64, 26));
    Button8 = MakeButton(page, "Button8", QStringLiteral("Сохранить"), QRect(320, 24, 74, 26));
    Button18 = MakeButton(page, "Button18", QStringLiteral("Буфер"), QRect(398, 24, 50, 26));
    SetTextColour(MakeLabel(page, "Label11", QStringLiteral("Действия"), QPoint(8, 60)), Colour::clGray);
    CheckBox11 = MakeCaptionlessBox(page, "CheckBox11", QPoint(280, 58));
    Label13 = MakeLabel(page, "Label13", QStringLiteral("Массив пользователя"), QPoint(300, 60));
    SetTextColour(Label13, Colour::clMaroon);
    Button9 = MakeButton(page, "Button9", QStringLiteral("Запись"), QRect(8, 80, 144, 28));
    Button10 = MakeButton(page, "Button10", QStringLiteral("Сравнение"), QRect(156, 80, 144, 28));
    Button11 = MakeButton(page, "Button11", QStringLiteral("Чтение"), QRect(304, 80, 144, 28));
    ProgressBar2 = Make<QProgressBar>(page, "ProgressBar2", QRect(8, 120, 440, 18));
    ProgressBar2->setValue(0);
    ProgressBar2->setTextVisible(false);

    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    connect(Button18, &QPushButton::clicked, this, [this] { Button18Click(); });
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
    OnClick(Label13, [this] { Label13Click(); });
    return page;
}

QWidget* TForm1::BuildSettingsTab()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("TabSheet5"));
    MakeLabel(page, "Label10", QStringLiteral("Выбор микросхемы:"), QPoint(8, 12));
    ComboBox7 = MakeList(page, "ComboBox7", QRect(130, 8, 150, 22));
    MakeLabel(page, "Label6", QStringLiteral("Частота ISP:"), QPoint(8, 40));
    ComboBox8 = MakeList(page, "ComboBox8", QRect(130, 36, 150, 22));
    MakeLabel(page, "Label9", QStringLiteral("Частота CLK:"), QPoint(8, 68));
    ComboBox9 = MakeList(page, "ComboBox9", QRect(130, 64, 150, 22));
    CheckBox9 = MakeCaptionlessBox(page, "CheckBox9", QPoint(8, 100));
    Label8 = MakeLabel(page, "Label8", QStringLiteral("Автоматический контроль после программирования"), QPoint(28, 102));
    CheckBox10 = MakeCaptionlessBox(page, "CheckBox10", QPoint(8, 124));
    Label12 = MakeLabel(page, "Label12", QStringLiteral("Стирание перед записью"), QPoint(28, 126));
    SpeedButton1 = Make<QToolButton>(page, "SpeedButton1", QRect(372, 8, 64, 64));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolTip(QStringLiteral("Подключить"));
    SpeedButton1->setIconSize(QSize(48, 48));
    SpeedButton1->setIcon(QIcon(ConnectionPicture(0)));

    connect(ComboBox7, &QComboBox::activated, this, [this] {
        emit ChipChosen(SelectedModel());
        ComboBox7Change();
    });
    connect(ComboBox8, &QComboBox::activated, this, [this] { ComboBox8Change(); });
    connect(ComboBox9, &QComboBox::activated, this, [this] { ComboBox9Change(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    OnClick(Label8, [this] { Label8Click(); });
    OnClick(Label12, [this] { Label12Click(); });
    return page;
}

void TForm1::FillLists()
{
    for (const ChipModel model : kChipModels) {
        ComboBox7->addItem(ListText(model));
    }
    ComboBox7->setCurrentIndex(0);
    FillIspClockList();
    for (const ClockEntry& clock : kTargetClocks) {
        ComboBox9->addItem(QString::fromUtf8(clock.text));
    }
    ComboBox9->setCurrentIndex(ClocksOf(Family::Avr).targetIndex);
}

void TForm1::FillIspClockList()
{
    QStringList captions;
    for (const double hz : programmer_->IspClockSettings()) {
        captions << ClockCaption(hz);
    }
    QStringList shown;
    for (int index = 0; index < ComboBox8->count(); ++index) {
        shown << ComboBox8->itemText(index);
    }
    if (captions == shown) {
        return;
    }
    ComboBox8->clear();
    ComboBox8->addItems(captions);
    // The setting a connection makes: the list's entry until a chip or the user chooses another.
    ComboBox8->setCurrentIndex(IspClockEntry(*programmer_, IspClockHz(kConnectIspClock)));
}

void TForm1::KeepPainting()
{
    // During a run user input is taken from the queue and dropped (Esc asks for a stop);
    // outside one, it waits for the event loop.
    QCoreApplication::processEvents(OperationScope::Running() ? QEventLoop::AllEvents
                                                              : QEventLoop::ExcludeUserInputEvents);
}

// --- Tabs, gestures, closing ---------------------------------------------------------------

void TForm1::PageControl1Change()
{
    log_->SetColour(LogColour::Black);
    log_->Clear();
    form2_->hide();
    form3_->hide();
}

void TForm1::FormGesture(const QString& name)
{
    RunGestureAction(ActionOfGesture(name));
}

void TForm1::RunGestureAction(GestureAction action)
{
    const int last = PageControl1->count() - 1;
    switch (action) {
    case GestureAction::TabLeft:
        PageControl1Change();
        PageControl1->setCurrentIndex(std::max(0, PageControl1->currentIndex() - 1));
        break;
    case GestureAction::TabRight:
        PageControl1Change();
        PageControl1->setCurrentIndex(std::min(last, PageControl1->currentIndex() + 1));
        break;
    case GestureAction::FirstTab:
        PageControl1Change();
        PageControl1->setCurrentIndex(0);
        break;
    case GestureAction::LastTab:
        PageControl1Change();
        PageControl1->setCurrentIndex(last);
        break;
    case GestureAction::Minimise:
        showMinimized();
        break;
    case GestureAction::Close:
        close();
        break;
    case GestureAction::None:
        break;
    }
}

void TForm1::OnSwipe(QEvent* event, GestureSource source)
{
    auto* gestures = static_cast<QGestureEvent*>(event);
    auto* swipe = static_cast<QSwipeGesture*>(gestures->gesture(Qt::SwipeGesture));
    if (swipe == nullptr || swipe->state() != Qt::GestureFinished) {
        return;
    }
    const auto horizontal = swipe->horizontalDirection() == QSwipeGesture::Left    ? SwipeHorizontal::Left
                            : swipe->horizontalDirection() == QSwipeGesture::Right ? SwipeHorizontal::Right
                                                                                   : SwipeHorizontal::None;
    const auto vertical = swipe->verticalDirection() == QSwipeGesture::Up     ? SwipeVertical::Up
                          : swipe->verticalDirection() == QSwipeGesture::Down ? SwipeVertical::Down
                                                                              : SwipeVertical::None;
    const std::optional<QString> name = GestureName(horizontal, vertical);
    if (!name) {
        dialogs_.ShowMessage(this, kUnknownGestureText);
    } else if (Recognises(source, *name)) {
        FormGesture(*name);
    }
}

bool TForm1::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        OnSwipe(event, GestureSource::Window);
        return false;  // not marked as handled
    }
    return QWidget::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        OnSwipe(event, GestureSource::StatusLog);
        // Kept from the window, which grabs swipes too and would act on it a second time.
        static_cast<QGestureEvent*>(event)->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (OperationScope::Running()) {
        // The operation stops after its current transfer; the window closes when its handler ends.
        link_->RequestStop();
        event->ignore();
        QPointer<TForm1> self(this);
        OperationScope::WhenFinished([self] {
            if (self) {
                self->close();
            }
        });
        return;
    }
    form2_->close();
    form3_->close();
    event->accept();
}

// --- Connection and settings -----------------------------------------------------------------

void TForm1::ShowProgrammerFound(bool programmerFound)
{
    pictureIndex_ = programmerFound ? 1 : 0;
    SpeedButton1->setIcon(QIcon(ConnectionPicture(pictureIndex_)));
}

void TForm1::ShowErrorBox(const QString& message)
{
    dialogs_.ShowError(this, message);
}

void TForm1::ConnectAttached(bool reconnect)
{
    if (chosenKind_ != nullptr) {
        const bool otherPort = chosenKind_->OnSerialPort() && link_->SerialPortName() != chosenPort_;
        if (chosenKind_ != &programmer_->Chosen() || otherPort) {
            // The programmer left is let go and its device or port closed, as when the window
            // closes: a board's port stays free for another program.
            programmer_->Close();
        }
        programmer_->Choose(*chosenKind_);
    } else {
        programmer_->ChooseAttached(backend_);
    }
    if (programmerOptions_.showChoice || OtherProgrammerPossible()) {
        ShowProgrammerChoice();
    } else if (ProgrammerList != nullptr) {
        // Hidden, the lists keep their entries for when another programmer is back.
        for (QWidget* widget : std::initializer_list<QWidget*>{ProgrammerLabel, ProgrammerList, PortList}) {
            widget->hide();
        }
    }
    if (programmer_->Chosen().OnSerialPort()) {
        // The port chosen, or the first that could be one; at the programmer's own baud rate.
        link_->ChooseSerialPort(chosenPort_, 0);
    }
    programmer_->Connect(reconnect);
    FillIspClockList();
    // A disabled control keeps its entry for the programmer that has it.
    ComboBox9->setEnabled(TargetClockChoosable(SelectedModel(), *programmer_));
    SpeedButton2->setEnabled(programmer_->Abilities().targetReset);
}

void TForm1::SpeedButton1Click()
{
    OperationScope running;
    ConnectAttached(true);
    if (link_->connected()) {
        ComboBox7Change();
    }
}

bool TForm1::OtherProgrammerPossible()
{
    try {
        // The bus as ChooseAttached has just scanned it.
        for (const AttachedProgrammer& attached : AttachedProgrammers(backend_)) {
            if (attached.entry != &DefaultProgrammer()) {
                return true;
            }
        }
    } catch (const std::exception&) {
        // A bus that cannot be read offers nothing; the connect says why.
    }
    const std::span<const ProgrammerEntry> kinds = Programmers();
    return std::any_of(kinds.begin(), kinds.end(), [this](const ProgrammerEntry& entry) {
        return entry.OnSerialPort() && !SerialPortsOf(entry).isEmpty();
    });
}

QStringList TForm1::SerialPortsOf(const ProgrammerEntry& entry) const
{
    return programmerOptions_.serialPorts ? programmerOptions_.serialPorts(entry) : QStringList();
}

void TForm1::ShowProgrammerChoice()
{
    auto* page = findChild<QWidget*>(QStringLiteral("TabSheet5"));
    if (ProgrammerList == nullptr) {
        // Below the tab's own controls, which keep their places.
        ProgrammerLabel = MakeLabel(page, "ProgrammerLabel", QStringLiteral("Программатор:"), QPoint(8, 160));
        ProgrammerList = MakeList(page, "ProgrammerList", QRect(130, 156, 150, 22));
        for (const ProgrammerEntry& entry : Programmers()) {
            ProgrammerList->addItem(QString::fromUtf8(entry.windowName));
        }
        PortList = Make<QComboBox>(page, "PortList", QRect(286, 156, 162, 22));
        // A port the system does not list as a programmer's can still be typed.
        PortList->setEditable(true);
#ifdef _WIN32
        PortList->lineEdit()->setPlaceholderText(QStringLiteral("COM3"));
#else
        PortList->lineEdit()->setPlaceholderText(QStringLiteral("/dev/ttyACM0"));
#endif
        for (QWidget* widget : std::initializer_list<QWidget*>{ProgrammerLabel, ProgrammerList, PortList}) {
            widget->setAcceptDrops(false);
        }
        connect(ProgrammerList, &QComboBox::activated, this, [this] { ProgrammerListChange(); });
        connect(PortList, &QComboBox::activated, this, [this] { PortListChange(); });
    }
    ProgrammerLabel->show();
    ProgrammerList->show();
    const ProgrammerEntry& driven = programmer_->Chosen();
    ProgrammerList->setCurrentIndex(static_cast<int>(&driven - Programmers().data()));
    const bool serial = driven.OnSerialPort();
    if (serial) {
        QStringList ports = SerialPortsOf(driven);
        if (chosenPort_.isEmpty() && !ports.isEmpty()) {
            chosenPort_ = ports.front();
        }
        if (!chosenPort_.isEmpty() && !ports.contains(chosenPort_)) {
            ports.append(chosenPort_);
        }
        PortList->clear();
        PortList->addItems(ports);
        PortList->setCurrentIndex(static_cast<int>(ports.indexOf(chosenPort_)));
    }
    PortList->setVisible(serial);
}

void TForm1::ProgrammerListChange()
{
    const std::span<const ProgrammerEntry> kinds = Programmers();
    const int index = ProgrammerList->currentIndex();
    if (index < 0 || index >= static_cast<int>(kinds.size())) {
        return;
    }
    chosenKind_ = &kinds[static_cast<std::size_t>(index)];
    // The user's choice stays offered, whatever is attached at the next connect.
    programmerOptions_.showChoice = true;
    SpeedButton1Click();
    // After the connect, which takes the first port that could be one when none was chosen.
    if (programmerOptions_.remember) {
        remembered_.Remember(*chosenKind_, chosenPort_);
    }
}

void TForm1::PortListChange()
{
    chosenKind_ = &programmer_->Chosen();
    chosenPort_ = PortList->currentText();
    programmerOptions_.showChoice = true;
    SpeedButton1Click();
    if (programmerOptions_.remember) {
        remembered_.Remember(*chosenKind_, chosenPort_);
    }
}

void TForm1::SpeedButton2Click()
{
    OperationScope running;
    programmer_->ResetTarget();
}

void TForm1::ComboBox7Change()
{
    OperationScope running;
    SelectChip(ChipModelAt(ComboBox7->currentIndex()), *programmer_, *this);
}

void TForm1::ComboBox8Change()
{
    OperationScope running;
    if (!link_->RequireConnected()) {
        return;
    }
    const std::vector<double> settings = programmer_->IspClockSettings();
    const int index = ComboBox8->currentIndex();
    if (index >= 0 && index < static_cast<int>(settings.size())) {
        programmer_->SetIspClock(settings[static_cast<std::size_t>(index)]);
    }
}

void TForm1::ComboBox9Change()
{
    OperationScope running;
    if (!link_->RequireConnected()) {
        return;
    }
    const int index = ComboBox9->currentIndex();
    if (index >= 0 && index < static_cast<int>(kTargetClocks.size())) {
        programmer_->SetTargetClock(TargetClockHz(index));
    }
}

void TForm1::Label8Click() { CheckBox9->click(); }
void TForm1::Label12Click() { CheckBox10->click(); }
void TForm1::Label13Click() { CheckBox11->click(); }

void TForm1::ShowUserArrayOption(bool shown)
{
    CheckBox11->setVisible(shown);
    Label13->setVisible(shown);
}

void TForm1::SetChipLabel(const QString& label) { Label15->setText(label); }

void TForm1::LayoutProtectionTab(Family family) { protectionTab_->LayoutProtectionTab(family); }

void TForm1::LayoutConfigurationTab(ChipModel model) { configurationTab_->LayoutConfigurationTab(model); }

void TForm1::SetIspClockList(int index, bool enabled)
{
    if (index >= 0) {
        ComboBox8->setCurrentIndex(index);
    }
    ComboBox8->setEnabled(enabled);
}

void TForm1::SetTargetClockList(int index, bool enabled)
{
    if (index >= 0) {
        ComboBox9->setCurrentIndex(index);
    }
    ComboBox9->setEnabled(enabled);
}

bool TForm1::ClockListsLocked() const { return !ComboBox8->isEnabled(); }

// --- Memory operations ---------------------------------------------------------------------

ChipModel TForm1::SelectedModel() const { return ChipModelAt(ComboBox7->currentIndex()); }
bool TForm1::EraseBeforeWrite() const { return CheckBox10->isChecked(); }
bool TForm1::VerifyAfterWrite() const { return CheckBox9->isChecked(); }
EepromArea TForm1::SelectedEepromArea() const
{
    return CheckBox11->isChecked() ? EepromArea::UserArray : EepromArea::Eeprom;
}
QString TForm1::FlashFileName() const { return Edit1->text(); }
QString TForm1::EepromFileName() const { return Edit2->text(); }
void TForm1::SetEepromFileName(const QString& name) { Edit2->setText(name); }
ProgressIndicator& TForm1::FlashProgress() { return *flashBar_; }
ProgressIndicator& TForm1::EepromProgress() { return *eepromBar_; }
// The window's own way of showing a verify or a read: the EEPROM verify labels the grid's
// rows (the Flash verify leaves the labels as they are), a Flash read shows blank cells until
// the chip's bytes arrive, and the user array's bar shows its one block as done on a verify.
void TForm1::BlocksExpected(const BlockTransfer& transfer)
{
    if (transfer.operation == OperationKind::EepromVerify) {
        transfer.image.LabelRows(transfer.rows);
    }
}

void TForm1::BlocksArriving(const BlockTransfer& transfer)
{
    if (transfer.operation == OperationKind::FlashRead) {
        transfer.image.FillRows(transfer.rows, QStringLiteral("FF"));
    }
}

void TForm1::BlockArrived(const BlockTransfer& transfer, int index)
{
    const bool userArrayVerify = transfer.userArray && transfer.operation == OperationKind::EepromVerify;
    transfer.progress.SetPosition(userArrayVerify ? index + 1 : index);
}

ImageView& TForm1::FlashView() { return *form2_; }
ImageView& TForm1::EepromView() { return *form3_; }

void TForm1::SetOperationAvailable(OperationKind button, bool enabled)
{
    QPushButton* target = nullptr;
    switch (button) {
    case OperationKind::FlashWrite:
        target = Button3;
        break;
    case OperationKind::FlashVerify:
        target = Button4;
        break;
    case OperationKind::FlashRead:
        target = Button5;
        break;
    case OperationKind::ChipErase:
        target = Button6;
        break;
    case OperationKind::EepromWrite:
        target = Button9;
        break;
    case OperationKind::EepromVerify:
        target = Button10;
        break;
    case OperationKind::EepromRead:
        target = Button11;
        break;
    }
    target->setEnabled(enabled);
}

void TForm1::Button3Click()
{
    OperationScope running;
    operations_->FlashWrite();
}

void TForm1::Button4Click()
{
    OperationScope running;
    operations_->FlashVerify();
}

void TForm1::Button5Click()
{
    OperationScope running;
    operations_->FlashRead();
}

void TForm1::Button6Click()
{
    OperationScope running;
    operations_->ChipErase();
}

void TForm1::Button9Click()
{
    OperationScope running;
    operations_->EepromWrite(SelectedEepromArea());
}

void TForm1::Button10Click()
{
    OperationScope running;
    operations_->EepromVerify(SelectedEepromArea());
}

void TForm1::Button11Click()
{
    OperationScope running;
    operations_->EepromRead(SelectedEepromArea());
}

void TForm1::Label5Click()
{
    OperationScope running;
    operations_->SignatureRead();
}

void TForm1::Button19Click()
{
    Button19->setEnabled(false);
    form2_->Toggle();
    Button19->setEnabled(true);
}

void TForm1::Button18Click()
{
    Button18->setEnabled(false);
    form3_->Toggle();
    Button18->setEnabled(true);
}

// --- Files -----------------------------------------------------------------------------------

void TForm1::Button1Click() { OpenImageFile(MemoryKind::Flash); }
void TForm1::Button7Click() { OpenImageFile(MemoryKind::Eeprom); }
void TForm1::Button2Click() { SaveImageFile(MemoryKind::Flash); }
void TForm1::Button8Click() { SaveImageFile(MemoryKind::Eeprom); }

void TForm1::OpenImageFile(MemoryKind memory)
{
    OpenImageFile(memory, [this, memory] {
        return dialogs_.OpenFileName(this, OpenFilter(memory), folders_.Folder(memory));
    });
}

void TForm1::OpenImageFile(MemoryKind memory, const std::function<QString()>& chooseName)
{
    OperationScope running;
    const bool flash = memory == MemoryKind::Flash;
    HexBufferForm& window = flash ? *form2_ : *form3_;
    QPushButton* button = flash ? Button1 : Button7;
    QLineEdit* nameField = flash ? Edit1 : Edit2;
    const ChipModel model = SelectedModel();
    if (!IsValidModel(model)) {
        return;
    }
    window.hide();
    button->setEnabled(false);
    const ImageFileTarget target = FileTargetFor(memory, model, SelectedEepromArea() == EepromArea::UserArray, images_);
    PrepareForOpen(target);

    const QString name = chooseName();
    if (name.isEmpty()) {
        log_->Clear();
        log_->Append(kNoFileChosenLine);
    } else {
        folders_.Remember(memory, name);
        if (ReadChosenFile(target, name, *log_, [this](const QString& message) { ShowErrorBox(message); })
            == OpenResult::Loaded) {
            nameField->setText(name);
            window.ShowBesideMainWindow();
            (flash ? images_.flashArrayEmpty : images_.eepromArrayEmpty) = false;
        }
    }
    button->setEnabled(true);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // Whatever is dragged is taken, so that a drop the window cannot open is told in the log.
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    FileDrop(event->mimeData()->urls(), std::nullopt);
}

void TForm1::FileDrop(const QList<QUrl>& urls, std::optional<MemoryKind> buffer)
{
    const DroppedFile dropped = DroppedFileOf(urls);
    if (dropped.fileName.isEmpty()) {
        log_->Clear();
        log_->Append(dropped.refusalLine);
        return;
    }
    const MemoryKind tabMemory = PageControl1->currentIndex() == 1 ? MemoryKind::Eeprom : MemoryKind::Flash;
    const MemoryKind memory = buffer.value_or(DropMemory(dropped.fileName, tabMemory));
    // The tab of that memory comes forward: its name field and buttons are what the user needs next.
    const int tab = memory == MemoryKind::Flash ? 0 : 1;
    if (PageControl1->currentIndex() != tab) {
        PageControl1->setCurrentIndex(tab);
    }
    OpenImageFile(memory, [&dropped] { return dropped.fileName; });
}

void TForm1::SaveImageFile(MemoryKind memory)
{
    OperationScope running;
    QPushButton* button = memory == MemoryKind::Flash ? Button2 : Button8;
    const ChipModel model = SelectedModel();
    if (!IsValidModel(model)) {
        return;
    }
    button->setEnabled(false);
    const QString name = dialogs_.SaveFileName(this, kSaveFilter, folders_.Folder(memory));
    log_->Clear();
    if (name.isEmpty()) {
        log_->Append(kNoFileChosenLine);
    } else {
        folders_.Remember(memory, name);
        liron::SaveImageFile(FileTargetFor(memory, model, SelectedEepromArea() == EepromArea::UserArray, images_), name, *log_);
    }
    button->setEnabled(true);
}

}  // namespace liron
