#include "studies/worker_pool.h"

#include <chrono>

namespace {

// How long a thread waits awake for the next round or the end of this one.
constexpr std::chrono::microseconds AWAKE_WAIT{300};

// Waits awake until done() or AWAKE_WAIT has passed; true when done().
// Between looks it yields, so that a thread it waits for runs even when the
// threads outnumber the processors.
template <typename Done>
bool wait_awake(Done done)
{
    const auto until = std::chrono::steady_clock::now() + AWAKE_WAIT;
    while (!done()) {
        std::this_thread::yield();
        if (std::chrono::steady_clock::now() > until) {
            return done();
        }
    }
    return true;
}

}  // namespace

WorkerPool::WorkerPool(int threads)
{
    for (int k = 1; k < threads; ++k) {
        workers_.emplace_back([this, k] { serve(k); });
    }
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void WorkerPool::take_task(const std::function<void(int)>& work, int task)
{
    try {
        work(task);
    } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) {
            error_ = std::current_exception();
        }
    }
    if (--unfinished_ == 0) {
        // The lock orders this with end_round's check before it sleeps.
        const std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
    }
}

void WorkerPool::take_tasks(const std::function<void(int)>& work, int tasks)
{
    for (int task = next_++; task < tasks; task = next_++) {
        take_task(work, task);
    }
}

void WorkerPool::serve(int index)
{
    long seen = 0;
    while (true) {
        const auto new_round = [&] { return closing_ || round_ != seen; };
        if (!wait_awake(new_round)) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, new_round);
        }
        if (closing_) {
            return;
        }
        const std::function<void(int)>* work = nullptr;
        int tasks = 0;
        bool fixed = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            seen = round_;
            work = work_;  // null: the round ended before this thread came
            tasks = tasks_;
            fixed = fixed_;
            busy_ += work != nullptr ? 1 : 0;
        }
        if (work != nullptr) {
            if (fixed) {
                take_task(*work, index);
            } else {
                take_tasks(*work, tasks);
            }
            const std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
            done_.notify_all();
        }
    }
}

void WorkerPool::start_round(int tasks, const std::function<void(int)>& work, bool fixed)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        work_ = &work;
        tasks_ = tasks;
        fixed_ = fixed;
        next_ = 0;
        unfinished_ = tasks;
        error_ = nullptr;
        ++round_;
    }
    wake_.notify_all();
}

void WorkerPool::end_round()
{
    const auto finished = [&] { return unfinished_ == 0 && busy_ == 0; };
    wait_awake(finished);
    std::exception_ptr error;
    {
        // Checked again under the lock: a worker may have joined the round
        // after the check above, and must leave it before the round ends.
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, finished);
        work_ = nullptr;
        error = error_;
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

void WorkerPool::run(int tasks, const std::function<void(int)>& work)
{
    if (tasks <= 0) {
        return;
    }
    if (workers_.empty() || tasks == 1) {
        for (int task = 0; task < tasks; ++task) {
            work(task);
        }
        return;
    }
    start_round(tasks, work, false);
    take_tasks(work, tasks);
    end_round();
}

void WorkerPool::run_on_each(const std::function<void(int)>& work)
{
    if (workers_.empty()) {
        work(0);
        return;
    }
    start_round(threads(), work, true);
    take_task(work, 0);
    end_round();
}
