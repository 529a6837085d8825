// The pool's rounds: every task of every round runs once, with that
// round's work, however the rounds' sizes alternate and however soon one
// follows another; run_on_each keeps a task on its thread; an error thrown
// by a task comes back from run, and the rounds after it run as before.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "studies/worker_pool.h"

namespace {

TEST(WorkerPool, EveryTaskOfEveryRoundRunsOnceWithItsRoundsWork)
{
    for (const int threads : {1, 2, 3}) {
        WorkerPool pool(threads);
        ASSERT_EQ(pool.threads(), threads);
        for (int round = 0; round < 20000; ++round) {
            // Small and large rounds in turn, as a band's phases are.
            const int tasks = round % 3 == 0 ? 2 : round % 3 == 1 ? 24 : 1 + round % 7;
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(tasks));
            pool.run(tasks, [&runs, round](int task) {
                runs[static_cast<std::size_t>(task)] += round + 1;  // this round's work only
            });
            for (int task = 0; task < tasks; ++task) {
                ASSERT_EQ(runs[static_cast<std::size_t>(task)].load(), round + 1)
                    << "threads " << threads << " round " << round << " task " << task;
            }
        }
    }
}

TEST(WorkerPool, RunOnEachKeepsEveryTaskOnItsThread)
{
    for (const int threads : {1, 2, 3}) {
        WorkerPool pool(threads);
        std::vector<std::thread::id> first(static_cast<std::size_t>(threads));
        pool.run_on_each([&](int k) { first[static_cast<std::size_t>(k)] = std::this_thread::get_id(); });
        EXPECT_EQ(first[0], std::this_thread::get_id());  // task 0 on the calling thread
        for (int a = 0; a < threads; ++a) {
            for (int b = a + 1; b < threads; ++b) {
                EXPECT_NE(first[static_cast<std::size_t>(a)], first[static_cast<std::size_t>(b)]);
            }
        }
        for (int round = 0; round < 5000; ++round) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(threads));
            std::atomic<int> moved{0};
            pool.run_on_each([&](int k) {
                ++runs[static_cast<std::size_t>(k)];
                moved += std::this_thread::get_id() != first[static_cast<std::size_t>(k)] ? 1 : 0;
            });
            // Rounds of either kind in turn.
            pool.run(3, [](int) {});
            for (const auto& count : runs) {
                ASSERT_EQ(count.load(), 1) << "round " << round;
            }
            ASSERT_EQ(moved.load(), 0) << "round " << round;
        }
    }
}

TEST(WorkerPool, AnErrorOfATaskIsThrownByRun)
{
    WorkerPool pool(2);
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> done{0};
        EXPECT_THROW(pool.run(8, [&](int task) {
                         if (task == round % 8) {
                             throw std::runtime_error("refused");
                         }
                         ++done;
                     }),
                     std::runtime_error);
        EXPECT_EQ(done.load(), 7);  // the other tasks still ran
        std::atomic<int> after{0};
        pool.run(5, [&](int) { ++after; });
        EXPECT_EQ(after.load(), 5);
    }
}

}  // namespace
