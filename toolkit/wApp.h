#pragma once
// The application object: the toolkit's one global record. It maps window
// handles to window objects, counts connections per event number (so the
// window procedure can skip messages nobody listens to), holds the shared
// GDI objects and a few facts about the system, and runs the message loop.

#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/win32.h"
#include "toolkit/handle_map.h"

namespace toolkit {

class wWindow;
class wGdiObject;

// Thread message posted when a top-level window is destroyed; lParam is its handle.
inline constexpr UINT wMsgLoopCheck = 32769;

struct wApp {
    HINSTANCE mInstance = nullptr;
    HandleMap<HWND, std::shared_ptr<wWindow>> mTopLevelWindowTable;
    HandleMap<HWND, std::shared_ptr<wWindow>> mWindowTable;
    // Lazily made shared objects: 0 the default font, 26 the default cursor,
    // 32 the hand cursor of a hyperlink.
    std::vector<std::shared_ptr<wGdiObject>> mGDIStockSeq;
    std::unordered_set<UINT> mPropagationSet;
    HandleMap<UINT, int> mMessageCountTable;
    bool mAccelExists = false;
    int mDpi = 0;
    double mWinVersion = 0.0;  // major + minor / 10
    bool mUsingTheme = false;  // common controls 6 or later
    int mHookedWindows = 0;    // live windows with a window-procedure hook
};

namespace detail {
extern wApp* theApp;
wApp& createApp();
}  // namespace detail

// The process's application object. The first call binds the platform
// functions (if start-up has not), initialises the common controls and OLE
// and creates it; later calls return the same object. Inline: every
// message asks for it.
inline wApp& app() { return detail::theApp != nullptr ? *detail::theApp : detail::createApp(); }

// Runs the message loop while a top-level window exists, then destroys every
// window left. Returns at once with 0 when there is no top-level window.
int mainLoop(wApp& application);
int mainLoop();

// Runs the loop until no top-level window is left, or, with a modal window,
// until that window is gone. Returns the wParam of the last message.
WPARAM messageLoop(wWindow* modal = nullptr);

// The screen's DPI, read on first use.
int dpi();

// Adds `delta` connections to the count of `msg`; a count that reaches 0
// removes the number.
void countConnections(UINT msg, int delta);

}  // namespace toolkit
