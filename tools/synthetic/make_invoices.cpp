// make-invoices N FILE [SEED] [--dense|--awkward]
// [--ten-times|--fifty-times|--one-customer|--context-early]: writes N synthetic KORVAN invoice
// records.

#include "synthetic_invoices.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using korvan::synthetic::Fill;
    using korvan::synthetic::Shape;
    // Filled from kShapes, so a shape added there is accepted and appears in the usage text
    // without a change here.
    std::map<std::string, Shape> shapes;
    std::string shapeOptions;
    for (const korvan::synthetic::ShapeName& shape : korvan::synthetic::kShapes) {
        // Shape::Distinct has an empty option: it is the default, and an empty argument must not
        // be taken for it.
        if (*shape.option != '\0') {
            shapes.emplace(shape.option, shape.shape);
            shapeOptions += (shapeOptions.empty() ? "" : "|") + std::string(shape.option);
        }
    }
    Fill fill = Fill::Typical;
    Shape shape = Shape::Distinct;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options may stand anywhere among the arguments; of two fills or two shapes the last one
        // counts. Whatever is not recognised is kept as positional, in the order N, FILE, SEED.
        if (arg == "--dense") {
            fill = Fill::Dense;
        } else if (arg == "--awkward") {
            fill = Fill::Awkward;
        } else if (shapes.contains(arg)) {
            shape = shapes.at(arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 2 || positional.size() > 3) {
        std::cerr << "usage: make-invoices N FILE [SEED] [--dense|--awkward] [" << shapeOptions
                  << "]\n";
        return 64;
    }
    const unsigned long count = std::strtoul(positional[0].c_str(), nullptr, 10);
    // Without SEED the value is 1, so repeated runs draw the same records.
    const auto seed = static_cast<std::uint32_t>(
        positional.size() == 3 ? std::strtoul(positional[2].c_str(), nullptr, 10) : 1);
    if (!korvan::synthetic::WriteInvoiceFile(positional[1], count, seed, fill, shape)) {
        std::cerr << "cannot write " << positional[1] << '\n';
        return 1;
    }
    return 0;
}
