#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sandbox {

// Threads that run tasks in the order given. A task is short work: a wait
// belongs to the event loop, never to a task.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t threadCount);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    void post(std::function<void()> task);
    // Takes no more tasks, runs those already given and joins the threads.
    void stop();

    // One thread for each processor the machine offers, at least two.
    static std::size_t machineSize();

private:
    void run();

    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::vector<std::thread> threads;
};

} // namespace sandbox
