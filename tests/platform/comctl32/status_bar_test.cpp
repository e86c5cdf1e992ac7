// comctl32's status bar, "msctls_statusbar32".

#include "tests/platform/control_test.h"

namespace layer_test {
namespace {

using namespace platform;

TEST_F(ControlsTest, StatusBarPlacesItselfAlongTheBottomAndKeepsItsText) {
    // Created with an empty rectangle; the bar sizes and places itself in its parent.
    HWND status = control(u"msctls_statusbar32", u"", 0, {0, 0, 0, 0});
    RECT client, bar;
    GetClientRect(mTop, &client);
    GetWindowRect(status, &bar);
    // GetWindowRect gives screen coordinates, so the top left is converted to the parent's client
    // coordinates before comparing with client.bottom.
    POINT topLeft{bar.left, bar.top};
    ScreenToClient(mTop, &topLeft);
    EXPECT_EQ(bar.right - bar.left, client.right);
    EXPECT_EQ(bar.bottom - bar.top, 22);  // a 9-point status font: 16 + 6
    EXPECT_EQ(topLeft.y, client.bottom - 22);

    // An edge of -1 stretches the single part to the bar's right end.
    int edges[] = {-1};
    EXPECT_TRUE(SendMessageW(status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(edges)));
    EXPECT_TRUE(SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(u"Result: out-box.png")));
    // Only part 0 exists after SB_SETPARTS with one part, so index 3 is refused.
    EXPECT_FALSE(SendMessageW(status, SB_SETTEXTW, 3, reinterpret_cast<LPARAM>(u"no such part")));

    // The parent grows; on WM_SIZE the bar follows it.
    SetWindowPos(mTop, nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
    // Resizing the parent alone does not move the bar; the WM_SIZE sent to the bar makes it re-lay
    // itself along the new bottom.
    SendMessageW(status, WM_SIZE, 0, 0);
    GetClientRect(mTop, &client);
    GetWindowRect(status, &bar);
    topLeft = POINT{bar.left, bar.top};
    ScreenToClient(mTop, &topLeft);
    EXPECT_EQ(bar.right - bar.left, client.right);
    EXPECT_EQ(topLeft.y, client.bottom - 22);

    LRESULT length = SendMessageW(status, SB_GETTEXTLENGTHW, 0, 0);
    // SB_GETTEXTLENGTHW keeps the length in its low word: 19 characters for the text set above.
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(length)), 19);
    WCHAR text[64];
    SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Result: out-box.png");
    EXPECT_EQ(GetWindowTextW(status, text, 8), 7);  // the first part, cut to the buffer
    EXPECT_EQ(std::u16string(text), u"Result:");

    // A bigger font makes a taller bar.
    HFONT big = font(-24);
    SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    GetWindowRect(status, &bar);
    // The height follows the new font, with the same 6 pixels added.
    EXPECT_EQ(bar.bottom - bar.top, 32 + 6);
}

}  // namespace
}  // namespace layer_test
