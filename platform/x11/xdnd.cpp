// XDND (version 5) drops onto the layer's top-level windows. The paths of
// the drag are fetched as text/uri-list when the pointer first moves over
// the window, so the drop target sees the files from DragEnter on, as under
// OLE; each position is answered with XdndStatus, accepting (with the copy
// action) only where the target chose an effect, and a drop ends with
// XdndFinished.

#include <poll.h>

#include <chrono>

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
    XChangeProperty(backend_.display(), xid, backend_.atoms().xdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

void XdndTarget::handleClientMessage(HWND window, const XClientMessageEvent& event) {
    const Atoms& a = backend_.atoms();
    currentTarget_ = event.window;
    if (event.message_type == a.xdndEnter) enter(window, event);
    else if (event.message_type == a.xdndPosition) position(window, event);
    else if (event.message_type == a.xdndLeave) leave();
    else if (event.message_type == a.xdndDrop) drop(window, event);
}

void XdndTarget::enter(HWND, const XClientMessageEvent& event) {
    if (entered_) leave();
    source_ = static_cast<::Window>(event.data.l[0]);
    offersUris_ = false;
    fetched_ = false;
    paths_.clear();
    const Atoms& a = backend_.atoms();
    if (event.data.l[1] & 1) {
        // More than three types: the source lists them in XdndTypeList.
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(backend_.display(), source_, a.xdndTypeList, 0, 1024, False, XA_ATOM, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            for (unsigned long i = 0; i < count; ++i)
                if (reinterpret_cast<Atom*>(data)[i] == a.uriList) offersUris_ = true;
        }
        if (data) XFree(data);
    } else {
        for (int i = 2; i <= 4; ++i)
            if (static_cast<Atom>(event.data.l[i]) == a.uriList) offersUris_ = true;
    }
}

void XdndTarget::position(HWND window, const XClientMessageEvent& event) {
    if (static_cast<::Window>(event.data.l[0]) != source_) source_ = static_cast<::Window>(event.data.l[0]);
    const int rootX = static_cast<int>((event.data.l[2] >> 16) & 0xFFFF);
    const int rootY = static_cast<int>(event.data.l[2] & 0xFFFF);
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(backend_.display(), backend_.root(), backend_.xidOf(window), rootX, rootY, &x, &y, &child);
    point_ = backend_.screenPointOf(window, x, y);
    input::dragPointer(point_);

    if (!fetched_ && offersUris_) fetched_ = fetchPaths(window, static_cast<Time>(event.data.l[3]));
    if (paths_.empty()) {
        sendStatus(source_, false);
        return;
    }
    // The pointer carries a drag: the OLE side answers for the target under it.
    if (!entered_) {
        DragData data;
        data.files = paths_;
        effect_ = platform::dragEnter(data, point_, MK_LBUTTON);
        entered_ = true;
    } else {
        effect_ = platform::dragOver(point_, MK_LBUTTON);
    }
    sendStatus(source_, (effect_ & DROPEFFECT_COPY) != 0);
}

void XdndTarget::leave() {
    if (entered_) platform::dragLeave();
    entered_ = false;
    fetched_ = false;
    paths_.clear();
    source_ = 0;
}

void XdndTarget::drop(HWND, const XClientMessageEvent& event) {
    const ::Window source = static_cast<::Window>(event.data.l[0]);
    bool accepted = false;
    if (entered_ && (effect_ & DROPEFFECT_COPY)) {
        input::dragPointer(point_);
        accepted = (platform::drop(point_, 0) & DROPEFFECT_COPY) != 0;
    } else if (entered_) {
        platform::dragLeave();
    }
    entered_ = false;
    fetched_ = false;
    paths_.clear();
    source_ = 0;
    sendFinished(source, accepted);
}

// Asks the source for the list and waits for it (the source answers at once
// in every drag source worth the name; two seconds at most).
bool XdndTarget::fetchPaths(HWND window, Time time) {
    Display* display = backend_.display();
    const Atoms& a = backend_.atoms();
    const ::Window xid = backend_.xidOf(window);
    XConvertSelection(display, a.xdndSelection, a.uriList, a.xdndData, xid, time);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    XEvent reply;
    while (!XCheckTypedWindowEvent(display, xid, SelectionNotify, &reply)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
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
    paths_ = pathsOfUriList(list);
    return true;
}

void XdndTarget::sendStatus(::Window target, bool accept) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = backend_.display();
    event.xclient.window = target;
    event.xclient.message_type = backend_.atoms().xdndStatus;
    event.xclient.format = 32;
    event.xclient.data.l[1] = (accept ? 1 : 0) | 2;  // 2: keep sending positions
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = 0;
    event.xclient.data.l[4] = accept ? static_cast<long>(backend_.atoms().xdndActionCopy) : 0;
    // The first field names our window: the one the source is over.
    event.xclient.data.l[0] = static_cast<long>(currentTarget_);
    XSendEvent(backend_.display(), target, False, NoEventMask, &event);
    XFlush(backend_.display());
}

void XdndTarget::sendFinished(::Window target, bool accepted) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = backend_.display();
    event.xclient.window = target;
    event.xclient.message_type = backend_.atoms().xdndFinished;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(currentTarget_);
    event.xclient.data.l[1] = accepted ? 1 : 0;
    event.xclient.data.l[2] = accepted ? static_cast<long>(backend_.atoms().xdndActionCopy) : 0;
    XSendEvent(backend_.display(), target, False, NoEventMask, &event);
    XFlush(backend_.display());
}

}  // namespace platform::x11
