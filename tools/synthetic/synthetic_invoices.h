#pragma once

// Random but realistic invoice records, each with the CSV line it must give,
// worked out from what was put into the record rather than by reading it back.

#include "invoice_record.h"

#include <cstdint>
#include <random>
#include <string>

namespace korvan::synthetic {

struct Invoice {
    TFaktura record;
    std::string expectedLine; // without CR LF
    std::int64_t dayNumber;   // days since 30 December 1899; 0 for no date
};

// Typical: names, texts and a handful of rows as small businesses write them.
// Dense: every field filled to a random length within its room, up to 40 rows.
// Awkward: as dense, of what spreadsheets and XML stumble on: leading zeros,
// long digit runs, dates, formulas, ";", quotes, line breaks, control bytes
// and NUL, escape look-alikes (_x0041_), and every byte above 0x7F.
enum class Fill { Typical, Dense, Awkward };

class InvoiceGenerator {
public:
    explicit InvoiceGenerator(std::uint32_t seed, Fill fill = Fill::Dense)
        : random_(seed), fill_(fill) {}
    Invoice Next();

private:
    // A Mazovia text and its Windows-1250 rendering.
    struct Text {
        std::string mazovia;
        std::string windows1250;
    };
    Text RandomText(std::size_t maxLength);
    Text TextOfLength(std::size_t length);
    Text AwkwardTextOfLength(std::size_t length);
    std::size_t Below(std::size_t bound);
    std::size_t RowCount();

    std::mt19937 random_;
    Fill fill_;
};

// How the records of a file resemble each other, as in the files users have.
enum class Shape {
    Distinct,     // every record its own
    EachTenTimes, // recurring invoices: every record ten times, spread over the file
    EachFiftyTimes,
    OneCustomer,  // every line begins with the same 200 characters: one customer's
                  // long name and the same first texts
    ContextEarly, // each record ten times, and one distinct record in a hundred
                  // with a character that weighs by its context (…, ™ or ß, as
                  // in product and German names) in its first four
};

// Each shape with its make-invoices option and the name the benchmarks print.
struct ShapeName {
    Shape shape;
    const char* option;
    const char* name;
};
inline constexpr ShapeName kShapes[] = {
    {Shape::Distinct, "", "distinct"},
    {Shape::EachTenTimes, "--ten-times", "each line 10 times"},
    {Shape::EachFiftyTimes, "--fifty-times", "each line 50 times"},
    {Shape::OneCustomer, "--one-customer", "one customer (200 shared characters)"},
    {Shape::ContextEarly, "--context-early",
     "each line 10 times, 1 in 100 with a context character early"},
};

// Writes count records of InvoiceGenerator(seed, fill), made into the shape,
// as an invoice file; false when it could not be written whole.
bool WriteInvoiceFile(const std::string& name, std::uint64_t count, std::uint32_t seed, Fill fill,
                      Shape shape = Shape::Distinct);

// The day number of a calendar date, 30 December 1899 being 0.
std::int64_t DayNumber(int year, unsigned month, unsigned day);

} // namespace korvan::synthetic
