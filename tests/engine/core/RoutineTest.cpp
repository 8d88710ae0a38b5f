/*
 * Steps an engine by hand and checks on which frame coroutine routines and delayed calls run. The
 * coroutines record their progress in logs and flags passed by reference, so those must outlive
 * the routine. A test starts work through a host component, calls Frame with a chosen time step
 * and compares what was recorded.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"

using namespace engine;

namespace {

struct Host : Component {};

// Awaited by polling: the awaiting routine stays suspended until IsDone returns true, which a test
// brings about by setting the flag.
struct Pending {
    bool done = false;
    bool IsDone() const { return done; }
};

Routine Steps(std::vector<std::string>& log, Engine& engine) {
    log.push_back("start@" + std::to_string(engine.FrameCount()));
    co_await NextFrame();
    log.push_back("next@" + std::to_string(engine.FrameCount()));
    co_await Seconds(0.25);
    log.push_back("seconds@" + std::to_string(engine.FrameCount()));
    co_await EndOfFrame();
    log.push_back("end@" + std::to_string(engine.FrameCount()));
}

Routine Child(std::vector<std::string>& log) {
    co_await NextFrame();
    log.push_back("child");
}

Routine Parent(std::vector<std::string>& log, Pending& pending) {
    co_await Child(log);
    log.push_back("after child");
    co_await pending;
    log.push_back("after pending");
}

// The pointer is taken by value, so the coroutine's own storage keeps the integer alive until that
// storage is freed.
Routine Guarded(bool& reached, std::shared_ptr<int> local) {
    co_await Seconds(1);
    reached = true;
    (void)local;
}

}  // namespace

TEST(Routine, RunsToFirstWaitAtOnceThenResumesFrameByFrame) {
    Engine engine;
    auto* host = engine.CreateObject("h")->AddComponent<Host>();
    std::vector<std::string> log;
    host->StartRoutine(Steps(log, engine));
    // No frame has run yet: StartRoutine itself runs the body up to its first co_await.
    EXPECT_EQ(log, std::vector<std::string>{"start@0"});
    for (int i = 0; i < 5; ++i) engine.Frame(0.1);
    // next at frame 1; 0.25 s from t=0.1 is reached at frame 4 (t=0.4); end of that same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"start@0", "next@1", "seconds@4", "end@4"}));
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST(Routine, NestedRoutinesAndPollablesAreAwaited) {
    Engine engine;
    auto* host = engine.CreateObject("h")->AddComponent<Host>();
    std::vector<std::string> log;
    Pending pending;
    host->StartRoutine(Parent(log, pending));
    engine.Frame(0.1);
    engine.Frame(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"child", "after child"}));
    engine.Frame(0.1);
    // The flag is still false, so this extra frame must add nothing to the two entries.
    EXPECT_EQ(log.size(), 2u);
    pending.done = true;
    engine.Frame(0.1);
    EXPECT_EQ(log.back(), "after pending");
}

TEST(Routine, DestroyingTheOwnerCancelsTheRoutineAndFreesItsLocals) {
    Engine engine;
    Object* obj = engine.CreateObject("h");
    auto* host = obj->AddComponent<Host>();
    bool reached = false;
    auto local = std::make_shared<int>(7);
    std::weak_ptr<int> watch = local;
    // Moving the pointer leaves the routine as sole owner, so the weak pointer expires only if
    // cancelling frees the coroutine's locals.
    host->StartRoutine(Guarded(reached, std::move(local)));
    engine.Frame(0.5);
    engine.Destroy(obj);
    engine.Frame(0.1);  // the object goes at the end of this frame, before the routine is due
    // 1.2 s have now passed, more than the 1 s wait, so a surviving routine would have set the
    // flag.
    engine.Frame(0.6);
    EXPECT_FALSE(reached);
    EXPECT_TRUE(watch.expired());
}

TEST(Routine, DelayedCallsRunInOrderAndNotAfterTheirOwnerIsGone) {
    Engine engine;
    auto* a = engine.CreateObject("a")->AddComponent<Host>();
    Object* bObj = engine.CreateObject("b");
    auto* b = bObj->AddComponent<Host>();
    std::vector<std::string> calls;
    // Queued before the earlier call on purpose: the order must follow the due times, not the
    // order of the Invoke calls.
    a->Invoke(0.3, [&] { calls.push_back("a late"); });
    a->Invoke(0.1, [&] { calls.push_back("a early"); });
    b->Invoke(0.2, [&] { calls.push_back("b"); });
    engine.Frame(0.15);
    // At 0.15 s only the 0.1 s call has run; the 0.2 s call loses its owner before it is due. The
    // remaining frames reach 0.45 s, well past the 0.3 s call.
    engine.DestroyImmediate(bObj);
    engine.Frame(0.15);
    engine.Frame(0.15);
    EXPECT_EQ(calls, (std::vector<std::string>{"a early", "a late"}));
}
