/*
 * Formats each drop outcome as a timestamped line and passes it to a single replaceable sink.
 */
#include "dispatch/result_line.h"

#include "runtime/clock.h"

namespace stegdrop {
namespace {

// A function-local static, so the sink exists on first use, even from static initialisation.
ResultLineSink& sink() {
    static ResultLineSink installed;
    return installed;
}

}  // namespace

std::string resultLine(std::string_view message) {
    std::string line = " ";
    line.append(message);
    line.append(" - ");
    line.append(clockNow());
    return line;
}

void report(std::string_view message) {
    // With no sink installed, the line is still built and then dropped.
    if (sink()) sink()(resultLine(message));
}

void setResultLineSink(ResultLineSink newSink) { sink() = std::move(newSink); }

}  // namespace stegdrop
