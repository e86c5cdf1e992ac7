#pragma once
// Test objects for the OLE tests: a drop target that records every call the
// layer makes on it, and a few helpers around data objects.

#include <string>
#include <vector>

#include "platform/ole32/ole32.h"
#include "platform/shell32/shell32.h"
#include "runtime/utf16.h"

namespace oletest {

// Records "DragEnter", "DragOver", "DragLeave" and "Drop" in order, with the
// point and the data's files, and answers `answer` as its chosen effect.
struct RecordingTarget : IDropTarget {
    ULONG references = 1;
    DWORD answer = DROPEFFECT_COPY;
    std::vector<std::string> calls;
    std::vector<POINTL> points;
    std::vector<std::string> droppedFiles;  // read during Drop, as a handler does
    std::u16string droppedText;
    IDataObject* enterData = nullptr;
    IDataObject* dropData = nullptr;

    RecordingTarget() { lpVtbl = &table; }

    static RecordingTarget* of(IDropTarget* self) { return static_cast<RecordingTarget*>(self); }
    static HRESULT STDMETHODCALLTYPE queryInterface(IDropTarget*, REFIID, void**) { return E_NOINTERFACE; }
    static ULONG STDMETHODCALLTYPE addRef(IDropTarget* self) { return ++of(self)->references; }
    static ULONG STDMETHODCALLTYPE release(IDropTarget* self) { return --of(self)->references; }
    static HRESULT STDMETHODCALLTYPE dragEnter(IDropTarget* self, IDataObject* data, DWORD, POINTL point,
                                               DWORD* effect) {
        of(self)->calls.push_back("DragEnter");
        of(self)->points.push_back(point);
        of(self)->enterData = data;
        *effect = of(self)->answer;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE dragOver(IDropTarget* self, DWORD, POINTL point, DWORD* effect) {
        of(self)->calls.push_back("DragOver");
        of(self)->points.push_back(point);
        *effect = of(self)->answer;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE dragLeave(IDropTarget* self) {
        of(self)->calls.push_back("DragLeave");
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE drop(IDropTarget* self, IDataObject* data, DWORD, POINTL point, DWORD* effect);

    static constexpr IDropTargetVtbl table = {queryInterface, addRef, release, dragEnter, dragOver, dragLeave, drop};
};

// The paths of a data object's CF_HDROP, as the toolkit reads them: count,
// then each path into a buffer of `bufferUnits`.
inline std::vector<std::string> filesOf(IDataObject* data, UINT bufferUnits = 65536) {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::vector<std::string> files;
    if (FAILED(data->lpVtbl->GetData(data, &format, &medium))) return files;
    auto drop = static_cast<HDROP>(medium.hGlobal);
    std::u16string buffer(bufferUnits, u'\0');
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, buffer.data(), bufferUnits);
        files.push_back(stegdrop::utf16ToUtf8(std::u16string_view(buffer.data(), length)));
    }
    ReleaseStgMedium(&medium);
    return files;
}

inline HRESULT STDMETHODCALLTYPE RecordingTarget::drop(IDropTarget* self, IDataObject* data, DWORD, POINTL point,
                                                       DWORD* effect) {
    of(self)->calls.push_back("Drop");
    of(self)->points.push_back(point);
    of(self)->dropData = data;
    of(self)->droppedFiles = filesOf(data);
    FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (SUCCEEDED(data->lpVtbl->GetData(data, &text, &medium))) {
        of(self)->droppedText = static_cast<const char16_t*>(GlobalLock(medium.hGlobal));
        GlobalUnlock(medium.hGlobal);
        ReleaseStgMedium(&medium);
    }
    *effect = of(self)->answer;
    return S_OK;
}

}  // namespace oletest
