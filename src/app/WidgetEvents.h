#pragma once

#include <functional>

class QWidget;

namespace liron {

// Qt labels and edit fields have no click or key-release signals; these attach them.
// A click fires on the release of the left button; the release that ends a double click
// fires no second click.
void OnClick(QWidget* widget, std::function<void()> handler);
void OnDoubleClick(QWidget* widget, std::function<void()> handler);
// The handler is given the key released (Qt::Key).
void OnKeyRelease(QWidget* widget, std::function<void(int key)> handler);

}  // namespace liron
