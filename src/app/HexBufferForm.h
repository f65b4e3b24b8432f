#pragma once

#include "operations/OperationHost.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class QTableView;

namespace liron {

class HexArray;
class HexArrayModel;

// A buffer window: the grid `StringGrid1` over one memory image, shown beside the main window.
class HexBufferForm : public QWidget, public ImageView {
    Q_OBJECT
public:
    HexBufferForm(const QString& objectName, HexArray& array, QWidget* mainWindow);
    ~HexBufferForm() override;

    bool IsShown() const override;
    void ShowImage() override { ShowBesideMainWindow(); }
    // Top at the main window's top, left at its left + 470, moved no further than it takes to
    // stand wholly on the screen that holds the main window; shown, focus back to the main window.
    void ShowBesideMainWindow();
    // The "Буфер" button: hide when shown, otherwise show beside the main window.
    void Toggle();

    QTableView* Grid() const { return grid_; }
    HexArrayModel* Model() const { return model_; }

    // The edit-text rule of the grid: the text typed so far is stored at once, and two
    // characters move the selection on to the next cell.
    void StringGrid1SetEditText(int row, int column, const QString& text);

signals:
    // Something was dropped on the window: the URLs it carries, none for other data.
    void Dropped(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* mainWindow_;
    HexArrayModel* model_;
    QTableView* grid_;
};

// The top left corner nearest to `wanted`'s at which a window of its size stands wholly in
// `screen`; at the screen's top left corner for a window larger than the screen.
QPoint NearestPlaceOnScreen(const QRect& wanted, const QRect& screen);

// The Flash buffer window.
class TForm2 final : public HexBufferForm {
    Q_OBJECT
public:
    TForm2(HexArray& array, QWidget* mainWindow) : HexBufferForm(QStringLiteral("Form2"), array, mainWindow) {}
};

// The EEPROM buffer window.
class TForm3 final : public HexBufferForm {
    Q_OBJECT
public:
    TForm3(HexArray& array, QWidget* mainWindow) : HexBufferForm(QStringLiteral("Form3"), array, mainWindow) {}
};

}  // namespace liron
