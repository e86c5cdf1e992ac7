#include <iostream>

#include "cli/command_line.h"
#include "runtime/diagnostics.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Standard output is for results; the PNG codec's diagnostics go beside them.
    stegdrop::setDiagnosticStream(stderr);
    return stegdrop::runCommandLine(args, std::cout, std::cerr);
}
