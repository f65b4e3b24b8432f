#include "app/Gestures.h"

#include <array>

namespace liron {

std::optional<QString> GestureName(SwipeHorizontal horizontal, SwipeVertical vertical)
{
    if (vertical == SwipeVertical::Down && horizontal == SwipeHorizontal::Left) {
        return QStringLiteral("sgiDownLeft");
    }
    if (vertical == SwipeVertical::Down && horizontal == SwipeHorizontal::Right) {
        return QStringLiteral("sgiDownRight");
    }
    if (vertical == SwipeVertical::None && horizontal == SwipeHorizontal::Left) {
        return QStringLiteral("sgiLeft");
    }
    if (vertical == SwipeVertical::None && horizontal == SwipeHorizontal::Right) {
        return QStringLiteral("sgiRight");
    }
    if (horizontal == SwipeHorizontal::None && vertical == SwipeVertical::Up) {
        return QStringLiteral("sgiUp");
    }
    if (horizontal == SwipeHorizontal::None && vertical == SwipeVertical::Down) {
        return QStringLiteral("sgiDown");
    }
    if (vertical == SwipeVertical::Up) {
        return horizontal == SwipeHorizontal::Left ? QStringLiteral("sgiUpLeft") : QStringLiteral("sgiUpRight");
    }
    return std::nullopt;
}

GestureAction ActionOfGesture(const QString& name)
{
    struct Entry {
        const char* name;
        GestureAction action;
    };
    static constexpr std::array<Entry, 6> kActions = {{
        {"sgiLeft", GestureAction::TabLeft},
        {"sgiRight", GestureAction::TabRight},
        {"sgiUp", GestureAction::FirstTab},
        {"sgiDown", GestureAction::LastTab},
        {"sgiDownLeft", GestureAction::Minimise},
        {"sgiDownRight", GestureAction::Close},
    }};
    for (const Entry& entry : kActions) {
        if (name == QLatin1String(entry.name)) {
            return entry.action;
        }
    }
    return GestureAction::None;
}

bool Recognises(GestureSource source, const QString& name)
{
    const GestureAction action = ActionOfGesture(name);
    if (source == GestureSource::StatusLog) {
        return action == GestureAction::TabLeft || action == GestureAction::TabRight
               || action == GestureAction::FirstTab || action == GestureAction::LastTab;
    }
    return true;
}

}  // namespace liron
