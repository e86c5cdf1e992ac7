#pragma once
// The main window: a frame holding a panel with the instruction text area
// (the only drop target), a " Go home:" row with the home and support links,
// and a status bar where every result line appears. The panel lays its
// controls out with the constraint solver on every size event.

#include <memory>
#include <string_view>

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
};

// Builds the window, hidden, in its fixed order (frame, icon, panel, text
// area, label, links, fonts, status bar), 410 x 320 pixels or wider where
// the row of the label and the links needs it, and makes the status bar the
// sink of every result line. Raises the toolkit's errors (for instance
// wIconError when the program carries no icon).
void buildMainWindow(MainWindow& window);

// Connects the panel's size event to the layout, and the text area's
// drag-enter event to the copy effect and its drop event to the dispatcher.
void connectMainWindowEvents(MainWindow& window);

// Lays the panel's controls out for its current size (the size handler).
void layoutPanel(MainWindow& window);

// The drop handler: the dropped paths, read from a copy of the event's data,
// go to the dispatcher.
void handleDrop(toolkit::wEvent& event);

// Writes the deciphered protected texts over the title, the links' texts
// and the links' targets.
void applyProtectedTexts(MainWindow& window);

}  // namespace stegdrop
