#include "app/WidgetEvents.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace liron {

namespace {

class EventHook final : public QObject {
public:
    enum class Kind { Click, DoubleClick, KeyRelease };
    EventHook(QWidget* widget, Kind kind, std::function<void(int key)> handler)
        : QObject(widget), kind_(kind), handler_(std::move(handler))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            afterDoubleClick_ = true;
            if (kind_ == Kind::DoubleClick && IsLeft(event)) {
                handler_(0);
            }
            break;
        case QEvent::MouseButtonRelease:
            if (kind_ == Kind::Click && IsLeft(event) && !afterDoubleClick_) {
                handler_(0);
            }
            afterDoubleClick_ = false;
            break;
        case QEvent::KeyRelease:
            if (kind_ == Kind::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                handler_(static_cast<QKeyEvent*>(event)->key());
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool IsLeft(QEvent* event) { return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton; }

    Kind kind_;
    std::function<void(int key)> handler_;
    bool afterDoubleClick_ = false;
};

}  // namespace

void OnClick(QWidget* widget, std::function<void()> handler)
{
    new EventHook(widget, EventHook::Kind::Click, [handler = std::move(handler)](int) { handler(); });
}

void OnDoubleClick(QWidget* widget, std::function<void()> handler)
{
    new EventHook(widget, EventHook::Kind::DoubleClick, [handler = std::move(handler)](int) { handler(); });
}

void OnKeyRelease(QWidget* widget, std::function<void(int key)> handler)
{
    new EventHook(widget, EventHook::Kind::KeyRelease, std::move(handler));
}

}  // namespace liron
