#include "workbook_file.h"

#include "errors.h"
#include "platform/error_text.h"
#include "windows1250.h"
#include "workbook_check.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <system_error>

namespace korvan {

namespace {

constexpr const char* kSheetName = "Faktury";

// Widths in characters: the customer's name, the six short texts, the rows.
struct ColumnWidth {
    lxw_col_t first, last;
    double width;
};
constexpr ColumnWidth kColumnWidths[] = {{0, 0, 40}, {1, 6, 16}, {7, 46, 40}};

constexpr std::size_t kCopyPiece = std::size_t{256} << 10;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Tab and line feed are XML's own; the other controls, NUL included, are not.
bool NeedsEscape(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n';
}

// "_x0041_" in a text would be read back as "A"; so would "_x0041" before a
// control character, whose escape begins with "_".
bool LooksLikeEscape(std::string_view text) {
    return text.size() >= 7 && text[0] == '_' && (text[1] == 'x' || text[1] == 'X') &&
           IsHexDigit(text[2]) && IsHexDigit(text[3]) && IsHexDigit(text[4]) &&
           IsHexDigit(text[5]) &&
           (text[6] == '_' || NeedsEscape(static_cast<unsigned char>(text[6])));
}

void AppendEscape(std::string& out, unsigned char code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "_x%04X_", code);
    out.append(escape);
}

// The field's bytes with its escapes made; still Windows-1250, as the escapes
// are ASCII.
void AppendEscaped(std::string& out, std::string_view field) {
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (NeedsEscape(c) || (c == '_' && LooksLikeEscape(field.substr(i)))) {
            AppendEscape(out, c);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

// The next field of a quoted line from at, unquoted; at moves past its ";".
std::string_view NextField(std::string_view line, std::size_t& at, std::string& unquoted) {
    if (line[at] != '"') {
        const std::size_t end = line.find(';', at);
        const std::string_view field = line.substr(at, end - at);
        at = end + 1;
        return field;
    }
    unquoted.clear();
    ++at;
    for (;;) {
        const std::size_t quote = line.find('"', at);
        unquoted.append(line.substr(at, quote - at));
        at = quote + 1;
        if (at < line.size() && line[at] == '"') {
            unquoted.push_back('"');
            ++at;
        } else {
            break;
        }
    }
    ++at; // the ";"
    return unquoted;
}

// The cell text of field into cell, escaped aside first.
void MakeCellText(std::string_view field, std::string& escaped, std::string& cell) {
    escaped.clear();
    AppendEscaped(escaped, field);
    cell.clear();
    AppendWindows1250AsUtf8(cell, escaped);
}

// The system's reason where a failed call left one, else the library's.
std::string FailureReason(lxw_error error, int systemError) {
    if (systemError != 0) {
        return os::SystemErrorText(systemError);
    }
    return std::string("biblioteka skoroszytów libxlsxwriter zgłosiła błąd: ") +
           lxw_strerror(error);
}

} // namespace

std::string WorkbookCellText(std::string_view field) {
    std::string escaped;
    std::string cell;
    MakeCellText(field, escaped, cell);
    return cell;
}

TWorkbookFile::TWorkbookFile(TOutputFile output)
    : output_(std::move(output)), temporaryFolder_(os::LibraryTemporaryFolder()) {
    try {
        scratch_ = std::make_unique<os::ScratchFile>();
    } catch (const std::system_error& error) {
        throw EWriteError("nie można utworzyć pliku w folderze tymczasowym: " + ReasonFor(error));
    }
    lxw_workbook_options options{};
    // Rows go to the library's temporary files as they come, not into memory.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = temporaryFolder_.empty() ? nullptr : temporaryFolder_.data();
    os::ClearLastCLibraryError();
    workbook_ = workbook_new_opt(scratch_->LibraryName().c_str(), &options);
    if (workbook_ == nullptr) {
        throw EWriteError(FailureReason(LXW_ERROR_MEMORY_MALLOC_FAILED, os::LastCLibraryError()));
    }
    text_ = workbook_add_format(workbook_);
    format_set_num_format(text_, "@");
    AddSheet();
}

TWorkbookFile::~TWorkbookFile() {
    if (workbook_ == nullptr) {
        return;
    }
    // The library closes a sheet's temporary file only when it writes the sheet.
    lxw_sheet* sheet = nullptr;
    STAILQ_FOREACH(sheet, workbook_->sheets, list_pointers) {
        if (!sheet->is_chartsheet && sheet->u.worksheet->optimize_tmpfile != nullptr) {
            std::fclose(sheet->u.worksheet->optimize_tmpfile);
        }
    }
    lxw_workbook_free(workbook_);
}

void TWorkbookFile::AddSheet() {
    ++sheets_;
    const std::string name =
        sheets_ == 1 ? kSheetName : std::string(kSheetName) + " " + std::to_string(sheets_);
    os::ClearLastCLibraryError();
    sheet_ = workbook_add_worksheet(workbook_, name.c_str());
    if (sheet_ == nullptr) {
        throw EWriteError(FailureReason(LXW_ERROR_CREATING_TMPFILE, os::LastCLibraryError()));
    }
    for (const ColumnWidth& columns : kColumnWidths) {
        worksheet_set_column(sheet_, columns.first, columns.last, columns.width, text_);
    }
    row_ = 0;
}

void TWorkbookFile::AddCell(std::uint16_t column, std::string_view field) {
    if (field.empty()) {
        return;
    }
    MakeCellText(field, escaped_, cell_);
    const lxw_error error = worksheet_write_string(sheet_, row_, column, cell_.c_str(), text_);
    if (error != LXW_NO_ERROR) {
        throw EWriteError(FailureReason(error, 0));
    }
}

void TWorkbookFile::Add(std::string_view quotedLine) {
    if (row_ == kSheetRows) {
        AddSheet();
    }
    std::uint16_t column = 0;
    for (std::size_t at = 0; at < quotedLine.size(); ++column) {
        AddCell(column, NextField(quotedLine, at, unquoted_));
    }
    ++row_;
    ++lines_;
}

void TWorkbookFile::CloseWorkbook() {
    // A row the library could not write to its temporary file is lost without
    // a word: asked here, before the workbook is made of them.
    lxw_sheet* sheet = nullptr;
    STAILQ_FOREACH(sheet, workbook_->sheets, list_pointers) {
        lxw_worksheet* worksheet = sheet->u.worksheet;
        std::FILE* rows = worksheet->optimize_tmpfile;
        os::ClearLastCLibraryError();
        if (std::fflush(rows) != 0 || std::ferror(rows) != 0) {
            throw EWriteError(FailureReason(LXW_ERROR_CREATING_TMPFILE, os::LastCLibraryError()));
        }
        // A sheet without rows is written without them, and its file left open.
        if (worksheet->dim_rowmin == LXW_ROW_MAX) {
            std::fclose(rows);
            worksheet->optimize_tmpfile = nullptr;
            worksheet->file = nullptr;
        }
    }
    os::ClearLastCLibraryError();
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        throw EWriteError(FailureReason(error, os::LastCLibraryError()));
    }
}

void TWorkbookFile::CopyToOutput() {
    try {
        os::SharedReadFile made(scratch_->Name());
        if (!WorkbookIsWhole(made)) {
            throw EWriteError(
                "skoroszyt w folderze tymczasowym wyszedł niepełny (brak miejsca na dysku?)");
        }
        const std::uint64_t size = made.Size();
        output_.Reserve(size);
        std::string piece(kCopyPiece, '\0');
        for (std::uint64_t at = 0; at < size;) {
            const std::size_t read = made.ReadAt(at, piece.data(), piece.size());
            if (read == 0) {
                throw EWriteError(
                    "skoroszyt w folderze tymczasowym skrócił się w trakcie kopiowania");
            }
            output_.Write(std::string_view(piece).substr(0, read));
            at += read;
        }
    } catch (const std::system_error& error) {
        throw EWriteError(ReasonFor(error));
    }
}

void TWorkbookFile::Commit() {
    CloseWorkbook();
    CopyToOutput();
    output_.Commit();
}

} // namespace korvan
