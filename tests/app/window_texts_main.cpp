// Starts the program's window as the program does, lets its first layout
// happen, and prints for each text of the window's row, in each font it is
// drawn with, whether it shows whole in its control. Exits with 0 when all
// do, 1 when one is cut. Run under Xvfb on the X11 backend's fonts by the
// desktop tests, and, built for Windows, under wine on the fonts the system
// gives (scripts/test-windows.sh).

#include <cstdio>

#include "app/main_window.h"
#include "app/startup.h"
#include "dispatch/result_line.h"
#include "tests/app/window_texts.h"

namespace {

void handleWaitingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

int main() {
    stegdrop::MainWindow window;
    stegdrop::startProgram(window);
    handleWaitingMessages();
    bool whole = true;
    for (const auto& fit : stegdrop::testing::rowTextFits(*window.homeLabel, *window.homeLink, *window.supportLink)) {
        std::printf("%s\n", stegdrop::testing::describe(fit).c_str());
        whole = whole && fit.whole();
    }
    window.frame->destroy();
    handleWaitingMessages();
    stegdrop::setResultLineSink(nullptr);
    return whole ? 0 : 1;
}
