#include "csv_file.h"

#include "errors.h"
#include "os_access.h"

#include <optional>
#include <system_error>

namespace korvan {

std::string CsvText(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void WriteCsvFile(const std::string& name, const std::vector<std::string>& lines) {
    std::optional<os::FileReplacement> file;
    try {
        file.emplace(name);
    } catch (const std::system_error&) {
        throw EFCreateError::CannotCreate(name);
    }
    try {
        file->Write(CsvText(lines));
        file->Commit();
    } catch (const std::system_error&) {
        throw EWriteError();
    }
}

} // namespace korvan
