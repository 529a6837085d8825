// Threads that stay for the life of a study and take its work in rounds:
// run(tasks, work) calls work(0) ... work(tasks - 1) spread over the threads
// (this one among them) and returns when every task is done. One thread:
// the tasks run in turn on this one. The first error a task throws is
// thrown again by run.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()) + 1; }
    void run(int tasks, const std::function<void(int)>& work);

private:
    void serve();
    void take_tasks();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* work_ = nullptr;
    int tasks_ = 0;
    int next_ = 0;
    int unfinished_ = 0;
    long round_ = 0;
    bool closing_ = false;
    std::exception_ptr error_;
};
