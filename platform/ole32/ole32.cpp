// ole32: OLE initialisation, drop-target registration, the clipboard check,
// storage media and task memory, and the library's export table.

#include "platform/ole32/ole32.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/exports.h"
#include "platform/kernel32/kernel32.h"
#include "platform/user32/user32.h"

namespace {

// OleInitialize calls not yet undone on this thread.
thread_local int oleInitialisations = 0;

// Guards the drop-target map and the clipboard pointer. Every COM Release happens after the lock
// is left, because a Release that calls back into these functions would otherwise block on this
// non-recursive mutex.
std::mutex oleMutex;
// A function-local static, built on first use, with one target per window handle; each stored
// target holds the reference RegisterDragDrop took.
std::unordered_map<HWND, IDropTarget*>& dropTargets() {
    static std::unordered_map<HWND, IDropTarget*> targets;
    return targets;
}
IDataObject* clipboardData = nullptr;  // one reference held

}  // namespace

namespace platform {

// Looks only at this exact window, without walking up to ancestors, and returns the pointer
// without an AddRef.
IDropTarget* registeredDropTarget(HWND window) {
    std::lock_guard lock(oleMutex);
    auto it = dropTargets().find(window);
    return it == dropTargets().end() ? nullptr : it->second;
}

}  // namespace platform

extern "C" {

// The post-increment decides the result: the first call sees 0 and gets S_OK, a second sees 1 and
// gets S_FALSE, and both are counted for OleUninitialize.
HRESULT WINAPI OleInitialize(LPVOID reserved) {
    if (reserved != nullptr) return E_INVALIDARG;
    return oleInitialisations++ == 0 ? S_OK : S_FALSE;
}

void WINAPI OleUninitialize() {
    if (oleInitialisations > 0) --oleInitialisations;
}

// The checks run in this order, so an uninitialised thread gets CO_E_NOTINITIALIZED even with a
// null target or a bad window. A duplicate registration takes no reference.
HRESULT WINAPI RegisterDragDrop(HWND window, IDropTarget* target) {
    if (oleInitialisations == 0) return CO_E_NOTINITIALIZED;
    if (target == nullptr) return E_INVALIDARG;
    if (window == nullptr || !IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
    {
        std::lock_guard lock(oleMutex);
        // Forget the registrations of windows destroyed without a revoke.
        // Their targets are not released: they went with their windows.
        std::erase_if(dropTargets(), [](const auto& entry) { return !IsWindow(entry.first); });
        if (!dropTargets().emplace(window, target).second) return DRAGDROP_E_ALREADYREGISTERED;
    }
    target->lpVtbl->AddRef(target);
    return S_OK;
}

// Unlike RegisterDragDrop, this does not require OleInitialize on the calling thread.
HRESULT WINAPI RevokeDragDrop(HWND window) {
    if (window == nullptr || !IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
    IDropTarget* target = nullptr;
    {
        std::lock_guard lock(oleMutex);
        auto it = dropTargets().find(window);
        if (it == dropTargets().end()) return DRAGDROP_E_NOTREGISTERED;
        target = it->second;
        dropTargets().erase(it);
    }
    // Outside the lock: the last Release may run the target's own cleanup.
    target->lpVtbl->Release(target);
    return S_OK;
}

// The new object is AddRef'ed before the old one is released, so setting the same object twice
// never lets its count reach zero in between. A null argument empties the clipboard.
HRESULT WINAPI OleSetClipboard(IDataObject* data) {
    if (oleInitialisations == 0) return CO_E_NOTINITIALIZED;
    if (data != nullptr) data->lpVtbl->AddRef(data);
    IDataObject* previous = nullptr;
    {
        std::lock_guard lock(oleMutex);
        previous = clipboardData;
        clipboardData = data;
    }
    if (previous != nullptr) previous->lpVtbl->Release(previous);
    return S_OK;
}

HRESULT WINAPI OleIsCurrentClipboard(IDataObject* data) {
    std::lock_guard lock(oleMutex);
    return data != nullptr && data == clipboardData ? S_OK : S_FALSE;
}

HRESULT WINAPI OleFlushClipboard() {
    if (oleInitialisations == 0) return CO_E_NOTINITIALIZED;
    return OleSetClipboard(nullptr);
}

// With a pUnkForRelease owner, the global memory is left to that owner and only the owner is
// released. File names, streams and storages are freed either way.
void WINAPI ReleaseStgMedium(STGMEDIUM* medium) {
    if (medium == nullptr) return;
    IUnknown* owner = medium->pUnkForRelease;
    switch (medium->tymed) {
    case TYMED_HGLOBAL:
        if (owner == nullptr) GlobalFree(medium->hGlobal);
        break;
    case TYMED_FILE:
        CoTaskMemFree(medium->lpszFileName);
        break;
    case TYMED_ISTREAM:
        if (medium->pstm != nullptr) medium->pstm->lpVtbl->Release(medium->pstm);
        break;
    case TYMED_ISTORAGE:
        if (medium->pstg != nullptr) {
            // IStorage is only declared here, so its Release is reached through IUnknown's slot,
            // which every COM interface puts first.
            auto* storage = reinterpret_cast<IUnknown*>(medium->pstg);
            storage->lpVtbl->Release(storage);
        }
        break;
    default:
        break;
    }
    if (owner != nullptr) owner->lpVtbl->Release(owner);
    // An emptied medium can be released again without harm.
    medium->tymed = TYMED_NULL;
    // Clearing hGlobal clears the whole union, since all its members share that one pointer-sized
    // slot.
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

// A zero-byte request still asks malloc for one byte, so the caller gets a real block rather than
// whatever malloc(0) returns.
LPVOID WINAPI CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }
void WINAPI CoTaskMemFree(LPVOID memory) { std::free(memory); }

}  // extern "C"

namespace platform {

// A static table built once, with its names in alphabetical order.
std::span<const Export> ole32Exports() {
    static const Export table[] = {
        {"CoTaskMemAlloc", exportAddress(CoTaskMemAlloc)},
        {"CoTaskMemFree", exportAddress(CoTaskMemFree)},
        {"OleFlushClipboard", exportAddress(OleFlushClipboard)},
        {"OleInitialize", exportAddress(OleInitialize)},
        {"OleIsCurrentClipboard", exportAddress(OleIsCurrentClipboard)},
        {"OleSetClipboard", exportAddress(OleSetClipboard)},
        {"OleUninitialize", exportAddress(OleUninitialize)},
        {"RegisterDragDrop", exportAddress(RegisterDragDrop)},
        {"ReleaseStgMedium", exportAddress(ReleaseStgMedium)},
        {"RevokeDragDrop", exportAddress(RevokeDragDrop)},
    };
    return table;
}

}  // namespace platform
