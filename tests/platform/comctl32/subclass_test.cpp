// comctl32: initialisation, its version, and subclass chains.

#include "tests/platform/control_test.h"

namespace layer_test {
namespace {

using namespace platform;

TEST_F(ControlsTest, InitCommonControlsChecksItsArgument) {
    INITCOMMONCONTROLSEX wrongSize{4, ICC_BAR_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&wrongSize));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
    // A size of 8 bytes matches the structure's two DWORDs, so this set of class flags is
    // accepted.
    INITCOMMONCONTROLSEX toolkit{8, 0x8D05};
    EXPECT_TRUE(InitCommonControlsEx(&toolkit));
}

// One function-local log shared by every subclass procedure in this file; each test clears it
// before it records.
std::vector<std::string>& calls() {
    static std::vector<std::string> log;
    return log;
}

LRESULT CALLBACK outerSubclass(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
    if (m == WM_APP) calls().push_back("outer:" + std::to_string(id) + ":" + std::to_string(data));
    // Returning without DefSubclassProc ends the chain here, so the window procedure never sees
    // WM_APP + 1.
    if (m == WM_APP + 1) return 7;  // handled here, never reaches the window
    return DefSubclassProc(w, m, wp, lp);
}

LRESULT CALLBACK innerSubclass(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
    if (m == WM_APP) calls().push_back("inner:" + std::to_string(id));
    // The subclass removes itself while it is running and still calls DefSubclassProc afterwards.
    if (m == WM_APP + 2) RemoveWindowSubclass(w, innerSubclass, id);  // removal during its own call
    return DefSubclassProc(w, m, wp, lp);
}

TEST_F(ControlsTest, SubclassesChainNewestFirstDownToTheOriginalProcedure) {
    HWND target = child(mTop, 1, {0, 0, 10, 10});
    calls().clear();
    ASSERT_TRUE(SetWindowSubclass(target, innerSubclass, 1, 0));
    // Added last, so it runs first, before the inner subclass.
    ASSERT_TRUE(SetWindowSubclass(target, outerSubclass, 2, 20));
    journal().clear();
    SendMessageW(target, WM_APP, 0, 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"outer:2:20", "inner:1"}));
    // One journal entry shows the message reached the original procedure once, after both
    // subclasses.
    EXPECT_EQ(entriesOf(target, WM_APP).size(), 1u);  // the original procedure came last

    EXPECT_EQ(SendMessageW(target, WM_APP + 1, 0, 0), 7);
    EXPECT_TRUE(entriesOf(target, WM_APP + 1).empty());

    // Setting the same subclass again only changes its data.
    ASSERT_TRUE(SetWindowSubclass(target, outerSubclass, 2, 21));
    calls().clear();
    SendMessageW(target, WM_APP, 0, 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"outer:2:21", "inner:1"}));

    // A subclass that removes itself still passes the message on.
    journal().clear();
    SendMessageW(target, WM_APP + 2, 0, 0);
    EXPECT_EQ(entriesOf(target, WM_APP + 2).size(), 1u);
    calls().clear();
    SendMessageW(target, WM_APP, 0, 0);
    // The inner subclass removed itself on WM_APP + 2, so only the outer one logs now.
    EXPECT_EQ(calls(), (std::vector<std::string>{"outer:2:21"}));

    // The last removal puts the original procedure back.
    EXPECT_TRUE(RemoveWindowSubclass(target, outerSubclass, 2));
    EXPECT_FALSE(RemoveWindowSubclass(target, outerSubclass, 2));
    // With no subclass left, the window procedure is recordingProcedure again.
    EXPECT_EQ(GetWindowLongPtrW(target, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&recordingProcedure));
}

// Removes itself on WM_NCDESTROY, then passes the message on so the control can finish its own
// destruction.
LRESULT CALLBACK selfRemovingOnNcDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
    if (m == WM_NCDESTROY) {
        calls().push_back("ncdestroy");
        RemoveWindowSubclass(w, selfRemovingOnNcDestroy, id);
    }
    return DefSubclassProc(w, m, wp, lp);
}

TEST_F(ControlsTest, ASubclassedNativeControlIsDestroyedThroughTheChain) {
    HWND label = control(u"Static", u"x", 0, {0, 0, 10, 10});
    calls().clear();
    ASSERT_TRUE(SetWindowSubclass(label, selfRemovingOnNcDestroy, 1, 0));
    DestroyWindow(label);
    EXPECT_EQ(calls(), (std::vector<std::string>{"ncdestroy"}));
    EXPECT_FALSE(IsWindow(label));
    DWORD_PTR data = 0;
    // After destruction no subclass can be found for that handle.
    EXPECT_FALSE(GetWindowSubclass(label, selfRemovingOnNcDestroy, 1, &data));
}

TEST_F(ControlsTest, CommonControlsReportVersionSix) {
    DLLVERSIONINFO info{};
    info.cbSize = sizeof info;
    ASSERT_EQ(comctl32DllGetVersion(&info), S_OK);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
}

}  // namespace
}  // namespace layer_test
