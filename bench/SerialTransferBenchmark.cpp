// The host's own time per serial transfer on the real-backend path: the link's SerialWrite and
// SerialRead through the QSerialPort port (each call handed to the port's own thread) on a real
// pseudo-terminal, whose other end answers each 2-byte command with 2 bytes at once. The peer's
// CPU time is measured on its own thread and taken out: what is left is the host's.

#include "emulator/EmulatedBus.h"
#include "link/ProgrammerLink.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <array>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace liron;

class SilentLog final : public StatusLog {
public:
    void Append(const QString& /*line*/) override {}
    void SetColour(LogColour /*colour*/) override {}
};

class NoView final : public ConnectionView {
public:
    void ShowErrorBox(const QString& /*message*/) override {}
};

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void SerialTransferHostTime(benchmark::State& state)
{
    int master = -1;
    int slave = -1;
    std::array<char, 256> name{};
    if (openpty(&master, &slave, name.data(), nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);

    std::atomic<bool> stop{false};
    std::atomic<double> peerCpu{0};
    std::thread peer([&] {
        std::array<std::uint8_t, 2> command{};
        const std::array<std::uint8_t, 2> answer{0x14, 0x10};
        while (!stop.load()) {
            std::size_t got = 0;
            while (got < command.size()) {
                const ssize_t n = read(master, command.data() + got, command.size() - got);
                if (n <= 0) {
                    peerCpu.store(ThreadCpuSeconds());
                    return;
                }
                got += static_cast<std::size_t>(n);
            }
            if (write(master, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) {
                break;
            }
        }
        peerCpu.store(ThreadCpuSeconds());
    });

    EmulatedBus noUsb;
    SilentLog log;
    NoView view;
    ProgrammerLink link(noUsb, log, view);
    LinkTarget target;
    target.claimsInterface = false;
    target.serial = {.used = true, .baud = 19200};
    link.SetTarget(target);
    link.ChooseSerialPort(QString::fromLocal8Bit(name.data()), 0);
    link.OpenProgrammerLink(false);
    if (!link.connected()) {
        state.SkipWithError("the port did not open");
        stop = true;
        close(master);
        peer.join();
        close(slave);
        return;
    }

    const std::array<std::uint8_t, 2> command{0x30, 0x20};
    std::array<std::uint8_t, 2> reply{};
    long long halves = 0;
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        link.SerialWrite(command, 1000);
        link.SerialRead(reply, 1000);
        halves += 2;
    }
    const double cpuAfter = ProcessCpuSeconds();
    link.CloseProgrammerLink();
    stop = true;
    close(slave);
    close(master);
    peer.join();
    // The peer's CPU time from its start is all spent in the loop above, bar its first read.
    const double hostCpu = (cpuAfter - cpuBefore) - peerCpu.load();
    state.counters["host_us_per_transfer"] = halves > 0 ? hostCpu / static_cast<double>(halves) * 1e6 : 0;
    state.counters["peer_us_per_transfer"] = halves > 0 ? peerCpu.load() / static_cast<double>(halves) * 1e6 : 0;
    state.counters["transfers"] = static_cast<double>(halves);
}
BENCHMARK(SerialTransferHostTime)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
