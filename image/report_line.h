#pragma once
// The codec's messages go to standard output, one line each, and nowhere
// else; in the windowed program nobody sees them, in a terminal they help.
// The command-line tool moves them to standard error, so that its standard
// output carries only the results a script reads.

#include <cstdio>
#include <string>

namespace stegdrop {

inline std::FILE*& codecMessageStream() {
    static std::FILE* stream = stdout;
    return stream;
}

inline void setCodecMessageStream(std::FILE* stream) { codecMessageStream() = stream; }

inline void reportLine(const std::string& message) {
    std::string line = message;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), codecMessageStream());
    std::fflush(codecMessageStream());
}

}  // namespace stegdrop
