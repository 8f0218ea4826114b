/*
 * Runs the flush callback on a worker thread while the writer carries on. Written sets asked_ and
 * wakes the worker, which flushes with the mutex released; Finish joins it and returns the first
 * error. thread_ and askedAt_ are used without the lock, so Written and Finish must not run
 * concurrently.
 */
#include "platform/posix/background_flush.h"

#include <system_error>
#include <utility>

namespace korvan::os::posix {

BackgroundFlush::BackgroundFlush(std::function<int()> flush, std::uint64_t step)
    : flush_(std::move(flush)), step_(step) {}

BackgroundFlush::~BackgroundFlush() {
    Finish();
}

void BackgroundFlush::Written(std::uint64_t bytes) {
    // With a step of 32, reports of 20, 40 and 60 ask once, at 40; the next is due at 72.
    if (noThread_ || bytes - askedAt_ < step_) {
        return;
    }
    askedAt_ = bytes;
    if (!thread_) {
        try {
            thread_.emplace([this] { FlushWhenAsked(); });
        } catch (const std::system_error&) {
            // The flush before the replacement does it all, only later.
            noThread_ = true;
            return;
        }
    }
    {
        const std::lock_guard lock(mutex_);
        asked_ = true;
    }
    changed_.notify_one();
}

void BackgroundFlush::FlushWhenAsked() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return asked_ || stopping_; });
        if (stopping_) {
            return;
        }
        // Cleared before the flush, so that a request made during it brings another round.
        asked_ = false;
        lock.unlock();
        const int error = flush_();
        lock.lock();
        if (error_ == 0) {
            error_ = error;
        }
    }
}

int BackgroundFlush::Finish() {
    if (thread_) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_one();
        thread_->join();
        // Lets the destructor call Finish again without a second join.
        thread_.reset();
    }
    const std::lock_guard lock(mutex_);
    return error_;
}

} // namespace korvan::os::posix
