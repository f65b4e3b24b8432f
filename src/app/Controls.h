#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QComboBox;
class QPushButton;
class QWidget;

namespace liron {

// The text colours the window uses, by their toolkit names.
namespace Colour {
inline const QColor clBlack(0x00, 0x00, 0x00);
inline const QColor clRed(0xFF, 0x00, 0x00);
inline const QColor clMaroon(0x80, 0x00, 0x00);
inline const QColor clBlue(0x00, 0x00, 0xFF);
inline const QColor clGray(0x80, 0x80, 0x80);
inline const QColor darkGray(0x50, 0x50, 0x50);
}  // namespace Colour

// Text colour of a label, check box or button, through its palette; disabled, it is the
// style's.
void SetTextColour(QWidget* widget, const QColor& colour);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
// A drop-down list that takes no typed text.
QComboBox* MakeList(QWidget* parent, const char* name, const QRect& geometry);

}  // namespace liron
