#include "app/OperationScope.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>
#include <vector>

namespace liron {

namespace {
int depth = 0;
std::vector<std::function<void()>>& Waiting()
{
    static std::vector<std::function<void()>> waiting;
    return waiting;
}
}  // namespace

OperationScope::OperationScope() { ++depth; }

OperationScope::~OperationScope()
{
    if (--depth > 0) {
        return;
    }
    for (std::function<void()>& action : std::exchange(Waiting(), {})) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
    }
}

bool OperationScope::Running() { return depth > 0; }

void OperationScope::WhenFinished(std::function<void()> action) { Waiting().push_back(std::move(action)); }

}  // namespace liron
