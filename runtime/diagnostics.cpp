#include "runtime/diagnostics.h"

#include <string>

namespace stegdrop {
namespace {

std::FILE*& diagnosticStream() {
    static std::FILE* stream = stdout;
    return stream;
}

}  // namespace

void writeDiagnostic(std::string_view message) {
    std::string line(message);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), diagnosticStream());
    std::fflush(diagnosticStream());
}

void setDiagnosticStream(std::FILE* stream) { diagnosticStream() = stream; }

}  // namespace stegdrop
