// Start-up that cannot finish: a window that cannot be built (this test
// program carries no icon resources, so the frame icon ",0" cannot be made)
// shows the error box and gives exit code 1; a missing system library or
// function ends the process with 1 before any window exists.

#include <gtest/gtest.h>

#include "app/startup.h"
#include "platform/headless/driver.h"
#include "platform/modules.h"
#include "toolkit/wApp.h"

namespace stegdrop {
namespace {

namespace driver = platform::headless;

TEST(StartUpFailure, WindowThatCannotBeBuiltShowsTheErrorBoxAndGivesOne) {
    const std::size_t before = driver::backend().messageBoxes().size();
    EXPECT_EQ(runProgram({}), 1);
    const auto& boxes = driver::backend().messageBoxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().owner, nullptr);
    EXPECT_EQ(boxes.back().text, u"Error: unhandled exception: wIcon creation failed [wIconError]");
    EXPECT_EQ(boxes.back().caption, u"Error") << "the default caption";
    EXPECT_EQ(boxes.back().type, static_cast<UINT>(MB_OK));
}

// Each case runs in a fresh process, where nothing is bound yet.
class StartUpBinding : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartUpBinding, MissingLibraryEndsTheProgramWithOne) {
    EXPECT_EXIT(
        {
            platform::withholdLibrary("gdiplus");
            runProgram({});
        },
        ::testing::ExitedWithCode(1), "could not load: gdiplus");
}

TEST_F(StartUpBinding, MissingShellExecuteEndsTheProgramBeforeAnyWindow) {
    EXPECT_EXIT(
        {
            platform::withholdFunction("ShellExecuteW");
            runProgram({});
        },
        ::testing::ExitedWithCode(1), "could not import: ShellExecuteW");
}

}  // namespace
}  // namespace stegdrop
