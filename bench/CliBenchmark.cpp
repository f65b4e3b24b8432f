// The whole liron-cli process, as a build script runs it: its start-up alone (--version),
// start-up with the connect and the signature check, and the full Flash cycle of an
// Atmega128 from a random 128 KiB HEX file (erase, write, verify) against --emulate.
// Wall time of each run; the child's own processor time beside it (child_cpu_ms), since wall
// time on a loaded machine counts the waiting too.

#include "image/HexArray.h"
#include "image/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs liron-cli with its output to /dev/null; returns the child's user and system time in ms.
double RunCli(std::vector<std::string> arguments, benchmark::State& state)
{
    arguments.insert(arguments.begin(), LIRON_CLI);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawn(&child, LIRON_CLI, &actions, nullptr, argv.data(), environ) != 0) {
        state.SkipWithError("liron-cli could not be started");
        return 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("liron-cli failed");
    }
    const auto ms = [](const timeval& time) { return static_cast<double>(time.tv_sec) * 1e3 + time.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void Measure(benchmark::State& state, const std::vector<std::string>& arguments)
{
    double cpu = 0;
    for (auto _ : state) {
        cpu += RunCli(arguments, state);
    }
    state.counters["child_cpu_ms"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
}

void CliStartUp(benchmark::State& state)
{
    Measure(state, {"--version"});
}

void CliConnectAndSignatureCheck(benchmark::State& state)
{
    Measure(state, {"-qq", "-p", "m128", "--emulate"});
}

void CliFlashCycle128KiB(benchmark::State& state)
{
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("random.hex"));
    liron::HexArray image;
    std::mt19937 random(128);
    for (std::uint32_t address = 0; address < 0x20000; ++address) {
        image.PutByte(address, static_cast<std::uint8_t>(random()));
    }
    if (!liron::WriteHexImage(file, 0x20000, image).ok) {
        state.SkipWithError("the HEX file could not be written");
        return;
    }
    Measure(state, {"-qq", "-p", "m128", "--emulate", "-U", "flash:w:" + file.toStdString() + ":i"});
}

BENCHMARK(CliStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliConnectAndSignatureCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliFlashCycle128KiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
