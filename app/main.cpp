// The program's entry. The command line is ignored: the program takes its
// key from its own file name and works only through its window.

#include "app/startup.h"

int main() { return stegdrop::runProgram(); }
