#pragma once

#include "link/SerialPort.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace liron {

// The board's end of the serial line the emulated sketch talks over: a pseudo-terminal, whose
// other end a host opens by its name as a real port, or, where there are none (Windows), a
// line inside the process, whose other end its own SerialPorts open.
class SketchLine {
public:
    virtual ~SketchLine() = default;
    // Empty once the line is there; otherwise why not.
    virtual QString Open() = 0;
    virtual const QString& PortName() const = 0;
    // Up to `size` bytes that arrived, waiting at most `timeoutMs` for the first: 0 when none
    // came, negative once the line is gone.
    virtual int Receive(std::uint8_t* bytes, std::size_t size, int timeoutMs) = 0;
    virtual void Send(const std::uint8_t* bytes, std::size_t size) = 0;
    // The line goes away, as a USB serial adapter pulled out.
    virtual void Close() = 0;
    // The ports the host opens the line through; none when it is a system port.
    virtual SerialPorts* Ports() { return nullptr; }
};

#ifndef _WIN32
std::unique_ptr<SketchLine> PseudoTerminalLine();
#endif
std::unique_ptr<SketchLine> InProcessLine();
// The line the sketch takes where nothing else is asked: a pseudo-terminal, where there is one.
std::unique_ptr<SketchLine> DefaultSketchLine();

}  // namespace liron
