#include "toolkit/wDataObject.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/bindings.h"
#include "toolkit/wError.h"
#include "toolkit/winstr.h"
#include "toolkit/wWindow.h"

namespace toolkit {
using namespace api;

namespace {

constexpr UINT kAllFiles = 0xFFFFFFFF;
constexpr UINT kPathBuffer = 65536;

FORMATETC formatOf(CLIPFORMAT format, DWORD tymed) { return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, tymed}; }

template <typename Function>
Function functionOf(FARPROC address) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

using FileDataObjectCreator = HRESULT(WINAPI*)(PCIDLIST_ABSOLUTE, UINT, PCUITEMID_CHILD_ARRAY, IDataObject*,
                                               IDataObject**);

// shell32's file-data-object creator, exported by ordinal only; found once
// and kept.
FileDataObjectCreator fileDataObjectCreator() {
    static FileDataObjectCreator creator = nullptr;
    if (creator == nullptr) {
        if (HMODULE shell = LoadLibraryW(u"shell32.dll"))
            creator = functionOf<FileDataObjectCreator>(
                GetProcAddress(shell, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(kShellCreateFileDataObjectOrdinal))));
    }
    return creator;
}

// Item id lists freed when they go (ILFree; the desktop's with CoTaskMemFree).
struct ItemLists {
    ITEMIDLIST* desktop = nullptr;
    std::vector<ITEMIDLIST*> items;
    ~ItemLists() {
        for (ITEMIDLIST* item : items) ILFree(item);
        if (desktop != nullptr) CoTaskMemFree(desktop);
    }
};

// A shell data object for the files, or for none (a container for SetData).
IDataObject* shellDataObject(const std::vector<std::string>& paths) {
    FileDataObjectCreator create = fileDataObjectCreator();
    if (create == nullptr) throw wDataObjectError();
    ItemLists lists;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &lists.desktop))) throw wDataObjectError();
    std::u16string full(kPathBuffer, u'\0');
    for (const std::string& path : paths) {
        if (GetFullPathNameW(winstr::toWide(path).c_str(), kPathBuffer, full.data(), nullptr) == 0)
            throw wDataObjectError();
        ITEMIDLIST* item = ILCreateFromPathW(full.c_str());
        if (item == nullptr) throw wDataObjectError();
        lists.items.push_back(item);
    }
    std::vector<PCUITEMID_CHILD> children(lists.items.begin(), lists.items.end());
    IDataObject* made = nullptr;
    if (FAILED(create(lists.desktop, static_cast<UINT>(children.size()), children.data(), nullptr, &made)) ||
        made == nullptr)
        throw wDataObjectError();
    return made;
}

// Releases a COM object on the way out unless handed over.
struct ComHolder {
    IDataObject* object;
    ~ComHolder() {
        if (object != nullptr) object->lpVtbl->Release(object);
    }
    IDataObject* release() { return std::exchange(object, nullptr); }
};

// Global memory holding `bytes`, zero-initialised, or null.
HGLOBAL globalCopy(const void* bytes, std::size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (memory == nullptr) return nullptr;
    if (void* target = GlobalLock(memory)) {
        std::memcpy(target, bytes, size);
        GlobalUnlock(memory);
    }
    return memory;
}

// Hands a medium to the data object; frees it when the object refuses.
void setMedium(IDataObject* data, CLIPFORMAT format, STGMEDIUM medium) {
    FORMATETC wanted = formatOf(format, medium.tymed);
    if (FAILED(data->lpVtbl->SetData(data, &wanted, &medium, TRUE))) {
        ReleaseStgMedium(&medium);
        throw wDataObjectError();
    }
}

STGMEDIUM globalMedium(HGLOBAL memory) {
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = memory;
    return medium;
}

// The source's text: CF_UNICODETEXT, else CF_TEXT (ANSI), as UTF-16.
std::optional<std::u16string> textOf(IDataObject* source) {
    for (const CLIPFORMAT format : {CF_UNICODETEXT, CF_TEXT}) {
        FORMATETC wanted = formatOf(format, TYMED_HGLOBAL);
        STGMEDIUM medium{};
        if (FAILED(source->lpVtbl->GetData(source, &wanted, &medium))) continue;
        std::optional<std::u16string> text;
        if (medium.tymed == TYMED_HGLOBAL) {
            if (const void* bytes = GlobalLock(medium.hGlobal)) {
                if (format == CF_UNICODETEXT) {
                    text = std::u16string(static_cast<const char16_t*>(bytes));
                } else {
                    const auto* ansi = static_cast<const char*>(bytes);
                    const int units = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
                    std::u16string wide(static_cast<std::size_t>(std::max(units, 1)), u'\0');
                    MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), units);
                    wide.resize(wide.size() - 1);
                    text = wide;
                }
                GlobalUnlock(medium.hGlobal);
            }
        }
        ReleaseStgMedium(&medium);
        if (text) return text;
    }
    return std::nullopt;
}

IDataObject* copyText(const std::u16string& text) {
    ComHolder made{shellDataObject({})};
    setMedium(made.object, CF_UNICODETEXT,
              globalMedium(globalCopy(text.c_str(), (text.size() + 1) * sizeof(char16_t))));
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(std::max(bytes, 1)), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), bytes, nullptr, nullptr);
    setMedium(made.object, CF_TEXT, globalMedium(globalCopy(ansi.data(), ansi.size())));
    return made.release();
}

// A copy of the source's bitmap in a new data object, or null without one.
IDataObject* copyBitmap(IDataObject* source) {
    FORMATETC wanted = formatOf(CF_BITMAP, TYMED_GDI);
    STGMEDIUM medium{};
    if (FAILED(source->lpVtbl->GetData(source, &wanted, &medium))) return nullptr;
    HANDLE copy = medium.tymed == TYMED_GDI ? CopyImage(medium.hBitmap, IMAGE_BITMAP, 0, 0, 0) : nullptr;
    ReleaseStgMedium(&medium);
    if (copy == nullptr) return nullptr;
    ComHolder made{shellDataObject({})};
    STGMEDIUM bitmap{};
    bitmap.tymed = TYMED_GDI;
    bitmap.hBitmap = static_cast<HBITMAP>(copy);
    setMedium(made.object, CF_BITMAP, bitmap);
    return made.release();
}

}  // namespace

// ---- wDataObject -------------------------------------------------------------------

wDataObject::wDataObject(const wDataObject& source) : mObj(nullptr), mReleasable(true) {
    IDataObject* from = source.mObj;
    if (from == nullptr) throw wDataObjectError();
    if (std::optional<std::u16string> text = textOf(from)) {
        mObj = copyText(*text);
    } else if (source.isFiles()) {
        const std::vector<std::string> files = source.getFiles();
        if (files.empty()) throw wDataObjectError();
        mObj = shellDataObject(files);
    } else if (IDataObject* bitmap = copyBitmap(from)) {
        mObj = bitmap;
    } else {
        throw wDataObjectError();
    }
}

wDataObject::wDataObject(wDataObject&& other) noexcept
    : mObj(std::exchange(other.mObj, nullptr)), mReleasable(other.mReleasable) {}

wDataObject::~wDataObject() {
    if (mReleasable && mObj != nullptr) mObj->lpVtbl->Release(mObj);
}

bool wDataObject::isFiles() const {
    if (mObj == nullptr) return false;
    FORMATETC wanted = formatOf(CF_HDROP, TYMED_HGLOBAL);
    if (FAILED(mObj->lpVtbl->QueryGetData(mObj, &wanted))) return false;
    STGMEDIUM medium{};
    if (FAILED(mObj->lpVtbl->GetData(mObj, &wanted, &medium))) return false;
    const bool files = medium.tymed == TYMED_HGLOBAL &&
                       DragQueryFileW(static_cast<HDROP>(medium.hGlobal), kAllFiles, nullptr, 0) > 0;
    ReleaseStgMedium(&medium);
    return files;
}

std::vector<std::string> wDataObject::getFiles() const {
    std::vector<std::string> files;
    if (mObj == nullptr) return files;
    FORMATETC wanted = formatOf(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM medium{};
    if (FAILED(mObj->lpVtbl->GetData(mObj, &wanted, &medium))) return files;
    if (medium.tymed == TYMED_HGLOBAL) {
        const auto drop = static_cast<HDROP>(medium.hGlobal);
        const UINT count = DragQueryFileW(drop, kAllFiles, nullptr, 0);
        std::u16string buffer(kPathBuffer, u'\0');
        for (UINT i = 0; i < count; ++i) {
            const UINT length = DragQueryFileW(drop, i, buffer.data(), kPathBuffer);
            files.push_back(winstr::toUtf8(buffer.data(), length));
        }
    }
    ReleaseStgMedium(&medium);
    return files;
}

// ---- The drop target ------------------------------------------------------------------

namespace {

wDropTarget& targetOf(IDropTarget* self) { return *reinterpret_cast<wDropTarget*>(self); }

ULONG STDMETHODCALLTYPE addRef(IDropTarget* self) { return ++targetOf(self).references; }

ULONG STDMETHODCALLTYPE release(IDropTarget* self) {
    const ULONG left = --targetOf(self).references;
    if (left == 0) delete &targetOf(self);
    return left;
}

// A handler may destroy the window or replace its drop target: each
// callback holds both until it has written its answer.
class Hold {
public:
    explicit Hold(wDropTarget& target) : mTarget(target) {
        addRef(asCom(target));
        if (target.self != nullptr) mWindow = target.self->shared_from_this();
    }
    ~Hold() { release(asCom(mTarget)); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    static IDropTarget* asCom(wDropTarget& target) { return reinterpret_cast<IDropTarget*>(&target); }

private:
    wDropTarget& mTarget;
    std::shared_ptr<wWindow> mWindow;
};

// Raises one drag event on the target's window, with the data when given.
// The effect changes only when a handler processed the event.
bool raiseDragEvent(wDropTarget& target, UINT msg, IDataObject* data) {
    if (target.self == nullptr || target.self->destroyed()) return false;
    wWindow& window = *target.self;
    std::unique_ptr<wEvent> event = makeEvent(window, msg, 0, 0, window.mHwnd);
    auto& drag = static_cast<wDragDropEvent&>(*event);
    std::optional<wDataObject> borrowed;
    if (data != nullptr) drag.mDataObject = &borrowed.emplace(data, false);
    drag.mEffect = target.effect;
    const bool processed = runHandlers(window, drag);
    if (processed) target.effect = drag.mEffect;
    return processed;
}

HRESULT STDMETHODCALLTYPE queryInterface(IDropTarget*, REFIID, void**) { return E_NOINTERFACE; }

HRESULT STDMETHODCALLTYPE dragEnter(IDropTarget* self, IDataObject* data, DWORD, POINTL, DWORD* effect) {
    wDropTarget& target = targetOf(self);
    const Hold hold(target);
    target.effect = DROPEFFECT_NONE;
    raiseDragEvent(target, wEventDragEnter, data);
    if (effect != nullptr) *effect = target.effect;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE dragOver(IDropTarget* self, DWORD, POINTL, DWORD* effect) {
    wDropTarget& target = targetOf(self);
    const Hold hold(target);
    raiseDragEvent(target, wEventDragOver, nullptr);
    if (effect != nullptr) *effect = target.effect;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE dragLeave(IDropTarget* self) {
    wDropTarget& target = targetOf(self);
    const Hold hold(target);
    return raiseDragEvent(target, wEventDragLeave, nullptr) ? 1 : S_OK;
}

HRESULT STDMETHODCALLTYPE drop(IDropTarget* self, IDataObject* data, DWORD, POINTL, DWORD* effect) {
    wDropTarget& target = targetOf(self);
    const Hold hold(target);
    raiseDragEvent(target, wEventDrop, data);
    if (effect != nullptr) *effect = target.effect;
    return S_OK;
}

}  // namespace

HRESULT setDropTarget(wWindow& window, bool enable) {
    if (window.mDropTarget) {
        RevokeDragDrop(window.mHwnd);
        window.mDropTarget.reset();
    }
    if (!enable) return S_OK;

    // The window's reference: given back (not deleted) when the window lets go.
    auto* target = new wDropTarget{nullptr, {queryInterface, addRef, release, dragEnter, dragOver, dragLeave, drop},
                                   &window, DROPEFFECT_NONE, 1};
    target->lpVtbl = &target->vtbl;
    window.mDropTarget = std::shared_ptr<wDropTarget>(target, [](wDropTarget* held) {
        held->self = nullptr;
        release(reinterpret_cast<IDropTarget*>(held));
    });
    return RegisterDragDrop(window.mHwnd, reinterpret_cast<IDropTarget*>(target));
}

}  // namespace toolkit
