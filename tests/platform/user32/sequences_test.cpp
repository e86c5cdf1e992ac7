// The order of the messages a toolkit acts on, as Windows gives them, for
// the window lives a program goes through: created hidden and shown, created
// visible, children created and destroyed, frames activated, hidden and
// closed. Each entry names the window and the message's meaningful
// parameters; sizes and places are checked against the window's own client
// rectangle when the message arrives.

#include <map>
#include <sstream>

#include "platform/sample/sample_window.h"
#include "tests/platform/layer_test.h"

namespace layer_test {
namespace {

using namespace platform;

// Registered again for each test by SequenceTest::SetUp.
constexpr const char16_t* kSequenceClass = u"CoreSequence";

// Names of the windows of the running case ("-" for none).
std::map<HWND, std::string>& names() {
    // A function-local static, shared by every case and emptied in SetUp; a handle missing from it
    // prints as "?".
    static std::map<HWND, std::string> table;
    return table;
}
std::vector<std::string>& sequence() {
    // The described messages of the running case in arrival order; a case may clear it to keep
    // only what follows.
    static std::vector<std::string> entries;
    return entries;
}
std::string nameOf(HWND window) {
    if (!window) return "-";
    auto it = names().find(window);
    return it == names().end() ? "?" : it->second;
}

// Builds one entry from the window's name and the message's parameters; a message not listed
// yields an empty string, which the caller drops.
std::string describe(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::ostringstream out;
    out << nameOf(window) << ' ';
    switch (message) {
    case WM_CREATE:
        out << "create";
        break;
    case WM_SHOWWINDOW:
        out << "show " << wParam;
        break;
    case WM_ACTIVATE:
        out << (LOWORD(static_cast<DWORD>(wParam)) == WA_INACTIVE ? "inactive, other " : "active, other ")
            << nameOf(reinterpret_cast<HWND>(lParam));
        break;
    case WM_SETFOCUS:
        out << "setfocus from " << nameOf(reinterpret_cast<HWND>(wParam));
        break;
    case WM_KILLFOCUS:
        out << "killfocus to " << nameOf(reinterpret_cast<HWND>(wParam));
        break;
    case WM_SIZE: {
        RECT client;
        GetClientRect(window, &client);
        // "client" when lParam's width and height equal the client rectangle at arrival: a 100 by
        // 50 child reporting 100 and 50 gives "size restored client".
        const bool same = LOWORD(lParam) == client.right && HIWORD(lParam) == client.bottom;
        out << "size "
            << (wParam == SIZE_MAXIMIZED   ? "maximized"
                : wParam == SIZE_MINIMIZED ? "minimized"
                                           : "restored")
            << (same ? " client" : " other");
        if (client.right == 0 || client.bottom == 0) out << " empty";
        break;
    }
    case WM_MOVE: {
        POINT origin{0, 0};
        // The client origin is mapped to screen coordinates for a window whose parent is the
        // desktop, and to the parent's client coordinates otherwise, matching how WM_MOVE reports
        // it.
        MapWindowPoints(window, GetAncestor(window, GA_PARENT) == GetDesktopWindow() ? nullptr : GetParent(window),
                        &origin, 1);
        const bool same =
            static_cast<SHORT>(LOWORD(lParam)) == origin.x && static_cast<SHORT>(HIWORD(lParam)) == origin.y;
        out << "move" << (same ? " client" : " other");
        break;
    }
    case WM_PARENTNOTIFY:
        out << "parentnotify " << (LOWORD(static_cast<DWORD>(wParam)) == WM_CREATE ? "create " : "destroy ")
            << nameOf(reinterpret_cast<HWND>(lParam));
        break;
    case WM_CLOSE:
        out << "close";
        break;
    case WM_DESTROY:
        out << "destroy";
        break;
    case WM_NCDESTROY:
        out << "ncdestroy";
        break;
    default:
        return {};
    }
    return out.str();
}

LRESULT CALLBACK sequenceProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Named at WM_NCCREATE from the first character of the title, narrowed to char, only the first
    // time the handle is seen; a null title gives "?".
    if (message == WM_NCCREATE && names().find(window) == names().end())
        names()[window] = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpszName
                              ? std::string(1, static_cast<char>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpszName[0]))
                              : "?";
    std::string entry = describe(window, message, wParam, lParam);
    if (!entry.empty()) sequence().push_back(entry);
    // Every message still gets default processing, so WM_CLOSE destroys and showing activates as
    // the expected sequences assume.
    return DefWindowProcW(window, message, wParam, lParam);
}

// Windows of the case are named by the first letter of their title.
HWND frame(const char16_t* title, DWORD extraStyle = 0) {
    return CreateWindowExW(0, kSequenceClass, title, WS_OVERLAPPEDWINDOW | extraStyle, 100, 100, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
}
HWND popup(const char16_t* title, DWORD extraStyle = 0) {
    return CreateWindowExW(0, kSequenceClass, title, WS_POPUP | WS_CAPTION | extraStyle, 100, 100, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
}
HWND childOf(HWND parent, const char16_t* title, DWORD extraStyle = WS_VISIBLE) {
    // Visible by default; pass 0 for a hidden child.
    return CreateWindowExW(0, kSequenceClass, title, WS_CHILD | extraStyle, 10, 20, 100, 50, parent, nullptr, nullptr,
                           nullptr);
}

struct SequenceCase {
    // Used as the test's name, so it has to be a valid gtest name, with no spaces.
    const char* name;
    std::function<void()> run;
    std::vector<std::string> expected;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class SequenceTest : public LayerTest, public ::testing::WithParamInterface<SequenceCase> {
protected:
    // The base fixture is set up first, then the shared tables are emptied; a failed registration
    // stops the case there.
    void SetUp() override {
        LayerTest::SetUp();
        names().clear();
        sequence().clear();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = sequenceProcedure;
        wc.lpszClassName = kSequenceClass;
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }
};

TEST_P(SequenceTest, MessagesComeInTheOrderWindowsGivesThem) {
    GetParam().run();
    EXPECT_EQ(sequence(), GetParam().expected);
}

const SequenceCase kCases[] = {
    {"HiddenFrameShownThenClosed",
     [] {
         HWND a = frame(u"A");
         ShowWindow(a, SW_SHOWNORMAL);
         SendMessageW(a, WM_CLOSE, 0, 0);
     },
     {"A create",
      // Sized and placed at the first show, once active and focused.
      "A show 1", "A active, other -", "A setfocus from -", "A size restored client", "A move client",
      // The last window goes: hidden without WM_SHOWWINDOW, deactivated,
      // unfocused, destroyed.
      "A close", "A inactive, other -", "A killfocus to -", "A destroy", "A ncdestroy"}},
    {"FrameCreatedVisible",
     [] { frame(u"A", WS_VISIBLE); },
     {"A create", "A show 1", "A active, other -", "A setfocus from -", "A size restored client", "A move client"}},
    {"SecondShowSendsNoSize",
     [] {
         HWND a = frame(u"A");
         ShowWindow(a, SW_SHOWNORMAL);
         ShowWindow(a, SW_HIDE);
         // Cleared after the first show and hide, so only the second show is compared.
         sequence().clear();
         ShowWindow(a, SW_SHOWNORMAL);
     },
     {"A show 1", "A active, other -", "A setfocus from -"}},
    {"ChildCreatedVisibleThenDestroyed",
     [] {
         HWND a = frame(u"A");
         HWND c = childOf(a, u"C");
         DestroyWindow(c);
     },
     {"A create", "C create", "C size restored client", "C move client", "A parentnotify create C", "C show 1",
      // The parent hears of it before the child is hidden.
      "A parentnotify destroy C", "C show 0", "C destroy", "C ncdestroy"}},
    {"HiddenChildShownLater",
     [] {
         HWND a = frame(u"A");
         HWND c = childOf(a, u"C", 0);
         ShowWindow(c, SW_SHOW);
     },
     {"A create", "C create", "C size restored client", "C move client", "A parentnotify create C", "C show 1"}},
    // A pop-up is sized and placed at its creation, as a child is, and not
    // again when it is first shown.
    {"PopupSizedAtCreation",
     [] {
         HWND p = popup(u"P");
         ShowWindow(p, SW_SHOWNORMAL);
     },
     {"P create", "P size restored client", "P move client", "P show 1", "P active, other -", "P setfocus from -"}},
    {"PopupCreatedVisible",
     [] { popup(u"P", WS_VISIBLE); },
     {"P create", "P size restored client", "P move client", "P show 1", "P active, other -", "P setfocus from -"}},
    // Destroyed while shown, a top-level window is hidden without WM_SHOWWINDOW.
    {"VisibleFrameDestroyed",
     [] {
         HWND a = frame(u"A");
         ShowWindow(a, SW_SHOWNORMAL);
         // Cleared so that only the destruction of the shown frame is compared.
         sequence().clear();
         DestroyWindow(a);
     },
     {"A inactive, other -", "A killfocus to -", "A destroy", "A ncdestroy"}},
    {"FocusedChildDestroyed",
     [] {
         HWND a = frame(u"A");
         ShowWindow(a, SW_SHOWNORMAL);
         HWND c = childOf(a, u"C");
         SetFocus(c);
         sequence().clear();
         // Destroying the focused child hands the focus back to its parent before the child's
         // WM_DESTROY.
         DestroyWindow(c);
     },
     {"A parentnotify destroy C", "C show 0", "C killfocus to A", "A setfocus from C", "C destroy", "C ncdestroy"}},
    {"TwoFramesTheActiveOneClosed",
     [] {
         HWND a = frame(u"A");
         HWND b = frame(u"B");
         ShowWindow(a, SW_SHOWNORMAL);
         ShowWindow(b, SW_SHOWNORMAL);
         // Closing the active frame gives activation and focus back to A.
         SendMessageW(b, WM_CLOSE, 0, 0);
     },
     {"A create",
      "B create",
      "A show 1",
      "A active, other -",
      "A setfocus from -",
      "A size restored client",
      "A move client",
      "B show 1",
      "A inactive, other B",
      "B active, other A",
      "A killfocus to B",
      "B setfocus from A",
      "B size restored client",
      "B move client",
      "B close",
      "B inactive, other A",
      "A active, other B",
      "B killfocus to A",
      "A setfocus from B",
      "B destroy",
      "B ncdestroy"}},
    {"TheActiveFrameHidden",
     [] {
         HWND a = frame(u"A");
         HWND b = frame(u"B");
         ShowWindow(a, SW_SHOWNORMAL);
         ShowWindow(b, SW_SHOWNORMAL);
         sequence().clear();
         ShowWindow(b, SW_HIDE);
     },
     {"B show 0", "B inactive, other A", "A active, other B", "B killfocus to A", "A setfocus from B"}},
    {"AnInactiveFrameClosed",
     [] {
         HWND a = frame(u"A");
         HWND b = frame(u"B");
         ShowWindow(a, SW_SHOWNORMAL);
         ShowWindow(b, SW_SHOWNORMAL);
         sequence().clear();
         // A is not active, so closing it brings no activation, focus or show messages.
         SendMessageW(a, WM_CLOSE, 0, 0);
     },
     {"A close", "A destroy", "A ncdestroy"}},
};

INSTANTIATE_TEST_SUITE_P(Windows, SequenceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// The sample program's frame is created hidden with its status bar and
// panel made after it; its first ShowWindow alone lays everything out.
TEST_F(LayerTest, TheSampleFrameIsLaidOutByItsFirstShow) {
    // The frame is made hidden, with its status bar and panel created after it.
    sample::SampleWindow w = sample::createSampleWindow(GetModuleHandleW(nullptr));
    ASSERT_NE(w.frame, nullptr);
    RECT panel;
    GetWindowRect(w.panel, &panel);
    // Before the first show the panel has no width yet.
    EXPECT_EQ(panel.right - panel.left, 0) << "nothing is laid out before the show";

    ShowWindow(w.frame, SW_SHOWNORMAL);
    RECT client, status, text;
    GetClientRect(w.frame, &client);
    GetWindowRect(w.status, &status);
    GetWindowRect(w.panel, &panel);
    GetWindowRect(w.text, &text);
    // A RECT is read as two POINTs, moving both corners from screen coordinates into the frame's
    // client coordinates.
    MapWindowPoints(nullptr, w.frame, reinterpret_cast<POINT*>(&status), 2);
    MapWindowPoints(nullptr, w.frame, reinterpret_cast<POINT*>(&panel), 2);
    MapWindowPoints(nullptr, w.frame, reinterpret_cast<POINT*>(&text), 2);
    // The status bar sits across the bottom of the client area, with a height of its own.
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.left, 0);
    EXPECT_EQ(status.right, client.right);
    EXPECT_GT(status.bottom - status.top, 0);
    // The panel fills what is left above the status bar.
    EXPECT_EQ(panel.bottom, status.top);
    EXPECT_EQ(panel.right, client.right);
    // The text is inset by kMargin on the left, right and bottom of the panel.
    EXPECT_EQ(text.left, sample::kMargin);
    EXPECT_EQ(text.right, client.right - sample::kMargin);
    EXPECT_EQ(text.bottom, panel.bottom - sample::kMargin);
    EXPECT_GT(text.bottom - text.top, 100);
}

}  // namespace
}  // namespace layer_test
