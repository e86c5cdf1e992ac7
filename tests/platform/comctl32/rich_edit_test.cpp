// The rich edit control of msftedit, "RICHEDIT50W".

#include "tests/platform/control_test.h"

#include "platform/exports.h"

namespace layer_test {
namespace {

using namespace platform;

TEST_F(ControlsTest, RichEditNotifiesOnlyWhatItsEventMaskAsks) {
    registerRichEditClass();
    HWND rich = control(u"RICHEDIT50W", u"", ES_MULTILINE, {0, 0, 200, 100}, 4);
    journal().clear();
    SetWindowTextW(rich, u"one");
    EXPECT_TRUE(entriesOf(mTop, WM_COMMAND).empty());
    EXPECT_EQ(SendMessageW(rich, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_UPDATE | ENM_REQUESTRESIZE), 0);
    SetWindowTextW(rich, u"two");
    std::vector<WORD> codes;
    for (auto& r : entriesOf(mTop, WM_COMMAND)) codes.push_back(HIWORD(static_cast<DWORD_PTR>(r.wParam)));
    EXPECT_EQ(codes, (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));

    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_SIZE | CFM_FACE | CFM_WEIGHT | CFM_UNDERLINE | CFM_ITALIC;
    format.yHeight = 12 * 20;  // 12 points in twips
    format.wWeight = FW_BOLD;
    format.dwEffects = CFE_UNDERLINE;
    std::u16string face = u"Segoe UI";
    std::copy(face.begin(), face.end(), format.szFaceName);
    EXPECT_TRUE(SendMessageW(rich, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format)));
    CHARFORMAT2W bad = format;
    bad.cbSize = 40;
    EXPECT_FALSE(SendMessageW(rich, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&bad)));

    headless::pump();
    auto texts = textDrawnOn(rich);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].font.lfHeight, -16);  // 12 pt at 96 DPI
    EXPECT_EQ(texts[0].font.lfWeight, FW_BOLD);
    EXPECT_EQ(texts[0].font.lfUnderline, 1);
    EXPECT_EQ(texts[0].font.lfItalic, 0);
}

// Whatever line breaks were set, the rich edit keeps one CR per paragraph
// (positions count it once) and reads every break back as CR LF; the plain
// edit keeps its text as set.
TEST_F(ControlsTest, RichEditReadsItsLineBreaksBackAsCrLf) {
    registerRichEditClass();
    HWND rich = control(u"RICHEDIT50W", u"", ES_MULTILINE | ES_READONLY, {0, 0, 200, 100}, 4);
    HWND plain = control(u"Edit", u"", ES_MULTILINE, {0, 100, 200, 200}, 6);
    struct Case {
        std::u16string set;
        std::u16string read;
        LRESULT lines;
    };
    const Case cases[] = {
        {u"one\ntwo", u"one\r\ntwo", 2}, {u"one\r\ntwo\r\n", u"one\r\ntwo\r\n", 3},
        {u"one\rtwo", u"one\r\ntwo", 2}, {u"\n\r\n\r", u"\r\n\r\n\r\n", 4},
        {u"no break", u"no break", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.read.begin(), c.read.end()));
        ASSERT_TRUE(SetWindowTextW(rich, c.set.c_str()));
        EXPECT_EQ(GetWindowTextLengthW(rich), static_cast<int>(c.read.size()));
        WCHAR buffer[32];
        EXPECT_EQ(GetWindowTextW(rich, buffer, 32), static_cast<int>(c.read.size()));
        EXPECT_EQ(std::u16string(buffer), c.read);
        EXPECT_EQ(SendMessageW(rich, EM_GETLINECOUNT, 0, 0), c.lines);
        SetWindowTextW(plain, c.set.c_str());
        EXPECT_EQ(GetWindowTextLengthW(plain), static_cast<int>(c.set.size()));
    }

    // A short buffer gets what fits, never half a break's worth past it.
    SetWindowTextW(rich, u"ab\ncd");
    WCHAR small[4];
    EXPECT_EQ(SendMessageW(rich, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_EQ(std::u16string(small), u"ab\r");

    // Text added at the caret is kept the same way.
    SendMessageW(rich, EM_SETSEL, -1, -1);
    SendMessageW(rich, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"\r\nef"));
    DWORD start = 0;
    SendMessageW(rich, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    EXPECT_EQ(start, 8u);  // "ab" CR "cd" CR "ef": a break counts once
    WCHAR all[32];
    GetWindowTextW(rich, all, 32);
    EXPECT_EQ(std::u16string(all), u"ab\r\ncd\r\nef");
}

// A new font lays a plain edit control's margins out anew (the margins
// EC_USEFONTINFO gives, whatever was set before); a rich edit keeps its own.
TEST_F(ControlsTest, ANewFontResetsThePlainEditsMarginsOnly) {
    registerRichEditClass();
    const HFONT big = font(-16);
    HWND probe = control(u"Edit", u"", ES_MULTILINE, {0, 200, 100, 250}, 7);
    SendMessageW(probe, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
    SendMessageW(probe, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(EC_USEFONTINFO, EC_USEFONTINFO));
    const LRESULT fromFont = SendMessageW(probe, EM_GETMARGINS, 0, 0);
    EXPECT_GT(LOWORD(fromFont), 0);
    EXPECT_LT(LOWORD(fromFont), 10);
    EXPECT_EQ(HIWORD(fromFont), LOWORD(fromFont));

    const struct {
        const char16_t* cls;
        LRESULT afterFont;
    } cases[] = {{u"Edit", fromFont}, {u"RICHEDIT50W", MAKELONG(10, 10)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls, c.cls + std::char_traits<char16_t>::length(c.cls)));
        HWND edit = control(c.cls, u"", ES_MULTILINE | ES_READONLY, {0, 0, 200, 100}, 4);
        SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(10, 10));
        EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELONG(10, 10));
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
        EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), c.afterFont);
        DestroyWindow(edit);
    }
}

}  // namespace
}  // namespace layer_test
