#include "app/HexBufferForm.h"

#include "image/HexArray.h"
#include "image/HexArrayModel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace liron {

namespace {

constexpr int kClientWidth = 460;
constexpr int kClientHeight = 417;
constexpr int kAddressColumnWidth = 54;
constexpr int kByteColumnWidth = 24;
constexpr int kOffsetBesideMainWindow = 470;

// Stores every change of the text being typed, as the grid's edit-text event does.
class CellEditDelegate final : public QStyledItemDelegate {
public:
    explicit CellEditDelegate(HexBufferForm* form) : QStyledItemDelegate(form), form_(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        auto* editor = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (editor == nullptr) {
            editor = new QLineEdit(parent);
        }
        editor->setFrame(false);
        const int row = index.row();
        const int column = index.column();
        HexBufferForm* form = form_;
        QObject::connect(editor, &QLineEdit::textEdited, editor,
                         [form, row, column](const QString& text) { form->StringGrid1SetEditText(row, column, text); });
        return editor;
    }

private:
    HexBufferForm* form_;
};

}  // namespace

HexBufferForm::HexBufferForm(const QString& objectName, HexArray& array, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window), mainWindow_(mainWindow)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Hex-файл"));
    // A window of its own in the task bar: it shows the program's icon.
    if (mainWindow != nullptr) {
        setWindowIcon(mainWindow->windowIcon());
    }
    setFixedSize(kClientWidth, kClientHeight);

    model_ = new HexArrayModel(array, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->setGeometry(0, 0, kClientWidth, kClientHeight);
    grid_->setModel(model_);
    grid_->setItemDelegate(new CellEditDelegate(this));
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                           | QAbstractItemView::EditKeyPressed);
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setShowGrid(true);
    grid_->setWordWrap(false);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    grid_->setFont(font);
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    grid_->setPalette(palette);

    QHeaderView* columns = grid_->horizontalHeader();
    columns->setMinimumSectionSize(kByteColumnWidth);
    columns->setDefaultSectionSize(kByteColumnWidth);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* rows = grid_->verticalHeader();
    rows->setMinimumSectionSize(16);
    rows->setDefaultSectionSize(18);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setFixedWidth(kAddressColumnWidth);
    rows->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // A drop anywhere on the window loads the buffer; the grid takes none itself.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAcceptDrops(false);
    }
    setAcceptDrops(true);
}

void HexBufferForm::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void HexBufferForm::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    emit Dropped(event->mimeData()->urls());
}

HexBufferForm::~HexBufferForm() = default;

bool HexBufferForm::IsShown() const { return isVisible(); }

QPoint NearestPlaceOnScreen(const QRect& wanted, const QRect& screen)
{
    const int left = std::max(screen.left(), std::min(wanted.left(), screen.left() + screen.width() - wanted.width()));
    const int top = std::max(screen.top(), std::min(wanted.top(), screen.top() + screen.height() - wanted.height()));
    return {left, top};
}

void HexBufferForm::ShowBesideMainWindow()
{
    const QRect main = mainWindow_->frameGeometry();
    QRect wanted(QPoint(main.left() + kOffsetBesideMainWindow, main.top()), frameGeometry().size());
    if (!isVisible()) {
        // A window never shown has no frame yet: it will get the main window's.
        wanted.setSize(size() + main.size() - mainWindow_->size());
    }
    QScreen* screen = QGuiApplication::screenAt(main.center());
    if (screen == nullptr) {
        screen = mainWindow_->screen();
    }
    move(screen != nullptr ? NearestPlaceOnScreen(wanted, screen->availableGeometry()) : wanted.topLeft());
    show();
    mainWindow_->activateWindow();
    mainWindow_->raise();
}

void HexBufferForm::Toggle()
{
    if (isVisible()) {
        hide();
    } else {
        ShowBesideMainWindow();
    }
}

void HexBufferForm::StringGrid1SetEditText(int row, int column, const QString& text)
{
    const QModelIndex index = model_->index(row, column);
    model_->setData(index, text, Qt::EditRole);
    if (text.size() != 2) {
        return;
    }
    // Model row r-1 is data row r; model column c-1 is byte column c.
    const GridCell next = NextCellAfterEdit(row + 1, column + 1, 2, model_->rowCount() + 1);
    if (next == GridCell{row + 1, column + 1}) {
        return;
    }
    grid_->setCurrentIndex(model_->index(next.row - 1, next.column - 1));
}

}  // namespace liron
