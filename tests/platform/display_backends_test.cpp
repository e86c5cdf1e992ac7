// What a desktop backend relies on in the layer, checked without a desktop:
// the choice of backend, keys that carry their layout's text, and the paths
// of a file manager's text/uri-list.

#include <cstdlib>
#include <optional>

#include "platform/display/backend.h"
#include "platform/display/input.h"
#include "platform/display/surface.h"
#include "platform/x11/uri_list.h"
#include "tests/platform/core_test_support.h"

namespace core_test {
namespace {

using namespace platform;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name) {
        if (const char* old = std::getenv(name)) mOld = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { mOld ? setenv(mName, mOld->c_str(), 1) : unsetenv(mName); }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

TEST(DisplayBackendChoice, FallsBackToHeadlessAndSaysWhyUnlessHeadlessWasAskedFor) {
    ScopedEnv display("DISPLAY", nullptr);
    struct Case {
        const char* forced;
        const char* saysOnStandardError;  // empty: says nothing
    };
    const Case cases[] = {
        {"headless", ""},
        {nullptr, "no desktop display (DISPLAY is not set)"},
        {"x11", "the x11 display backend cannot start (DISPLAY is not set)"},
        {"wayland", "no display backend is called \"wayland\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced ? c.forced : "(none)");
        ScopedEnv forced("STEGDROP_DISPLAY_BACKEND", c.forced);
        ::testing::internal::CaptureStderr();
        auto backend = chooseDisplayBackend();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_STREQ(backend->name(), "headless");
        if (*c.saysOnStandardError)
            EXPECT_NE(said.find(c.saysOnStandardError), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
    }
}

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

class SurfaceTest : public LayerTest {};

// Where a desktop backend draws each window inside its top-level window's
// buffer: children at their offsets, clipped to every ancestor's client
// area, nothing for a hidden one; and the edges drawn around children.
TEST_F(SurfaceTest, ChildrenPaintAtTheirOffsetClippedByTheirAncestors) {
    HWND top = frame(400, 300);
    ShowWindow(top, SW_SHOWNORMAL);
    HWND panel = child(top, 1, {10, 20, 210, 120});
    HWND inner = CreateWindowExW(WS_EX_CLIENTEDGE, kRecordingClass, u"", WS_CHILD | WS_VISIBLE, 150, 50, 100, 100,
                                 panel, nullptr, nullptr, nullptr);
    const PaintTarget t = paintTargetOf(inner);
    ASSERT_TRUE(t.visible);
    EXPECT_EQ(t.topLevel, top);
    EXPECT_EQ(t.offset.x, 10 + 150 + 2);  // inside its 2-pixel client edge
    EXPECT_EQ(t.offset.y, 20 + 50 + 2);
    // The panel's client area ends at 210 and 120: the rest is cut off.
    EXPECT_EQ(t.clip.left, 162);
    EXPECT_EQ(t.clip.top, 72);
    EXPECT_EQ(t.clip.right, 210);
    EXPECT_EQ(t.clip.bottom, 120);

    const std::vector<EdgeBox> edges = edgesOf(top);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].kind, EdgeBox::Kind::sunken);
    EXPECT_EQ(edges[0].outer.left, 160);
    EXPECT_EQ(edges[0].outer.bottom, 20 + 150);
    EXPECT_EQ(edges[0].clip.right, 210);

    ShowWindow(panel, SW_HIDE);
    EXPECT_FALSE(paintTargetOf(inner).visible);
    EXPECT_TRUE(edgesOf(top).empty());
}

TEST(UriList, GivesTheLocalPathsInOrderPercentDecoded) {
    struct Case {
        const char* list;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"file:///tmp/a.png\r\nfile:///tmp/b.txt\r\n", {"/tmp/a.png", "/tmp/b.txt"}},
        {"file:///home/me/Gr%C3%BC%C3%9Fe%20aus%20K%C3%B6ln.txt", {"/home/me/Grüße aus Köln.txt"}},
        {"file://localhost/srv/x%2", {"/srv/x%2"}},  // a cut escape stays as it is
        {"# a comment\nhttp://example.com/a.png\nfile:///c\n\n", {"/c"}},
        {"file://elsewhere.invalid/d\nfile:relative\n", {}},
        // A NUL would cut one path in two in the drop's list: the entry goes.
        {"file:///tmp/a.png%00/tmp/s.txt\r\nfile:///tmp/b.png\r\n", {"/tmp/b.png"}},
        {"file:///tmp/x%00", {}},
        {"file:///tmp/D%E9p%F4t/new%0Aline.txt", {"/tmp/D\xE9p\xF4t/new\nline.txt"}},  // other bytes are names' own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(x11::pathsOfUriList(c.list), c.paths);
    }
}

}  // namespace
}  // namespace core_test
