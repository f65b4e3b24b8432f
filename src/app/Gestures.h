#pragma once

#include <QString>

#include <optional>

namespace liron {

// Directions of a swipe, as the platform's gesture recogniser reports them.
enum class SwipeHorizontal { None, Left, Right };
enum class SwipeVertical { None, Up, Down };

// The standard gesture name of a swipe ("sgiLeft", "sgiDownRight" ...); none when the swipe
// has no standard name.
std::optional<QString> GestureName(SwipeHorizontal horizontal, SwipeVertical vertical);

// What the main window does for a gesture name.
enum class GestureAction { None, TabLeft, TabRight, FirstTab, LastTab, Minimise, Close };
GestureAction ActionOfGesture(const QString& name);

// The status log recognises only the four straight swipes; the window all six.
enum class GestureSource { Window, StatusLog };
bool Recognises(GestureSource source, const QString& name);

inline const QString kUnknownGestureText = QStringLiteral("Невозможно идентифицировать жест");

}  // namespace liron
