#pragma once

#include <functional>

namespace liron {

// Marks a handler that talks to the programmer as running. The window keeps painting between
// transfers meanwhile, so a close request can arrive: it waits until the outermost handler
// has ended instead of tearing down what the handler still uses.
class OperationScope {
public:
    OperationScope();
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    static bool Running();
    // Runs the action from the event loop once no handler runs any more.
    static void WhenFinished(std::function<void()> action);
};

}  // namespace liron
