#pragma once
// "Open with": the program started with file paths (a file manager's "Open
// with", files dropped on its launcher or dock icon, or on the program's icon
// in Explorer) handles them exactly as one drop of those paths on its window,
// once the window is shown; the result line appears in the status bar.

#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/win32.h"

namespace stegdrop {

// The message the frame posts itself to handle the paths: a number of the
// frame's private range, clear of the dialog manager's (DM_GETDEFID and the
// like, from WM_USER up, which IsDialogMessageW may send a top-level window)
// and of the toolkit's own, from 0x8000 up.
inline constexpr UINT kOpenWithMessage = WM_USER + 0x100;

// The paths on a command line, split as Windows splits it
// (CommandLineToArgvW), without the program's own name, as UTF-8.
std::vector<std::string> pathsOnCommandLine(const char16_t* commandLine);

// The paths this program was started with (GetCommandLineW). Binds the
// platform functions first if start-up has not.
std::vector<std::string> commandLinePaths();

// Paints the shown window, then posts it the message whose handler gives
// `paths` to the drop worker, so that the message loop handles them like a
// drop: after the window is on the screen, with an error that escapes going
// to the toolkit's error box. No paths: nothing is posted.
void dropWhenShown(MainWindow& window, std::vector<std::string> paths);

}  // namespace stegdrop
