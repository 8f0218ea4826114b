#pragma once

#include "export_file.h"
#include "output_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korvan {

enum class TCsvEncoding { ceWindows1250, ceUtf8 };
using enum TCsvEncoding;

// How the CSV's bytes are written. The defaults give the file the windowed
// program writes: Windows-1250, fields as they are.
struct TCsvFormat {
    TCsvEncoding encoding = ceWindows1250;
    bool byteOrderMark = false; // UTF-8 only: EF BB BF before the first line
    bool quote = false;         // fields that need it in double quotes

    friend bool operator==(const TCsvFormat&, const TCsvFormat&) = default;
};

// The CSV file being made: lines go out as they are added, each followed by
// CR LF, in the format's encoding.
class TCsvFile final : public TExportFile {
public:
    explicit TCsvFile(TOutputFile output, TCsvFormat format = {});
    TCsvFile(const TCsvFile&) = delete;
    TCsvFile& operator=(const TCsvFile&) = delete;

    bool WritesInPlace() const override { return output_.WritesInPlace(); }
    void Add(std::string_view line) override;
    void AddAll(std::size_t count,
                const std::function<std::string_view(std::size_t)>& lineAt) override;
    void Commit() override;
    std::uint64_t Lines() const override { return lines_; }

private:
    std::size_t LineSize(std::string_view line) const;
    void Flush();

    TOutputFile output_;
    TCsvEncoding encoding_ = ceWindows1250;
    std::string pending_;
    std::uint64_t lines_ = 0;
};

} // namespace korvan
