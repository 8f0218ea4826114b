#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace korvan::os::posix {

// Has a file flushed to the disk on a thread of its own while the file is still
// being written. A flush waits for every byte written since the one before it
// (on a virtual disk, some 20 ms for 32 MB), so the flush that must come before
// the file is put in place is left with only the last few megabytes.
class BackgroundFlush final {
public:
    // flush returns 0 or the error number it met. It is called each time the
    // file has grown by step bytes, never while an earlier call is under way.
    BackgroundFlush(std::function<int()> flush, std::uint64_t step);
    ~BackgroundFlush();
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;

    // The file now holds so many bytes.
    void Written(std::uint64_t bytes);
    // Waits for a flush under way and stops. Returns the first error a flush
    // met, or 0: once one flush has reported an error, the next may not.
    int Finish();

private:
    void FlushWhenAsked();

    std::function<int()> flush_;
    std::uint64_t step_;
    std::uint64_t askedAt_ = 0;
    bool noThread_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false;    // guarded by mutex_
    bool stopping_ = false; // guarded by mutex_
    int error_ = 0;         // guarded by mutex_
    std::optional<std::thread> thread_;
};

} // namespace korvan::os::posix
