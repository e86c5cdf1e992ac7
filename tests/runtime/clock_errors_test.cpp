/*
 * Checks that formatClock pads hours, minutes and seconds to two digits each, that clockNow
 * follows a source set with setClockSource and returns to its own eight-character reading after
 * nullptr, and that describeError adds a bracketed type name.
 */
#include <gtest/gtest.h>

#include "runtime/clock.h"
#include "runtime/errors.h"

namespace stegdrop {
namespace {

TEST(Clock, FormatsZeroPaddedHoursMinutesSeconds) {
    EXPECT_EQ(formatClock({0, 5, 9}), "00:05:09");
    EXPECT_EQ(formatClock({23, 59, 59}), "23:59:59");
}

TEST(Clock, SourceCanBeReplacedAndRestored) {
    setClockSource([] { return TimeOfDay{14, 5, 9}; });
    EXPECT_EQ(clockNow(), "14:05:09");
    setClockSource(nullptr);
    EXPECT_EQ(clockNow().size(), 8u);
}

TEST(Errors, DescribeShowsMessageAndTypeName) {
    EXPECT_EQ(describeError(IOError("cannot open: /x")), "cannot open: /x [IOError]");
    EXPECT_EQ(describeError(ValueError("bad")), "bad [ValueError]");
    // std::out_of_range is named IndexError, and any other standard exception is named Exception.
    EXPECT_EQ(describeError(std::out_of_range("index 3")), "index 3 [IndexError]");
    EXPECT_EQ(describeError(std::runtime_error("odd")), "odd [Exception]");
}

}  // namespace
}  // namespace stegdrop
