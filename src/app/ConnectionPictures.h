#pragma once

#include <QPixmap>

namespace liron {

// The connect button's two 48x48 pictures: a white USB plug on red (no programmer, index 0)
// or on green (programmer found, index 1).
QPixmap ConnectionPicture(int index);

}  // namespace liron
