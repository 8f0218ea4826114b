/*
 * Turns the records of an invoice file into text lines and passes them to the caller's callback.
 * The reading loop fills one reused batch of records, and a maker filters them by date and writes
 * each form into its own reused buffer.
 */
#include "line_reading.h"

#include "invoice_line.h"

#include <span>
#include <string>
#include <vector>

namespace korvan {

namespace {

// About 260 KB a batch: one read call serves 56 records.
constexpr std::size_t kRecordsPerBatch = 56;

// Makes the lines of the records the range keeps and hands them on.
class LineMaker final {
public:
    LineMaker(const TDateRange& range, TLineForms forms, const TTakeLine& take)
        : range_(range), take_(take), plain_(forms.plain ? writer_.MostLineSize(false) : 0, '\0'),
          quoted_(forms.quoted ? writer_.MostLineSize(true) : 0, '\0') {}

    void Take(std::span<const TFaktura> records) {
        for (const TFaktura& record : records) {
            if (range_.Keeps(InvoiceDateValue(record))) {
                take_(Line(plain_, record, false), Line(quoted_, record, true));
            }
        }
    }

private:
    std::string_view Line(std::string& room, const TFaktura& record, bool quote) const {
        // An empty buffer marks a form not asked for. The view points into the buffer, which the
        // next kept record overwrites, so take must copy what it keeps.
        return room.empty()
                   ? std::string_view()
                   : std::string_view(room.data(), writer_.Write(room.data(), record, quote));
    }

    const TDateRange range_;
    const TTakeLine& take_;
    // Stays before the two buffers: their initialisers ask it for their sizes.
    const TLineWriter writer_;
    std::string plain_;
    std::string quoted_;
};

} // namespace

bool ReadKeptLines(TInvoiceFile& file, const TDateRange& range, TLineForms forms,
                   const TTakeLine& take, const TReadProgress& progress) {
    std::vector<TFaktura> records(kRecordsPerBatch);
    LineMaker maker(range, forms, take);
    while (const std::size_t count = ReadInvoiceRecords(file, records)) {
        maker.Take(std::span(records).first(count));
        // Asked after the last batch too, so false can come back with every record taken.
        if (progress && !progress(file.RecordsRead())) {
            return false;
        }
    }
    return true;
}

} // namespace korvan
