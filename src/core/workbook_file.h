#pragma once

#include "export_file.h"
#include "output_file.h"
#include "platform/c_numbers.h"
#include "platform/scratch_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace korvan {

// An Excel workbook (.xlsx) made of the lines: one row a line, one cell a
// field, every cell text, so that a spreadsheet takes nothing for a number, a
// date or a formula. Lines come in their quoted form (TLineWriter's), which
// tells a field's own ";" from the one that ends it. Texts are decoded from
// Windows-1250; a control character, which XML cannot hold, is kept in the
// format's escape (_xHHHH_), and a text that reads as such an escape is
// escaped itself, so that a reader gets every character back. The sheet
// "Faktury" holds as many rows as a sheet can; "Faktury 2" and on the rest.
//
// The workbook is made in the system's temporary folder, where the library
// writes, and copied to the output once whole.
class TWorkbookFile final : public TExportFile {
public:
    explicit TWorkbookFile(TOutputFile output);
    ~TWorkbookFile() override;
    TWorkbookFile(const TWorkbookFile&) = delete;
    TWorkbookFile& operator=(const TWorkbookFile&) = delete;

    // The lines wait in the workbook until Commit, which writes the output at once.
    bool WritesInPlace() const override { return false; }
    void Add(std::string_view quotedLine) override;
    void Commit() override;
    std::uint64_t Lines() const override { return lines_; }

    // The most rows a sheet holds.
    static constexpr std::uint32_t kSheetRows = 1048576;

private:
    void AddSheet();
    void AddCell(std::uint16_t column, std::string_view field);
    void CloseWorkbook();
    void CopyToOutput();

    // The library writes a column's width and a page's margins with printf:
    // from the first call to the last, with a decimal point.
    os::CNumbers numbers_;
    TOutputFile output_;
    std::unique_ptr<os::ScratchFile> scratch_;
    std::string temporaryFolder_;
    lxw_workbook* workbook_ = nullptr; // none once closed
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* text_ = nullptr;
    std::uint32_t sheets_ = 0;
    std::uint32_t row_ = 0; // in the sheet
    std::uint64_t lines_ = 0;
    std::string unquoted_;
    std::string escaped_;
    std::string cell_;
};

// The cell text of a Windows-1250 field, as TWorkbookFile writes it: UTF-8,
// its control characters and escape look-alikes escaped.
std::string WorkbookCellText(std::string_view field);

} // namespace korvan
