// Threads that stay for the life of a study and take its work in rounds:
// run(tasks, work) calls work(0) ... work(tasks - 1) spread over the threads
// (this one among them) and returns when every task is done. One thread:
// the tasks run in turn on this one. The first error a task throws is
// thrown again by run.
//
// A band runs thousands of short rounds, a few hundred microseconds each:
// between them the threads wait a little while awake (a thread woken from
// sleep would come too late to take its share) and only then sleep.
#pragma once

#include <atomic>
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
    // The tasks go to whichever thread is free.
    void run(int tasks, const std::function<void(int)>& work);
    // Task k on thread k (this one is 0), every round: the part of the work
    // a thread had stays in its cache for the next round.
    void run_on_each(const std::function<void(int)>& work);

private:
    void serve(int index);
    void start_round(int tasks, const std::function<void(int)>& work, bool fixed);
    void end_round();
    void take_tasks(const std::function<void(int)>& work, int tasks);
    void take_task(const std::function<void(int)>& work, int task);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    // The round's work, set and read under the lock (null between rounds).
    const std::function<void(int)>* work_ = nullptr;
    int tasks_ = 0;
    bool fixed_ = false;  // run_on_each's round
    std::atomic<int> next_{0};
    std::atomic<int> unfinished_{0};
    // Workers inside a round: run returns only when none is, so that no
    // worker takes a task of the next round with this round's work.
    std::atomic<int> busy_{0};
    std::atomic<long> round_{0};
    std::atomic<bool> closing_{false};
    std::exception_ptr error_;
};
