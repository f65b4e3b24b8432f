#include "app/ConfigurationTab.h"

#include "app/Controls.h"
#include "app/OperationScope.h"
#include "app/WidgetEvents.h"
#include "config/FuseOperations.h"
#include "programmers/Programmer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>

namespace liron {

namespace {


struct CheckBoxPlace {
    const char* name;
    const char* caption;
    int left;
    int top;
};
// In FuseCheckBox order.
constexpr std::array<CheckBoxPlace, kFuseCheckBoxCount> kCheckBoxPlaces = {{
    {"CheckBox1", "S8535C", 11, 8},
    {"CheckBox2", "WDTON", 78, 8},
    {"CheckBox3", "CKOPT", 160, 8},
    {"CheckBox4", "EESAVE", 11, 30},
    {"CheckBox5", "BODLEVEL", 78, 30},
    {"CheckBox6", "BODEN", 160, 30},
    {"CheckBox7", "BOOTRST", 222, 30},
    {"CheckBox12", "M103", 78, 52},
    {"CheckBox13", "WDTON", 11, 52},
}};
constexpr int kCheckBoxWidth = 80;
constexpr int kRowHeight = 20;
constexpr int kFieldWidth = 39;
constexpr int kListWidth = 422;
constexpr int kButtonWidth = 105;
constexpr int kButtonHeight = 25;
constexpr int kLabelGap = 4;

QCheckBox* Box(const std::array<QCheckBox*, kFuseCheckBoxCount>& boxes, FuseCheckBox box)
{
    return boxes[static_cast<std::size_t>(box)];
}

// A field's caption stands just before the field, as wide as its text, whatever the text and
// the font.
void PlaceBeforeField(QLabel* label, const QLineEdit* field)
{
    const int width = label->sizeHint().width();
    label->setGeometry(field->x() - kLabelGap - width, label->y(), width, label->height());
}

QComboBox* MakeFuseList(QWidget* parent, const char* name, int top)
{
    return MakeList(parent, name, QRect(11, top, kListWidth, kRowHeight));
}

QPushButton* MakeOperationButton(QWidget* parent, const char* name, const char* caption, int left)
{
    return MakeButton(parent, name, QString::fromUtf8(caption), QRect(left, 150, kButtonWidth, kButtonHeight));
}

}  // namespace

ConfigurationTab::ConfigurationTab(Programmer& programmer, StatusLog& log, std::function<ChipModel()> model,
                                   std::function<bool()> verifyAfterWrite, QWidget* parent)
    : QWidget(parent), programmer_(programmer), log_(log), model_(std::move(model)), verifyAfterWrite_(std::move(verifyAfterWrite))
{
    setObjectName(QStringLiteral("Panel6"));
    BuildCheckBoxes();
    BuildLists();
    BuildFields();
    Button12 = MakeOperationButton(this, "Button12", "Запись", 9);
    Button13 = MakeOperationButton(this, "Button13", "Сравнение", 157);
    Button14 = MakeOperationButton(this, "Button14", "Чтение", 328);
    connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(Button13, &QPushButton::clicked, this, [this] { Button13Click(); });
    connect(Button14, &QPushButton::clicked, this, [this] { Button14Click(); });

    // The start-up state: the layout of the first model; the fields show "0xFF" although the
    // controls stand for 0xE1, 0xD9 and 0xFD.
    LayoutConfigurationTab(ChipModel::Ve4u1887);
}

void ConfigurationTab::BuildCheckBoxes()
{
    for (const CheckBoxBit& bit : kCheckBoxBits) {
        const CheckBoxPlace& place = kCheckBoxPlaces[static_cast<std::size_t>(bit.box)];
        auto* box = new QCheckBox(QString::fromLatin1(place.caption), this);
        box->setObjectName(QString::fromLatin1(place.name));
        box->setGeometry(place.left, place.top, kCheckBoxWidth, 17);
        checkBoxes_[static_cast<std::size_t>(bit.box)] = box;
        connect(box, &QCheckBox::clicked, this, [this, bit](bool checked) { CheckBoxClicked(bit, checked); });
    }
}

void ConfigurationTab::BuildLists()
{
    ComboBox11 = MakeFuseList(this, "ComboBox11", 57);
    ComboBox1 = MakeFuseList(this, "ComboBox1", 77);
    ComboBox12 = MakeFuseList(this, "ComboBox12", 77);
    ComboBox2 = MakeFuseList(this, "ComboBox2", 97);
    ComboBox3 = MakeFuseList(this, "ComboBox3", 116);
    // A choice sets its entry and shows the byte it is part of.
    const struct {
        QComboBox* list;
        int FuseEditorState::*entry;
        FuseByte byte;
    } choices[] = {
        {ComboBox1, &FuseEditorState::bootEntry, FuseByte::High},
        {ComboBox2, &FuseEditorState::startupEntry, FuseByte::Low},
        {ComboBox11, &FuseEditorState::serialProgrammingEntry, FuseByte::Low},
        {ComboBox12, &FuseEditorState::frequencyDoublingEntry, FuseByte::Low},
    };
    for (const auto& choice : choices) {
        connect(choice.list, &QComboBox::activated, this, [this, entry = choice.entry, byte = choice.byte](int index) {
            state_.*entry = index;
            ShowByteOf(byte);
        });
    }
    // The clock source decides which start-up entries there are.
    connect(ComboBox3, &QComboBox::activated, this, [this](int index) {
        state_.clockEntry = index;
        liron::ChooseClockSource(FamilyOf(model_()), state_);
        Render();
    });
}

void ConfigurationTab::BuildFields()
{
    const struct {
        FuseByte byte;
        const char* labelName;
        const char* caption;
        int labelTop;
        const char* fieldName;
        QPoint fieldPlace;
        void (ConfigurationTab::*labelClick)();
    } fields[] = {
        {FuseByte::Low, "Label3", "Младший байт:", 16, "Edit3", QPoint(394, 13), &ConfigurationTab::Label3Click},
        {FuseByte::High, "Label2", "Старший байт:", 37, "Edit4", QPoint(394, 33), &ConfigurationTab::Label2Click},
        {FuseByte::Extended, "Label7", "Расширенный байт:", 57, "Edit8", QPoint(394, 53), &ConfigurationTab::Label7Click},
    };
    for (const auto& field : fields) {
        auto* label = new QLabel(QString::fromUtf8(field.caption), this);
        label->setObjectName(QString::fromLatin1(field.labelName));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(field.fieldName));
        edit->setGeometry(field.fieldPlace.x(), field.fieldPlace.y(), kFieldWidth, kRowHeight);
        label->setGeometry(0, field.labelTop, 0, 16);
        PlaceBeforeField(label, edit);
        fields_[static_cast<std::size_t>(field.byte)] = edit;
        const FuseByte byte = field.byte;
        const auto labelClick = field.labelClick;
        connect(edit, &QLineEdit::textEdited, this, [this, byte](const QString& text) { state_.Text(byte) = text; });
        OnKeyRelease(edit, [this, byte, labelClick](int key) {
            // Enter applies the typed value, as a click on the field's label does.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                (this->*labelClick)();
                return;
            }
            MarkPendingFuse(byte, state_);
            Render();
        });
        OnClick(label, [this, labelClick] { (this->*labelClick)(); });
    }
    Label3 = findChild<QLabel*>(QStringLiteral("Label3"));
    Label2 = findChild<QLabel*>(QStringLiteral("Label2"));
    Label7 = findChild<QLabel*>(QStringLiteral("Label7"));
    labelPalette_ = Label3->palette();
}

namespace {
// Where the controls of each layout stand.
struct TabGeometry {
    int firstRowTop;   // CheckBox1..3
    int secondRowTop;  // CheckBox4..6
    QPoint checkBox7;
    int label2Top;
    int edit4Top;
};
constexpr TabGeometry kAvrGeometry{14, 40, QPoint(222, 40), 42, 40};
constexpr TabGeometry kExtendedGeometry{8, 30, QPoint(160, 52), 37, 33};

const TabGeometry& GeometryFor(const FuseFieldsShown& shown)
{
    return shown.extendedByte ? kExtendedGeometry : kAvrGeometry;
}
}  // namespace

void ConfigurationTab::LayoutConfigurationTab(ChipModel model)
{
    const FuseFieldsShown shown = LayoutFuseEditor(model, state_);
    const TabGeometry& geometry = GeometryFor(shown);
    for (const CheckBoxBit& bit : kCheckBoxBits) {
        const bool extendedBox = bit.byte == FuseByte::Extended;
        Box(checkBoxes_, bit.box)->setVisible(extendedBox ? shown.extendedByte : shown.avrControls);
    }
    ComboBox1->setVisible(shown.avrControls);
    if (shown.avrControls) {
        const bool debug = shown.highFuseBoxes == HighFuseBoxes::DebugInterface;
        Box(checkBoxes_, FuseCheckBox::OcdenOrS8535c)->setText(debug ? QStringLiteral("OCDEN") : QStringLiteral("S8535C"));
        Box(checkBoxes_, FuseCheckBox::JtagenOrWdton)->setText(debug ? QStringLiteral("JTAGEN") : QStringLiteral("WDTON"));
        for (FuseCheckBox box : {FuseCheckBox::OcdenOrS8535c, FuseCheckBox::JtagenOrWdton, FuseCheckBox::Ckopt}) {
            Box(checkBoxes_, box)->move(Box(checkBoxes_, box)->x(), geometry.firstRowTop);
        }
        for (FuseCheckBox box : {FuseCheckBox::Eesave, FuseCheckBox::Bodlevel, FuseCheckBox::Boden}) {
            Box(checkBoxes_, box)->move(Box(checkBoxes_, box)->x(), geometry.secondRowTop);
        }
        Box(checkBoxes_, FuseCheckBox::Bootrst)->move(geometry.checkBox7);
    }
    Label7->setVisible(shown.extendedByte);
    fields_[static_cast<std::size_t>(FuseByte::Extended)]->setVisible(shown.extendedByte);
    ComboBox11->setVisible(shown.series1882);
    ComboBox11->setEnabled(false);
    ComboBox12->setVisible(shown.series1882);
    QLineEdit* edit4 = fields_[static_cast<std::size_t>(FuseByte::High)];
    Label2->setVisible(shown.highByte);
    edit4->setVisible(shown.highByte);
    if (shown.highByte) {
        Label2->move(Label2->x(), geometry.label2Top);
        edit4->move(edit4->x(), geometry.edit4Top);
    }
    Label3->setText(shown.series1882 ? QStringLiteral("Значение байта:") : QStringLiteral("Младший байт:"));
    PlaceBeforeField(Label3, fields_[static_cast<std::size_t>(FuseByte::Low)]);
    // The start-up layout keeps the fields' start texts; every later one shows what a write sends.
    if (laidOut_) {
        ShowComposedFuses(model, state_);
    }
    laidOut_ = true;
    Render();
}

void ConfigurationTab::CheckBoxClicked(const CheckBoxBit& bit, bool checked)
{
    state_.SetChecked(bit.box, checked);
    ShowByteOf(bit.byte);
}

void ConfigurationTab::ShowByteOf(FuseByte byte)
{
    liron::ShowFuse(byte, FamilyOf(model_()), state_);
    Render();
}

void ConfigurationTab::ApplyTyped(FuseByte byte)
{
    ApplyTypedFuse(byte, FamilyOf(model_()), state_, log_);
    Render();
}

void ConfigurationTab::Label3Click() { ApplyTyped(FuseByte::Low); }
void ConfigurationTab::Label2Click() { ApplyTyped(FuseByte::High); }
void ConfigurationTab::Label7Click() { ApplyTyped(FuseByte::Extended); }

void ConfigurationTab::Button12Click()
{
    const OperationScope running;
    if (const std::optional<QString> pending = PendingFuseLine(model_(), state_)) {
        log_.Clear();
        log_.Append(*pending);
        return;
    }
    Button12->setEnabled(false);
    FuseWrite(programmer_, state_, *this);
    ShowComposedFuses(model_(), state_);
    Button12->setEnabled(true);
    Render();
}

void ConfigurationTab::Button13Click()
{
    const OperationScope running;
    Button13->setEnabled(false);
    FuseVerify(programmer_, state_, *this);
    Button13->setEnabled(true);
}

void ConfigurationTab::Button14Click()
{
    const OperationScope running;
    Button14->setEnabled(false);
    FuseRead(programmer_, state_, *this);
    Button14->setEnabled(true);
    Render();
}

QLabel* ConfigurationTab::FieldLabel(FuseByte byte) const
{
    switch (byte) {
    case FuseByte::Low:
        return Label3;
    case FuseByte::High:
        return Label2;
    case FuseByte::Extended:
        break;
    }
    return Label7;
}

void ConfigurationTab::RenderList(QComboBox* list, ListEntries entries, int selected, const void*& loaded)
{
    if (loaded != entries.data()) {
        list->clear();
        for (const ListEntry& entry : entries) {
            list->addItem(QString::fromUtf8(entry.text));
        }
        loaded = entries.data();
    }
    if (list->currentIndex() != selected) {
        list->setCurrentIndex(selected);
    }
}

void ConfigurationTab::Render()
{
    for (const CheckBoxBit& bit : kCheckBoxBits) {
        Box(checkBoxes_, bit.box)->setChecked(state_.Checked(bit.box));
    }
    RenderList(ComboBox1, BootEntries(state_.bootList), state_.bootEntry, loadedLists_[0]);
    RenderList(ComboBox2, StartupEntries(state_.startupList), state_.startupEntry, loadedLists_[1]);
    RenderList(ComboBox3, ClockEntries(state_.clockList), state_.clockEntry, loadedLists_[2]);
    RenderList(ComboBox11, kSerialProgrammings, state_.serialProgrammingEntry, loadedLists_[3]);
    RenderList(ComboBox12, kFrequencyDoublings, state_.frequencyDoublingEntry, loadedLists_[4]);
    for (FuseByte byte : {FuseByte::Low, FuseByte::High, FuseByte::Extended}) {
        QLineEdit* field = fields_[static_cast<std::size_t>(byte)];
        if (field->text() != state_.Text(byte)) {
            field->setText(state_.Text(byte));
        }
        QLabel* label = FieldLabel(byte);
        switch (state_.Mark(byte)) {
        case LabelMark::None:
            label->setPalette(labelPalette_);
            break;
        case LabelMark::Pending:
            SetTextColour(label, byte == FuseByte::Extended ? Colour::clMaroon : Colour::clRed);
            break;
        case LabelMark::Cleared:
            SetTextColour(label, Colour::clBlack);
            break;
        }
    }
}

}  // namespace liron
