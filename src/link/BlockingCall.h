#pragma once

#include <functional>

namespace liron {

// Runs a call that may block for long on a worker thread while the calling (window) thread
// keeps painting: its event loop runs without user input until the call returns. Without an
// application object, or off the application's thread, the call simply runs here.
// An exception thrown by the call is rethrown in the caller.
int RunKeepingWindowPainted(const std::function<int()>& call);

}  // namespace liron
