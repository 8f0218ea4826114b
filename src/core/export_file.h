#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace korvan {

// The file an export's lines go to, whatever its format. Lines are Windows-1250
// CSV lines without their line end; errors are raised as TOutputFile raises
// them. Dropped without Commit, it leaves the old file as it was.
class TExportFile {
public:
    virtual ~TExportFile() = default;

    // Where the file can only be written in place, the first line cuts it:
    // such a caller keeps its lines until it can add them all at once.
    virtual bool WritesInPlace() const = 0;
    virtual void Add(std::string_view line) = 0;
    // Lines 0 to count - 1 as Add would add them; written in place, the whole
    // new file is reserved before the old contents are touched.
    virtual void AddAll(std::size_t count,
                        const std::function<std::string_view(std::size_t)>& lineAt) {
        for (std::size_t i = 0; i < count; ++i) {
            Add(lineAt(i));
        }
    }
    virtual void Commit() = 0;
    // The lines added so far.
    virtual std::uint64_t Lines() const = 0;

protected:
    TExportFile() = default;
    TExportFile(const TExportFile&) = default;
    TExportFile& operator=(const TExportFile&) = default;
};

} // namespace korvan
