// The program's entry. The program takes its key from its own file name and
// works through its window; the paths it is started with ("Open with") are
// handled as one drop on the window.

#include "app/open_with.h"
#include "app/startup.h"

int main() { return stegdrop::runProgram(stegdrop::commandLinePaths()); }
