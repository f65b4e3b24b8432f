#pragma once

#include <functional>

namespace liron {

// Marks a handler that talks to the programmer as running. The window keeps painting between
// transfers meanwhile; the user's input made during the run is dropped, not held back for
// later (a click would otherwise start the operation again once it ends), except Esc, which
// asks the operation to stop. A close request waits until the outermost handler has ended
// instead of tearing down what the handler still uses. The busy pointer over the windows
// says that input is not taken.
class OperationScope {
public:
    OperationScope();
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    static bool Running();
    // Runs the action from the event loop once no handler runs any more.
    static void WhenFinished(std::function<void()> action);
    // Installs, once for the application, the filter that drops input during a run;
    // `stopRequested` (the latest given; empty for none) is called for Esc.
    static void DropInputWhileRunning(std::function<void()> stopRequested);
    // Calls the action each time the outermost handler ends (the latest given; empty for none).
    static void AfterEachRun(std::function<void()> action);
};

// A dialog that asks the user something during a run (a file name, an error box) takes input,
// so it shows the ordinary pointer while it is open.
class DialogDuringRun {
public:
    DialogDuringRun();
    ~DialogDuringRun();
    DialogDuringRun(const DialogDuringRun&) = delete;
    DialogDuringRun& operator=(const DialogDuringRun&) = delete;

private:
    bool lifted_;
};

}  // namespace liron
