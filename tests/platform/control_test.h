#pragma once
// Shared by the tests of the control classes (user32's and comctl32's): a
// shown frame with the common controls initialised, controls made in it, and
// what the headless backend recorded of their painting.

#include "tests/platform/layer_test.h"

#include "platform/headless/headless_backend.h"

namespace layer_test {

using platform::headless::DrawRecord;

class ControlsTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&init));
        mTop = frame(400, 300);
        ShowWindow(mTop, SW_SHOWNORMAL);
    }

    HWND control(const char16_t* cls, const char16_t* text, DWORD style, RECT r, int id = 5) {
        HWND window = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                      r.bottom - r.top, mTop, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                      nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }

    static std::vector<DrawRecord> textDrawnOn(HWND window) {
        std::vector<DrawRecord> out;
        for (auto& d : platform::headless::backend().drawings())
            if (d.window == window && d.kind == DrawRecord::Kind::text) out.push_back(d);
        return out;
    }

    HWND mTop{};
};

}  // namespace layer_test
