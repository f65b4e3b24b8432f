/*
 * Hands the blocking call to a worker thread and runs a local event loop until the worker posts a
 * quit, then joins it before reading the result or exception it left.
 */
#include "link/BlockingCall.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <exception>
#include <thread>

namespace liron {

int RunKeepingWindowPainted(const std::function<int()>& call)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        return call();
    }
    int result = -1;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result = call();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so a quit posted before exec has started still waits for the loop and ends it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return result;
}

}  // namespace liron
