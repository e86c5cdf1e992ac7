// The hyperlink control driven by the mouse on the headless backend: its
// colours and fonts through hover, press and release, the shell call on a
// completed click, the veto from a handler up the chain, and the releases
// that must not open anything.

#include "app/hyperlink.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/driver.h"
#include "platform/shell32/shell32.h"
#include "toolkit/wFrame.h"
#include "toolkit/wPanel.h"

namespace stegdrop {
namespace {

using namespace toolkit;
namespace driver = platform::headless;

constexpr wColor kBlue = 0x00FF0000;
constexpr wColor kRed = 0x000000FF;
constexpr wColor kPurple = 0x008B1A55;

class Hyperlink : public ::testing::Test {
protected:
    void SetUp() override {
        driver::backend();
        app();  // binds the platform functions
        frame = wFrame::create(nullptr, "links", 100, 100, 400, 300);
        panel = wPanel::create(*frame);
        link = wHyperlink::create(*panel, 0, "home  ", "https://stegdrop.example/", 20, 20);
        other = wStaticText::create(*panel, 0, "elsewhere", 20, 150);
        frame->show();
        driver::pump();
        platform::clearShellExecutions();
    }
    void TearDown() override {
        frame->destroy();
        driver::pump();
    }

    POINT onLink() const { return driver::centerOf(link->handle()); }
    POINT offLink() const { return driver::centerOf(other->handle()); }

    void act(void (*input)(POINT), POINT at) {
        input(at);
        driver::pump();
    }

    std::shared_ptr<wFrame> frame;
    std::shared_ptr<wPanel> panel;
    std::shared_ptr<wHyperlink> link;
    std::shared_ptr<wStaticText> other;
};

TEST_F(Hyperlink, StartsBlueInItsBestSizeWithTheSharedHandCursor) {
    EXPECT_EQ(link->mForegroundColor, kBlue);
    EXPECT_EQ(link->mFont, link->mNormalFont);
    EXPECT_TRUE(link->mHoverFont->mUnderline);
    EXPECT_FALSE(link->mNormalFont->mUnderline);
    const LayoutRect rect = link->rectInParent();
    EXPECT_EQ(rect.width, link->bestSize().width);
    EXPECT_EQ(rect.height, link->bestSize().height);

    auto second = wHyperlink::create(*panel, 0, "mail", "", 20, 60);
    ASSERT_NE(link->mCursor, nullptr);
    EXPECT_EQ(link->mCursor->handle(), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(second->mCursor, link->mCursor) << "one cursor object for every link";
    EXPECT_EQ(app().mGDIStockSeq.at(kStockHandCursor), link->mCursor);
    EXPECT_TRUE(app().mPropagationSet.contains(wEventHyperlink));
}

// The link's text shows whole in both its fonts: its width is the wider of
// its best widths in them, made anew when either font is set, and hovering
// does not change it. Once given a size of its own, a new font leaves it.
TEST_F(Hyperlink, IsWideEnoughForItsTextInTheWiderOfItsTwoFonts) {
    auto normal = wFont::create(9.5, 0, FW_NORMAL);
    auto bold = wFont::create(9.5, 0, FW_BOLD, false, true);
    link->setNormalFont(normal);
    link->setHoverFont(bold);
    const LayoutSize inBold = link->bestSizeIn(bold.get());
    ASSERT_GT(inBold.width, link->bestSizeIn(normal.get()).width) << "bold is the wider here";
    EXPECT_EQ(link->rectInParent().width, inBold.width);
    EXPECT_EQ(link->rectInParent().height, inBold.height);

    act(driver::moveMouse, onLink());
    ASSERT_EQ(link->mFont, bold);
    EXPECT_EQ(link->rectInParent().width, inBold.width) << "hovering does not resize it";

    // The other way round: the normal font wider than the hover one.
    link->setNormalFont(wFont::create(14.0));
    EXPECT_EQ(link->rectInParent().width, link->bestSizeIn(link->mNormalFont.get()).width);

    link->setSize(40, 20);
    link->setHoverFont(wFont::create(20.0));
    EXPECT_EQ(link->rectInParent().width, 40);
}

TEST_F(Hyperlink, ClickFollowsHoverPressAndReleaseThenShowsVisitedAfterLeaving) {
    act(driver::moveMouse, onLink());
    EXPECT_TRUE(link->mIsMouseHover);
    EXPECT_EQ(link->mFont, link->mHoverFont);
    EXPECT_EQ(link->mForegroundColor, kBlue);

    act(driver::pressLeft, onLink());
    EXPECT_TRUE(link->mIsPressed);
    EXPECT_EQ(link->mForegroundColor, kRed);
    EXPECT_EQ(GetCapture(), link->handle());

    act(driver::releaseLeft, onLink());
    EXPECT_FALSE(link->mIsPressed);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(link->mIsVisited);
    EXPECT_EQ(link->mForegroundColor, kBlue) << "the visited colour waits for the next change";
    const auto calls = platform::shellExecutions();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, "open");
    EXPECT_EQ(calls[0].file, "https://stegdrop.example/");
    EXPECT_EQ(calls[0].parameters, "");
    EXPECT_EQ(calls[0].directory, "");
    EXPECT_EQ(calls[0].showCommand, SW_SHOW);

    act(driver::moveMouse, offLink());
    EXPECT_FALSE(link->mIsMouseHover);
    EXPECT_EQ(link->mFont, link->mNormalFont);
    EXPECT_EQ(link->mForegroundColor, kPurple);

    act(driver::moveMouse, onLink());
    EXPECT_EQ(link->mForegroundColor, kPurple) << "visited stays, also while hovered";
    EXPECT_EQ(link->mFont, link->mHoverFont);
}

TEST_F(Hyperlink, PaintsItsTextInTheColourAndFontOfTheMoment) {
    act(driver::moveMouse, onLink());
    driver::backend().clearDrawings();
    act(driver::pressLeft, onLink());
    const driver::DrawRecord* text = nullptr;
    for (const auto& record : driver::backend().drawings())
        if (record.kind == driver::DrawRecord::Kind::text && record.window == link->handle()) text = &record;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text.substr(0, 4), u"home");
    EXPECT_EQ(text->color, static_cast<COLORREF>(kRed));
    EXPECT_TRUE(text->font.lfUnderline);
}

TEST_F(Hyperlink, ReleaseAfterDraggingOffOpensNothingAndStaysUnvisited) {
    act(driver::moveMouse, onLink());
    act(driver::pressLeft, onLink());
    act(driver::moveMouse, offLink());
    EXPECT_FALSE(link->mIsMouseHover) << "the capture still reports leaving";
    EXPECT_EQ(link->mFont, link->mNormalFont);
    act(driver::releaseLeft, offLink());
    EXPECT_FALSE(link->mIsVisited);
    EXPECT_EQ(link->mForegroundColor, kBlue);
    EXPECT_TRUE(platform::shellExecutions().empty());
}

TEST_F(Hyperlink, PressDraggedOffAndBackIsRedAgainAndOpensOnRelease) {
    act(driver::moveMouse, onLink());
    act(driver::pressLeft, onLink());
    act(driver::moveMouse, offLink());
    EXPECT_EQ(link->mForegroundColor, kBlue);
    act(driver::moveMouse, onLink());
    EXPECT_TRUE(link->mIsMouseHover);
    EXPECT_EQ(link->mForegroundColor, kRed) << "still pressed";
    act(driver::releaseLeft, onLink());
    EXPECT_TRUE(link->mIsVisited);
    EXPECT_EQ(platform::shellExecutions().size(), 1u);
}

TEST_F(Hyperlink, ReleaseWithoutAPressOnTheLinkOpensNothing) {
    act(driver::moveMouse, offLink());
    act(driver::pressLeft, offLink());
    act(driver::moveMouse, onLink());
    act(driver::releaseLeft, onLink());
    EXPECT_FALSE(link->mIsVisited);
    EXPECT_TRUE(platform::shellExecutions().empty());
}

TEST_F(Hyperlink, EmptyTargetOpensNothingButTheLinkBecomesVisited) {
    link->setUrl("");
    act(driver::moveMouse, onLink());
    act(driver::click, onLink());
    EXPECT_TRUE(link->mIsVisited);
    EXPECT_TRUE(platform::shellExecutions().empty());
}

// A handler on the panel or the frame sees the click; only one that handles
// it with mResult = 1 stops the shell call.
TEST_F(Hyperlink, HandlerUpTheChainVetoesOnlyWithResultOne) {
    struct Case {
        const char* name;
        bool onFrame;
        LRESULT result;
        bool skip;
        bool opens;
    };
    const Case cases[] = {
        {"panel, result 1", false, 1, false, false},
        {"frame, result 1", true, 1, false, false},
        {"panel, result 2", false, 2, false, true},
        {"panel, result 1 but skipped", false, 1, true, true},
    };
    // One handler on each ancestor, acting for the case that names it and
    // passing the event on otherwise.
    const Case* current = nullptr;
    int seen = 0;
    for (bool onFrame : {false, true}) {
        wWindow& where = onFrame ? static_cast<wWindow&>(*frame) : static_cast<wWindow&>(*panel);
        connect(where, wEventHyperlink, [&, onFrame](wEvent& event) {
            if (current->onFrame != onFrame) return event.skip();
            ++seen;
            EXPECT_EQ(event.mWindow, link.get());
            event.mResult = current->result;
            event.skip(current->skip);
        });
    }
    act(driver::moveMouse, onLink());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        seen = 0;
        platform::clearShellExecutions();
        driver::advanceTime(1000);  // not a double click
        act(driver::click, onLink());
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(platform::shellExecutions().size(), c.opens ? 1u : 0u);
        EXPECT_TRUE(link->mIsVisited);
    }
}

// A point of a link on the screen, from a point of its client area.
POINT onScreen(const wWindow& window, POINT client) {
    ClientToScreen(window.handle(), &client);
    return client;
}

// A right-aligned text in a control wider than it: only the text reacts
// (hand cursor, hover, click); the rest of the control is the panel's.
TEST_F(Hyperlink, OnlyItsTextIsTheLink) {
    auto wide =
        wHyperlink::create(*panel, 0, "mail us", "mailto:x", 20, 80, wDefault, wDefault, SS_RIGHT | SS_CENTERIMAGE);
    wide->setSize(300, 30);
    driver::pump();
    const RECT text = wide->textRect();
    ASSERT_GT(text.left, 200) << "flush right";
    const POINT empty = onScreen(*wide, POINT{text.left / 2, 15});
    const POINT overText = onScreen(*wide, POINT{(text.left + text.right) / 2, (text.top + text.bottom) / 2});
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);

    act(driver::moveMouse, empty);
    EXPECT_EQ(WindowFromPoint(empty), panel->handle());
    EXPECT_FALSE(wide->mIsMouseHover);
    EXPECT_NE(driver::backend().cursor(), hand);
    act(driver::click, empty);
    EXPECT_FALSE(wide->mIsVisited);
    EXPECT_TRUE(platform::shellExecutions().empty());

    act(driver::moveMouse, overText);
    EXPECT_EQ(WindowFromPoint(overText), wide->handle());
    EXPECT_TRUE(wide->mIsMouseHover);
    EXPECT_EQ(driver::backend().cursor(), hand);
    driver::advanceTime(1000);
    act(driver::click, overText);
    EXPECT_EQ(platform::shellExecutions().size(), 1u);
}

// The hover ends once the pointer is no longer over the link's text, also
// when the pointer stood still and the windows moved: the link, its text
// inside it, or the window under it.
TEST_F(Hyperlink, HoverEndsWhenTheTextMovesFromUnderAStillPointer) {
    struct Case {
        const char* name;
        std::function<void(wHyperlink& link, wFrame& frame)> move;
    };
    const Case cases[] = {
        {"the link moved away", [](wHyperlink& link, wFrame&) { link.setPosition(20, 200); }},
        {"the window shrank from under the pointer",
         [](wHyperlink&, wFrame& frame) {
             driver::resize(frame.handle(), SIZE{140, 90});
         }},
        {"the control grew and its text moved on",
         [](wHyperlink& link, wFrame&) { link.setSize(link.rectInParent().width + 150, wDefault); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wide =
            wHyperlink::create(*panel, 0, "mail us", "mailto:x", 20, 60, wDefault, wDefault, SS_RIGHT | SS_CENTERIMAGE);
        wide->setSize(200, 30);
        driver::pump();
        const RECT text = wide->textRect();
        act(driver::moveMouse, onScreen(*wide, POINT{text.left + 2, (text.top + text.bottom) / 2}));
        ASSERT_TRUE(wide->mIsMouseHover);

        c.move(*wide, *frame);
        driver::backend().clearDrawings();
        driver::pump();
        EXPECT_FALSE(wide->mIsMouseHover);
        EXPECT_EQ(wide->mFont, wide->mNormalFont);
        for (const auto& record : driver::backend().drawings()) {
            if (record.kind == driver::DrawRecord::Kind::text && record.window == wide->handle()) {
                EXPECT_FALSE(record.font.lfUnderline) << "drawn as hovered";
            }
        }
        wide->destroy();
        driver::resize(frame->handle(), SIZE{400, 300});
        driver::pump();
    }
}

TEST_F(Hyperlink, FontsAreSwappedAtOnceOnlyWhereTheyShow) {
    auto bold = wFont::create(9.5, 0, 700, false, true);
    auto plain = wFont::create(9.5);
    link->setHoverFont(bold);
    EXPECT_EQ(link->mFont, link->mNormalFont) << "not hovered: the hover font waits";
    link->setNormalFont(plain);
    EXPECT_EQ(link->mFont, plain);
    act(driver::moveMouse, onLink());
    EXPECT_EQ(link->mFont, bold);
}

}  // namespace
}  // namespace stegdrop
