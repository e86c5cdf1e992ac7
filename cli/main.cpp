#include <iostream>

#include "cli/command_line.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return stegdrop::runCommandLine(args, std::cout, std::cerr);
}
