#pragma once

#include <type_traits>
#include <utility>

namespace liron {

// A non-owning reference to a transfer: cheaper than std::function on the hot path.
class TransferCall {
public:
    template <typename Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, TransferCall>)
    explicit TransferCall(Callable& callable)
        : object_(&callable), invoke_([](void* object) { return (*static_cast<Callable*>(object))(); })
    {
    }
    int operator()() const { return invoke_(object_); }

private:
    void* object_;
    int (*invoke_)(void*);
};

// Runs each bulk transfer of the link. A front end gives one that keeps its window painting
// while a transfer blocks; without one the link calls the device directly. The runner
// returns the transfer's result; it must not let an exception of the transfer escape a
// thread other than the caller's.
class TransferRunner {
public:
    virtual ~TransferRunner() = default;
    virtual int Run(TransferCall transfer) = 0;
};

}  // namespace liron
