#include "csv_file.h"

#include "windows1250.h"

namespace korvan {

namespace {
// Large enough that the write calls cost nothing beside the bytes, small
// enough that the memory of a run does not grow with its CSV.
constexpr std::size_t kFlushSize = std::size_t{256} << 10;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
} // namespace

TCsvFile::TCsvFile(TOutputFile output, TCsvFormat format)
    : output_(std::move(output)), encoding_(format.encoding) {
    if (format.encoding == ceUtf8 && format.byteOrderMark) {
        pending_.append(kUtf8ByteOrderMark);
    }
}

void TCsvFile::Add(std::string_view line) {
    if (encoding_ == ceUtf8) {
        AppendWindows1250AsUtf8(pending_, line);
    } else {
        pending_.append(line);
    }
    pending_.append("\r\n");
    ++lines_;
    if (pending_.size() >= kFlushSize) {
        Flush();
    }
}

std::size_t TCsvFile::LineSize(std::string_view line) const {
    return (encoding_ == ceUtf8 ? Windows1250AsUtf8Size(line) : line.size()) + 2;
}

void TCsvFile::AddAll(std::size_t count,
                      const std::function<std::string_view(std::size_t)>& lineAt) {
    if (count == 0) {
        return;
    }
    // Written in place, the old file is only touched once the whole new one
    // is sure to fit.
    if (WritesInPlace()) {
        std::uint64_t size = pending_.size();
        for (std::size_t i = 0; i < count; ++i) {
            size += LineSize(lineAt(i));
        }
        output_.Reserve(size);
    }
    for (std::size_t i = 0; i < count; ++i) {
        Add(lineAt(i));
    }
}

void TCsvFile::Flush() {
    output_.Write(pending_);
    pending_.clear();
}

void TCsvFile::Commit() {
    Flush();
    output_.Commit();
}

} // namespace korvan
