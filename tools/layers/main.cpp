// joinery_layer_check --table <layers.txt> --root <source root> [--links <file>] <folder>...
// Reports every include (and, with --links, every target link) that crosses the layer table.
#include <iostream>
#include <string_view>

#include "layers/LayerRules.h"

int main(int argc, char** argv) {
    layers::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if ((arg == "--table" || arg == "--root" || arg == "--links") && i + 1 < argc) {
            std::filesystem::path value = argv[++i];
            (arg == "--table" ? options.table : arg == "--root" ? options.root : options.links) = value;
        } else if (!arg.empty() && arg.front() != '-') {
            options.folders.emplace_back(arg);
        } else {
            std::cerr << "usage: joinery_layer_check --table <file> --root <dir> [--links <file>] <folder>...\n";
            return 2;
        }
    }
    if (options.table.empty() || options.root.empty() || options.folders.empty()) {
        std::cerr << "usage: joinery_layer_check --table <file> --root <dir> [--links <file>] <folder>...\n";
        return 2;
    }
    return layers::Run(options, std::cout);
}
