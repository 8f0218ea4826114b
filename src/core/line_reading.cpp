#include "line_reading.h"

#include "invoice_line.h"
#include "platform/large_buffer.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace korvan {

namespace {

// About 260 KB a batch: one read call and one hand-over serve 56 records.
constexpr std::size_t kRecordsPerBatch = 56;
// How far the reading thread may run ahead of the line maker.
constexpr std::size_t kBatches = 4;

struct Batch {
    std::span<TFaktura> records;
    std::size_t count = 0;    // records read; 0 at the end
    std::exception_ptr error; // the reading failed here, after every batch before
};

// Reads the next batch; true when it is the last, at the end or a failure.
bool ReadBatch(TInvoiceFile& file, Batch& batch) noexcept {
    try {
        batch.count = ReadInvoiceRecords(file, batch.records);
        return batch.count == 0;
    } catch (...) {
        batch.count = 0;
        batch.error = std::current_exception();
        return true;
    }
}

// The batches the reading thread hands to the line maker, in file order.
class BatchQueue final {
public:
    explicit BatchQueue(std::span<TFaktura> records) {
        for (std::size_t i = 0; i < kBatches; ++i) {
            batches_[i].records = records.subspan(i * kRecordsPerBatch, kRecordsPerBatch);
        }
    }

    // The next batch to read into; none once the line maker has stopped.
    Batch* ToFill() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || filled_ - used_ < kBatches; });
        return stopped_ ? nullptr : &batches_[filled_ % kBatches];
    }

    void Filled() {
        const std::lock_guard lock(mutex_);
        ++filled_;
        changed_.notify_all();
    }

    // The next batch read, once it is.
    const Batch& ToUse() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return used_ < filled_; });
        return batches_[used_ % kBatches];
    }

    void Used() {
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
    std::array<Batch, kBatches> batches_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filled_ = 0;
    std::size_t used_ = 0;
    bool stopped_ = false;
};

// Reads every batch on a thread of its own, and is stopped and waited for on
// every way out.
class ReadingThread final {
public:
    ReadingThread(TInvoiceFile& file, BatchQueue& queue)
        : queue_(queue), thread_([&file, &queue] {
              while (Batch* batch = queue.ToFill()) {
                  const bool last = ReadBatch(file, *batch);
                  queue.Filled();
                  if (last) {
                      return;
                  }
              }
          }) {}
    ~ReadingThread() {
        queue_.Stop();
        thread_.join();
    }
    ReadingThread(const ReadingThread&) = delete;
    ReadingThread& operator=(const ReadingThread&) = delete;

private:
    BatchQueue& queue_;
    std::thread thread_;
};

// Makes the lines of the records the range keeps and hands them on.
class LineMaker final {
public:
    LineMaker(const TDateRange& range, TLineForms forms, const TTakeLine& take)
        : range_(range), forms_(forms), take_(take),
          plain_(forms.plain ? writer_.MostLineSize(false) : 0, '\0'),
          quoted_(forms.quoted ? writer_.MostLineSize(true) : 0, '\0') {}

    // The batch's lines, then its failure.
    void Take(const Batch& batch) {
        for (const TFaktura& record : batch.records.first(batch.count)) {
            if (range_.Keeps(InvoiceDateValue(record))) {
                take_(Line(plain_, record, false), Line(quoted_, record, true));
            }
        }
        if (batch.error) {
            std::rethrow_exception(batch.error);
        }
    }

private:
    std::string_view Line(std::string& room, const TFaktura& record, bool quote) const {
        return room.empty()
                   ? std::string_view()
                   : std::string_view(room.data(), writer_.Write(room.data(), record, quote));
    }

    const TDateRange range_;
    const TLineForms forms_;
    const TTakeLine& take_;
    const TLineWriter writer_;
    std::string plain_;
    std::string quoted_;
};

} // namespace

void ReadKeptLines(TInvoiceFile& file, const TDateRange& range, TLineForms forms,
                   const TTakeLine& take) {
    // Every batch's records in one piece of large pages, touched once.
    std::vector<TFaktura, os::LargePageAllocator<TFaktura>> records(kBatches * kRecordsPerBatch);
    BatchQueue queue(records);
    LineMaker maker(range, forms, take);
    std::optional<ReadingThread> reader;
    try {
        reader.emplace(file, queue);
    } catch (const std::system_error&) {
        // No thread to be had: this one reads each batch in turn.
        Batch batch{std::span(records).first(kRecordsPerBatch), 0, nullptr};
        for (bool last = false; !last;) {
            last = ReadBatch(file, batch);
            maker.Take(batch);
        }
        return;
    }
    for (bool last = false; !last; queue.Used()) {
        const Batch& batch = queue.ToUse();
        last = batch.count == 0;
        maker.Take(batch);
    }
}

} // namespace korvan
