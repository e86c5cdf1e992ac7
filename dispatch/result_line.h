#pragma once
// The result line: every outcome of a drop, as " " + message + " - " + HH:MM:SS,
// handed to one sink. The window's status bar is that sink; tests and the
// command-line tool install their own.

#include <functional>
#include <string>
#include <string_view>

namespace stegdrop {

using ResultLineSink = std::function<void(const std::string& line)>;

// " " + message + " - " + the local time as HH:MM:SS.
std::string resultLine(std::string_view message);

// Builds the result line for message and hands it to the sink. Never throws
// for lack of a sink: with none installed the line goes nowhere.
void report(std::string_view message);

// Installs the sink; an empty function removes it.
void setResultLineSink(ResultLineSink sink);

}  // namespace stegdrop
