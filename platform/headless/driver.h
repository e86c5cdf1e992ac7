#pragma once
// The test driver of the headless backend: acts as the user would, through
// the same input path a real display uses (platform/display/input.h), so messages
// arrive in the order and shape the real system gives them.
//
// Input is queued and becomes messages when the queue is read: call pump()
// to handle it outside a message loop, or schedule() steps that the headless
// backend runs each time a running message loop waits for input.
//
// Each input moves the virtual clock by 10 ms; two presses of a button
// within 500 ms at the same place make a double click, as on Windows.

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/display/drag.h"
#include "platform/headless/headless_backend.h"

namespace platform::headless {

// The headless backend, installed in place of any other on first use.
HeadlessBackend& backend();

// Destroys every window and forgets queued messages, GDI objects, records,
// the script and the clock: a fresh start for the next test.
void reset();

// Handles every queued message and input (PeekMessageW, TranslateMessage,
// DispatchMessageW) until none is left; returns how many were handled.
int pump();

// Runs `step` when a message loop next waits with nothing to do.
void schedule(std::function<void()> step);

// Handles messages as pump() does until `done` holds, waiting in real time
// for the messages another thread posts (a worker's news). False when
// `timeout` passes first.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));

void advanceTime(DWORD milliseconds);

// Mouse, at screen coordinates.
void moveMouse(POINT screen);
void pressLeft(POINT screen);
void releaseLeft(POINT screen);
void click(POINT screen);
void doubleClick(POINT screen);
// The wheel turned by `notches` (positive away from the user, up).
void turnWheel(POINT screen, int notches);

// Keyboard: a key goes down and up; text arrives as characters.
void pressKey(UINT virtualKey);
// A key held down (Shift, Ctrl) or let go.
void holdKey(UINT virtualKey, bool down);
// Keys pressed while `modifier` is held (Ctrl+C, Shift+Down).
void pressKeysWith(UINT modifier, std::initializer_list<UINT> virtualKeys);
void typeText(std::u16string_view text);

// Window manager actions on a top-level window.
void resize(HWND window, SIZE outerSize);
void close(HWND window);

// Drag and drop over a screen point, carrying file paths (UTF-8, in order)
// or text. These go to the OLE side of the layer exactly as a desktop's drag
// protocol would deliver them, and return the effect the target chose.
DWORD dragEnter(const DragData& data, POINT screen, DWORD keyState = MK_LBUTTON);
DWORD dragOver(POINT screen, DWORD keyState = MK_LBUTTON);
void dragLeave();
DWORD drop(POINT screen, DWORD keyState = 0);

// The centre of a window on the screen, where a test usually points.
POINT centerOf(HWND window);

}  // namespace platform::headless
