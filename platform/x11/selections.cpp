// The text the program offers other X clients: the CLIPBOARD selection
// (what was copied) and the PRIMARY selection (what was last selected, which
// a middle click pastes). An unmapped window of the backend's own owns them,
// so they outlive the windows the text came from; requests are answered at
// once from the text kept here, for the targets TARGETS, UTF8_STRING and
// STRING (Latin-1, with '?' for characters beyond it). A text too long for
// one request of the server is refused rather than sent in parts (INCR).

#include <string>
#include <vector>

#include "platform/x11/x11_display.h"
#include "runtime/utf16.h"

namespace platform::x11 {
namespace {

// X clients separate lines with LF alone.
std::u16string withLineFeeds(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        out += text[i] == u'\r' ? u'\n' : text[i];
    }
    return out;
}

std::string latin1(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) continue;  // the second half of a pair: its first gave the '?'
        out += unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    return out;
}

}  // namespace

SelectionOwner::SelectionOwner(X11Backend& backend) : mBackend(backend) {
    Display* display = mBackend.display();
    mClipboard.atom = XInternAtom(display, "CLIPBOARD", False);
    mPrimary.atom = XA_PRIMARY;
    mTargets = XInternAtom(display, "TARGETS", False);
}

SelectionOwner::~SelectionOwner() {
    if (mWindow) XDestroyWindow(mBackend.display(), mWindow);
}

SelectionOwner::Selection* SelectionOwner::find(Atom selection) {
    if (selection == mClipboard.atom) return &mClipboard;
    if (selection == mPrimary.atom) return &mPrimary;
    return nullptr;
}

void SelectionOwner::offer(Atom selection, std::u16string_view text, Time time) {
    Selection* s = find(selection);
    if (!s) return;
    Display* display = mBackend.display();
    if (!mWindow) mWindow = XCreateSimpleWindow(display, mBackend.root(), -10, -10, 1, 1, 0, 0, 0);
    s->text = withLineFeeds(text);
    s->time = time;
    XSetSelectionOwner(display, selection, mWindow, time);
    s->owned = XGetSelectionOwner(display, selection) == mWindow;
}

void SelectionOwner::handleClear(const XSelectionClearEvent& event) {
    if (event.window != mWindow) return;
    if (Selection* s = find(event.selection)) {
        s->owned = false;
        s->text.clear();
    }
}

bool SelectionOwner::convert(const Selection& s, Atom target, ::Window requestor, Atom property) {
    Display* display = mBackend.display();
    const Atom utf8 = mBackend.atoms().utf8String;
    if (target == mTargets) {
        const Atom targets[] = {mTargets, utf8, XA_STRING};
        XChangeProperty(display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 3);
        return true;
    }
    std::string bytes;
    if (target == utf8)
        bytes = stegdrop::utf16ToValidUtf8(s.text);
    else if (target == XA_STRING)
        bytes = latin1(s.text);
    else
        return false;
    // The property goes in one request: its size in 4-byte units, less the
    // request's own header.
    long limit = XExtendedMaxRequestSize(display);
    if (limit == 0) limit = XMaxRequestSize(display);
    if (static_cast<long>(bytes.size()) > (limit - 64) * 4) return false;
    XChangeProperty(display, requestor, property, target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    return true;
}

void SelectionOwner::handleRequest(const XSelectionRequestEvent& event) {
    if (event.owner != mWindow) return;
    // Clients from before ICCCM name no property: the target is used.
    const Atom property = event.property ? event.property : event.target;
    const Selection* s = find(event.selection);
    const bool answered = s && s->owned && (event.time == CurrentTime || event.time >= s->time) &&
                          convert(*s, event.target, event.requestor, property);
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = event.display;
    reply.xselection.requestor = event.requestor;
    reply.xselection.selection = event.selection;
    reply.xselection.target = event.target;
    reply.xselection.property = answered ? property : 0;
    reply.xselection.time = event.time;
    XSendEvent(mBackend.display(), event.requestor, False, 0, &reply);
}

void X11Backend::clipboardChanged(std::u16string_view text) {
    mSelections->offer(mSelections->clipboardAtom(), text, mLastInputTime);
}

void X11Backend::textSelected(std::u16string_view text) { mSelections->offer(XA_PRIMARY, text, mLastInputTime); }

}  // namespace platform::x11
