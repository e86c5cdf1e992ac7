// Keys from a backend that knows the keyboard layout (platform/display/input.h).

#include "tests/platform/layer_test.h"

#include "platform/display/input.h"

namespace layer_test {
namespace {

using namespace platform;

class KeyTextTest : public LayerTest {};

// A backend that knows the keyboard layout gives each key its text, and
// TranslateMessage makes WM_CHAR of that text alone; without it the layer
// falls back to the virtual key on a US layout.
TEST_F(KeyTextTest, TranslateMessageUsesTheTextTheLayoutMade) {
    HWND top = frame();
    ShowWindow(top, SW_SHOWNORMAL);
    auto typed = [&] {
        std::u16string text;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        for (auto& r : journal())
            if (r.message == WM_CHAR) text += static_cast<char16_t>(r.wParam);
        journal().clear();
        return text;
    };
    typed();
    input::keyWithText('E', u"\u20AC");  // AltGr+E on a German layout
    input::key('E', false);
    EXPECT_EQ(typed(), u"\u20AC");
    input::keyWithText('Q', u"\U0001F600");  // a surrogate pair arrives as two units
    EXPECT_EQ(typed(), u"\U0001F600");
    input::keyWithText(VK_LEFT, u"");
    EXPECT_EQ(typed(), u"");
    input::key('E', true);
    input::key('E', false);
    EXPECT_EQ(typed(), u"e");
}

}  // namespace
}  // namespace layer_test
