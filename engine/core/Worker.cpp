#include "engine/core/Worker.h"

#include <algorithm>

namespace engine {

WorkerPool::WorkerPool(int threadCount) : threadCount(std::max(threadCount, 1)) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads) thread.join();
}

void WorkerPool::Submit(std::shared_ptr<Job> job) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The threads start with the first piece of work: a run that hands none over (a host
        // that only opens the start scene) neither starts nor joins any.
        if (threads.empty()) {
            threads.reserve(static_cast<size_t>(threadCount));
            for (int i = 0; i < threadCount; ++i) threads.emplace_back([this] { Serve(); });
        }
        queue.push_back(std::move(job));
    }
    wake.notify_one();
}

void WorkerPool::Serve() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // Work still queued when the pool stops is run all the same: a handle waiting for it
            // would otherwise wait for ever.
            if (queue.empty()) return;
            job = std::move(queue.front());
            queue.pop_front();
            ++running;
        }
        job->Execute();
        job.reset();  // what the job holds is let go before the pool counts as idle
        std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0 && queue.empty()) idle.notify_all();
    }
}

bool WorkerPool::WaitIdle(std::chrono::steady_clock::duration limit) {
    std::unique_lock<std::mutex> lock(mutex);
    return idle.wait_for(lock, limit, [this] { return running == 0 && queue.empty(); });
}

}  // namespace engine
