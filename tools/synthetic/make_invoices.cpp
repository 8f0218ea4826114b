// make-invoices N FILE [SEED] [--dense]: writes N synthetic KORVAN invoice records.

#include "synthetic_invoices.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const bool dense = argc > 1 && std::string(argv[argc - 1]) == "--dense";
    if (dense) {
        --argc;
    }
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: make-invoices N FILE [SEED] [--dense]\n";
        return 64;
    }
    const unsigned long count = std::strtoul(argv[1], nullptr, 10);
    const auto seed =
        static_cast<std::uint32_t>(argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 1);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    korvan::synthetic::InvoiceGenerator generator(seed, dense ? korvan::synthetic::Fill::Dense
                                                              : korvan::synthetic::Fill::Typical);
    for (unsigned long i = 0; i < count && out; ++i) {
        const auto invoice = generator.Next();
        out.write(reinterpret_cast<const char*>(invoice.record.bytes.data()),
                  static_cast<std::streamsize>(invoice.record.bytes.size()));
    }
    if (!out) {
        std::cerr << "cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
