#include "line_reading.h"

#include "invoice_line.h"
#include "platform/large_buffer.h"
#include "polish_charsets.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace korvan {

namespace {

// About 260 KB a batch: one claim under the lock, one read call and one turn
// to take serve 56 records, and six batches stay under two megabytes.
constexpr std::size_t kRecordsPerBatch = 56;

// The lines of a batch, back to back in one buffer that grows to the largest
// batch and then serves every batch after it.
class LineBuffer {
public:
    void Clear() {
        used_ = 0;
        ends_.clear();
    }

    // Room for a line of up to size bytes, kept by Added.
    char* Room(std::size_t size) {
        if (capacity_ - used_ < size) {
            const std::size_t capacity = std::max(2 * capacity_, used_ + size);
            auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
            std::copy_n(data_.get(), used_, bigger.get());
            data_ = std::move(bigger);
            capacity_ = capacity;
        }
        return data_.get() + used_;
    }

    void Added(std::size_t size) {
        used_ += size;
        ends_.push_back(used_);
    }

    void Add(std::string_view line) {
        std::memcpy(Room(line.size()), line.data(), line.size());
        Added(line.size());
    }

    std::size_t Count() const { return ends_.size(); }

    std::string_view Line(std::size_t index) const {
        const std::size_t start = index == 0 ? 0 : ends_[index - 1];
        return {data_.get() + start, ends_[index] - start};
    }

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::vector<std::size_t> ends_;
};

// Adds record lines to a buffer: converted by table where the code pages
// allow, field by field otherwise.
class LineMaker {
public:
    LineMaker() : map_(PolishToTargetByteMap()) {}

    void Add(LineBuffer& lines, const TFaktura& record, bool quote) {
        if (map_ != nullptr) {
            char* out = lines.Room(quote ? kMaxQuotedInvoiceLineSize : kMaxInvoiceLineSize);
            lines.Added(WriteInvoiceLine(out, record, *map_, quote));
            return;
        }
        line_.clear();
        AppendInvoiceLine(line_, record, quote);
        lines.Add(line_);
    }

private:
    const PolishByteMap* map_;
    std::string line_;
};

// A batch of records, their lines, and what went wrong with them.
struct Batch {
    std::span<TFaktura> records;
    std::size_t count = 0;
    LineBuffer plain;  // fields as they are
    LineBuffer quoted; // fields quoted where they need it
    std::exception_ptr error;

    void Clear() {
        count = 0;
        plain.Clear();
        quoted.Clear();
        error = nullptr;
    }
};

// Each thread claims a batch, reads it and makes its lines, then leaves it
// ready; whichever thread finds the next batch in file order ready takes its
// lines. A thread that is ahead goes on to another batch rather than wait, as
// long as batches are free.
class KeptLineReader {
public:
    KeptLineReader(TInvoiceFile& file, const TDateRange& range, TLineForms forms,
                   const TTakeLine& take)
        : file_(file), range_(range), forms_(forms), take_(take),
          records_(kBatches * kRecordsPerBatch), batches_(kBatches) {
        for (std::size_t i = 0; i < kBatches; ++i) {
            batches_[i].records =
                std::span(records_).subspan(i * kRecordsPerBatch, kRecordsPerBatch);
            free_.push_back(&batches_[i]);
        }
    }

    void Run(const std::function<void()>& meanwhile) {
        std::thread helper;
        try {
            helper = std::thread([this] { Work(); });
        } catch (const std::system_error&) {
            // No second thread to be had: this one does every batch in turn.
        }
        std::exception_ptr meanwhileError;
        if (meanwhile) {
            try {
                meanwhile();
            } catch (...) {
                meanwhileError = std::current_exception();
            }
        }
        Work();
        if (helper.joinable()) {
            helper.join();
        }
        if (error_) {
            std::rethrow_exception(error_);
        }
        if (meanwhileError) {
            std::rethrow_exception(meanwhileError);
        }
    }

private:
    // Three a thread: one being made, one ready, one being taken.
    static constexpr std::size_t kBatches = 6;

    // Whatever goes wrong stops the run, never the program.
    void Work() noexcept {
        try {
            LineMaker maker;
            while (Batch* batch = FreeBatch()) {
                const std::optional<std::size_t> turn = ReadBatch(*batch);
                if (!turn) {
                    Release(batch);
                    return;
                }
                if (!batch->error) {
                    MakeLines(*batch, maker);
                }
                Ready(*turn, batch);
            }
        } catch (...) {
            Stop(std::current_exception());
        }
    }

    void Stop(std::exception_ptr error) {
        {
            const std::lock_guard lock(mutex_);
            if (!error_) {
                error_ = std::move(error);
            }
            stopped_ = true;
        }
        changed_.notify_all();
    }

    // Waits while every batch is in use; none once the run has stopped.
    Batch* FreeBatch() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || !free_.empty(); });
        if (stopped_) {
            return nullptr;
        }
        Batch* batch = free_.back();
        free_.pop_back();
        return batch;
    }

    void Release(Batch* batch) {
        {
            const std::lock_guard lock(mutex_);
            free_.push_back(batch);
        }
        changed_.notify_all();
    }

    // Reads the next batch in file order; its turn to be taken, none at the end.
    std::optional<std::size_t> ReadBatch(Batch& batch) {
        batch.Clear();
        TRecordClaim claim;
        std::size_t turn = 0;
        {
            const std::lock_guard lock(mutex_);
            if (ended_ || stopped_) {
                return std::nullopt;
            }
            try {
                if (file_.IsStream()) {
                    // A stream can only be read in order: read here, in turn.
                    claim.count = ReadStreamRecords(file_, batch.records);
                    batch.count = claim.count;
                } else {
                    claim = ClaimInvoiceRecords(file_, batch.records.size());
                }
            } catch (...) {
                batch.error = std::current_exception();
            }
            ended_ = batch.error != nullptr || claim.count == 0;
            if (claim.count == 0 && !batch.error) {
                return std::nullopt;
            }
            turn = claimed_++;
        }
        if (!batch.error && !file_.IsStream()) {
            try {
                ReadClaimedRecords(file_, claim, batch.records);
                batch.count = claim.count;
            } catch (...) {
                batch.error = std::current_exception();
            }
        }
        return turn;
    }

    // Stops at the first failure, with the lines made before it.
    void MakeLines(Batch& batch, LineMaker& maker) const {
        try {
            for (std::size_t i = 0; i < batch.count; ++i) {
                const TFaktura& record = batch.records[i];
                if (!range_.Keeps(InvoiceDateValue(record))) {
                    continue;
                }
                if (forms_.sorted || !forms_.quote) {
                    maker.Add(batch.plain, record, false);
                }
                if (forms_.quote) {
                    maker.Add(batch.quoted, record, true);
                }
            }
        } catch (...) {
            batch.error = std::current_exception();
        }
    }

    // Leaves the batch for its turn, and takes every batch whose turn has come
    // unless another thread is taking them already.
    void Ready(std::size_t turn, Batch* batch) {
        std::unique_lock lock(mutex_);
        ready_[turn % kBatches] = batch;
        if (taking_) {
            return;
        }
        taking_ = true;
        while (!stopped_ && ready_[taken_ % kBatches] != nullptr) {
            Batch* next = std::exchange(ready_[taken_ % kBatches], nullptr);
            lock.unlock();
            std::exception_ptr error = Take(*next);
            lock.lock();
            free_.push_back(next);
            ++taken_;
            if (error) {
                error_ = std::move(error);
                stopped_ = true;
            }
            changed_.notify_all();
        }
        taking_ = false;
    }

    // The lines before a failure are taken as if no batch were made ahead; a
    // record that failed between its two forms gives none. Returns the failure.
    std::exception_ptr Take(const Batch& batch) const {
        const LineBuffer& written = forms_.quote ? batch.quoted : batch.plain;
        const std::size_t count = forms_.quote && forms_.sorted
                                      ? std::min(batch.plain.Count(), batch.quoted.Count())
                                      : written.Count();
        try {
            for (std::size_t i = 0; i < count; ++i) {
                take_(forms_.sorted ? batch.plain.Line(i) : std::string_view(), written.Line(i));
            }
        } catch (...) {
            return std::current_exception();
        }
        return batch.error;
    }

    TInvoiceFile& file_;
    const TDateRange range_;
    const TLineForms forms_;
    const TTakeLine& take_;
    // Every batch's records in one piece of large pages, touched once.
    std::vector<TFaktura, os::LargePageAllocator<TFaktura>> records_;
    std::vector<Batch> batches_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Batch*> free_;
    // By turn: the turns not yet taken are fewer than the batches.
    std::array<Batch*, kBatches> ready_{};
    std::size_t claimed_ = 0; // turns given out, in file order
    std::size_t taken_ = 0;   // turns whose lines were taken
    bool taking_ = false;
    bool ended_ = false;
    bool stopped_ = false;
    std::exception_ptr error_;
};

} // namespace

void ReadKeptLines(TInvoiceFile& file, const TDateRange& range, TLineForms forms,
                   const TTakeLine& take, const std::function<void()>& meanwhile) {
    KeptLineReader(file, range, forms, take).Run(meanwhile);
}

} // namespace korvan
