// The whole liron-cli process, as a build script runs it: its start-up alone (--version),
// start-up with the connect and the signature check, and the full Flash cycle of an
// Atmega128 from a random 128 KiB HEX file (erase, write, verify) against --emulate; and the
// packets a write and verify of a 4 KiB and a 128 KiB image send, beside the fewest the
// protocol allows.
// Wall time of each run; the child's own processor time beside it (child_cpu_ms), since wall
// time on a loaded machine counts the waiting too.

#include "image/HexArray.h"
#include "image/HexFile.h"
#include "image/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <QFile>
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

// Where the runs' output goes: a file of the benchmark's own, emptied by each run.
const std::string& OutputFile()
{
    static const QTemporaryDir directory;
    static const std::string path = QFile::encodeName(directory.filePath(QStringLiteral("output.txt"))).toStdString();
    return path;
}

// Runs liron-cli with its output to a file and `extraEnvironment` added to its environment;
// returns the child's user and system time in ms.
double RunCli(std::vector<std::string> arguments, benchmark::State& state,
              const std::vector<std::string>& extraEnvironment = {})
{
    arguments.insert(arguments.begin(), LIRON_CLI);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, OutputFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> environment(extraEnvironment);
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, LIRON_CLI, &actions, nullptr, argv.data(), envp.data()) != 0) {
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

// A random image of `size` bytes from address 0 as an Intel HEX file; empty when not written.
QString RandomHexFile(const QTemporaryDir& directory, std::uint32_t size)
{
    const QString file = directory.filePath(QStringLiteral("random-%1.hex").arg(size));
    liron::HexArray image;
    std::mt19937 random(128);
    for (std::uint32_t address = 0; address < size; ++address) {
        image.PutByte(address, static_cast<std::uint8_t>(random()));
    }
    return liron::WriteHexImage(file, static_cast<int>(size), image).ok ? file : QString();
}

void CliFlashCycle128KiB(benchmark::State& state)
{
    QTemporaryDir directory;
    const QString file = RandomHexFile(directory, 0x20000);
    if (file.isEmpty()) {
        state.SkipWithError("the HEX file could not be written");
        return;
    }
    Measure(state, {"-qq", "-p", "m128", "--emulate", "-U", "flash:w:" + file.toStdString() + ":i"});
}

// Packets one run sends to the emulated programmer.
long long PacketsSent(const std::vector<std::string>& arguments, const QTemporaryDir& directory,
                      benchmark::State& state)
{
    const QString record = directory.filePath(QStringLiteral("record.txt"));
    RunCli(arguments, state, {"LIRON_EMULATOR_RECORD=" + record.toStdString()});
    QFile file(record);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
}

// An Atmega128 write and verify of an image from address 0: the packets sent beside the
// protocol's fewest (the connection and signature check as measured, the erase's three, each
// 256-byte page as a header, four data packets and its write, each 128 bytes read back as two
// requests, and ProgrammingEnable and LeaveProgrammingMode around the write and the verify).
void CliWriteVerifyPackets(benchmark::State& state)
{
    const auto size = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir directory;
    const QString file = RandomHexFile(directory, size);
    if (file.isEmpty()) {
        state.SkipWithError("the HEX file could not be written");
        return;
    }
    long long packets = 0;
    long long withoutErase = 0;
    long long connection = 0;
    for (auto _ : state) {
        packets = PacketsSent({"-qq", "-p", "m128", "--emulate", "-U", "flash:w:" + file.toStdString() + ":i"},
                              directory, state);
        // -D: no erase, so the chip is first read where the pages go.
        withoutErase = PacketsSent({"-qq", "-p", "m128", "--emulate", "-D", "-U", "flash:w:" + file.toStdString() + ":i"},
                                   directory, state);
        connection = PacketsSent({"-qq", "-p", "m128", "--emulate"}, directory, state);
    }
    const long long pages = (size + 255) / 256;
    const long long blocks = (size + 127) / 128;
    state.counters["packets"] = benchmark::Counter(static_cast<double>(packets));
    state.counters["minimum"] = benchmark::Counter(static_cast<double>(connection + 3 + pages * 6 + blocks * 2 + 4));
    state.counters["packets_D"] = benchmark::Counter(static_cast<double>(withoutErase));
}

BENCHMARK(CliWriteVerifyPackets)->Arg(0x1000)->Arg(0x20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(CliStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliConnectAndSignatureCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliFlashCycle128KiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
