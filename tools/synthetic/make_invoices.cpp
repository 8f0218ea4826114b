// make-invoices N FILE [SEED] [--dense]: writes N synthetic KORVAN invoice records.

#include "synthetic_invoices.h"

#include <cstdlib>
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
    if (!korvan::synthetic::WriteInvoiceFile(argv[2], count, seed,
                                             dense ? korvan::synthetic::Fill::Dense
                                                   : korvan::synthetic::Fill::Typical)) {
        std::cerr << "cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
