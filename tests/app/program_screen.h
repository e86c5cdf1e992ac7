#pragma once
// The running program's windows as a test finds them on the screen: the one
// frame among the top-level windows, its panel and status bar, and the
// panel's controls in the order the program creates them.

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/hyperlink.h"
#include "platform/headless/driver.h"
#include "toolkit/wApp.h"
#include "toolkit/wFrame.h"
#include "toolkit/wPanel.h"
#include "toolkit/wStaticText.h"
#include "toolkit/wStatusBar.h"
#include "toolkit/wTextCtrl.h"
#include "toolkit/wWindow.h"

namespace stegdrop::testing {

struct ProgramScreen {
    toolkit::wFrame* frame = nullptr;
    toolkit::wPanel* panel = nullptr;
    toolkit::wTextCtrl* text = nullptr;
    toolkit::wStaticText* label = nullptr;
    wHyperlink* homeLink = nullptr;
    wHyperlink* supportLink = nullptr;
    toolkit::wStatusBar* statusBar = nullptr;

    std::string statusLine() const { return statusBar->getText(0); }

    // True while the program works on drops: the frame shows the busy cursor.
    bool busy() const {
        return frame->mCursor != nullptr && frame->mCursor->handle() == LoadCursorW(nullptr, IDC_APPSTARTING);
    }

    // Handles messages, the worker's news among them, until every drop
    // handed over is done and its lines shown; false after half a minute.
    bool waitForDrops() const {
        return platform::headless::pumpUntil([this] { return !busy(); });
    }
};

inline ProgramScreen findProgramScreen() {
    ProgramScreen screen;
    const auto& topLevel = toolkit::app().mTopLevelWindowTable;
    for (HWND handle : topLevel.keys())
        if (auto* frame = dynamic_cast<toolkit::wFrame*>(topLevel.at(handle).get())) screen.frame = frame;
    if (screen.frame == nullptr) return screen;
    screen.statusBar = screen.frame->mStatusBar;
    for (toolkit::wWindow* child : screen.frame->mChildren)
        if (auto* panel = dynamic_cast<toolkit::wPanel*>(child)) screen.panel = panel;
    if (screen.panel == nullptr || screen.panel->mChildren.size() != 4) return screen;
    const auto& controls = screen.panel->mChildren;
    screen.text = dynamic_cast<toolkit::wTextCtrl*>(controls[0]);
    screen.label = dynamic_cast<toolkit::wStaticText*>(controls[1]);
    screen.homeLink = dynamic_cast<wHyperlink*>(controls[2]);
    screen.supportLink = dynamic_cast<wHyperlink*>(controls[3]);
    return screen;
}

using ProgramStep = std::function<void(ProgramScreen&)>;

// Schedules each step for a moment when the program's message loop waits
// for input, then closing the frame, and runs the program to its end.
// Returns its exit code.
template <typename Run>
int runProgramWith(Run run, std::vector<ProgramStep> steps) {
    namespace driver = platform::headless;
    driver::backend();
    steps.push_back([](ProgramScreen& screen) { driver::close(screen.frame->handle()); });
    for (ProgramStep& step : steps)
        driver::schedule([step = std::move(step)] {
            ProgramScreen screen = findProgramScreen();
            ASSERT_NE(screen.frame, nullptr) << "no frame on the screen";
            ASSERT_NE(screen.supportLink, nullptr) << "the panel's controls are not all there";
            ASSERT_NE(screen.statusBar, nullptr);
            step(screen);
        });
    return run();
}

}  // namespace stegdrop::testing
