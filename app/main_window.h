#pragma once
// The main window: a frame holding a panel with the instruction text area
// (the only drop target), a " Go home:" row with the home and support links,
// and a status bar where every result line appears. The panel lays its
// controls out with the constraint solver on every size event.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/drop_worker.h"
#include "app/hyperlink.h"
#include "toolkit/layout.h"
#include "toolkit/wFrame.h"
#include "toolkit/wPanel.h"
#include "toolkit/wStaticText.h"
#include "toolkit/wStatusBar.h"
#include "toolkit/wTextCtrl.h"
#include "toolkit/wWindow.h"

namespace stegdrop {

// The instructions shown in the text area (232 characters).
inline constexpr std::string_view kInstructionText =
    "\n"
    "  1. Prepare a png image, e.g. box.png\n\n"
    "  2. Prepare a smaller file, such as secret.txt\n\n"
    "  3. Drag & drop box.png and secret.txt here\n\n"
    "  4. The result will be saved to out-box.png\n\n"
    "  5. Drag and drop out-box.png here for decoding\n\n";

// The title the frame is built with, before the protected title replaces it.
inline constexpr std::string_view kConstructionTitle = "Direvuv Urivedurevore Rura (Ver " STEGDROP_VERSION ")";

// The message the drop worker posts the frame when it has news: the frame's
// private range, beside the "Open with" message (app/open_with.h).
inline constexpr UINT kDropNewsMessage = WM_USER + 0x101;

// A result line stays at least this long before the progress of a drop
// that was waiting behind it takes its place.
inline constexpr std::chrono::milliseconds kResultLineHold{2000};

struct MainWindow {
    std::shared_ptr<toolkit::wFrame> frame;
    std::shared_ptr<toolkit::wPanel> panel;
    std::shared_ptr<toolkit::wTextCtrl> instructions;
    std::shared_ptr<toolkit::wStaticText> homeLabel;
    std::shared_ptr<wHyperlink> homeLink;
    std::shared_ptr<wHyperlink> supportLink;
    std::shared_ptr<toolkit::wStatusBar> statusBar;
    // Made on the panel's first size event, kept for every later one.
    std::unique_ptr<toolkit::Layout> layout;
    // Works on the drops; made when the events are connected.
    std::unique_ptr<DropWorker> drops;
    // The status bar's last result line, and whether progress stands over it.
    std::string resultLine;
    std::chrono::steady_clock::time_point resultShownAt{};
    bool showingProgress = false;
};

// What a drop on the window does: the dispatcher under the program's key.
void dispatchDrop(const std::vector<std::string>& paths, const DropProgress& progress);

// Builds the window, hidden, in its fixed order (frame, icon, panel, text
// area, label, links, fonts, status bar), 410 x 320 pixels or wider where
// the row of the label and the links needs it. Raises the toolkit's errors
// (for instance wIconError when the program carries no icon).
void buildMainWindow(MainWindow& window);

// Connects the panel's size event to the layout, and the text area's
// drag-enter event to the copy effect and its drop event to a worker that
// does `work` for each drop, one after the other, off the window's thread;
// its news (result lines, progress, errors) comes back to the frame as
// kDropNewsMessage. The worker is the sink of every result line.
void connectMainWindowEvents(MainWindow& window, DropWork work = dispatchDrop);

// Lays the panel's controls out for its current size (the size handler).
void layoutPanel(MainWindow& window);

// The drop handler: the dropped paths, read from a copy of the event's data,
// go to the worker.
void handleDrop(MainWindow& window, toolkit::wEvent& event);

// Hands paths to the worker as one drop, after those before it; the pointer
// over the window shows that the program works (IDC_APPSTARTING) until the
// last drop is done.
void workOnDrop(MainWindow& window, std::vector<std::string> paths);

// The frame's handler of kDropNewsMessage: result lines and progress go to
// the status bar, the pointer shows the busy cursor while drops remain, and
// an error that escaped a drop is raised again here, on the window's thread,
// for the toolkit's error box.
void showDropNews(MainWindow& window);

// Writes the deciphered protected texts over the title, the links' texts
// and the links' targets.
void applyProtectedTexts(MainWindow& window);

}  // namespace stegdrop
