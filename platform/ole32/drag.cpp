// The OLE side of a drag that a display backend reports: the registered drop
// target under the pointer is called exactly as OLE's drag loop calls it.
//
// - The target is the registered one of the window under the point, or of
//   its nearest ancestor that has one.
// - Entering a target: AddRef, then DragEnter with the data object. Moving
//   within it: DragOver. Moving to another target (or to none): DragLeave on
//   the old one, DragEnter on the new one. Each call gets the effects the
//   source allows (copy, move, link) and answers the one it chose.
// - Dropping: Drop on the target, but only when its last answer was not
//   DROPEFFECT_NONE; otherwise the target gets DragLeave, as under OLE, where
//   a drop that no one accepts never reaches Drop.
// - One data object carries the drag from start to end, and the target gets
//   the same object in DragEnter and in Drop.

#include "platform/display/drag.h"

#include "platform/user32/user32.h"
#include "platform/ole32/data_object.h"
#include "platform/ole32/ole32.h"
#include "platform/wide_text.h"

namespace platform {
namespace {

constexpr DWORD kSourceEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

struct DragSession {
    bool active = false;
    IDataObject* data = nullptr;  // one reference held
    HWND targetWindow = nullptr;
    IDropTarget* target = nullptr;   // one reference held while the pointer is over it
    DWORD effect = DROPEFFECT_NONE;  // the target's last answer
};

DragSession session;

struct TargetUnderPoint {
    HWND window = nullptr;
    IDropTarget* target = nullptr;
};

TargetUnderPoint targetAt(POINT screen) {
    HWND window = WindowFromPoint(screen);
    for (int depth = 0; window != nullptr && depth < 256; ++depth, window = GetParent(window))
        if (IDropTarget* target = registeredDropTarget(window)) return {window, target};
    return {};
}

POINTL pointl(POINT point) { return POINTL{point.x, point.y}; }

DWORD chosen(HRESULT status, DWORD effect) { return FAILED(status) ? DROPEFFECT_NONE : effect & kSourceEffects; }

void enterTarget(const TargetUnderPoint& found, POINT screen, DWORD keyState) {
    session.targetWindow = found.window;
    session.target = found.target;
    session.target->lpVtbl->AddRef(session.target);
    DWORD effect = kSourceEffects;
    const HRESULT status =
        session.target->lpVtbl->DragEnter(session.target, session.data, keyState, pointl(screen), &effect);
    session.effect = chosen(status, effect);
}

void leaveTarget() {
    IDropTarget* target = session.target;
    session.target = nullptr;
    session.targetWindow = nullptr;
    session.effect = DROPEFFECT_NONE;
    if (target != nullptr) {
        target->lpVtbl->DragLeave(target);
        target->lpVtbl->Release(target);
    }
}

// Follows the pointer to `screen`: leaves the old target and enters a new
// one when the target under the pointer changed. True when it did not.
bool track(POINT screen, DWORD keyState) {
    const TargetUnderPoint found = targetAt(screen);
    if (found.window == session.targetWindow && found.target == session.target) return true;
    leaveTarget();
    if (found.target != nullptr) enterTarget(found, screen, keyState);
    return false;
}

void endSession() {
    IDataObject* data = session.data;
    session = DragSession{};
    if (data != nullptr) data->lpVtbl->Release(data);
}

}  // namespace

DWORD dragEnter(const DragData& data, POINT screen, DWORD keyState) {
    if (session.active) dragLeave();
    std::vector<std::u16string> paths;
    for (const std::string& path : data.files) paths.push_back(widenPath(path));
    session.active = true;
    session.data = paths.empty() ? createTextDataObject(widen(data.text)) : createFileDataObject(paths);
    const TargetUnderPoint found = targetAt(screen);
    if (found.target != nullptr) enterTarget(found, screen, keyState);
    return session.effect;
}

DWORD dragOver(POINT screen, DWORD keyState) {
    if (!session.active) return DROPEFFECT_NONE;
    if (track(screen, keyState) && session.target != nullptr) {
        DWORD effect = kSourceEffects;
        const HRESULT status = session.target->lpVtbl->DragOver(session.target, keyState, pointl(screen), &effect);
        session.effect = chosen(status, effect);
    }
    return session.effect;
}

void dragLeave() {
    if (!session.active) return;
    leaveTarget();
    endSession();
}

DWORD drop(POINT screen, DWORD keyState) {
    if (!session.active) return DROPEFFECT_NONE;
    track(screen, keyState);
    if (session.target == nullptr || session.effect == DROPEFFECT_NONE) {
        dragLeave();
        return DROPEFFECT_NONE;
    }
    // The session ends before Drop runs, so that a handler that starts
    // another drag, or revokes its target, finds a clean state.
    IDropTarget* target = session.target;
    IDataObject* data = session.data;
    session = DragSession{};
    DWORD effect = kSourceEffects;
    const HRESULT status = target->lpVtbl->Drop(target, data, keyState, pointl(screen), &effect);
    target->lpVtbl->Release(target);
    data->lpVtbl->Release(data);
    return chosen(status, effect);
}

}  // namespace platform
