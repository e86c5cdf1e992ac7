#pragma once
// The program's life: start-up, the message loop and shutdown.

#include <string>

namespace stegdrop {

// The full path of the program's own executable file (GetModuleFileNameW),
// as UTF-8 with U+FFFD for invalid sequences.
std::string ownProgramPath();

// Starts the program and runs it until its window is closed: binds the
// platform functions, takes the key from the program's own file name,
// builds the main window, applies the protected texts, connects the events,
// centres and shows the frame and runs the message loop. Returns the exit
// code: 0 after the window was closed; 1 when the window could not be built
// or an error escaped the loop, after showing it in a message box.
int runProgram();

}  // namespace stegdrop
