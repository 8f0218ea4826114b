/*
 * Checks BackgroundFlush with callbacks that count their calls instead of flushing a real file.
 * Tests report growing totals through Written, wait on atomic counters where timing matters, then
 * read the outcome from Finish. The callbacks capture locals by reference, so these are declared
 * before the flusher and outlive it.
 */
#include "platform/posix/background_flush.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace korvan::os::posix {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kStep = 1000;

// A flush that takes a while, and notes how many ran and whether two overlapped.
struct SlowFlush {
    std::atomic<int> started = 0;
    std::atomic<int> finished = 0;
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;

    int operator()() {
        ++started;
        // Increment and test share one atomic result: of two overlapping calls, the later gets 2
        // and sets the flag.
        if (++running > 1) {
            overlapped = true;
        }
        std::this_thread::sleep_for(20ms);
        --running;
        ++finished;
        return 0;
    }
};

// Gives up after 2000 sleeps of 1 ms without failing; the caller's expectations must catch a
// shortfall.
void WaitFor(const std::atomic<int>& count, int atLeast) {
    for (int wait = 0; wait < 2000 && count < atLeast; ++wait) {
        std::this_thread::sleep_for(1ms);
    }
}

TEST(BackgroundFlush, AFileSmallerThanAStepIsNeverFlushed) {
    SlowFlush flush;
    BackgroundFlush flusher([&] { return flush(); }, kStep);
    flusher.Written(kStep - 1);
    EXPECT_EQ(flusher.Finish(), 0);
    EXPECT_EQ(flush.started, 0);
}

// The file is closed right after Finish: no flush may still be using it then.
TEST(BackgroundFlush, FlushesOneAtATimeAndFinishWaitsForTheOneUnderWay) {
    SlowFlush flush;
    BackgroundFlush flusher([&] { return flush(); }, kStep);
    flusher.Written(kStep);
    // Lets the totals 2000 to 20000 arrive during the first flush's 20 ms sleep.
    WaitFor(flush.started, 1);
    for (std::uint64_t steps = 2; steps <= 20; ++steps) {
        flusher.Written(steps * kStep);
    }
    WaitFor(flush.started, 2);
    EXPECT_EQ(flusher.Finish(), 0);
    EXPECT_GE(flush.started, 2) << "growth during a flush asks for another";
    EXPECT_EQ(flush.finished.load(), flush.started.load());
    EXPECT_FALSE(flush.overlapped);
}

TEST(BackgroundFlush, TheFirstErrorIsKeptWhateverFollows) {
    std::atomic<int> calls = 0;
    BackgroundFlush flusher([&] { return ++calls == 1 ? EIO : 0; }, kStep);
    flusher.Written(kStep);
    // Without this wait, both steps could be covered by a single flush.
    WaitFor(calls, 1);
    flusher.Written(2 * kStep);
    WaitFor(calls, 2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(flusher.Finish(), EIO);
}

} // namespace
} // namespace korvan::os::posix
