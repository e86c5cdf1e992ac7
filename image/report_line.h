#pragma once
// The codec's messages go to standard output, one line each, and nowhere
// else; in the windowed program nobody sees them, in a terminal they help.

#include <cstdio>
#include <string>

namespace stegdrop {

inline void reportLine(const std::string& message) {
    std::string line = message;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace stegdrop
