#include "studies/worker_pool.h"

WorkerPool::WorkerPool(int threads)
{
    for (int k = 1; k < threads; ++k) {
        workers_.emplace_back([this] { serve(); });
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

void WorkerPool::take_tasks()
{
    while (true) {
        int task = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (next_ >= tasks_) {
                return;
            }
            task = next_++;
        }
        try {
            (*work_)(task);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!error_) {
                error_ = std::current_exception();
            }
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (--unfinished_ == 0) {
                done_.notify_all();
            }
        }
    }
}

void WorkerPool::serve()
{
    long seen = 0;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return closing_ || round_ != seen; });
            if (closing_) {
                return;
            }
            seen = round_;
        }
        take_tasks();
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
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        work_ = &work;
        tasks_ = tasks;
        next_ = 0;
        unfinished_ = tasks;
        error_ = nullptr;
        ++round_;
    }
    wake_.notify_all();
    take_tasks();
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return unfinished_ == 0; });
        work_ = nullptr;
        error = error_;
    }
    if (error) {
        std::rethrow_exception(error);
    }
}
