#include "app/OperationScope.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace liron {

namespace {
int depth = 0;
bool busyPointer = false;

void ShowBusyPointer(bool busy)
{
    if (busy == busyPointer || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
    busyPointer = busy;
}
std::vector<std::function<void()>>& Waiting()
{
    static std::vector<std::function<void()>> waiting;
    return waiting;
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

std::function<void()>& RunEnded()
{
    static std::function<void()> runEnded;
    return runEnded;
}

std::function<void()>& StopRequest()
{
    static std::function<void()> stopRequest;
    return stopRequest;
}

class InputDuringRun final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A modal box opened by the running handler must still take its answer.
        if (depth == 0 || !IsUserInput(event->type()) || QApplication::activeModalWidget() != nullptr) {
            return QObject::eventFilter(watched, event);
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            if (StopRequest()) {
                StopRequest()();
            }
        }
        return true;
    }
};
}  // namespace

OperationScope::OperationScope()
{
    if (depth++ == 0) {
        ShowBusyPointer(true);
    }
}

OperationScope::~OperationScope()
{
    if (depth == 1 && QCoreApplication::instance() != nullptr) {
        // Input that reached the queue during the run is taken and dropped now, still inside it.
        QCoreApplication::processEvents();
    }
    if (--depth > 0) {
        return;
    }
    ShowBusyPointer(false);
    if (RunEnded()) {
        RunEnded()();
    }
    for (std::function<void()>& action : std::exchange(Waiting(), {})) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
    }
}

bool OperationScope::Running() { return depth > 0; }

void OperationScope::AfterEachRun(std::function<void()> action) { RunEnded() = std::move(action); }

void OperationScope::WhenFinished(std::function<void()> action) { Waiting().push_back(std::move(action)); }

void OperationScope::DropInputWhileRunning(std::function<void()> stopRequested)
{
    StopRequest() = std::move(stopRequested);
    static QPointer<InputDuringRun> filter;
    if (filter.isNull()) {
        filter = new InputDuringRun;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

DialogDuringRun::DialogDuringRun() : lifted_(busyPointer)
{
    ShowBusyPointer(false);
}

DialogDuringRun::~DialogDuringRun()
{
    if (lifted_ && depth > 0) {
        ShowBusyPointer(true);
    }
}

}  // namespace liron
