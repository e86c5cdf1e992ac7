// XDND (version 5) drops onto the layer's top-level windows. The paths of
// the drag are fetched as text/uri-list when the pointer first moves over
// the window, so the drop target sees the files from DragEnter on, as under
// OLE; each position is answered with XdndStatus, accepting (with the copy
// action) only where the target chose an effect, and a drop ends with
// XdndFinished.

#include <poll.h>

#include <chrono>
#include <initializer_list>

#include "platform/display/drag.h"
#include "platform/display/input.h"
#include "platform/ole32/ole32.h"
#include "platform/x11/uri_list.h"
#include "platform/x11/x11_display.h"

namespace platform::x11 {
namespace {

constexpr long kVersion = 5;

}  // namespace

void XdndTarget::makeAware(::Window xid) {
    const Atom version = static_cast<Atom>(kVersion);
    XChangeProperty(mBackend.display(), xid, mBackend.atoms().xdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

void XdndTarget::handleClientMessage(HWND window, const XClientMessageEvent& event) {
    const Atoms& a = mBackend.atoms();
    mCurrentTarget = event.window;
    if (event.message_type == a.xdndEnter)
        enter(window, event);
    else if (event.message_type == a.xdndPosition)
        position(window, event);
    else if (event.message_type == a.xdndLeave)
        leave();
    else if (event.message_type == a.xdndDrop)
        drop(window, event);
}

void XdndTarget::enter(HWND, const XClientMessageEvent& event) {
    if (mEntered) leave();
    mSource = static_cast<::Window>(event.data.l[0]);
    mOffersUris = false;
    mFetched = false;
    mPaths.clear();
    const Atoms& a = mBackend.atoms();
    if (event.data.l[1] & 1) {
        // More than three types: the source lists them in XdndTypeList.
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mBackend.display(), mSource, a.xdndTypeList, 0, 1024, False, XA_ATOM, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            for (unsigned long i = 0; i < count; ++i)
                if (reinterpret_cast<Atom*>(data)[i] == a.uriList) mOffersUris = true;
        }
        if (data) XFree(data);
    } else {
        for (int i = 2; i <= 4; ++i)
            if (static_cast<Atom>(event.data.l[i]) == a.uriList) mOffersUris = true;
    }
}

void XdndTarget::position(HWND window, const XClientMessageEvent& event) {
    if (static_cast<::Window>(event.data.l[0]) != mSource) mSource = static_cast<::Window>(event.data.l[0]);
    const int rootX = static_cast<int>((event.data.l[2] >> 16) & 0xFFFF);
    const int rootY = static_cast<int>(event.data.l[2] & 0xFFFF);
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(mBackend.display(), mBackend.root(), mBackend.xidOf(window), rootX, rootY, &x, &y, &child);
    mPoint = mBackend.screenPointOf(window, x, y);
    input::dragPointer(mPoint);

    if (!mFetched && mOffersUris) mFetched = fetchPaths(window, static_cast<Time>(event.data.l[3]));
    if (mPaths.empty()) {
        sendStatus(mSource, false);
        return;
    }
    // The pointer carries a drag: the OLE side answers for the target under it.
    if (!mEntered) {
        DragData data;
        data.files = mPaths;
        mEffect = platform::dragEnter(data, mPoint, MK_LBUTTON);
        mEntered = true;
    } else {
        mEffect = platform::dragOver(mPoint, MK_LBUTTON);
    }
    sendStatus(mSource, (mEffect & DROPEFFECT_COPY) != 0);
}

void XdndTarget::leave() {
    if (mEntered) platform::dragLeave();
    mEntered = false;
    mFetched = false;
    mPaths.clear();
    mSource = 0;
}

void XdndTarget::drop(HWND, const XClientMessageEvent& event) {
    const ::Window source = static_cast<::Window>(event.data.l[0]);
    bool accepted = false;
    if (mEntered && (mEffect & DROPEFFECT_COPY)) {
        input::dragPointer(mPoint);
        accepted = (platform::drop(mPoint, 0) & DROPEFFECT_COPY) != 0;
    } else if (mEntered) {
        platform::dragLeave();
    }
    mEntered = false;
    mFetched = false;
    mPaths.clear();
    mSource = 0;
    sendFinished(source, accepted);
}

// Asks the source for the list and waits for it (the source answers at once
// in every drag source worth the name; two seconds at most).
bool XdndTarget::fetchPaths(HWND window, Time time) {
    Display* display = mBackend.display();
    const Atoms& a = mBackend.atoms();
    const ::Window xid = mBackend.xidOf(window);
    XConvertSelection(display, a.xdndSelection, a.uriList, a.xdndData, xid, time);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    XEvent reply;
    while (!XCheckTypedWindowEvent(display, xid, SelectionNotify, &reply)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        poll(&wait, 1, static_cast<int>(left.count()));
    }
    if (reply.xselection.property == 0) return false;
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string list;
    if (XGetWindowProperty(display, xid, a.xdndData, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        list.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    mPaths = pathsOfUriList(list);
    return true;
}

// An XDND message to the source: its first field names our window, the one
// the source is over; `fields` are the rest.
void XdndTarget::sendToSource(::Window source, Atom type, std::initializer_list<long> fields) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = mBackend.display();
    event.xclient.window = source;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(mCurrentTarget);
    int index = 1;
    for (long field : fields) event.xclient.data.l[index++] = field;
    XSendEvent(mBackend.display(), source, False, NoEventMask, &event);
    XFlush(mBackend.display());
}

void XdndTarget::sendStatus(::Window target, bool accept) {
    // 2: keep sending positions; no rectangle to stay quiet in.
    sendToSource(target, mBackend.atoms().xdndStatus,
                 {(accept ? 1 : 0) | 2, 0, 0, accept ? static_cast<long>(mBackend.atoms().xdndActionCopy) : 0});
}

void XdndTarget::sendFinished(::Window target, bool accepted) {
    sendToSource(target, mBackend.atoms().xdndFinished,
                 {accepted ? 1 : 0, accepted ? static_cast<long>(mBackend.atoms().xdndActionCopy) : 0});
}

}  // namespace platform::x11
