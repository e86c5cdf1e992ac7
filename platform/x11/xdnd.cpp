// XDND (version 5) drops onto the layer's top-level windows. The paths of
// the drag are asked for as text/uri-list once a drag, when the pointer
// first moves over the window, and come back as an event like any other:
// the window never waits for a drag source. The answer to a position
// (XdndStatus) waits for them, as the source waits for it; once they are
// there, the drop target sees the files from DragEnter on, as under OLE, and
// each position is answered, accepting (with the copy action) only where
// the target chose an effect. A drop made before the paths came waits for
// them too; a drop ends with XdndFinished.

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
    if (mEntered) platform::dragLeave();
    reset();
    mSource = static_cast<::Window>(event.data.l[0]);
    mOffersUris = false;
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
    mSource = static_cast<::Window>(event.data.l[0]);
    const int rootX = static_cast<int>((event.data.l[2] >> 16) & 0xFFFF);
    const int rootY = static_cast<int>(event.data.l[2] & 0xFFFF);
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(mBackend.display(), mBackend.root(), mBackend.xidOf(window), rootX, rootY, &x, &y, &child);
    mPoint = mBackend.screenPointOf(window, x, y);
    input::dragPointer(mPoint);

    if (!mRequested && mOffersUris) requestPaths(static_cast<Time>(event.data.l[3]));
    if (mRequested && !mFetched) return;  // answered when the paths come
    answerPosition();
}

void XdndTarget::answerPosition() {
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
    reset();
}

void XdndTarget::reset() {
    mEntered = false;
    mRequested = mFetched = false;
    mDropWaiting = false;
    mPaths.clear();
    mSource = 0;
}

void XdndTarget::drop(HWND, const XClientMessageEvent& event) {
    mDropSource = static_cast<::Window>(event.data.l[0]);
    if (mRequested && !mFetched) {
        mDropWaiting = true;  // finished when the paths come
        return;
    }
    finishDrop();
}

void XdndTarget::finishDrop() {
    bool accepted = false;
    if (!mEntered && !mPaths.empty()) answerPosition();  // the paths came after the last position
    if (mEntered && (mEffect & DROPEFFECT_COPY)) {
        input::dragPointer(mPoint);
        accepted = (platform::drop(mPoint, 0) & DROPEFFECT_COPY) != 0;
    } else if (mEntered) {
        platform::dragLeave();
    }
    const ::Window source = mDropSource;
    reset();
    sendFinished(source, accepted);
}

// Asks the source for the list, once a drag; the answer comes as a
// SelectionNotify event (handleSelectionNotify).
void XdndTarget::requestPaths(Time time) {
    const Atoms& a = mBackend.atoms();
    mRequested = true;
    mRequestTime = time;
    XConvertSelection(mBackend.display(), a.xdndSelection, a.uriList, a.xdndData, mCurrentTarget, time);
    XFlush(mBackend.display());
}

void XdndTarget::handleSelectionNotify(const XSelectionEvent& event) {
    const Atoms& a = mBackend.atoms();
    if (event.selection != a.xdndSelection) return;
    std::string list;
    if (event.property != 0) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mBackend.display(), event.requestor, a.xdndData, 0, 1 << 24, True, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success &&
            data && format == 8)
            list.assign(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
    }
    // An answer to an earlier drag's request is not this drag's.
    if (!mRequested || mFetched || event.requestor != mCurrentTarget || event.time != mRequestTime) return;
    mFetched = true;
    mPaths = pathsOfUriList(list);
    if (mDropWaiting)
        finishDrop();
    else
        answerPosition();  // the position that waited for the paths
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
