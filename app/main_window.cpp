#include "app/main_window.h"

#include "app/protected_texts.h"
#include "dispatch/dropped_files.h"
#include "dispatch/result_line.h"
#include "engine/app_key.h"
#include "toolkit/bindings.h"

namespace stegdrop {

using namespace toolkit;
namespace api = toolkit::api;

namespace {

// The plain texts the links are built with; the protected texts replace them
// before the window is shown. The links' widths stay the ones their
// construction texts give.
constexpr std::string_view kHomeLinkText = "stegdrop.example";
constexpr std::string_view kHomeLinkUrl = "https://stegdrop.example/";
constexpr std::string_view kSupportLinkText = "support@stegdrop.example";
constexpr std::string_view kSupportLinkUrl = "mailto:support@stegdrop.example";

solver::Expression term(const solver::Variable& variable) { return solver::Term(variable); }

// left = right, as a required equality.
solver::Constraint equal(const solver::Expression& left, const solver::Expression& right) {
    return solver::Constraint(left + right * -1.0, solver::OP_EQ, solver::kRequired);
}

// The constraints that tie the controls to the panel and to each other: the
// text area spans the panel from the top; below it one row fills the rest of
// the height: label 10 pixels from the left, home link 10 after it, support
// link 10 after that and 10 before the right edge.
void createLayout(MainWindow& window) {
    wPanel& panel = *window.panel;
    auto layout = std::make_unique<Layout>(&panel);
    solver::Solver& solver = layout->solver();
    for (const solver::Variable* variable : {&panel.mLeft, &panel.mTop, &panel.mWidth, &panel.mHeight})
        solver.addEditVariable(*variable, kParentEditStrength);

    const wWindow& text = *window.instructions;
    const wWindow& label = *window.homeLabel;
    const wWindow& home = *window.homeLink;
    const wWindow& support = *window.supportLink;
    const solver::Expression belowText = term(text.mTop) + term(text.mHeight);
    const solver::Expression panelBottom = term(panel.mTop) + term(panel.mHeight);
    const solver::Expression panelRight = term(panel.mLeft) + term(panel.mWidth);

    layout->addWindow(*window.instructions);
    solver.addConstraint(equal(term(text.mLeft), term(panel.mLeft)));
    solver.addConstraint(equal(term(text.mLeft) + term(text.mWidth), panelRight));
    solver.addConstraint(equal(term(text.mTop), term(panel.mTop)));

    layout->addWindow(*window.homeLabel);
    solver.addConstraint(equal(term(label.mLeft), term(panel.mLeft) + 10.0));
    solver.addConstraint(equal(term(label.mTop), belowText));
    solver.addConstraint(equal(term(label.mTop) + term(label.mHeight), panelBottom));

    layout->addWindow(*window.homeLink);
    solver.addConstraint(equal(term(home.mLeft), term(label.mLeft) + term(label.mWidth) + 10.0));
    solver.addConstraint(equal(term(home.mTop), belowText));
    solver.addConstraint(equal(term(home.mTop) + term(home.mHeight), panelBottom));

    layout->addWindow(*window.supportLink);
    solver.addConstraint(equal(term(support.mLeft), term(home.mLeft) + term(home.mWidth) + 10.0));
    solver.addConstraint(equal(term(support.mLeft) + term(support.mWidth) + 10.0, panelRight));
    solver.addConstraint(equal(term(support.mTop), belowText));
    solver.addConstraint(equal(term(support.mTop) + term(support.mHeight), panelBottom));

    window.layout = std::move(layout);
}

// The row needs its controls' widths, 10 pixels before, after and between
// them. Where the frame's width leaves too few for the fonts of this system
// (every text in the row whole, a link's in its hover font too), the frame
// is made wider by what it lacks.
void widenFrameForRow(MainWindow& window) {
    int row = 10;
    for (const wWindow* control :
         {static_cast<wWindow*>(window.homeLabel.get()), static_cast<wWindow*>(window.homeLink.get()),
          static_cast<wWindow*>(window.supportLink.get())})
        row += control->rectInParent().width + 10;
    const int lacking = row - window.frame->clientSize().width;
    if (lacking <= 0) return;
    RECT outer{};
    api::GetWindowRect(window.frame->handle(), &outer);
    window.frame->setSize(outer.right - outer.left + lacking, wDefault);
}

}  // namespace

void buildMainWindow(MainWindow& window) {
    window.frame = wFrame::create(nullptr, kConstructionTitle, wDefault, wDefault, 410, 320, WS_OVERLAPPEDWINDOW,
                                  WS_EX_COMPOSITED);
    window.frame->setIcon(wIcon::fromResource(",0"));

    window.panel = wPanel::create(*window.frame, 0, wDefault, wDefault, wDefault, wDefault, 0, 0,
                                  static_cast<wColor>(api::GetSysColor(COLOR_BTNFACE)));

    window.instructions = wTextCtrl::create(*window.panel, 0, "", wDefault, wDefault, wDefault, wDefault,
                                            ES_MULTILINE | ES_READONLY, WS_EX_STATICEDGE | wExRichEdit);
    window.instructions->setDropTarget(true);
    window.instructions->setFont(wFont::create(12.0, 0, FW_NORMAL));
    window.instructions->setMargins(10, 10);
    window.instructions->setValue(kInstructionText);

    window.homeLabel = wStaticText::create(*window.panel, 0, " Go home:", wDefault, wDefault, wDefault, wDefault,
                                           SS_RIGHT | SS_CENTERIMAGE);
    window.homeLink = wHyperlink::create(*window.panel, 0, kHomeLinkText, kHomeLinkUrl, wDefault, wDefault, wDefault,
                                         wDefault, SS_CENTERIMAGE);
    window.supportLink = wHyperlink::create(*window.panel, 0, kSupportLinkText, kSupportLinkUrl, wDefault, wDefault,
                                            wDefault, wDefault, SS_RIGHT | SS_CENTERIMAGE);

    window.homeLabel->setFont(wFont::create(9.5, 0, FW_NORMAL));
    for (wHyperlink* link : {window.homeLink.get(), window.supportLink.get()}) {
        link->setNormalFont(wFont::create(9.5, 0, FW_NORMAL));
        link->setHoverFont(wFont::create(9.5, 0, FW_BOLD, false, true));
    }

    window.statusBar = wStatusBar::create(*window.frame);
    widenFrameForRow(window);
}

void dispatchDrop(const std::vector<std::string>& paths, const DropProgress& progress) {
    handleDroppedFiles(paths, appKey(), progress);
}

void connectMainWindowEvents(MainWindow& window, DropWork work) {
    connect(*window.panel, wEventSize, [&window](wEvent&) { layoutPanel(window); });
    connect(*window.instructions, wEventDragEnter,
            [](wEvent& event) { static_cast<wDragDropEvent&>(event).mEffect = DROPEFFECT_COPY; });
    connect(*window.instructions, wEventDrop, [&window](wEvent& event) { handleDrop(window, event); });

    window.drops = std::make_unique<DropWorker>(window.frame->handle(), kDropNewsMessage, std::move(work));
    setResultLineSink([drops = window.drops.get()](const std::string& line) { drops->resultLine(line); });
    connect(*window.frame, kDropNewsMessage, [&window](wEvent&) { showDropNews(window); });
}

void layoutPanel(MainWindow& window) {
    if (!window.layout) createLayout(window);
    window.layout->resolve();
    window.layout->apply();
}

void handleDrop(MainWindow& window, wEvent& event) {
    auto* drop = dynamic_cast<wDragDropEvent*>(&event);
    if (drop == nullptr || drop->mDataObject == nullptr) return;
    // The event's data belongs to the system for this event only.
    const wDataObject copy(*drop->mDataObject);
    std::vector<std::string> paths = copy.getFiles();
    // Dragged text: nothing to do, and nothing to show.
    if (!paths.empty()) workOnDrop(window, std::move(paths));
}

namespace {

// The pointer takes the window's new cursor at once if it is over the
// window, as it would on its next move: asked of the window under it.
void refreshPointer(const wFrame& frame) {
    POINT at{};
    api::GetCursorPos(&at);
    const HWND under = api::WindowFromPoint(at);
    bool ours = false;
    for (HWND node = under; node != nullptr && !ours; node = api::GetParent(node)) ours = node == frame.handle();
    if (!ours) return;
    const LRESULT hit = api::SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    api::SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                      MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(WM_MOUSEMOVE)));
}

// Over the frame and the controls that take its cursor: the arrow with the
// busy sign while drops remain, the usual cursors after.
void showBusy(MainWindow& window, bool busy) {
    window.frame->setCursor(busy ? wCursor::fromSystem(IDC_APPSTARTING) : defaultCursor());
    refreshPointer(*window.frame);
}

}  // namespace

void workOnDrop(MainWindow& window, std::vector<std::string> paths) {
    window.drops->add(std::move(paths));
    if (window.drops->unfinished() == 1) showBusy(window, true);
}

void showDropNews(MainWindow& window) {
    while (std::optional<DropNews> news = window.drops->nextNews()) {
        switch (news->kind) {
        case DropNews::Kind::progress:
            if (std::chrono::steady_clock::now() - window.resultShownAt >= kResultLineHold) {
                window.statusBar->setText(news->line, 0);
                window.showingProgress = true;
            }
            break;
        case DropNews::Kind::resultLine:
            window.statusBar->setText(news->line, 0);
            window.resultLine = news->line;
            window.resultShownAt = std::chrono::steady_clock::now();
            window.showingProgress = false;
            break;
        case DropNews::Kind::finished:
            // A drop that ended without a line (an error box told it) leaves
            // the line that stood before it.
            if (window.showingProgress) window.statusBar->setText(window.resultLine, 0);
            window.showingProgress = false;
            if (window.drops->unfinished() == 0) showBusy(window, false);
            break;
        case DropNews::Kind::error:
            // The news after it is taken in another round, which the error
            // box's own message loop runs.
            api::PostMessageW(window.frame->handle(), kDropNewsMessage, 0, 0);
            std::rethrow_exception(news->error);
        }
    }
}

void applyProtectedTexts(MainWindow& window) {
    const ProtectedTexts texts = decipherProtectedTexts();
    window.frame->setText(texts.title);
    window.homeLink->setText(texts.homeLinkText);
    window.homeLink->setUrl(texts.homeLinkUrl);
    window.supportLink->setText(texts.supportLinkText);
    window.supportLink->setUrl(texts.supportLinkUrl);
}

}  // namespace stegdrop
