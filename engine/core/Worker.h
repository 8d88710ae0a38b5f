#pragma once
// Work handed to a thread of its own, whose result is taken back on the thread that started it.
//
//     engine::WorkerResult<Result<Image>> decoding = engine::RunOnWorker([bytes] { return Decode(bytes); });
//     co_await engine::NextFrame();       // the frame goes on meanwhile
//     Result<Image> image = decoding.Take();
//
// The function runs on the worker with only what it captured: it must not touch scene objects,
// components or anything else of the main thread. Take() waits for the worker if it has not
// finished, so a caller that takes the result at a set frame gets it at that frame however fast
// the machine is (fixed-step runs stay repeatable). Dropping a result without taking it waits for
// its worker too.

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace engine {

template <class T>
class WorkerResult {
public:
    WorkerResult() = default;

    // Ran to the end on its worker (Take() will not wait).
    bool IsDone() const { return job && job->done.load(std::memory_order_acquire); }
    bool IsValid() const { return job != nullptr; }
    // The function's result; once per run (the handle is empty afterwards).
    T Take() {
        std::unique_ptr<Job> finished = std::move(job);
        finished->thread.join();
        return std::move(*finished->value);
    }

    template <class F>
    friend WorkerResult<std::invoke_result_t<F>> RunOnWorker(F function);

private:
    struct Job {
        std::optional<T> value;  // written by the worker before `done`
        std::atomic<bool> done{false};
        std::thread thread;
        ~Job() {
            if (thread.joinable()) thread.join();
        }
    };
    std::unique_ptr<Job> job;
};

// Starts `function` on a new thread and returns the handle its result comes back through.
template <class F>
WorkerResult<std::invoke_result_t<F>> RunOnWorker(F function) {
    using T = std::invoke_result_t<F>;
    WorkerResult<T> result;
    result.job = std::make_unique<typename WorkerResult<T>::Job>();
    auto* job = result.job.get();
    job->thread = std::thread([job, function = std::move(function)]() mutable {
        job->value.emplace(function());
        job->done.store(true, std::memory_order_release);
    });
    return result;
}

}  // namespace engine
