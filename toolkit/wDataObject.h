#pragma once
// Dropped data and the drop target.
//
// A wDataObject wraps a COM IDataObject. The one a drag event carries is
// borrowed from the system and valid only during that event; a handler that
// needs the data later copies it (the copying constructor), and the copy
// owns its COM object.
//
// A wDropTarget is an IDropTarget laid out by hand: the system calls its
// entries through lpVtbl, and the toolkit turns the four drag callbacks into
// the events wEventDragEnter, wEventDragOver, wEventDragLeave and wEventDrop
// on the window.

#include <string>
#include <vector>

#include "platform/win32.h"

namespace toolkit {

class wWindow;

class wDataObject {
public:
    // Wraps `object`; with `releasable` the wrapper owns one reference and
    // releases it when it goes.
    wDataObject(IDataObject* object, bool releasable) : mObj(object), mReleasable(releasable) {}

    // A new data object carrying the source's text, files (full paths, in
    // order, through the shell's file data object) or bitmap. Raises
    // wDataObjectError "wDataObject creation failed".
    explicit wDataObject(const wDataObject& source);

    wDataObject(wDataObject&& other) noexcept;
    wDataObject& operator=(const wDataObject&) = delete;
    wDataObject& operator=(wDataObject&&) = delete;
    ~wDataObject();

    // Whether the data carries a non-empty CF_HDROP file list.
    bool isFiles() const;
    // The dropped paths as UTF-8, index 0 first; empty when there are none.
    std::vector<std::string> getFiles() const;

    IDataObject* mObj = nullptr;
    bool mReleasable = false;
};

inline bool isFiles(const wDataObject& data) { return data.isFiles(); }
inline std::vector<std::string> getFiles(const wDataObject& data) { return data.getFiles(); }

// The COM object registered for a drop-target window. It counts its
// references for real: the window holds one, and the system holds its own
// while it may still call (during a drag and after a drop), so a window
// destroyed by its own drop handler leaves the object valid until the
// system lets go. `self` is cleared when the window goes.
struct wDropTarget {
    const IDropTargetVtbl* lpVtbl;  // points at vtbl below
    IDropTargetVtbl vtbl;
    wWindow* self;
    DWORD effect;  // the effect chosen during the current drag
    ULONG references;
};

// Makes the window a drop target (or stops it being one). A window that is
// one already is revoked first. Returns RegisterDragDrop's result (S_OK
// when disabling). OLE must be initialised on the thread (app() does it).
HRESULT setDropTarget(wWindow& window, bool enable);

}  // namespace toolkit
