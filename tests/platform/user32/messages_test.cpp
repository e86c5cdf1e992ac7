// Window creation and destruction order, sent and posted messages, WM_QUIT
// and the message loop's wait on the display backend.

#include "tests/platform/layer_test.h"

#include <thread>

#include "runtime/errors.h"

namespace layer_test {
namespace {

using namespace platform;

// No members of its own; every test here relies on the helpers of LayerTest for windows, answers
// and the message journal.
class MessagesTest : public LayerTest {};

TEST_F(MessagesTest, CreationSendsNcCreateThenCreateWithTheCreationParameter) {
    int parameter = 42;
    // Forwarding WM_NCCREATE to DefWindowProcW lets default creation processing run, and the title
    // check at the end of this test expects the text to be in place.
    answer(nullptr, WM_NCCREATE, [&](HWND w, UINT m, WPARAM wp, LPARAM lp) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        EXPECT_EQ(cs->lpCreateParams, &parameter);
        EXPECT_EQ(std::u16string(cs->lpszName), u"Title");
        return DefWindowProcW(w, m, wp, lp);
    });
    answer(nullptr, WM_CREATE, [&](HWND, UINT, WPARAM, LPARAM lp) {
        EXPECT_EQ(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams, &parameter);
        // Returning 0 lets creation go on; the next test shows that -1 makes CreateWindowExW fail.
        return LRESULT{0};
    });
    HWND window = CreateWindowExW(0, kRecordingClass, u"Title", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, &parameter);
    ASSERT_NE(window, nullptr);
    // A hidden top-level window hears its size only when first shown.
    EXPECT_EQ(messagesOf(window, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    WCHAR title[16];
    // The count excludes the terminator, so "Title" gives 5, and 16 characters of buffer leave
    // room for it.
    EXPECT_EQ(GetWindowTextW(window, title, 16), 5);
    EXPECT_EQ(std::u16string(title), u"Title");
}

TEST_F(MessagesTest, CreationFailsWhenCreateAnswersMinusOne) {
    // Answering -1 to WM_CREATE cancels creation, so CreateWindowExW must return null and still
    // tear the half-made window down.
    answer(nullptr, WM_CREATE, [](HWND, UINT, WPARAM, LPARAM) { return LRESULT{-1}; });
    HWND window = CreateWindowExW(0, kRecordingClass, u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    EXPECT_EQ(window, nullptr);
    // It was destroyed properly: WM_DESTROY and WM_NCDESTROY were sent.
    EXPECT_EQ(messagesOf(nullptr, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(MessagesTest, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
    HWND top = frame();
    HWND panel = child(top, 1, {0, 0, 100, 100});
    HWND inner = child(panel, 2, {0, 0, 10, 10});
    HWND sibling = child(top, 3, {0, 0, 10, 10});
    // Cleared so that only the messages of the destruction below are in the journal.
    journal().clear();
    ASSERT_TRUE(DestroyWindow(top));

    std::vector<std::pair<HWND, UINT>> order;
    for (auto& r : journal())
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.push_back({r.window, r.message});
    // WM_DESTROY runs down the tree, a parent before its children (top, panel, inner, sibling),
    // while WM_NCDESTROY runs up it, each child before its parent (inner, panel, sibling, top).
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{top, WM_DESTROY},
                                                         {panel, WM_DESTROY},
                                                         {inner, WM_DESTROY},
                                                         {sibling, WM_DESTROY},
                                                         {inner, WM_NCDESTROY},
                                                         {panel, WM_NCDESTROY},
                                                         {sibling, WM_NCDESTROY},
                                                         {top, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(inner));
}

TEST_F(MessagesTest, OwnedWindowsGoFirstAndDestroyingTheOwnerFromNcDestroyIsSafe) {
    // A zero-sized tool window with no style, used only as the owner of the frame below.
    HWND dummy =
        CreateWindowExW(WS_EX_TOOLWINDOW, kRecordingClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HWND owned =
        CreateWindowExW(0, kRecordingClass, u"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, dummy, nullptr, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    // A parent handle given to a window without WS_CHILD makes it an owner, so GetParent stays
    // null while GA_ROOTOWNER finds the owner.
    EXPECT_EQ(GetParent(owned), nullptr);  // an owner is no parent
    EXPECT_EQ(GetAncestor(owned, GA_ROOTOWNER), dummy);
    HWND inner = child(owned, 1, {0, 0, 10, 10});
    // As the toolkit does: the frame's WM_NCDESTROY destroys its hidden owner.
    answer(owned, WM_NCDESTROY, [dummy](HWND w, UINT m, WPARAM wp, LPARAM lp) {
        // The owner is destroyed from inside the owned window's own destruction, so DestroyWindow
        // re-enters while the first call is still under way.
        DestroyWindow(dummy);
        return DefWindowProcW(w, m, wp, lp);
    });
    journal().clear();
    // The outer call must still report success after the nested destruction of the owner.
    EXPECT_TRUE(DestroyWindow(owned));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_FALSE(IsWindow(dummy));
    EXPECT_FALSE(DestroyWindow(owned));  // a second time: no such window

    // Destroying an owner takes its owned windows first.
    HWND owner = frame();
    // With WS_POPUP the owner passed here is what GetParent reports, unlike the overlapped window
    // above.
    HWND popup = CreateWindowExW(0, kRecordingClass, u"", WS_POPUP, 0, 0, 50, 50, owner, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetParent(popup), owner);  // a popup's parent is its owner
    journal().clear();
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(popup));
    std::vector<HWND> destroyed;
    for (auto& r : journal())
        if (r.message == WM_DESTROY) destroyed.push_back(r.window);
    // The owned pop-up receives WM_DESTROY before its owner does.
    EXPECT_EQ(destroyed, (std::vector<HWND>{popup, owner}));
}

TEST_F(MessagesTest, ChildIdsAndParents) {
    HWND top = frame();
    HWND a = child(top, 7, {0, 0, 10, 10});
    // The helper's second argument is the child identifier, read back through GWL_ID and found
    // again by GetDlgItem.
    EXPECT_EQ(GetWindowLongW(a, GWL_ID), 7);
    EXPECT_EQ(GetDlgItem(top, 7), a);
    EXPECT_EQ(GetParent(a), top);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetAncestor(a, GA_ROOT), top);
    // GetParent gives null for a top-level window, but GA_PARENT gives the desktop window.
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(IsChild(top, a));
}

TEST_F(MessagesTest, DefaultCloseDestroysTheWindow) {
    HWND top = frame();
    // The recording procedure leaves WM_CLOSE to default processing, which destroys the window.
    SendMessageW(top, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(MessagesTest, SentMessagesRunAtOncePostedOnesWaitForTheLoop) {
    HWND top = frame();
    // The answer doubles wParam: sending 21 must return 42 straight from SendMessageW, with no
    // message loop.
    answer(top, WM_APP, [](HWND, UINT, WPARAM wp, LPARAM) { return static_cast<LRESULT>(wp * 2); });
    EXPECT_EQ(SendMessageW(top, WM_APP, 21, 0), 42);

    journal().clear();
    ASSERT_TRUE(PostMessageW(top, WM_APP + 1, 1, 2));
    // A posted message reaches the procedure only when it is taken from the queue and dispatched,
    // so the journal has nothing yet.
    EXPECT_TRUE(entriesOf(top, WM_APP + 1).empty());
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, top);
    EXPECT_EQ(msg.message, WM_APP + 1u);
    // Dispatching calls the window procedure, which records the message with its lParam of 2.
    DispatchMessageW(&msg);
    ASSERT_EQ(entriesOf(top, WM_APP + 1).size(), 1u);
    EXPECT_EQ(entriesOf(top, WM_APP + 1)[0].lParam, 2);
}

TEST_F(MessagesTest, ThreadMessagesHaveNoWindowAndKeepTheirOrder) {
    // A post with no window becomes a thread message; both posts go to the same queue and come out
    // in post order, 111 before 222.
    PostMessageW(nullptr, WM_APP + 1, 0, 111);
    PostThreadMessageW(0, WM_APP + 2, 0, 222);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.lParam, 111);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.lParam, 222);
}

TEST_F(MessagesTest, QuitComesAfterPostedMessagesAndGetMessageReturnsZero) {
    // WM_QUIT is posted first but must come out after WM_APP, which was posted later.
    PostQuitMessage(3);
    PostMessageW(nullptr, WM_APP, 0, 0);
    MSG msg;
    EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_APP);
    // GetMessageW returns FALSE for WM_QUIT and still fills msg, with the exit code 3 in wParam.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // quit is taken once
}

TEST_F(MessagesTest, GetMessageWaitsOnTheBackendsScript) {
    HWND top = frame();
    // Nothing is queued when GetMessageW starts, so it has to run the scheduled step, whose post
    // it then returns; afterwards no step is left.
    headless::schedule([top] { PostMessageW(top, WM_APP, 5, 0); });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_APP);
    EXPECT_EQ(headless::backend().pendingSteps(), 0u);
}

TEST_F(MessagesTest, GetMessageWithNothingLeftToComeFailsInsteadOfHanging) {
    // With no queued message and no scheduled step, a GetMessageW that waits longer than 50
    // milliseconds throws instead of blocking forever.
    headless::backend().setPatience(std::chrono::milliseconds(50));
    MSG msg;
    EXPECT_THROW(GetMessageW(&msg, nullptr, 0, 0), stegdrop::Error);
}

// Another thread may post, as on Windows: a GetMessageW waiting with nothing
// queued wakes for it, and one thread's messages come in the order posted.
TEST_F(MessagesTest, PostsOfAnotherThreadWakeTheWaitingLoopInOrder) {
    HWND top = frame();
    constexpr int kPosts = 200;
    // The poster runs alongside the loop below; wParam carries the post's index so the order can
    // be checked one message at a time.
    std::thread poster([top] {
        for (int i = 0; i < kPosts; ++i) EXPECT_TRUE(PostMessageW(top, WM_APP, static_cast<WPARAM>(i), 0));
        // Posted after all 200 window messages, so it must come out last.
        EXPECT_TRUE(PostThreadMessageW(0, WM_APP + 1, 0, 7));
    });
    MSG msg;
    for (int i = 0; i < kPosts; ++i) {
        ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
        EXPECT_EQ(msg.hwnd, top);
        EXPECT_EQ(msg.message, WM_APP + 0u);
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(i));
    }
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, WM_APP + 1u);
    EXPECT_EQ(msg.lParam, 7);
    // Joined only after every message was taken; the EXPECTs inside the thread report through
    // gtest.
    poster.join();
}

// The window table belongs to the GUI thread: another thread's post is
// taken, and dropped if its window is gone when the queue takes it.
TEST_F(MessagesTest, PostOfAnotherThreadToAWindowThatWentIsDropped) {
    HWND top = frame();
    HWND other = frame();
    // The thread is joined before the destruction, so both posts sit in the queue while top still
    // exists and the drop happens when the queue is read.
    std::thread([&] {
        EXPECT_TRUE(PostMessageW(top, WM_APP, 1, 0));
        EXPECT_TRUE(PostMessageW(other, WM_APP, 2, 0));
    }).join();
    DestroyWindow(top);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_EQ(msg.wParam, 2u);
    // The message for the destroyed top was discarded, leaving nothing in the WM_APP range.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
}

TEST_F(MessagesTest, MessagesPostedToAWindowThatGoesAreDropped) {
    HWND top = frame();
    PostMessageW(top, WM_APP, 0, 0);
    DestroyWindow(top);
    // A post to a handle already destroyed fails, and the earlier post was discarded with the
    // window, so the queue is empty.
    EXPECT_FALSE(PostMessageW(top, WM_APP, 0, 0));
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, PaintComesWhenNothingElseIsQueued) {
    HWND top = frame();
    // Showing the window leaves it needing paint, but WM_PAINT is handed out only when no posted
    // message is waiting, so WM_APP comes first.
    ShowWindow(top, SW_SHOW);
    PostMessageW(top, WM_APP, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_APP);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_PAINT);
    DispatchMessageW(&msg);  // default processing validates
    // Once validated, the window produces no further WM_PAINT and the queue is empty.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, WindowLongsKeepStylesIdsAndPointerSizedValues) {
    HWND top = frame();
    EXPECT_TRUE(GetWindowLongW(top, GWL_STYLE) & WS_CAPTION);
    // The variable's own address gives a value that needs the full pointer width to survive the
    // round trip.
    LONG_PTR pointer = reinterpret_cast<LONG_PTR>(&pointer);
    SetWindowLongPtrW(top, GWLP_USERDATA, pointer);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_USERDATA), pointer);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&recordingProcedure));
    // Only where LONG_PTR is wider than LONG can a 32-bit setter lose part of a procedure address.
    if constexpr (sizeof(LONG_PTR) > sizeof(LONG)) {
        // 32 bits cannot hold a procedure here: refused, not truncated.
        EXPECT_EQ(SetWindowLongW(top, GWLP_WNDPROC, 0x1234), 0);
        // The failed call left the original procedure in place.
        EXPECT_EQ(GetWindowLongPtrW(top, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&recordingProcedure));
    }
    SetWindowLongW(top, GWL_EXSTYLE, WS_EX_COMPOSITED);
    // Cast to DWORD so the comparison is made against the unsigned style constant.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(top, GWL_EXSTYLE)), WS_EX_COMPOSITED);
}

TEST_F(MessagesTest, ClassesRegisterOnceAndAreFoundByName) {
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetClassInfoExW(nullptr, kRecordingClass, &info));
    EXPECT_EQ(info.lpfnWndProc, &recordingProcedure);
    // An unregistered name fails and leaves nothing to use.
    EXPECT_FALSE(GetClassInfoExW(nullptr, u"NoSuchClass1", &info));
    WNDCLASSEXW again = info;
    again.lpszClassName = kRecordingClass;
    // A second registration under the same name returns a zero atom.
    EXPECT_EQ(RegisterClassExW(&again), 0);                   // already there
    EXPECT_TRUE(GetClassInfoExW(nullptr, u"static", &info));  // system classes, any case
    // The size the toolkit records is the 32-bit one; the structure is whole.
    WNDCLASSEXW recorded = again;
    // A cbSize of 48 is accepted, while 47 is refused.
    recorded.cbSize = 48;
    recorded.lpszClassName = u"CoreRecorded";
    EXPECT_NE(RegisterClassExW(&recorded), 0);
    recorded.cbSize = 47;
    recorded.lpszClassName = u"CoreRecorded2";
    EXPECT_EQ(RegisterClassExW(&recorded), 0);
    // SetClassLongW changes what every window of the class uses.
    HWND top = frame();
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    // The cursor handle is narrowed through LONG_PTR to fit SetClassLongW's LONG argument.
    SetClassLongW(top, GCL_HCURSOR, static_cast<LONG>(reinterpret_cast<LONG_PTR>(hand)));
    EXPECT_TRUE(GetClassInfoExW(nullptr, kRecordingClass, &info));
    // The class record itself changed, so GetClassInfoExW, which needs no window, sees the new
    // cursor.
    EXPECT_EQ(info.hCursor, hand);
}

}  // namespace
}  // namespace layer_test
