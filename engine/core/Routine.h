#pragma once
// Routines: resumable steps written as C++20 coroutines, started on a component and stopped with
// it. A routine runs at once up to its first co_await, then resumes on later frames:
//
//   engine::Routine CanvasScript::HideLater() {
//       co_await engine::Seconds(2);      // seconds of game time
//       co_await engine::NextFrame();     // the next frame's routine step
//       co_await engine::EndOfFrame();    // after this frame is drawn
//       co_await engine::Until([&] { return ready; });
//       co_await request;                 // anything with bool IsDone() const
//       co_await OtherRoutine();          // a nested routine, run to its end
//   }
//
// A routine whose component is destroyed is destroyed at its current suspension point: nothing
// after that co_await runs, and its locals are destroyed normally.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, Seconds, EndOfFrame, Until };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double seconds = 0;           // for Seconds: how long, from the moment of the co_await
    std::function<bool()> until;  // for Until
};

// Shared between a running routine and whoever waits for it to end.
struct RoutineStatus {
    bool done = false;
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::shared_ptr<RoutineStatus> status = std::make_shared<RoutineStatus>();
        std::exception_ptr error;
        // A nested routine this one waits for; handed to the scheduler to run under the same owner.
        std::coroutine_handle<promise_type> pendingChild;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        template <class A>
        decltype(auto) await_transform(A&& awaitable);
    };

    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    // Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle, {}); }
    bool Valid() const { return static_cast<bool>(handle); }

private:
    Handle handle;
};

// --- Awaitables -----------------------------------------------------------------------------

struct WaitAwaiter {
    WaitState state;
    Routine::promise_type* promise = nullptr;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept { h.promise().wait = std::move(state); }
    void await_resume() const noexcept {}
};

struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
    explicit Seconds(double s) : seconds(s) {}
    double seconds;
};
struct Until {
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};

template <class T>
concept Pollable = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};

struct ChildAwaiter {
    Routine child;
    std::shared_ptr<RoutineStatus> childStatus;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
        auto status = childStatus;
        h.promise().wait = WaitState{.kind = WaitKind::Until, .until = [status] { return status->done; }};
        h.promise().pendingChild = child.Release();
    }
    void await_resume() const noexcept {}
};

template <class A>
decltype(auto) Routine::promise_type::await_transform(A&& awaitable) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, NextFrame>) {
        return WaitAwaiter{WaitState{.kind = WaitKind::NextFrame}};
    } else if constexpr (std::is_same_v<D, EndOfFrame>) {
        return WaitAwaiter{WaitState{.kind = WaitKind::EndOfFrame}};
    } else if constexpr (std::is_same_v<D, Seconds>) {
        return WaitAwaiter{WaitState{.kind = WaitKind::Seconds, .seconds = awaitable.seconds}};
    } else if constexpr (std::is_same_v<D, Until>) {
        return WaitAwaiter{WaitState{.kind = WaitKind::Until, .until = awaitable.predicate}};
    } else if constexpr (std::is_same_v<D, Routine>) {
        Routine child = std::move(awaitable);
        auto h = child.Release();
        auto status = h.promise().status;
        return ChildAwaiter{Routine(h), status};
    } else if constexpr (Pollable<D>) {
        const D* target = &awaitable;
        return WaitAwaiter{WaitState{.kind = WaitKind::Until, .until = [target] { return target->IsDone(); }}};
    } else if constexpr (requires { (*awaitable).IsDone(); }) {
        // Shared or weak-like pointers to a pollable (for example a web request).
        auto target = awaitable;
        return WaitAwaiter{WaitState{.kind = WaitKind::Until, .until = [target] { return (*target).IsDone(); }}};
    } else {
        static_assert(sizeof(D) == 0,
                      "co_await in a Routine takes NextFrame, EndOfFrame, Seconds, Until, "
                      "a Routine, or something with IsDone()");
    }
}

using RoutineId = unsigned long long;

}  // namespace engine
