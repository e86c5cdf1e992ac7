// MessageBoxW: the box's layout, buttons and rules are user32's, checked
// through what the headless backend recorded of its painting, and through
// the keys and clicks of a test's script.

#include "tests/platform/layer_test.h"

#include "platform/headless/headless_backend.h"

namespace layer_test {
namespace {

using namespace platform;
using headless::DrawRecord;
using headless::HeadlessBackend;

// What the last message box showed: its window and its drawings.
struct Shown {
    HWND box = nullptr;
    std::vector<DrawRecord> drawings;

    std::vector<DrawRecord> texts() const {
        std::vector<DrawRecord> out;
        for (const DrawRecord& d : drawings)
            if (d.kind == DrawRecord::Kind::text) out.push_back(d);
        return out;
    }
    // The client size, from the first fill (the text area) and the last
    // full-width one (the button band).
    SIZE client() const {
        SIZE size{0, 0};
        for (const DrawRecord& d : drawings)
            if (d.kind == DrawRecord::Kind::fill && d.rect.left == 0) {
                size.cx = std::max<LONG>(size.cx, d.rect.right);
                size.cy = std::max<LONG>(size.cy, d.rect.bottom);
            }
        return size;
    }
};

Shown lastShown() {
    Shown shown;
    const auto& boxes = headless::backend().messageBoxes();
    if (boxes.empty()) return shown;
    shown.box = boxes.back().box;
    for (const DrawRecord& d : headless::backend().drawings())
        if (d.window == shown.box) shown.drawings.push_back(d);
    return shown;
}

class MessageBoxTest : public LayerTest {};

struct ButtonCase {
    UINT type;
    std::vector<std::u16string> labels;
    int first;   // the first button's id: the default one
    int escape;  // what Escape and the close button choose; 0: nothing
};

const ButtonCase kButtons[] = {
    {MB_OK, {u"OK"}, IDOK, IDOK},
    {MB_OKCANCEL, {u"OK", u"Cancel"}, IDOK, IDCANCEL},
    {MB_ABORTRETRYIGNORE, {u"Abort", u"Retry", u"Ignore"}, IDABORT, 0},
    {MB_YESNOCANCEL, {u"Yes", u"No", u"Cancel"}, IDYES, IDCANCEL},
    {MB_YESNO, {u"Yes", u"No"}, IDYES, 0},
    {MB_RETRYCANCEL, {u"Retry", u"Cancel"}, IDRETRY, IDCANCEL},
    {MB_CANCELTRYCONTINUE, {u"Cancel", u"Try Again", u"Continue"}, IDCANCEL, IDCANCEL},
};

// The buttons in order, right-aligned along the bottom: 75 x 23 pixels, 8
// apart, 12 from the edges; the text above them at 12, 12 on the window
// colour; the band behind the buttons in the button face colour.
TEST_F(MessageBoxTest, ButtonsOfEachTypeSitAtTheBottomRight) {
    for (const ButtonCase& c : kButtons) {
        SCOPED_TRACE(c.type);
        headless::backend().clearDrawings();
        EXPECT_EQ(MessageBoxW(nullptr, u"Keep the original?", u"Caption", c.type), c.first) << "Return: the default";
        const Shown shown = lastShown();
        const SIZE client = shown.client();
        const auto texts = shown.texts();
        ASSERT_EQ(texts.size(), 1 + c.labels.size());
        EXPECT_EQ(texts[0].text, u"Keep the original?");
        EXPECT_EQ(texts[0].rect.left, 12);
        EXPECT_EQ(texts[0].rect.top, 12);
        const int count = static_cast<int>(c.labels.size());
        for (int i = 0; i < count; ++i) {
            const DrawRecord& label = texts[static_cast<std::size_t>(1 + i)];
            EXPECT_EQ(label.text, c.labels[static_cast<std::size_t>(i)]);
            const int right = client.cx - 12 - (count - 1 - i) * (75 + 8);
            const RECT button{right - 75, client.cy - 12 - 23, right, client.cy - 12};
            EXPECT_LE(std::abs((label.rect.left + label.rect.right) - (button.left + button.right)), 2)
                << "centred on its button";
            EXPECT_LE(std::abs((label.rect.top + label.rect.bottom) - (button.top + button.bottom)), 2);
        }
        bool white = false, band = false;
        for (const DrawRecord& d : shown.drawings) {
            white = white || (d.kind == DrawRecord::Kind::fill && d.color == GetSysColor(COLOR_WINDOW) &&
                              d.rect.bottom == client.cy - 12 - 23 - 12);
            band = band || (d.kind == DrawRecord::Kind::fill && d.color == GetSysColor(COLOR_BTNFACE) &&
                            d.rect.bottom == client.cy && d.rect.right == client.cx);
        }
        EXPECT_TRUE(white && band);
    }
}

TEST_F(MessageBoxTest, EscapeAndTheCloseButtonChooseCancelOrALoneOkElseNothing) {
    headless::backend().setMessageBoxAnswer(HeadlessBackend::kAnswerByScript);
    for (const ButtonCase& c : kButtons) {
        SCOPED_TRACE(c.type);
        headless::schedule([] { headless::pressKey(VK_ESCAPE); });
        // Where Escape chose nothing, the close button is tried, then Return.
        headless::schedule([] { headless::close(headless::backend().messageBoxes().back().box); });
        headless::schedule([] { headless::pressKey(VK_RETURN); });
        const int answer = MessageBoxW(nullptr, u"?", u"Caption", c.type);
        if (c.escape) {
            EXPECT_EQ(answer, c.escape);
            EXPECT_EQ(headless::backend().pendingSteps(), 2u) << "Escape alone ended it";
        } else {
            EXPECT_EQ(answer, c.first) << "Return chose the default button";
            EXPECT_EQ(headless::backend().pendingSteps(), 0u) << "neither Escape nor the close button ended it";
        }
        while (headless::backend().pendingSteps() > 0) headless::backend().waitForInput(0);
        headless::pump();
    }
}

TEST_F(MessageBoxTest, ReturnChoosesTheDefaultButtonWhichTabAndTheArrowsMove) {
    struct Case {
        UINT defaultButton;
        std::vector<UINT> keys;
        int answer;
    };
    const Case cases[] = {
        {MB_DEFBUTTON1, {}, IDYES},           {MB_DEFBUTTON2, {}, IDNO},
        {MB_DEFBUTTON3, {}, IDCANCEL},        {MB_DEFBUTTON4, {}, IDYES},          // no fourth button: the first
        {MB_DEFBUTTON2, {VK_TAB}, IDCANCEL},  {MB_DEFBUTTON3, {VK_RIGHT}, IDYES},  // round to the first
        {MB_DEFBUTTON1, {VK_LEFT}, IDCANCEL}, {MB_DEFBUTTON1, {VK_DOWN, VK_DOWN, VK_UP}, IDNO},
    };
    headless::backend().setMessageBoxAnswer(HeadlessBackend::kAnswerByScript);
    for (const Case& c : cases) {
        headless::backend().clearDrawings();
        for (UINT key : c.keys) headless::schedule([key] { headless::pressKey(key); });
        headless::schedule([] { headless::pressKey(VK_SPACE); });
        EXPECT_EQ(MessageBoxW(nullptr, u"?", u"Caption", MB_YESNOCANCEL | c.defaultButton), c.answer);
        // The focused button is framed in the highlight colour.
        int highlighted = 0;
        for (const DrawRecord& d : lastShown().drawings)
            highlighted += d.kind == DrawRecord::Kind::fill && d.color == GetSysColor(COLOR_HIGHLIGHT);
        EXPECT_GE(highlighted, 1);
    }
}

TEST_F(MessageBoxTest, AClickChoosesTheButtonPressedAndReleasedOn) {
    headless::backend().setMessageBoxAnswer(HeadlessBackend::kAnswerByScript);
    // The middle of a button, on the screen.
    auto buttonCentre = [](int fromRight) {
        HWND box = headless::backend().messageBoxes().back().box;
        RECT client;
        GetClientRect(box, &client);
        POINT p{client.right - 12 - fromRight * (75 + 8) - 37, client.bottom - 12 - 11};
        ClientToScreen(box, &p);
        return p;
    };
    headless::schedule([&] {
        headless::pressLeft(buttonCentre(1));    // Yes
        headless::releaseLeft(buttonCentre(0));  // No: nothing chosen
    });
    headless::schedule([&] { headless::click(buttonCentre(0)); });
    EXPECT_EQ(MessageBoxW(nullptr, u"?", u"Caption", MB_YESNO), IDNO);
    EXPECT_EQ(headless::backend().pendingSteps(), 0u);
}

TEST_F(MessageBoxTest, TheOwnerWaitsDisabledUnderTheCentredBoxAndIsActiveAgainAfter) {
    HWND owner = frame(400, 300);
    ShowWindow(owner, SW_SHOWNORMAL);
    HWND inside = child(owner, 1, {0, 0, 50, 50});
    headless::pump();
    headless::backend().setMessageBoxAnswer(HeadlessBackend::kAnswerByScript);
    bool ownerEnabled = true;
    RECT ownerRect{}, boxRect{};
    GetWindowRect(owner, &ownerRect);
    headless::schedule([&] {
        ownerEnabled = IsWindowEnabled(owner);
        GetWindowRect(headless::backend().messageBoxes().back().box, &boxRect);
        headless::click(headless::centerOf(inside));  // goes nowhere
        headless::pressKey(VK_RETURN);
    });
    EXPECT_EQ(MessageBoxW(inside, u"?", u"Caption", MB_OK), IDOK);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(entriesOf(inside, WM_LBUTTONDOWN).empty());
    EXPECT_LE(std::abs((boxRect.left + boxRect.right) - (ownerRect.left + ownerRect.right)), 1) << "centred";
    EXPECT_LE(std::abs((boxRect.top + boxRect.bottom) - (ownerRect.top + ownerRect.bottom)), 1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    const auto& record = headless::backend().messageBoxes().back();
    EXPECT_EQ(record.owner, inside);
    EXPECT_FALSE(IsWindow(record.box));

    // A headless user told which button to choose chooses it.
    headless::backend().setMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxW(inside, u"?", u"Caption", MB_YESNO), IDNO);
}

TEST_F(MessageBoxTest, LongTextIsWrappedToItsWidthLineUnderLine) {
    const std::u16string words =
        u"The hidden file was written beside the image, and the image itself was left as it was, so that "
        u"nothing of the original is lost.";
    MessageBoxW(nullptr, words.c_str(), u"Caption", MB_OK);
    const auto texts = lastShown().texts();
    ASSERT_GE(texts.size(), 3u) << "two lines or more, and the button";
    int top = 12;
    std::u16string joined;
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
        EXPECT_EQ(texts[i].rect.left, 12);
        EXPECT_EQ(texts[i].rect.top, top);
        EXPECT_LE(texts[i].rect.right - texts[i].rect.left, 360);
        top = texts[i].rect.bottom;
        joined += (joined.empty() ? u"" : u" ") + texts[i].text;
    }
    EXPECT_EQ(joined, words);
}

// Texts no 360-pixel line holds: a long path is broken between characters
// and keeps the box 400 pixels wide; a text too tall for the screen at that
// width is wrapped to the screen's width; lines more than the screen holds
// are cut at the button band. Either way the box lies on the screen with its
// button inside it, and Return answers.
TEST_F(MessageBoxTest, TextsTooLongForALineOrTheScreenKeepTheBoxOnTheScreen) {
    std::u16string path = u"Cannot read: /home/ann";
    while (path.size() < 420) path += u"/a-folder-with-a-long-name";
    std::u16string words;
    while (words.size() < 5000) words += u"every word of a text too long for a narrow box ";
    std::u16string lines;
    while (lines.size() < 1500) lines += u"a line\n";
    const int narrow = 360 + 2 * 12 + 16;
    const struct {
        const char* name;
        std::u16string text;
        bool whole;  // every character shown (the blanks where lines break aside)
        bool wide;   // wrapped wider than 360 pixels
    } cases[] = {{"a long path", path, true, false},
                 {"a text too tall at 360 pixels", words, true, true},
                 {"more lines than the screen holds", lines, false, false}};
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    auto withoutBreaks = [](std::u16string text) {
        std::erase(text, u' ');
        std::erase(text, u'\n');
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless::backend().clearDrawings();
        headless::backend().setMessageBoxAnswer(HeadlessBackend::kAnswerByScript);
        RECT box{};
        headless::schedule([&] {
            GetWindowRect(headless::backend().messageBoxes().back().box, &box);
            headless::pressKey(VK_RETURN);
        });
        EXPECT_EQ(MessageBoxW(nullptr, c.text.c_str(), u"Error", MB_OK | MB_ICONERROR), IDOK);
        EXPECT_GE(box.left, screen.left);
        EXPECT_GE(box.top, screen.top);
        EXPECT_LE(box.right, screen.right);
        EXPECT_LE(box.bottom, screen.bottom);

        const Shown shown = lastShown();
        const SIZE client = shown.client();
        auto texts = shown.texts();
        ASSERT_GE(texts.size(), 2u);
        const DrawRecord ok = texts.back();
        texts.pop_back();
        EXPECT_EQ(ok.text, u"OK");
        EXPECT_LE(ok.rect.right, client.cx);
        EXPECT_LE(ok.rect.bottom, client.cy);
        std::u16string shownText;
        for (const DrawRecord& line : texts) {
            EXPECT_LE(line.rect.right, client.cx - 12) << "inside the box";
            shownText += line.text;
        }
        EXPECT_EQ(client.cx > narrow, c.wide) << client.cx;
        if (c.whole) {
            EXPECT_EQ(withoutBreaks(shownText), withoutBreaks(c.text));
        } else {
            EXPECT_LT(withoutBreaks(shownText).size(), withoutBreaks(c.text).size());
        }
    }
}

}  // namespace
}  // namespace layer_test
