#pragma once

#include "link/TransferRunner.h"

#include <QElapsedTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace liron {

class UsbBackend;

// The window's transfer runner: the window keeps painting while an operation runs. A
// transfer that may block (a real device) runs on one long-lived worker thread while this
// thread waits, painting every paint interval; one that cannot block runs here, with
// painting between transfers once the interval has passed. Both hand-overs spin briefly
// before they sleep, so a fast device costs microseconds per transfer.
class WindowTransferRunner final : public TransferRunner {
public:
    // `paint` processes the window's pending events (user input is dropped meanwhile).
    WindowTransferRunner(const UsbBackend& backend, std::function<void()> paint);
    ~WindowTransferRunner() override;
    WindowTransferRunner(const WindowTransferRunner&) = delete;
    WindowTransferRunner& operator=(const WindowTransferRunner&) = delete;

    int Run(TransferCall transfer) override;

    static constexpr int kPaintIntervalMs = 15;

private:
    enum State : int { Idle, Posted, Done, Quit };
    int RunOnWorker(TransferCall transfer);
    void PaintIfDue();
    void WorkerLoop();

    const UsbBackend& backend_;
    std::function<void()> paint_;
    QElapsedTimer sincePaint_;

    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable done_;
    std::atomic<int> state_{Idle};
    TransferCall* job_ = nullptr;
    int result_ = -1;
    std::thread worker_;
};

}  // namespace liron
