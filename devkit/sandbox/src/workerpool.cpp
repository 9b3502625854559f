/*
 * Runs posted tasks on a fixed set of threads that share one queue under a mutex. Posting wakes
 * one thread to take the oldest task; stopping wakes them all, lets them empty the queue, then
 * joins them.
 */
#include "workerpool.h"

#include <algorithm>

namespace sandbox {

WorkerPool::WorkerPool(std::size_t threadCount) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threadCount, 1); ++i)
        threads.emplace_back(&WorkerPool::run, this);
}

WorkerPool::~WorkerPool() {
    stop();
}

std::size_t WorkerPool::machineSize() {
    return std::max<std::size_t>(std::thread::hardware_concurrency(), 2);
}

void WorkerPool::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return;
        tasks.push_back(std::move(task));
    }
    posted.notify_one();
}

void WorkerPool::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    posted.notify_all();
    for (auto &thread : threads) {
        if (thread.joinable())
            thread.join();
    }
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            posted.wait(lock, [this] { return stopping || !tasks.empty(); });
            // Empty after the wait means stopping; tasks still queued are run first.
            if (tasks.empty())
                return;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        // Runs with the mutex released, so other threads can take tasks meanwhile.
        task();
    }
}

} // namespace sandbox
