// Events: from messages to handlers, in order, with skipping, the system
// pass, propagation to the parents, id filters and the error box.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/wStaticText.h"

namespace {

using namespace toolkit;
using toolkit_test::frameWithPanel;
using toolkit_test::ToolkitTest;

constexpr UINT kCustom = WM_USER + 40;  // a plain number nobody else uses
constexpr UINT kCommand = 32900;        // a command number
constexpr UINT kHyperlinkLike = wEventHyperlink;

class Events : public ToolkitTest {};

// mMessageCountTable counts connections per message number. With no connection there is no entry
// at all, and a message goes straight to DefWindowProcW.
TEST_F(Events, NoConnectionMeansNoEventAndTheDefaultAnswer) {
    auto [frame, panel] = frameWithPanel();
    EXPECT_FALSE(app().mMessageCountTable.contains(kCustom));
    EXPECT_EQ(SendMessageW(frame->mHwnd, WM_GETTEXTLENGTH, 0, 0), 5) << "DefWindowProcW answered";

    int seen = 0;
    connect(*panel, kCustom, [&](wEvent&) { ++seen; });
    EXPECT_EQ(app().mMessageCountTable.at(kCustom), 1);
    SendMessageW(frame->mHwnd, kCustom, 0, 0);
    // Counts are kept per message number, but handlers run per window: the frame has no handler of
    // its own for this number.
    EXPECT_EQ(seen, 0) << "a handler on another window";
    SendMessageW(panel->mHwnd, kCustom, 0, 0);
    EXPECT_EQ(seen, 1);

    panel->destroy();
    // Destroying the panel removes its connections, and the entry goes once its count reaches
    // zero.
    EXPECT_FALSE(app().mMessageCountTable.contains(kCustom)) << "the count follows the window's connections";
}

// Fields give the test-name suffix, whether each user handler skips, the handlers expected to run,
// and the expected processed flag.
struct OrderCase {
    const char* name;
    bool firstSkips;
    bool secondSkips;
    std::vector<std::string> ran;
    bool processed;
};

class HandlerOrder : public Events, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(HandlerOrder, SystemPassFirstThenHandlersUntilOneDoesNotSkip) {
    const OrderCase& c = GetParam();
    auto [frame, panel] = frameWithPanel();
    std::vector<std::string> ran;
    // A system handler that does not skip neither stops the pass nor decides the outcome.
    connectSystem(*panel, kCustom, [&](wEvent&) { ran.push_back("system"); });
    connect(*panel, kCustom, [&](wEvent& event) {
        ran.push_back("first");
        event.mResult = 11;
        if (c.firstSkips) event.skip();
    });
    connect(*panel, kCustom, [&](wEvent& event) {
        ran.push_back("second");
        event.mResult = 22;
        if (c.secondSkips) event.skip();
    });
    const auto [processed, result] = raiseEvent(*panel, kCustom);
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(processed, c.processed);
    // The result is the mResult of the last handler that ran: 11 when the first stops the pass, 22
    // otherwise, even when both skip.
    EXPECT_EQ(result, c.ran.back() == "first" ? 11 : 22);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandlerOrder,
                         ::testing::Values(OrderCase{"FirstHandles", false, false, {"system", "first"}, true},
                                           OrderCase{"FirstSkips", true, false, {"system", "first", "second"}, true},
                                           OrderCase{"BothSkip", true, true, {"system", "first", "second"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Events, DisconnectSystemRemovesEqualRecordsAndKeepsTheCount) {
    auto [frame, panel] = frameWithPanel();
    int runs = 0;
    // Each connectSystem adds one to the count, so two system connections on one number give 2.
    const wConnection kept = connectSystem(*panel, kCustom, [&](wEvent&) { ++runs; });
    const wConnection removed = connectSystem(*panel, kCustom, [&](wEvent&) { runs += 10; });
    EXPECT_EQ(app().mMessageCountTable.at(kCustom), 2);
    wConnection copy = removed;
    // Records compare equal when they carry the same callable. A copy matches what it was copied
    // from, while a different lambda does not.
    EXPECT_EQ(copy, removed);
    EXPECT_FALSE(copy == kept) << "another callable";
    disconnectSystem(*panel, copy);
    disconnectSystem(*panel, copy);  // nothing left to remove
    EXPECT_EQ(app().mMessageCountTable.at(kCustom), 1);
    // Only the kept handler runs, so runs is 1 rather than 11.
    raiseEvent(*panel, kCustom);
    EXPECT_EQ(runs, 1);

    wConnection elsewhere = kept;
    // Changing the number makes the record point at a list that does not exist, so the call
    // removes nothing and the count stays.
    elsewhere.msg = kCustom + 1;  // a number with no list: ignored
    disconnectSystem(*panel, elsewhere);
    EXPECT_EQ(app().mMessageCountTable.at(kCustom), 1);
}

TEST_F(Events, HandlerMayRemoveALaterSystemConnectionWhileThePassRuns) {
    auto [frame, panel] = frameWithPanel();
    std::vector<std::string> ran;
    wConnection later;
    // Structured bindings are captured through init-captures (clang 14).
    connectSystem(*panel, kCustom, [&, &panel = panel](wEvent&) {
        ran.push_back("first");
        // The removal takes effect within the running pass. later does not run even on the first
        // raise, and ran holds only the two "first" entries.
        disconnectSystem(*panel, later);
    });
    later = connectSystem(*panel, kCustom, [&](wEvent&) { ran.push_back("later"); });
    raiseEvent(*panel, kCustom);
    raiseEvent(*panel, kCustom);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first"}));
}

TEST_F(Events, ConnectionsToADestroyedWindowLeaveTheCountWithTheObject) {
    auto [frame, panel] = frameWithPanel();
    panel->destroy();
    // A connection made after destroy still counts. The count is given back only when the object
    // itself is freed by the reset below.
    connect(*panel, kCustom, [] {});
    EXPECT_TRUE(app().mMessageCountTable.contains(kCustom));
    panel.reset();
    EXPECT_FALSE(app().mMessageCountTable.contains(kCustom));
}

TEST_F(Events, ArgumentlessHandlerProcessesTheEvent) {
    auto [frame, panel] = frameWithPanel();
    int calls = 0;
    // A handler without an event argument cannot skip, so it always processes the event and the
    // later handler never runs.
    connect(
        *panel, kCustom, [&] { ++calls; }, 42);
    int later = 0;
    connect(*panel, kCustom, [&] { ++later; });
    EXPECT_TRUE(raiseEvent(*panel, kCustom).first);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(later, 0);
}

TEST_F(Events, CommandEventsClimbToTheTopWhileOtherEventsStay) {
    auto [frame, panel] = frameWithPanel();
    auto inner = wPanel::create(*panel);
    std::vector<std::string> ran;
    WORD idSeen = 0;
    wWindow* targetSeen = nullptr;
    for (auto [window, name] :
         {std::pair<wWindow*, const char*>{inner.get(), "inner"}, {panel.get(), "panel"}, {frame.get(), "frame"}}) {
        // Every handler skips, so a command raised on inner visits inner, panel and frame in that
        // order. A size event goes no further than inner.
        connect(*window, kCommand, [&ran, name = name](wEvent& event) {
            ran.push_back(name);
            event.skip();
        });
        connect(*window, wEventSize, [&ran, name = name](wEvent& event) {
            ran.push_back(std::string(name) + " size");
            event.skip();
        });
    }
    // The last frame handler does not skip, so the command counts as processed. It reads the id
    // from the low word of wParam, 9 here, and the target window, which stays inner after the
    // climb.
    connect(*frame, kCommand, [&](wEvent& event) {
        idSeen = event.mId;
        targetSeen = event.mWindow;
    });

    ran.clear();
    EXPECT_TRUE(raiseEvent(*inner, kCommand, MAKEWPARAM(9, 0)).first);
    EXPECT_EQ(ran, (std::vector<std::string>{"inner", "panel", "frame"}));
    EXPECT_EQ(idSeen, 9);
    EXPECT_EQ(targetSeen, inner.get()) << "the event keeps its target";

    ran.clear();
    // All size handlers skip and size events do not climb, so the raise reports not processed.
    EXPECT_FALSE(raiseEvent(*inner, wEventSize).first);
    EXPECT_EQ(ran, (std::vector<std::string>{"inner size"}));
}

TEST_F(Events, NumbersInThePropagationSetClimbLikeCommands) {
    auto [frame, panel] = frameWithPanel();
    int atFrame = 0;
    connect(*frame, kHyperlinkLike, [&](wEvent&) { ++atFrame; });
    raiseEvent(*panel, kHyperlinkLike);
    EXPECT_EQ(atFrame, 0);
    // Adding the number to mPropagationSet makes it climb like a command. It is erased right after
    // so later tests in the process keep the default.
    app().mPropagationSet.insert(kHyperlinkLike);
    raiseEvent(*panel, kHyperlinkLike);
    app().mPropagationSet.erase(kHyperlinkLike);
    EXPECT_EQ(atFrame, 1);
}

struct IdCase {
    WPARAM wParam;
    std::vector<std::string> ran;
};

class IdFilter : public Events, public ::testing::WithParamInterface<IdCase> {};

// connectId runs only when the low word of wParam equals its id. Both handlers skip, so the
// unfiltered one always runs as well.
TEST_P(IdFilter, ConnectionWithAnIdRunsOnlyForThatId) {
    auto [frame, panel] = frameWithPanel();
    std::vector<std::string> ran;
    connectId(*panel, kCommand, 5, [&](wEvent& event) {
        ran.push_back("id 5");
        event.skip();
    });
    connect(*panel, kCommand, [&](wEvent& event) {
        ran.push_back("any");
        event.skip();
    });
    raiseEvent(*panel, kCommand, GetParam().wParam);
    EXPECT_EQ(ran, GetParam().ran);
}

// Cases: id 5 runs both handlers; id 6 and id 0 run only the unfiltered one; MAKEWPARAM(5, 1)
// still matches, since the high word is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, IdFilter,
                         ::testing::Values(IdCase{5, {"id 5", "any"}}, IdCase{6, {"any"}},
                                           IdCase{MAKEWPARAM(5, 1), {"id 5", "any"}},  // low word only
                                           IdCase{0, {"any"}}));

TEST_F(Events, IdIsOnlyTakenForCommandKinds) {
    auto [frame, panel] = frameWithPanel();
    // id starts at 1 so that a written 0 can be told apart from a handler that never wrote.
    WORD id = 1;
    connect(*panel, kCustom, [&](wEvent& event) { id = event.mId; });
    raiseEvent(*panel, kCustom, 5);
    EXPECT_EQ(id, 0);
}

TEST_F(Events, ThrowingHandlerShowsTheErrorBoxAndTheWindowGoesOn) {
    auto [frame, panel] = frameWithPanel();
    std::vector<std::string> ran;
    connect(*panel, kCustom, [&](wEvent&) -> void {
        ran.push_back("thrower");
        throw stegdrop::ValueError("bad input");
    });
    connect(*panel, kCustom, [&](wEvent& event) {
        ran.push_back("next");
        event.skip();
    });
    connect(*panel, kCommand, [](wEvent&) { throw std::runtime_error("plain failure"); });

    // A throwing handler does not count as processing, and the next handler still runs. Because it
    // skips, the event ends up unprocessed.
    const auto [processed, result] = raiseEvent(*panel, kCustom);
    EXPECT_FALSE(processed) << "the throwing handler did not process it";
    EXPECT_EQ(ran, (std::vector<std::string>{"thrower", "next"}));
    ASSERT_EQ(backend().messageBoxes().size(), 1u);
    const auto& box = backend().messageBoxes()[0];
    // The box shows the exception's text and then its type in brackets. A plain std::runtime_error
    // is labelled Exception, and the box is owned by the window whose handler threw.
    EXPECT_EQ(box.text, u"bad input [ValueError]");
    EXPECT_EQ(box.caption, u"Error: unhandled exception");
    EXPECT_EQ(box.type, MB_ICONERROR);
    EXPECT_EQ(box.owner, panel->mHwnd);

    // The window keeps working: messages still arrive and handlers still run.
    SendMessageW(panel->mHwnd, kCommand, 0, 0);
    ASSERT_EQ(backend().messageBoxes().size(), 2u);
    EXPECT_EQ(backend().messageBoxes()[1].text, u"plain failure [Exception]");
    SendMessageW(panel->mHwnd, kCustom, 0, 0);
    // The second kCustom message ran both handlers again: thrower and next twice, four entries.
    EXPECT_EQ(ran.size(), 4u);
    EXPECT_TRUE(IsWindow(panel->mHwnd));
}

TEST_F(Events, HookSeesWhatTheHandlersLeaveAndCanAnswerInsteadOfTheDefault) {
    auto [frame, panel] = frameWithPanel();
    std::vector<UINT> hooked;
    // The hook is asked only about messages no handler processed. Returning true answers the
    // message with result 0 instead of the default processing.
    panel->setHookProc([&, &panel = panel](wWindow& window, UINT msg, WPARAM, LPARAM) {
        EXPECT_EQ(&window, panel.get());
        if (msg == kCustom || msg == kCustom + 1) hooked.push_back(msg);
        return msg == WM_GETTEXTLENGTH;  // answered: the default processing is skipped
    });
    // mHookedWindows counts windows with a hook. Clearing the hook and destroying the window each
    // take the window off the count.
    EXPECT_EQ(app().mHookedWindows, 1);
    panel->setText("abc");
    EXPECT_EQ(SendMessageW(panel->mHwnd, WM_GETTEXTLENGTH, 0, 0), 0) << "the hook answered with the result 0";
    EXPECT_EQ(SendMessageW(frame->mHwnd, WM_GETTEXTLENGTH, 0, 0), 5) << "other windows are not hooked";
    connect(*panel, kCustom + 1, [](wEvent&) {});  // processes: the hook is not asked
    SendMessageW(panel->mHwnd, kCustom, 0, 0);
    SendMessageW(panel->mHwnd, kCustom + 1, 0, 0);
    EXPECT_EQ(hooked, (std::vector<UINT>{kCustom}));

    panel->setHookProc(nullptr);
    EXPECT_EQ(app().mHookedWindows, 0);
    panel->setHookProc([](wWindow&, UINT, WPARAM, LPARAM) { return false; });
    panel->destroy();
    EXPECT_EQ(app().mHookedWindows, 0) << "a destroyed window's hook no longer counts";
}

TEST_F(Events, MinimiseRaisesOnlyMinimiseAndMaximiseRaisesMaximiseThenSize) {
    auto [frame, panel] = frameWithPanel();
    std::vector<UINT> raised;
    // All three handlers skip, so the frame's own size handling still runs after them.
    for (UINT number : {wEventMinimize, wEventMaximize, wEventSize})
        connect(*frame, number, [&raised](wEvent& event) {
            raised.push_back(event.mMsg);
            event.skip();
        });
    ShowWindow(frame->mHwnd, SW_MINIMIZE);
    EXPECT_EQ(raised, (std::vector<UINT>{wEventMinimize}));
    raised.clear();
    ShowWindow(frame->mHwnd, SW_MAXIMIZE);
    EXPECT_EQ(raised, (std::vector<UINT>{wEventMaximize, wEventSize}));
    // The frame's own size handling still ran: the panel fills the client area.
    RECT client{};
    GetClientRect(frame->mHwnd, &client);
    EXPECT_EQ(panel->rectInParent().width, client.right);
    EXPECT_EQ(panel->rectInParent().height, client.bottom);
}

TEST_F(Events, CloseHandlerCanKeepTheFrame) {
    auto [frame, panel] = frameWithPanel();
    bool keep = true;
    int closes = 0;
    // Setting mResult without skipping keeps the frame open. Skipping lets the default close
    // destroy the frame and its panel.
    connect(*frame, wEventClose, [&](wEvent& event) {
        ++closes;
        if (keep)
            event.mResult = 1;
        else
            event.skip();
    });
    platform::headless::close(frame->mHwnd);
    // pump delivers the posted close message.
    platform::headless::pump();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(frame->destroyed());

    keep = false;
    platform::headless::close(frame->mHwnd);
    platform::headless::pump();
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(frame->destroyed());
    EXPECT_TRUE(panel->destroyed());
}

TEST_F(Events, DestroyingATopLevelWindowPostsTheLoopCheck) {
    auto frame = wFrame::create(nullptr, "Going");
    const HWND handle = frame->mHwnd;
    int destroyEvents = 0;
    connect(*frame, wEventDestroy, [&] { ++destroyEvents; });
    frame->destroy();
    EXPECT_EQ(destroyEvents, 1);
    MSG msg{};
    // Destroying a top-level window posts the loop check as a thread message: no window, wParam 0,
    // and the destroyed handle in lParam.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, wMsgLoopCheck);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(handle));
}

TEST_F(Events, WindowDestroyedByItsOwnHandlerIsNotTouchedAfterwards) {
    auto [frame, panel] = frameWithPanel();
    auto inner = wPanel::create(*panel);
    std::weak_ptr<wPanel> watched = inner;
    int later = 0;
    int atParent = 0;
    connect(*inner, kCommand, [](wEvent& event) {
        event.mWindow->destroy();
        event.skip();  // would let the event go on to the next handler and the parent
    });
    connect(*inner, kCommand, [&] { ++later; });
    connect(*panel, kCommand, [&] { ++atParent; });
    const HWND handle = inner->mHwnd;
    // After the reset only the tables hold inner. The destroy inside its handler would then free
    // the object in the middle of its own dispatch.
    inner.reset();  // the toolkit's tables hold the only reference now

    SendMessageW(handle, kCommand, 0, 0);
    EXPECT_EQ(later, 0);
    // Destroying the window ends its dispatch even though the handler skipped. Neither the next
    // handler nor the parent runs.
    EXPECT_EQ(atParent, 0);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_TRUE(watched.expired()) << "released once its dispatch was over";
    EXPECT_TRUE(panel->mChildren.empty());
    // The parent goes on working.
    EXPECT_TRUE(raiseEvent(*panel, kCommand).first);
    EXPECT_EQ(atParent, 1);
}

TEST_F(Events, FrameDestroyedFromAChildsHandlerEndsEveryonesDispatch) {
    auto [frame, panel] = frameWithPanel();
    int later = 0;
    // The frame is destroyed from the panel's handler, which takes the panel down too. The panel's
    // remaining handler does not run.
    connect(*panel, kCustom, [&, f = frame.get()](wEvent&) { f->destroy(); });
    connect(*panel, kCustom, [&] { ++later; });
    const HWND panelHandle = panel->mHwnd;
    // Dropping both local references leaves the tables as the only owners while the message is
    // dispatched.
    frame.reset();
    panel.reset();
    SendMessageW(panelHandle, kCustom, 0, 0);
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(app().mWindowTable.empty());
}

TEST_F(Events, MouseEnterOnceAndLeaveClearsTheMark) {
    auto [frame, panel] = frameWithPanel();
    int enters = 0;
    int leaves = 0;
    connect(*panel, wEventMouseEnter, [&] { ++enters; });
    connect(*panel, WM_MOUSELEAVE, [&](wEvent& event) {
        ++leaves;
        event.skip();
    });
    const POINT center = platform::headless::centerOf(panel->mHwnd);
    platform::headless::moveMouse(center);
    // Two moves inside the panel raise one enter. mMouseInWindow marks that the pointer is in the
    // window until a leave clears it.
    platform::headless::moveMouse(POINT{center.x + 3, center.y});
    platform::headless::pump();
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(panel->mMouseInWindow);
    // A point far outside the panel produces the leave. Moving back then raises a second enter.
    platform::headless::moveMouse(POINT{1800, 1000});
    platform::headless::pump();
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(panel->mMouseInWindow);
    platform::headless::moveMouse(center);
    platform::headless::pump();
    EXPECT_EQ(enters, 2);
}

TEST_F(Events, CursorComesFromTheEventThenTheWindowThenItsParents) {
    auto [frame, panel] = frameWithPanel();
    auto text = wStaticText::create(*panel, 1, "label", 10, 10, 100, 20);
    auto hand = wCursor::fromSystem(IDC_HAND);
    auto cross = wCursor::fromSystem(IDC_CROSS);
    auto wait = wCursor::fromSystem(IDC_WAIT);
    // For WM_SETCURSOR the low word is the hit-test code and the high word the mouse message.
    const LPARAM client = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    const auto cursorOver = [&](wWindow& window) {
        // The cursor is cleared first, so the read-back shows only what this message set.
        SetCursor(nullptr);
        SendMessageW(window.mHwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(window.mHwnd), client);
        return GetCursor();
    };

    panel->setCursor(hand);
    // Order of choice: a handler's mResult, then the override cursor, then the window's own
    // cursor, then its parents'. The text has no cursor yet, so the panel's is used.
    EXPECT_EQ(cursorOver(*text), hand->handle()) << "the text's cursor asks its parent";
    text->setCursor(cross);
    EXPECT_EQ(cursorOver(*text), cross->handle());
    text->setOverrideCursor(wait);
    EXPECT_EQ(cursorOver(*text), wait->handle());
    connect(*text, wEventSetCursor, [&](wEvent& event) { event.mResult = reinterpret_cast<LRESULT>(hand->handle()); });
    EXPECT_EQ(cursorOver(*text), hand->handle()) << "a handler's cursor wins";
    panel->setCursor(wCursor::fromHandle(kCursorSystem, false));
    EXPECT_EQ(cursorOver(*panel), LoadCursorW(nullptr, IDC_ARROW)) << "-1 leaves it to the class cursor";
}

TEST_F(Events, ControlColoursComeFromTheChildsBrush) {
    auto [frame, panel] = frameWithPanel();
    auto text = wStaticText::create(*panel, 1, "label", 10, 10, 100, 20);
    text->setBackgroundColor(0x00123456);
    text->setForegroundColor(0x00ABCDEF);
    HDC dc = GetDC(text->mHwnd);
    // The parent receives the colour message for the child and answers with the child's background
    // brush. It also sets the child's background and text colours on the DC.
    const LRESULT brush = SendMessageW(panel->mHwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(text->mHwnd));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(text->mBackgroundBrush->handle()));
    EXPECT_EQ(GetBkColor(dc), 0x00123456u);
    EXPECT_EQ(GetTextColor(dc), 0x00ABCDEFu);
    ReleaseDC(text->mHwnd, dc);
}

TEST_F(Events, StaticTextClicksBecomeItsCommandEvents) {
    auto [frame, panel] = frameWithPanel();
    auto text = wStaticText::create(*panel, 7, "click me", 10, 10, 100, 20);
    std::vector<std::pair<std::string, WORD>> seen;
    connect(*text, wEventStaticClick, [&](wEvent& event) {
        seen.emplace_back("click", event.mId);
        event.skip();
    });
    // The text's click handler skips, so the click climbs to the frame as a command kind, keeping
    // the control's id 7.
    connect(*frame, wEventStaticClick, [&](wEvent& event) { seen.emplace_back("frame click", event.mId); });
    connect(*text, wEventStaticDoubleClick, [&](wEvent& event) { seen.emplace_back("double", event.mId); });
    platform::headless::click(platform::headless::centerOf(text->mHwnd));
    platform::headless::pump();
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, WORD>>{{"click", 7}, {"frame click", 7}}));
    seen.clear();
    // Moving the clock on keeps the earlier click from pairing with the next ones. Only the last
    // entry is checked, since the first click of the pair may also be reported as a click.
    platform::headless::advanceTime(1000);
    platform::headless::doubleClick(platform::headless::centerOf(text->mHwnd));
    platform::headless::pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (std::pair<std::string, WORD>{"double", 7}));

    // Destroying the text removes its watch on the panel.
    const int before = app().mMessageCountTable.at(WM_COMMAND);
    text->destroy();
    EXPECT_LT(app().mMessageCountTable.at(WM_COMMAND), before);
}

TEST_F(Events, EventRecordCarriesTheMessageAndTheInputState) {
    auto [frame, panel] = frameWithPanel();
    std::unique_ptr<wEvent> copy;
    connect(*panel, WM_LBUTTONDOWN, [&](wEvent& event) {
        // The event is copied inside the handler so its fields can be read after dispatch.
        copy = std::make_unique<wEvent>(event);
        event.skip();
    });
    const POINT where = platform::headless::centerOf(panel->mHwnd);
    platform::headless::pressLeft(where);
    platform::headless::pump();
    platform::headless::releaseLeft(where);
    platform::headless::pump();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mWindow, panel.get());
    EXPECT_EQ(copy->mOrigin, panel->mHwnd);
    EXPECT_EQ(copy->mMsg, WM_LBUTTONDOWN);
    EXPECT_EQ(copy->mWparam & MK_LBUTTON, MK_LBUTTON);
    // mMousePos equals the screen point that was pressed, while mClientPos stays at wDefault.
    EXPECT_EQ(copy->mMousePos.x, where.x);
    EXPECT_EQ(copy->mMousePos.y, where.y);
    EXPECT_EQ(copy->mKeyStatus[VK_LBUTTON] & 0x80, 0x80);
    EXPECT_EQ(copy->mClientPos.x, wDefault);
    // A direct message starts at level 0. makeEvent gives a command the largest int, so the
    // command may climb any number of parents.
    EXPECT_EQ(copy->mPropagationLevel, 0);
    EXPECT_EQ(makeEvent(*panel, kCommand, 0, 0, nullptr)->mPropagationLevel, 2147483647);
}

struct KindCase {
    UINT msg;
    const char* kind;
};

class EventKinds : public Events, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EventKinds, FactoryChoosesTheKindByNumber) {
    auto [frame, panel] = frameWithPanel();
    // makeEvent picks the event class from the number alone, and kindName reports it.
    EXPECT_STREQ(makeEvent(*panel, GetParam().msg, 0, 0, panel->mHwnd)->kindName(), GetParam().kind);
}

// WM_SIZE gives the plain wEvent while wEventSize gives wSizeEvent. The bare numbers fix the
// factory's choice at those exact values.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventKinds,
    ::testing::Values(KindCase{WM_MOUSEMOVE, "wMouseEvent"}, KindCase{WM_NCLBUTTONDOWN, "wMouseEvent"},
                      KindCase{WM_MOUSELEAVE, "wMouseEvent"}, KindCase{wEventMouseEnter, "wMouseEvent"},
                      KindCase{WM_KEYDOWN, "wKeyEvent"}, KindCase{wEventSize, "wSizeEvent"},
                      KindCase{wEventMaximize, "wSizeEvent"}, KindCase{WM_MOVE, "wMoveEvent"},
                      KindCase{wEventMove, "wMoveEvent"}, KindCase{123, "wContextMenuEvent"},
                      KindCase{32778, "wScrollEvent"}, KindCase{wEventDrop, "wDragDropEvent"},
                      KindCase{32818, "wLocalEvent"}, KindCase{wEventSetCursor, "wSetCursorEvent"},
                      KindCase{32820, "wCommandEvent"}, KindCase{wEventStaticClick, "wCommandEvent"},
                      KindCase{32942, "wCommandEvent"}, KindCase{32943, "wEvent"}, KindCase{WM_SIZE, "wEvent"}));

}  // namespace
