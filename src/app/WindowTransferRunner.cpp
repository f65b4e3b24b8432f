#include "app/WindowTransferRunner.h"

#include "link/UsbBackend.h"

#include <chrono>
#include <exception>

namespace liron {

namespace {
using Clock = std::chrono::steady_clock;
// Spinning this long catches the answer of a fast device without a sleep and a wake-up.
constexpr auto kCallerSpin = std::chrono::microseconds(50);
// The worker waits this long for the next transfer of a run before it sleeps.
constexpr auto kWorkerSpin = std::chrono::microseconds(200);

template <typename Ready>
bool SpinUntil(Ready ready, Clock::duration limit)
{
    const Clock::time_point end = Clock::now() + limit;
    for (int round = 0;; ++round) {
        if (ready()) {
            return true;
        }
        if ((round & 63) == 63 && Clock::now() >= end) {
            return false;
        }
    }
}
}  // namespace

WindowTransferRunner::WindowTransferRunner(const UsbBackend& backend, std::function<void()> paint)
    : backend_(backend), paint_(std::move(paint))
{
    sincePaint_.start();
}

WindowTransferRunner::~WindowTransferRunner()
{
    if (worker_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            state_.store(Quit);
        }
        posted_.notify_one();
        worker_.join();
    }
}

int WindowTransferRunner::Run(TransferCall transfer)
{
    // On this thread a throwing transfer reaches the link, which counts it as failed.
    const int result = backend_.TransfersBlock() ? RunOnWorker(transfer) : transfer();
    PaintIfDue();
    return result;
}

void WindowTransferRunner::PaintIfDue()
{
    if (sincePaint_.elapsed() >= kPaintIntervalMs) {
        paint_();
        sincePaint_.restart();
    }
}

int WindowTransferRunner::RunOnWorker(TransferCall transfer)
{
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { WorkerLoop(); });
    }
    job_ = &transfer;
    {
        const std::lock_guard lock(mutex_);
        state_.store(Posted, std::memory_order_release);
    }
    posted_.notify_one();
    const auto finished = [this] { return state_.load(std::memory_order_acquire) == Done; };
    if (!SpinUntil(finished, kCallerSpin)) {
        std::unique_lock lock(mutex_);
        while (!done_.wait_for(lock, std::chrono::milliseconds(kPaintIntervalMs), finished)) {
            lock.unlock();
            paint_();
            sincePaint_.restart();
            lock.lock();
        }
    }
    const int result = result_;
    job_ = nullptr;
    state_.store(Idle, std::memory_order_release);
    return result;
}

void WindowTransferRunner::WorkerLoop()
{
    const auto woken = [this] {
        const int state = state_.load(std::memory_order_acquire);
        return state == Posted || state == Quit;
    };
    for (;;) {
        if (!SpinUntil(woken, kWorkerSpin)) {
            std::unique_lock lock(mutex_);
            posted_.wait(lock, woken);
        }
        if (state_.load(std::memory_order_acquire) == Quit) {
            return;
        }
        int result = -1;
        try {
            result = (*job_)();
        } catch (...) {
            // Nothing may escape this thread: a throwing transfer is a failed one.
            result = -1;
        }
        result_ = result;
        {
            const std::lock_guard lock(mutex_);
            state_.store(Done, std::memory_order_release);
        }
        done_.notify_one();
    }
}

}  // namespace liron
