/*
 * Turns a failed write into an exception, so a caller needs no check.
 */
#include "cli_runner.h"

#include "synthetic_invoices.h"

#include <cstdint>
#include <stdexcept>

namespace korvan::test {

void WriteDenseInvoiceFile(const std::string& name, int records) {
    // A negative count would become a huge one in this cast.
    if (!synthetic::WriteInvoiceFile(name, static_cast<std::uint64_t>(records), 7,
                                     synthetic::Fill::Dense)) {
        throw std::runtime_error("cannot write " + name);
    }
}

} // namespace korvan::test
