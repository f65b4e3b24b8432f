#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

// The terminal behind a standard stream: a terminal on Linux, a console on Windows.
namespace liron::cli {

// Before anything is read or written: on Windows the standard streams carry bytes as they are
// (no CR LF for LF, no end at Ctrl-Z), as on Linux, and a console shows colours if it can.
void PrepareStandardStreams();

// Whether the stream is a terminal a person looks at: bars and colours. On Windows only a
// console is (the NUL device is a character device too).
bool IsTerminal(std::FILE* stream);

// The width of the terminal on the stream in columns; 0 when it cannot be told.
int TerminalWidth(std::FILE* stream);

// Whether the other end of the stream went away: the reader of a pipe closed it, a terminal
// hung up. Told without writing; a stream Windows cannot tell of this way is never gone.
bool ReaderGone(std::FILE* stream);

// Writes UTF-8 text to the stream. A Windows console is given it in UTF-16, so that Russian
// reads as Russian whatever the console's code page; anything else (a pipe, a file, a Linux
// terminal) gets the bytes unchanged. False when not all was written, errno set.
bool WriteText(std::FILE* stream, const char* text, std::size_t size);

// For the life of the object, while a chip that was erased is written back whole: Ctrl-C and a
// hang-up wait and are delivered as usual once it ends, and a closed pipe gives EPIPE to the
// write instead of ending the program. On Windows, Ctrl-C, Ctrl-Break and a closed console
// are taken and dropped.
class SignalHold {
public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace liron::cli
