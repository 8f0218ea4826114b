#pragma once

#include "date_text.h"
#include "invoice_file.h"

#include <functional>
#include <string_view>

namespace korvan {

struct TDateRange {
    TDateValue from;
    TDateValue to;

    // 0 marks a record date that is no calendar date; such records are kept.
    bool Keeps(TDateValue date) const { return date == 0 || (from <= date && date <= to); }
};

// Which forms of each line the reader of the lines takes.
struct TLineForms {
    bool quote = false;  // the written form has its fields quoted
    bool sorted = false; // the unquoted form too, which the sort orders
};

// Called once a kept record, in file order, never twice at once: the line as it
// is sorted (when asked for, else empty) and as it is written.
using TTakeLine = std::function<void(std::string_view sorted, std::string_view written)>;

// Reads the invoice file to its end and makes the line of every record the
// range keeps. Two threads read and make lines batch by batch, the records
// claimed in turn, so the file is read as ClaimInvoiceRecords says. The first
// failure in file order (reading, a date, or take) is raised once the lines
// before it are taken, and ends the reading.
//
// The calling thread may first do other work (meanwhile), while the other
// thread reads alone; it then reads too. What meanwhile raises is raised after
// the reading, unless the reading failed.
void ReadKeptLines(TInvoiceFile& file, const TDateRange& range, TLineForms forms,
                   const TTakeLine& take, const std::function<void()>& meanwhile = {});

} // namespace korvan
