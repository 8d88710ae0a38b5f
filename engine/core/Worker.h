#pragma once
// Work handed to one of the engine's worker threads, whose result is taken back on the thread that
// started it.
//
//     engine::WorkerResult<Result<Image>> decoding =
//         engine::RunOnWorker(engine.Workers(), [bytes] { return Decode(bytes); });
//     co_await engine::NextFrame();       // the frame goes on meanwhile
//     Result<Image> image = decoding.Take();
//
// The function runs on a worker with only what it captured: it must not touch scene objects,
// components or anything else of the main thread. Take() waits for the worker if it has not
// finished, so a caller that takes the result at a set frame gets it at that frame however fast
// the machine is (fixed-step runs stay repeatable). Dropping a result without taking it waits for
// its work too (work still queued is run first).
//
// The pool's threads are started once, with the first piece of work, and kept: handing work over
// is a queue push and a wake-up, not a new thread. There are several, so that one long job (a park's
// navigation mesh) does not hold up the pictures and sounds queued behind it.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class WorkerPool {
public:
    static constexpr int DEFAULT_THREADS = 2;

    // One piece of work and the signal that it ran; shared by the queue and its result's handle.
    class Job {
    public:
        virtual ~Job() = default;
        bool IsDone() const {
            std::lock_guard<std::mutex> lock(mutex);
            return done;
        }
        void Wait() const {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [this] { return done; });
        }

    private:
        friend class WorkerPool;
        virtual void Run() = 0;
        void Execute() {
            Run();
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            finished.notify_all();
        }
        mutable std::mutex mutex;
        mutable std::condition_variable finished;
        bool done = false;
    };

    explicit WorkerPool(int threadCount = DEFAULT_THREADS);
    // Runs what is still queued, then joins every thread.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Submit(std::shared_ptr<Job> job);
    // The threads it runs once it has had work.
    int ThreadCount() const { return threadCount; }

    // Waits until no work is queued or running, for at most `limit`; true when the pool is idle.
    // For a host that runs frames faster than a display would (a fixed-step player, a benchmark):
    // waiting here between frames gives the workers the time a display's frame interval gives
    // them, outside the frame's own time.
    bool WaitIdle(std::chrono::steady_clock::duration limit);

private:
    void Serve();

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;  // signalled when the last running job ends with nothing queued
    std::deque<std::shared_ptr<Job>> queue;
    int running = 0;  // jobs taken from the queue and not finished yet
    bool stopping = false;
    const int threadCount;
    std::vector<std::thread> threads;
};

template <class T>
class WorkerResult {
public:
    WorkerResult() = default;
    WorkerResult(WorkerResult&&) noexcept = default;
    WorkerResult& operator=(WorkerResult&& other) noexcept {
        if (this != &other) {
            Drop();
            job = std::move(other.job);
        }
        return *this;
    }
    ~WorkerResult() { Drop(); }

    // Ran to the end on its worker (Take() will not wait).
    bool IsDone() const { return job && job->IsDone(); }
    bool IsValid() const { return job != nullptr; }
    // The function's result; once per run (the handle is empty afterwards).
    T Take() {
        std::shared_ptr<Typed> finished = std::move(job);
        finished->Wait();
        return std::move(*finished->value);
    }

    template <class F>
    friend WorkerResult<std::invoke_result_t<F>> RunOnWorker(WorkerPool& pool, F function);

private:
    struct Typed : WorkerPool::Job {
        std::optional<T> value;  // written by the worker before it signals the end
    };
    template <class F>
    struct Bound final : Typed {
        explicit Bound(F f) : function(std::move(f)) {}
        void Run() override {
            this->value.emplace((*function)());
            function.reset();  // what it captured is let go on the worker
        }
        std::optional<F> function;
    };
    void Drop() {
        if (job) job->Wait();
        job.reset();
    }
    std::shared_ptr<Typed> job;
};

// Queues `function` on one of the pool's threads and returns the handle its result comes back
// through.
template <class F>
WorkerResult<std::invoke_result_t<F>> RunOnWorker(WorkerPool& pool, F function) {
    using T = std::invoke_result_t<F>;
    using Bound = typename WorkerResult<T>::template Bound<F>;
    WorkerResult<T> result;
    result.job = std::make_shared<Bound>(std::move(function));
    pool.Submit(result.job);
    return result;
}

}  // namespace engine
