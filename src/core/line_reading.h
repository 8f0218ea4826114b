#pragma once

#include "date_text.h"
#include "invoice_file.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace korvan {

struct TDateRange {
    TDateValue from;
    TDateValue to;

    // 0 marks a record date that is no calendar date; such records are kept.
    bool Keeps(TDateValue date) const { return date == 0 || (from <= date && date <= to); }
};

// The forms of each line its reader takes: plain, the fields as they stand
// (what the sort orders), and quoted, the fields that need it in double quotes.
struct TLineForms {
    bool plain = true;
    bool quoted = false;
};

// Called once a kept record, in file order: its line in the forms asked for,
// empty in a form not asked for.
using TTakeLine = std::function<void(std::string_view plain, std::string_view quoted)>;

// Called after each batch of records with the records read so far; false
// stops the reading.
using TReadProgress = std::function<bool(std::uint64_t recordsRead)>;

// Reads the invoice file to its end, a batch of records at a time, and makes
// the line of every record the range keeps, in file order: the first failure
// (reading, a date, or take) is raised with the lines before it taken, and
// ends the reading. Returns false where progress stopped it.
bool ReadKeptLines(TInvoiceFile& file, const TDateRange& range, TLineForms forms,
                   const TTakeLine& take, const TReadProgress& progress = {});

} // namespace korvan
