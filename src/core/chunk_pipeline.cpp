#include "chunk_pipeline.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace korvan {

namespace {

// Enough that neither side waits for the other's hiccups, few enough that the
// memory stays small.
constexpr std::size_t kChunks = 4;

// The chunks between the filling thread and the using one.
class ChunkRing final {
public:
    explicit ChunkRing(std::size_t chunkCapacity) {
        for (std::string& chunk : chunks_) {
            chunk.reserve(chunkCapacity);
        }
    }

    // The next chunk to fill; none once the user has stopped.
    std::string* NextToFill() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || filled_ - used_ < kChunks; });
        return stopped_ ? nullptr : &chunks_[filled_ % kChunks];
    }

    void Filled(bool last) {
        const std::lock_guard lock(mutex_);
        ++filled_;
        finished_ = last;
        changed_.notify_all();
    }

    void FillFailed(std::exception_ptr error) {
        const std::lock_guard lock(mutex_);
        error_ = std::move(error);
        finished_ = true;
        changed_.notify_all();
    }

    // The next filled chunk; none when all are used. Raises the filler's
    // failure in the place of the chunk it could not fill.
    std::string* NextToUse() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return used_ < filled_ || finished_; });
        if (used_ < filled_) {
            return &chunks_[used_ % kChunks];
        }
        if (error_) {
            std::rethrow_exception(error_);
        }
        return nullptr;
    }

    void Used() {
        chunks_[used_ % kChunks].clear();
        const std::lock_guard lock(mutex_);
        ++used_;
        changed_.notify_all();
    }

    void Stop() {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    std::array<std::string, kChunks> chunks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filled_ = 0;
    std::size_t used_ = 0;
    bool finished_ = false;
    bool stopped_ = false;
    std::exception_ptr error_;
};

void FillAll(ChunkRing& ring, const std::function<bool(std::string&)>& fill) {
    try {
        bool more = true;
        while (more) {
            std::string* chunk = ring.NextToFill();
            if (chunk == nullptr) {
                return;
            }
            more = fill(*chunk);
            ring.Filled(!more);
        }
    } catch (...) {
        ring.FillFailed(std::current_exception());
    }
}

void FillAndUseInTurn(const std::function<bool(std::string&)>& fill,
                      const std::function<void(std::string_view)>& use, std::size_t chunkCapacity) {
    std::string chunk;
    chunk.reserve(chunkCapacity);
    bool more = true;
    while (more) {
        chunk.clear();
        more = fill(chunk);
        use(chunk);
    }
}

// Stops the filler and waits for it on every way out.
class FillerThread final {
public:
    FillerThread(ChunkRing& ring, const std::function<bool(std::string&)>& fill)
        : ring_(ring), thread_([&ring, &fill] { FillAll(ring, fill); }) {}
    ~FillerThread() {
        ring_.Stop();
        thread_.join();
    }
    FillerThread(const FillerThread&) = delete;
    FillerThread& operator=(const FillerThread&) = delete;

private:
    ChunkRing& ring_;
    std::thread thread_;
};

} // namespace

void FillAndUse(const std::function<bool(std::string&)>& fill,
                const std::function<void(std::string_view)>& use, std::size_t chunkCapacity) {
    ChunkRing ring(chunkCapacity);
    std::optional<FillerThread> filler;
    try {
        filler.emplace(ring, fill);
    } catch (const std::system_error&) {
        FillAndUseInTurn(fill, use, chunkCapacity);
        return;
    }
    while (std::string* chunk = ring.NextToUse()) {
        use(*chunk);
        ring.Used();
    }
}

} // namespace korvan
