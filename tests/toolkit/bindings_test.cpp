// The start-up binding: every function of the table bound by name, and the
// two ways it fails (a library or a function the system lacks), each ending
// the program with exit code 1.

#include <gtest/gtest.h>

#include <string>

#include "platform/modules.h"
#include "platform/win32.h"
#include "toolkit/bindings.h"

namespace {

TEST(Bindings, EveryFunctionIsTheSystemsOwn) {
    toolkit::bindPlatform();
    // A sample across libraries and positions in the list.
    EXPECT_EQ(toolkit::api::DeleteObject, &::DeleteObject);
    EXPECT_EQ(toolkit::api::Shell_NotifyIconW, &::Shell_NotifyIconW);
    EXPECT_EQ(toolkit::api::InitCommonControlsEx, &::InitCommonControlsEx);
    EXPECT_EQ(toolkit::api::OleInitialize, &::OleInitialize);
    EXPECT_EQ(toolkit::api::GetModuleHandleW, &::GetModuleHandleW);
    EXPECT_EQ(toolkit::api::GdipDisposeImage, &::GdipDisposeImage);
    EXPECT_EQ(toolkit::api::DispatchMessageW, &::DispatchMessageW);
    EXPECT_EQ(toolkit::api::CommandLineToArgvW, &::CommandLineToArgvW);
    int bound = 0;
#define TOOLKIT_COUNT(library, function) bound += toolkit::api::function != nullptr ? 1 : 0;
    TOOLKIT_BOUND_FUNCTIONS(TOOLKIT_COUNT)
#undef TOOLKIT_COUNT
    EXPECT_EQ(bound, toolkit::api::kBoundFunctionCount);
}

struct FailureCase {
    const char* name;
    const char* library;   // withheld, or null
    const char* function;  // withheld, or null
    const char* text;      // on standard error
};

class BindingFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BindingFailure, EndsTheProgramWithItsText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FailureCase& c = GetParam();
    EXPECT_EXIT(
        {
            if (c.library != nullptr) platform::withholdLibrary(c.library);
            if (c.function != nullptr) platform::withholdFunction(c.function);
            toolkit::bindPlatform();
        },
        ::testing::ExitedWithCode(1), c.text);
}

// A missing library is also shown in a message box; the headless display
// writes each box as "caption: text", and a box without caption gets the
// system's "Error".
TEST(Bindings, MissingLibraryIsShownInAMessageBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::withholdLibrary("shell32");
            toolkit::bindPlatform();
        },
        ::testing::ExitedWithCode(1), "could not load: shell32\nError: could not load: shell32\n");
}

// Other modules bind their own functions the same way, with the same texts.
TEST(Bindings, OneFunctionBoundByNameOrTheProgramEnds) {
    decltype(&::ShellExecuteW) shellExecute = nullptr;
    toolkit::bindFunction(shellExecute, "shell32", "ShellExecuteW");
    EXPECT_EQ(shellExecute, &::ShellExecuteW);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(toolkit::bindFunction(shellExecute, "shell32", "NoSuchFunction"), ::testing::ExitedWithCode(1),
                "could not import: NoSuchFunction\n");
    EXPECT_EXIT(toolkit::bindFunction(shellExecute, "nosuchlib", "ShellExecuteW"), ::testing::ExitedWithCode(1),
                "could not load: nosuchlib\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BindingFailure,
    ::testing::Values(FailureCase{"FirstFunction", nullptr, "DeleteObject", "could not import: DeleteObject\n"},
                      FailureCase{"MiddleFunction", nullptr, "RegisterDragDrop",
                                  "could not import: RegisterDragDrop\n"},
                      FailureCase{"LastFunction", nullptr, "DispatchMessageW", "could not import: DispatchMessageW\n"},
                      FailureCase{"GdiplusLibrary", "gdiplus", nullptr, "could not load: gdiplus\n"},
                      FailureCase{"Ole32Library", "ole32.dll", nullptr, "could not load: ole32\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
