#include "cli_runner.h"

#include "synthetic_invoices.h"

#include <fstream>

namespace korvan::test {

void WriteDenseInvoiceFile(const std::string& name, int records) {
    std::ofstream out(name, std::ios::binary);
    synthetic::InvoiceGenerator generator(7, synthetic::Fill::Dense);
    for (int i = 0; i < records; ++i) {
        const auto invoice = generator.Next();
        out.write(reinterpret_cast<const char*>(invoice.record.bytes.data()),
                  static_cast<std::streamsize>(invoice.record.bytes.size()));
    }
}

} // namespace korvan::test
