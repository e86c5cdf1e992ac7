#pragma once
// What the headless test driver (platform/headless/driver.h) resets between
// tests: the state user32 and gdi32 keep for the whole process. Not part of
// the Windows API.

namespace platform {

// user32: destroys every window; forgets the program's window classes, the
// focus, the active window and the capture.
void resetWindowManager();
// user32: forgets posted messages, queued input, key states, the pointer's
// place and the mouse tracking.
void resetMessageQueue();
// gdi32: forgets every GDI object the program made.
void resetGdiObjects();
// user32: empties the clipboard and closes it.
void resetClipboard();

}  // namespace platform
