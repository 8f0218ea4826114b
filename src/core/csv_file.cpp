#include "csv_file.h"

#include "errors.h"
#include "platform/file_replacement.h"

#include <optional>
#include <system_error>

namespace korvan {

void WriteCsvFile(const std::string& name, const std::vector<std::string_view>& lines,
                  std::optional<os::FileIdentity> invoiceFile) {
    std::optional<os::FileReplacement> file;
    try {
        file.emplace(name, invoiceFile);
    } catch (const os::ProtectedFileError&) {
        throw EFCreateError::IsInvoiceFile(name);
    } catch (const std::system_error&) {
        throw EFCreateError::CannotCreate(name);
    }
    static constexpr std::string_view kLineEnd = "\r\n";
    std::vector<std::string_view> pieces;
    pieces.reserve(2 * lines.size());
    for (const std::string_view line : lines) {
        pieces.push_back(line);
        pieces.push_back(kLineEnd);
    }
    try {
        file->Write(pieces);
        file->Commit();
    } catch (const os::ProtectedFileError&) {
        throw EFCreateError::IsInvoiceFile(name);
    } catch (const std::system_error&) {
        throw EWriteError();
    }
}

} // namespace korvan
