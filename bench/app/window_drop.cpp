// One drop on the program's window, from the drop to its result line, as a
// whole process to time beside another (docs/benchmarks.md): with the
// window's progress reporting, as the program does it, or with nobody
// listening to the work's progress. The window runs on the headless backend
// and the drop takes the same OLE path a desktop's drag would; the drop's
// work runs on the window's worker thread either way.
//
//   window_drop CARRIER SECRET progress|quiet
//
// Prints the result line; exit status 0 when it is a "Result: " line.

#include <chrono>
#include <cstdio>
#include <string>

#include "app/startup.h"
#include "dispatch/dropped_files.h"
#include "engine/app_key.h"
#include "platform/headless/driver.h"

int main(int argc, char** argv) {
    using namespace stegdrop;
    namespace driver = platform::headless;
    const std::string mode = argc == 4 ? argv[3] : "";
    if (mode != "progress" && mode != "quiet") {
        std::fprintf(stderr, "usage: window_drop CARRIER SECRET progress|quiet\n");
        return 2;
    }
    DropWork work = dispatchDrop;
    if (mode == "quiet")
        work = [](const std::vector<std::string>& paths, const DropProgress&) { handleDroppedFiles(paths, appKey()); };

    driver::backend();
    MainWindow window;
    startProgram(window, work);
    driver::pump();
    const POINT at = driver::centerOf(window.instructions->handle());
    driver::dragEnter(platform::DragData{{argv[1], argv[2]}, ""}, at);
    driver::drop(at);
    driver::pumpUntil([&] { return window.drops->unfinished() == 0; }, std::chrono::minutes(10));
    const std::string line = window.statusBar->getText(0);
    std::printf("%s\n", line.c_str());
    window.drops.reset();
    return line.rfind(" Result: ", 0) == 0 ? 0 : 1;
}
