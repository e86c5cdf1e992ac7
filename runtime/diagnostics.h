#pragma once
// Diagnostics: the internal messages of the PNG codec and of the layout
// solver, one line each, meant for whoever runs the program from a terminal
// rather than for the user of the window. They go to standard output, which
// nobody sees in the windowed program; the command-line tool moves them to
// standard error, so that its standard output carries only the results a
// script reads.

#include <cstdio>
#include <functional>
#include <string_view>

namespace stegdrop {

// Writes message as one line; line breaks inside it become spaces.
void writeDiagnostic(std::string_view message);

// Where diagnostics go from now on (standard output until this is called).
void setDiagnosticStream(std::FILE* stream);

// Hands each diagnostic line (without its line break) to `sink` instead of
// the stream, until called with an empty function.
void setDiagnosticSink(std::function<void(std::string_view line)> sink);

}  // namespace stegdrop
