#pragma once
// Shared by the window-manager tests: a clean headless layer per test, and a
// window class whose procedure records the messages it gets.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/comctl32/comctl32.h"
#include "platform/headless/driver.h"
#include "platform/user32/user32.h"

namespace layer_test {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message any window of the recording class gets, in order.
inline std::vector<Received>& journal() {
    static std::vector<Received> entries;
    return entries;
}

// Per-window answers: when set for (window, message), it replaces the
// default processing and its result is returned.
using Answer = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
inline std::vector<std::pair<std::pair<HWND, UINT>, Answer>>& answers() {
    static std::vector<std::pair<std::pair<HWND, UINT>, Answer>> table;
    return table;
}

inline LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    journal().push_back(Received{window, message, wParam, lParam});
    for (auto& [key, answer] : answers())
        if ((key.first == window || key.first == nullptr) && key.second == message)
            return answer(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

inline void answer(HWND window, UINT message, Answer a) { answers().push_back({{window, message}, std::move(a)}); }

// The messages of one window (or of all when null), restricted to a set.
inline std::vector<UINT> messagesOf(HWND window, const std::vector<UINT>& wanted) {
    std::vector<UINT> out;
    for (auto& r : journal())
        if ((!window || r.window == window) && std::find(wanted.begin(), wanted.end(), r.message) != wanted.end())
            out.push_back(r.message);
    return out;
}

inline std::vector<Received> entriesOf(HWND window, UINT message) {
    std::vector<Received> out;
    for (auto& r : journal())
        if (r.window == window && r.message == message) out.push_back(r);
    return out;
}

inline constexpr const char16_t* kRecordingClass = u"CoreRecording";
inline constexpr const char16_t* kRecordingDblClass = u"CoreRecordingDbl";

// A font of the given height and weight, the rest left to the system.
inline HFONT font(LONG height, LONG weight = FW_NORMAL) {
    LOGFONTW log{};
    log.lfHeight = height;
    log.lfWeight = weight;
    return CreateFontIndirectW(&log);
}

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::headless::reset();
        journal().clear();
        answers().clear();
        registerClass(kRecordingClass, 0);
        registerClass(kRecordingDblClass, CS_DBLCLKS);
    }
    void TearDown() override {
        platform::headless::reset();
        answers().clear();
        journal().clear();
    }

    static void registerClass(const char16_t* name, UINT style) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = style;
        wc.lpfnWndProc = recordingProcedure;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }

    static HWND frame(int width = 400, int height = 300, const char16_t* cls = kRecordingClass) {
        HWND window = CreateWindowExW(0, cls, u"Frame", WS_OVERLAPPEDWINDOW, 100, 100, width, height, nullptr, nullptr,
                                      nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }

    static HWND child(HWND parent, int id, RECT r, const char16_t* cls = kRecordingClass, DWORD style = 0) {
        HWND window = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                      r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                      nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }
};

}  // namespace layer_test
