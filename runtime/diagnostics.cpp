/*
 * Writes each diagnostic as one line, with carriage returns and line feeds turned into spaces. The
 * line goes to the sink when one is installed; otherwise it goes to a stream that starts as
 * standard output and is flushed after each line.
 */
#include "runtime/diagnostics.h"

#include <mutex>
#include <string>

namespace stegdrop {
namespace {

std::FILE*& diagnosticStream() {
    static std::FILE* stream = stdout;
    return stream;
}

std::function<void(std::string_view)>& diagnosticSink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

void writeDiagnostic(std::string_view message) {
    std::string line(message);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    {
        std::lock_guard lock(sinkMutex());
        // The sink runs while the mutex is held, so a sink must not call writeDiagnostic or
        // setDiagnosticSink itself.
        if (diagnosticSink()) {
            diagnosticSink()(line);
            return;
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), diagnosticStream());
    std::fflush(diagnosticStream());
}

void setDiagnosticStream(std::FILE* stream) { diagnosticStream() = stream; }

void setDiagnosticSink(std::function<void(std::string_view line)> sink) {
    std::lock_guard lock(sinkMutex());
    diagnosticSink() = std::move(sink);
}

}  // namespace stegdrop
