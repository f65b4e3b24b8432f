#include "app/ProtectionTab.h"

#include "app/Controls.h"
#include "app/OperationScope.h"
#include "app/WidgetEvents.h"
#include "config/LockOperations.h"
#include "programmers/Programmer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace liron {

namespace {

constexpr int kListWidth = 425;
constexpr int kRowHeight = 20;
constexpr int kButtonWidth = 105;
constexpr int kButtonHeight = 25;

QComboBox* MakeLockList(QWidget* parent, const char* name, int top, ListEntries entries)
{
    QComboBox* list = MakeList(parent, name, QRect(8, top, kListWidth, kRowHeight));
    for (const ListEntry& entry : entries) {
        list->addItem(QString::fromUtf8(entry.text));
    }
    return list;
}

QPushButton* MakeOperationButton(QWidget* parent, const char* name, const char* caption, int left)
{
    return MakeButton(parent, name, QString::fromUtf8(caption), QRect(left, 150, kButtonWidth, kButtonHeight));
}

}  // namespace

ProtectionTab::ProtectionTab(Programmer& programmer, StatusLog&, std::function<ChipModel()> model,
                             std::function<bool()> verifyAfterWrite, QWidget* parent)
    : QWidget(parent), programmer_(programmer), model_(std::move(model)), verifyAfterWrite_(std::move(verifyAfterWrite))
{
    setObjectName(QStringLiteral("Panel7"));

    Label1 = new QLabel(QStringLiteral("Значение байта:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(256, 14, 104, 16);
    Edit6 = new QLineEdit(this);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    Edit6->setGeometry(360, 12, 73, kRowHeight);
    // The field is a display: what the user types there is kept but never applied.
    connect(Edit6, &QLineEdit::textEdited, this, [this](const QString& text) { state_.byteText = text; });

    ComboBox4 = MakeLockList(this, "ComboBox4", 39, {});
    ComboBox5 = MakeLockList(this, "ComboBox5", 64, kApplicationProtections);
    ComboBox6 = MakeLockList(this, "ComboBox6", 89, kBootProtections);
    connect(ComboBox4, &QComboBox::activated, this,
            [this](int index) { ListChosen(&LockEditorState::lockModeEntry, index); });
    connect(ComboBox5, &QComboBox::activated, this,
            [this](int index) { ListChosen(&LockEditorState::applicationEntry, index); });
    connect(ComboBox6, &QComboBox::activated, this,
            [this](int index) { ListChosen(&LockEditorState::bootEntry, index); });

    CheckBox8 = new QCheckBox(this);
    CheckBox8->setObjectName(QStringLiteral("CheckBox8"));
    CheckBox8->setGeometry(8, 116, 17, 17);
    SetTextColour(CheckBox8, Colour::clMaroon);
    Label27 = new QLabel(QStringLiteral("Разрешение записи"), this);
    Label27->setObjectName(QStringLiteral("Label27"));
    Label27->setGeometry(25, 118, 200, 16);
    SetTextColour(Label27, Colour::clMaroon);
    connect(CheckBox8, &QCheckBox::clicked, this, [this](bool checked) {
        state_.writePermission = checked;
        CheckBox8Click();
    });
    OnClick(Label27, [this] { Label27Click(); });

    Button15 = MakeOperationButton(this, "Button15", "Запись", 8);
    Button16 = MakeOperationButton(this, "Button16", "Сравнение", 157);
    Button17 = MakeOperationButton(this, "Button17", "Чтение", 328);
    connect(Button15, &QPushButton::clicked, this, [this] { Button15Click(); });
    connect(Button16, &QPushButton::clicked, this, [this] { Button16Click(); });
    connect(Button17, &QPushButton::clicked, this, [this] { Button17Click(); });

    Render();
}

void ProtectionTab::LayoutProtectionTab(Family family)
{
    liron::LayoutProtectionTab(family, state_);
    // The field shows the byte the lists now compose, not one read for another layout.
    liron::ShowLockByte(state_);
    Render();
}

void ProtectionTab::ListChosen(int LockEditorState::*entry, int index)
{
    state_.*entry = index;
    liron::ShowLockByte(state_);
    Render();
}

void ProtectionTab::CheckBox8Click()
{
    liron::FollowWritePermission(state_);
    Render();
}

void ProtectionTab::Label27Click()
{
    liron::ToggleWritePermission(state_);
    Render();
}

void ProtectionTab::Button15Click()
{
    const OperationScope running;
    Button15->setEnabled(false);
    LockWrite(programmer_, state_, *this);
    liron::ShowLockByte(state_);  // the field shows the byte the write composed
    Render();
}

void ProtectionTab::Button16Click()
{
    const OperationScope running;
    Button16->setEnabled(false);
    LockVerify(programmer_, state_, *this);
    Button16->setEnabled(true);
}

void ProtectionTab::Button17Click()
{
    const OperationScope running;
    Button17->setEnabled(false);
    LockRead(programmer_, state_, *this);
    Button17->setEnabled(true);
    Render();
}

void ProtectionTab::Render()
{
    if (loadedLockList_ != state_.lockList) {
        ComboBox4->clear();
        for (const ListEntry& entry : LockModeEntries(state_.lockList)) {
            ComboBox4->addItem(QString::fromUtf8(entry.text));
        }
        loadedLockList_ = state_.lockList;
    }
    ComboBox4->setCurrentIndex(state_.lockModeEntry);
    ComboBox5->setCurrentIndex(state_.applicationEntry);
    ComboBox6->setCurrentIndex(state_.bootEntry);
    ComboBox5->setVisible(state_.applicationAndBootShown);
    ComboBox6->setVisible(state_.applicationAndBootShown);
    if (Edit6->text() != state_.byteText) {
        Edit6->setText(state_.byteText);
    }
    CheckBox8->setChecked(state_.writePermission);
    Button15->setEnabled(state_.writeEnabled);
}

}  // namespace liron
