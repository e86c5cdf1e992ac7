#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "toolkit/layout.h"

namespace toolkit {

bool operator==(const LayoutRect& a, const LayoutRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
std::ostream& operator<<(std::ostream& out, const LayoutRect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

using solver::Constraint;
using solver::Expression;
using solver::OP_EQ;
using solver::Term;

// A window that is only a rectangle: the layout reads it and writes it back,
// as it will a real window's.
class FakeWindow : public LayoutWindow {
public:
    explicit FakeWindow(LayoutRect rect = {}) : mRect(rect) {}

    LayoutVariables layoutVariables() const override { return mVars; }
    LayoutSize clientSize() const override { return {mRect.width, mRect.height}; }
    LayoutRect rectInParent() const override { return mRect; }
    void setPositionSize(int x, int y, int width, int height) override {
        mRect = {x, y, width, height};
        ++mMoves;
    }

    LayoutVariables mVars{solver::Variable("left"), solver::Variable("top"), solver::Variable("width"),
                          solver::Variable("height")};
    LayoutRect mRect;
    int mMoves = 0;
};

// Makes the parent's variables edit variables, as the layout's owner does.
void addParentEdits(Layout& layout, const FakeWindow& parent) {
    for (const auto& variable : {parent.mVars.mLeft, parent.mVars.mTop, parent.mVars.mWidth, parent.mVars.mHeight}) {
        layout.solver().addEditVariable(variable, kParentEditStrength);
    }
}

// --- Rounding -------------------------------------------------------------------

struct RoundCase {
    double value;
    int pixel;
};

class RoundToPixel : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundToPixel, HalvesGoAwayFromZero) { EXPECT_EQ(roundToPixel(GetParam().value), GetParam().pixel); }

INSTANTIATE_TEST_SUITE_P(Cases, RoundToPixel,
                         testing::Values(RoundCase{99.5, 100}, RoundCase{99.49, 99}, RoundCase{2.5, 3},
                                         RoundCase{-0.5, -1}, RoundCase{-99.5, -100}, RoundCase{-0.4, 0},
                                         RoundCase{1e12, 2147483647}, RoundCase{-1e12, -2147483647},
                                         RoundCase{-2147483648.0, -2147483647},
                                         RoundCase{std::numeric_limits<double>::quiet_NaN(), 0}));

// --- The layout object ------------------------------------------------------------

TEST(Layout, AppliesHalfPixelWidthRoundedUp) {
    FakeWindow panel({0, 0, 199, 100});
    FakeWindow child;
    Layout layout(&panel);
    addParentEdits(layout, panel);
    layout.addWindow(child);
    // child.width = panel.width / 2 = 99.5
    layout.solver().addConstraint(Constraint(Term(child.mVars.mWidth) + Term(panel.mVars.mWidth, -0.5), OP_EQ));
    layout.resolve();
    EXPECT_DOUBLE_EQ(child.mVars.mWidth.value(), 99.5);
    layout.apply();
    EXPECT_EQ(child.mRect.width, 100);
}

TEST(Layout, AddingAWindowMakesItsVariablesEditVariablesOnce) {
    FakeWindow panel({0, 0, 300, 200});
    FakeWindow child({5, 6, 70, 80});
    Layout layout(&panel);
    addParentEdits(layout, panel);
    layout.addWindow(child);
    layout.addWindow(child);  // already registered: no DuplicateEditVariableException
    layout.addWindow(panel);  // variables already edit variables: kept at the parent's strength
    EXPECT_EQ(layout.windows().size(), 2u);
    for (const auto& variable : {child.mVars.mLeft, child.mVars.mTop, child.mVars.mWidth, child.mVars.mHeight}) {
        EXPECT_TRUE(layout.solver().isEditVariable(variable));
    }

    // Unconstrained, every window keeps its own rectangle.
    layout.resolve();
    layout.apply();
    EXPECT_EQ(child.mRect, (LayoutRect{5, 6, 70, 80}));
    EXPECT_EQ(panel.mRect, (LayoutRect{0, 0, 300, 200}));
}

TEST(Layout, WorksWithoutAParent) {
    FakeWindow a({1, 2, 30, 40}), b({0, 0, 10, 10});
    Layout layout;
    layout.addWindow(a);
    layout.addWindow(b);
    // a is pinned at x = 1, and b sits 5 pixels right of it.
    layout.solver().addConstraint(Constraint(Expression(Term(a.mVars.mLeft)) + -1.0, OP_EQ));
    layout.solver().addConstraint(
        Constraint(Term(b.mVars.mLeft) + Term(a.mVars.mLeft, -1.0) + Term(a.mVars.mWidth, -1.0) + -5.0, OP_EQ));
    layout.resolve();
    layout.apply();
    EXPECT_EQ(a.mRect, (LayoutRect{1, 2, 30, 40}));
    EXPECT_EQ(b.mRect, (LayoutRect{36, 0, 10, 10}));
}

// --- The main window ------------------------------------------------------------------

// The main window's panel: an instruction text area on top, and below it a
// row of the "Go home:" label, the home link and the support link. Controls
// start where the toolkit creates them, at (0, 0) in their default-font
// sizes: a 120 x 3-line text area, the label its text's extent + 2 wide and
// one control line high, the links their text's extent + 2 each way.
constexpr int kLineHeight = 23;
constexpr int kLabelWidth = 52;
constexpr int kHomeWidth = 98;
constexpr int kSupportWidth = 132;
constexpr int kLinkHeight = 17;
constexpr int kPanelWidth = 394;
constexpr int kPanelHeight = 258;

class MainWindowLayout : public testing::Test {
protected:
    void SetUp() override {
        addParentEdits(mLayout, mPanel);

        const LayoutVariables p = mPanel.mVars;
        const LayoutVariables t = mText.mVars;
        const LayoutVariables l = mLabel.mVars;
        const LayoutVariables h = mHome.mVars;
        const LayoutVariables s = mSupport.mVars;
        auto require = [this](const Expression& e) { mLayout.solver().addConstraint(Constraint(e, OP_EQ)); };
        auto minus = [](const solver::Variable& v) { return Term(v, -1.0); };

        mLayout.addWindow(mText);
        require(Term(t.mLeft) + minus(p.mLeft));                                     // 1
        require(Term(t.mLeft) + Term(t.mWidth) + minus(p.mLeft) + minus(p.mWidth));  // 2
        require(Term(t.mTop) + minus(p.mTop));                                       // 3
        mLayout.addWindow(mLabel);
        require(Term(l.mLeft) + minus(p.mLeft) + -10.0);                             // 4
        require(Term(l.mTop) + minus(t.mTop) + minus(t.mHeight));                    // 5
        require(Term(l.mTop) + Term(l.mHeight) + minus(p.mTop) + minus(p.mHeight));  // 6
        mLayout.addWindow(mHome);
        require(Term(h.mLeft) + minus(l.mLeft) + minus(l.mWidth) + -10.0);           // 7
        require(Term(h.mTop) + minus(t.mTop) + minus(t.mHeight));                    // 8
        require(Term(h.mTop) + Term(h.mHeight) + minus(p.mTop) + minus(p.mHeight));  // 9
        mLayout.addWindow(mSupport);
        require(Term(s.mLeft) + minus(h.mLeft) + minus(h.mWidth) + -10.0);                  // 10
        require(Term(s.mLeft) + Term(s.mWidth) + 10.0 + minus(p.mLeft) + minus(p.mWidth));  // 11
        require(Term(s.mTop) + minus(t.mTop) + minus(t.mHeight));                           // 12
        require(Term(s.mTop) + Term(s.mHeight) + minus(p.mTop) + minus(p.mHeight));         // 13
    }

    // One size event of the panel.
    void sizeEvent(int width, int height) {
        mPanel.mRect = {0, 0, width, height};
        mLayout.resolve();
        mLayout.apply();
    }

    FakeWindow mPanel{{0, 0, kPanelWidth, kPanelHeight}};
    FakeWindow mText{{0, 0, 120, 3 * kLineHeight}};
    FakeWindow mLabel{{0, 0, kLabelWidth, kLineHeight}};
    FakeWindow mHome{{0, 0, kHomeWidth, kLinkHeight}};
    FakeWindow mSupport{{0, 0, kSupportWidth, kLinkHeight}};
    Layout mLayout{&mPanel};
};

TEST_F(MainWindowLayout, FirstLayoutGivesTheRestOfTheRowToTheSupportLink) {
    sizeEvent(kPanelWidth, kPanelHeight);
    // The row takes the label's height (the tallest creation height), the
    // text area the rest; label and home link keep their widths.
    const int rowTop = kPanelHeight - kLineHeight;
    EXPECT_EQ(mText.mRect, (LayoutRect{0, 0, kPanelWidth, rowTop}));
    EXPECT_EQ(mLabel.mRect, (LayoutRect{10, rowTop, kLabelWidth, kLineHeight}));
    EXPECT_EQ(mHome.mRect, (LayoutRect{10 + kLabelWidth + 10, rowTop, kHomeWidth, kLineHeight}));
    const int supportLeft = 10 + kLabelWidth + 10 + kHomeWidth + 10;
    EXPECT_EQ(mSupport.mRect, (LayoutRect{supportLeft, rowTop, kPanelWidth - supportLeft - 10, kLineHeight}));
    EXPECT_EQ(mPanel.mMoves, 0);  // the parent is laid out in, not moved
}

TEST_F(MainWindowLayout, RepeatedSizeEventChangesNothing) {
    sizeEvent(kPanelWidth, kPanelHeight);
    const LayoutRect before[] = {mText.mRect, mLabel.mRect, mHome.mRect, mSupport.mRect};
    sizeEvent(kPanelWidth, kPanelHeight);
    EXPECT_EQ(mText.mRect, before[0]);
    EXPECT_EQ(mLabel.mRect, before[1]);
    EXPECT_EQ(mHome.mRect, before[2]);
    EXPECT_EQ(mSupport.mRect, before[3]);
}

struct ResizeCase {
    const char* name;
    int width;
    int height;
};

class MainWindowResize : public MainWindowLayout, public testing::WithParamInterface<ResizeCase> {};

// After the first layout, extra or missing height goes to the text area
// alone (the row keeps its height at the bottom edge), and extra or missing
// width to the support link alone (and the text area, which spans the panel).
TEST_P(MainWindowResize, OnlyTheTextAreaAndTheSupportLinkGiveWay) {
    sizeEvent(kPanelWidth, kPanelHeight);
    const LayoutRect first[] = {mText.mRect, mLabel.mRect, mHome.mRect, mSupport.mRect};

    const ResizeCase& c = GetParam();
    sizeEvent(c.width, c.height);
    const int dw = c.width - kPanelWidth;
    const int dh = c.height - kPanelHeight;

    auto moved = [dh](LayoutRect r) {
        r.y += dh;
        return r;
    };
    EXPECT_EQ(mText.mRect, (LayoutRect{0, 0, first[0].width + dw, first[0].height + dh}));
    EXPECT_EQ(mLabel.mRect, moved(first[1]));
    EXPECT_EQ(mHome.mRect, moved(first[2]));
    LayoutRect supportExpected = moved(first[3]);
    supportExpected.width += dw;
    EXPECT_EQ(mSupport.mRect, supportExpected);

    // And back again: the first layout returns.
    sizeEvent(kPanelWidth, kPanelHeight);
    EXPECT_EQ(mText.mRect, first[0]);
    EXPECT_EQ(mLabel.mRect, first[1]);
    EXPECT_EQ(mHome.mRect, first[2]);
    EXPECT_EQ(mSupport.mRect, first[3]);
}

INSTANTIATE_TEST_SUITE_P(Cases, MainWindowResize,
                         testing::Values(ResizeCase{"Taller", kPanelWidth, kPanelHeight + 150},
                                         ResizeCase{"Shorter", kPanelWidth, kPanelHeight - 100},
                                         ResizeCase{"Wider", kPanelWidth + 300, kPanelHeight},
                                         ResizeCase{"Narrower", kPanelWidth - 120, kPanelHeight},
                                         ResizeCase{"WiderAndTaller", kPanelWidth + 41, kPanelHeight + 17},
                                         ResizeCase{"Maximised", 1920, 1017},
                                         // Narrower than the row: nothing bounds a width from
                                         // below, so the support link's goes negative and the
                                         // window is handed that value.
                                         ResizeCase{"NarrowerThanTheRow", 150, kPanelHeight}),
                         [](const testing::TestParamInfo<ResizeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace toolkit
