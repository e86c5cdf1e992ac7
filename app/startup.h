#pragma once
// The program's life: start-up, the message loop and shutdown.

#include <string>
#include <vector>

#include "app/main_window.h"

namespace stegdrop {

// The full path of the program's own executable file as it was started
// (GetModuleFileNameW: a symbolic link's own path, not the file it points
// to), as UTF-8, byte for byte what the system holds. Raises OSError when the
// system cannot give it.
std::string ownProgramPath();

// Everything before the message loop, in this order: binds the platform
// functions (a missing one ends the process with exit code 1), takes the key
// from the program's own file name, creates the application object, builds
// the main window into `window`, applies the protected texts, connects the
// events, centres and shows the frame. Raises what building the window
// raises.
void startProgram(MainWindow& window, DropWork work = dispatchDrop);

// The whole program: startProgram, then the message loop until the window is
// closed. The paths the program was started with, if any, are handled as one
// drop once the window is shown (app/open_with.h). Each drop is worked on by
// `work`, off the window's thread; closing the window stops the drop under
// way at its next row. Returns the exit code: 0 after the window was closed;
// 1 when the window could not be built or an error escaped the loop, after
// showing "Error: unhandled exception: " + message + " [" + type + "]" in a
// message box.
int runProgram(std::vector<std::string> openedPaths, DropWork work = dispatchDrop);

}  // namespace stegdrop
