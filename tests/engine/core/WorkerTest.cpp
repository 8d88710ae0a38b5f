#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Worker.h"

using namespace engine;

namespace {

size_t ThreadsOfThisProcess() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// A thread that was joined may stay listed for a moment on a loaded machine: the count once it
// reads `expected`, or after half a second.
size_t ThreadsOfThisProcessSettlingAt(size_t expected) {
    size_t count = ThreadsOfThisProcess();
    for (int i = 0; i < 50 && count != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = ThreadsOfThisProcess();
    }
    return count;
}

}  // namespace

TEST(Worker, AJobThatWaitsDoesNotHoldUpTheJobsQueuedBehindIt) {
    WorkerPool pool(2);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The first job stands for a long build: it waits until a job queued after it has run.
    WorkerResult<int> longJob = RunOnWorker(pool, [released] {
        released.wait();
        return 1;
    });
    std::vector<WorkerResult<int>> shortJobs;
    for (int i = 0; i < 5; ++i) shortJobs.push_back(RunOnWorker(pool, [i] { return 10 + i; }));
    for (int i = 4; i >= 0; --i) EXPECT_EQ(shortJobs[static_cast<size_t>(i)].Take(), 10 + i);
    EXPECT_FALSE(longJob.IsDone());
    release.set_value();
    EXPECT_EQ(longJob.Take(), 1);
    EXPECT_FALSE(longJob.IsValid()) << "taken once";
}

TEST(Worker, DroppedAndStillQueuedWorkRunsBeforeItsHandleOrThePoolGoes) {
    std::atomic<int> ran{0};
    std::vector<WorkerResult<int>> kept;  // outlive the pool
    {
        WorkerPool pool(1);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        WorkerResult<int> blocking = RunOnWorker(pool, [released, &ran] {
            released.wait();
            return ++ran;
        });
        // Queued behind the blocking job; dropping it waits until it has run.
        std::thread releaser([&release] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release.set_value();
        });
        {
            WorkerResult<int> dropped = RunOnWorker(pool, [&ran] { return ++ran; });
        }
        EXPECT_EQ(ran.load(), 2);
        releaser.join();
        EXPECT_EQ(blocking.Take(), 1);
        // Most of these are still queued when the pool ends: it runs them before joining.
        for (int i = 0; i < 8; ++i)
            kept.push_back(RunOnWorker(pool, [&ran] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return ++ran;
            }));
    }
    EXPECT_EQ(ran.load(), 10);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(kept[static_cast<size_t>(i)].IsDone());
        EXPECT_EQ(kept[static_cast<size_t>(i)].Take(), 3 + i) << "in the order queued, on one thread";
    }
}

// A host that runs frames faster than a display waits for the workers between frames: the wait
// ends when the last job has run (not before), or at its limit while a job still runs.
TEST(Worker, WaitingForAnIdlePoolEndsWithTheLastJobOrAtTheLimit) {
    WorkerPool pool(2);
    EXPECT_TRUE(pool.WaitIdle(std::chrono::milliseconds(0))) << "nothing given";
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran{0};
    WorkerResult<int> blocked = RunOnWorker(pool, [released, &ran] {
        released.wait();
        return ++ran;
    });
    std::vector<WorkerResult<int>> queued;
    for (int i = 0; i < 4; ++i) queued.push_back(RunOnWorker(pool, [&ran] { return ++ran; }));
    EXPECT_FALSE(pool.WaitIdle(std::chrono::milliseconds(20))) << "a job still runs";
    release.set_value();
    EXPECT_TRUE(pool.WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(ran.load(), 5);
    EXPECT_TRUE(blocked.IsDone());
    for (const WorkerResult<int>& job : queued) EXPECT_TRUE(job.IsDone());
}

TEST(Worker, EnginesStartTheirThreadsOnceWithTheFirstWorkAndJoinThemWhenTheyEnd) {
    // The test program's own thread, once the threads of the tests before it are gone.
    const size_t before = ThreadsOfThisProcessSettlingAt(1);
    for (int round = 0; round < 20; ++round) {
        Engine engine;
        engine.Frame(1.0 / 60);
        EXPECT_EQ(ThreadsOfThisProcessSettlingAt(before), before) << "an engine given no work starts no thread";
        std::vector<WorkerResult<std::string>> jobs;
        for (int i = 0; i < 10; ++i) jobs.push_back(RunOnWorker(engine.Workers(), [i] { return std::to_string(i); }));
        // Half taken, half left to the engine's end.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(jobs[static_cast<size_t>(i)].Take(), std::to_string(i));
        EXPECT_EQ(ThreadsOfThisProcess(), before + static_cast<size_t>(engine.Workers().ThreadCount())) << "no thread per job";
    }
    EXPECT_EQ(ThreadsOfThisProcessSettlingAt(before), before);
}
