/*
 * Builds and reads OLE data objects for copying and drag and drop, and makes windows drop targets.
 * Copies go into a shell data object when shell32 provides the creator, else into OwnData, a
 * hand-built IDataObject that keeps its own copies of text, file-list and bitmap media.
 * wDataObject wraps one object, copies it as text, files or a bitmap, and lists its files.
 * setDropTarget registers a wDropTarget whose callbacks turn OLE drag calls into toolkit events,
 * holding the target and its window alive across each handler.
 */
#include "toolkit/wDataObject.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/bindings.h"
#include "toolkit/wError.h"
#include "toolkit/winstr.h"
#include "toolkit/wWindow.h"

namespace toolkit {
using namespace api;

namespace {

// The index that makes DragQueryFileW return the number of files instead of a name.
constexpr UINT kAllFiles = 0xFFFFFFFF;
// Length, in UTF-16 units, of the buffers used for full paths and dropped file names.
constexpr UINT kPathBuffer = 65536;

FORMATETC formatOf(CLIPFORMAT format, DWORD tymed) { return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, tymed}; }

template <typename Function>
Function functionOf(FARPROC address) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

using FileDataObjectCreator = HRESULT(WINAPI*)(PCIDLIST_ABSOLUTE, UINT, PCUITEMID_CHILD_ARRAY, IDataObject*,
                                               IDataObject**);

// shell32's file-data-object creator, exported by ordinal only, or null
// where the system lacks it (wine 8). Asked for on every copy, so a missing
// one is noticed each time rather than remembered.
FileDataObjectCreator fileDataObjectCreator() {
    // Loaded once and kept for the process; only the export lookup below runs on each call.
    static HMODULE shell = LoadLibraryW(u"shell32.dll");
    if (shell == nullptr) return nullptr;
    return functionOf<FileDataObjectCreator>(
        GetProcAddress(shell, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(kShellCreateFileDataObjectOrdinal))));
}

// Item id lists freed when they go (ILFree; the desktop's with CoTaskMemFree).
struct ItemLists {
    ITEMIDLIST* desktop = nullptr;
    std::vector<ITEMIDLIST*> items;
    // Runs on every return of shellDataObject, so an early failure frees the lists already made.
    ~ItemLists() {
        for (ITEMIDLIST* item : items) ILFree(item);
        if (desktop != nullptr) CoTaskMemFree(desktop);
    }
};

// A shell data object for the files, or for none (a container for SetData);
// null when the shell cannot make one.
IDataObject* shellDataObject(const std::vector<std::u16string>& fullPaths) {
    FileDataObjectCreator create = fileDataObjectCreator();
    if (create == nullptr) return nullptr;
    ItemLists lists;
    // Each path becomes an absolute item list; the desktop's own list is passed as their parent.
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &lists.desktop))) return nullptr;
    for (const std::u16string& path : fullPaths) {
        ITEMIDLIST* item = ILCreateFromPathW(path.c_str());
        // One path that cannot be resolved fails the whole object, and filesDataObject then falls
        // back to OwnData.
        if (item == nullptr) return nullptr;
        lists.items.push_back(item);
    }
    std::vector<PCUITEMID_CHILD> children(lists.items.begin(), lists.items.end());
    IDataObject* made = nullptr;
    // With an empty list this makes a shell object holding no files, which emptyDataObject's
    // callers fill through SetData.
    if (FAILED(create(lists.desktop, static_cast<UINT>(children.size()), children.data(), nullptr, &made)))
        return nullptr;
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
    // Moveable memory gives no pointer until it is locked, hence GlobalLock before the copy.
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
    // TRUE hands the medium to the data object on success; on failure it stays with the caller, so
    // it is released here before wDataObjectError is raised.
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

// ---- The toolkit's own data object ----
// Where the shell makes none (wine 8 has neither ordinal 740 nor a working
// SHCreateDataObject), copies go into this one. It keeps the bytes of every
// HGLOBAL and the bitmap it is given and hands out copies, which the caller
// releases as OLE expects.

struct DeleteBitmap {
    // Owns a bitmap handle kept by OwnData; DeleteObject runs when the medium is erased or the
    // object is deleted.
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, DeleteBitmap>;

// ownOf casts an IDataObject* straight back to this struct, which works only while lpVtbl stays
// the first member.
struct OwnData {
    const IDataObjectVtbl* lpVtbl;  // first, as in every COM object
    // Starts at 1 for the creator's reference; the struct deletes itself when it reaches 0.
    ULONG references;
    struct Medium {
        // At most one medium per format: ownSetData drops the old one first.
        CLIPFORMAT format;
        std::vector<BYTE> bytes;  // TYMED_HGLOBAL
        Bitmap bitmap;            // TYMED_GDI (CF_BITMAP)
    };
    std::vector<Medium> media;
};

OwnData& ownOf(IDataObject* self) { return *reinterpret_cast<OwnData*>(self); }

// The size of a block of `format`. These formats carry no length (and the
// size of the global memory may be rounded up), so each is measured to its
// end mark: one null for text, an empty path after a DROPFILES list.
std::optional<std::size_t> blockSize(CLIPFORMAT format, const BYTE* block) {
    if (format == CF_TEXT) return std::strlen(reinterpret_cast<const char*>(block)) + 1;
    // Example: the UTF-16 text "ab" measures (2 + 1) x 2 = 6 bytes.
    if (format == CF_UNICODETEXT)
        return (std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(block)) + 1) * sizeof(char16_t);
    // Other formats have no known end mark, so ownSetData refuses them.
    if (format != CF_HDROP) return std::nullopt;
    DROPFILES header{};
    std::memcpy(&header, block, sizeof header);
    const std::size_t unit = header.fWide ? sizeof(char16_t) : 1;
    // A null is one zero byte for ANSI names, two for wide ones.
    const auto nullAt = [&](std::size_t at) { return block[at] == 0 && (unit == 1 || block[at + 1] == 0); };
    std::size_t at = header.pFiles;
    // Example with wide names "a" and "b": the inner loop stops on the null after "a", the step
    // moves to "b", the same again lands on the final null, which ends the outer loop, and the
    // size counts that null too.
    while (!nullAt(at)) {
        while (!nullAt(at)) at += unit;
        at += unit;
    }
    return at + unit;
}

const OwnData::Medium* mediumFor(OwnData& data, const FORMATETC* format) {
    // Only the content aspect is stored, so other aspects find nothing.
    if (format == nullptr || format->dwAspect != DVASPECT_CONTENT) return nullptr;
    for (const OwnData::Medium& medium : data.media) {
        // A medium's storage kind follows from which member is set, a bitmap being TYMED_GDI and
        // bytes TYMED_HGLOBAL; the request's tymed is a bit set, so any request allowing that kind
        // matches.
        const DWORD tymed = medium.bitmap ? TYMED_GDI : TYMED_HGLOBAL;
        if (medium.format == format->cfFormat && (format->tymed & tymed) != 0) return &medium;
    }
    return nullptr;
}

ULONG STDMETHODCALLTYPE ownAddRef(IDataObject* self) { return ++ownOf(self).references; }

ULONG STDMETHODCALLTYPE ownRelease(IDataObject* self) {
    const ULONG left = --ownOf(self).references;
    // The last release deletes the whole OwnData, with its kept media.
    if (left == 0) delete &ownOf(self);
    return left;
}

HRESULT STDMETHODCALLTYPE ownQueryInterface(IDataObject* self, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    // Only IUnknown and IDataObject are offered; each success adds a reference for the caller.
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        *object = self;
        ownAddRef(self);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE ownGetData(IDataObject* self, FORMATETC* format, STGMEDIUM* out) {
    const OwnData::Medium* medium = mediumFor(ownOf(self), format);
    if (medium == nullptr) return DV_E_FORMATETC;
    if (out == nullptr) return E_INVALIDARG;
    // The caller gets a fresh copy it releases itself, so the kept medium stays intact for later
    // requests.
    STGMEDIUM copy{};
    if (medium->bitmap) {
        copy.tymed = TYMED_GDI;
        copy.hBitmap = static_cast<HBITMAP>(CopyImage(medium->bitmap.get(), IMAGE_BITMAP, 0, 0, 0));
        if (copy.hBitmap == nullptr) return E_OUTOFMEMORY;
    } else {
        copy = globalMedium(globalCopy(medium->bytes.data(), medium->bytes.size()));
        if (copy.hGlobal == nullptr) return E_OUTOFMEMORY;
    }
    *out = copy;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ownGetDataHere(IDataObject*, FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ownQueryGetData(IDataObject* self, FORMATETC* format) {
    return mediumFor(ownOf(self), format) != nullptr ? S_OK : DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE ownCanonicalFormat(IDataObject*, FORMATETC*, FORMATETC*) { return E_NOTIMPL; }

// Keeps a copy of the medium (replacing one of the same format); takes the
// medium over when `release` says so.
HRESULT STDMETHODCALLTYPE ownSetData(IDataObject* self, FORMATETC* format, STGMEDIUM* given, BOOL release) {
    if (format == nullptr || given == nullptr) return E_INVALIDARG;
    // Built aside and stored only on success, so a failed call leaves the media as they were.
    OwnData::Medium kept{format->cfFormat, {}, nullptr};
    if (format->cfFormat == CF_BITMAP && given->tymed == TYMED_GDI) {
        // With `release` the handle is taken over as it is; without it, a copy is kept and the
        // caller keeps theirs.
        kept.bitmap.reset(release ? given->hBitmap
                                  : static_cast<HBITMAP>(CopyImage(given->hBitmap, IMAGE_BITMAP, 0, 0, 0)));
        if (!kept.bitmap) return E_OUTOFMEMORY;
    } else if (given->tymed == TYMED_HGLOBAL) {
        const auto* block = static_cast<const BYTE*>(GlobalLock(given->hGlobal));
        if (block == nullptr) return E_INVALIDARG;
        const std::optional<std::size_t> size = blockSize(format->cfFormat, block);
        if (size) kept.bytes.assign(block, block + *size);
        GlobalUnlock(given->hGlobal);
        if (!size) return DV_E_FORMATETC;
        // Freed only after the copy and only on success; a refused medium stays the caller's.
        if (release) ReleaseStgMedium(given);
    } else {
        return DV_E_TYMED;
    }
    std::vector<OwnData::Medium>& media = ownOf(self).media;
    // Replacing removes the old entry and appends the new one, so the format set last comes last
    // in EnumFormatEtc.
    std::erase_if(media, [&](const OwnData::Medium& medium) { return medium.format == kept.format; });
    media.push_back(std::move(kept));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ownEnumFormats(IDataObject* self, DWORD direction, IEnumFORMATETC** formats) {
    // Only the get direction is enumerated: no formats are offered for SetData.
    if (direction != DATADIR_GET) return E_NOTIMPL;
    std::vector<FORMATETC> offered;
    for (const OwnData::Medium& medium : ownOf(self).media)
        offered.push_back(formatOf(medium.format, medium.bitmap ? TYMED_GDI : TYMED_HGLOBAL));
    return SHCreateStdEnumFmtEtc(static_cast<UINT>(offered.size()), offered.data(), formats);
}

HRESULT STDMETHODCALLTYPE ownAdvise(IDataObject*, FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}
HRESULT STDMETHODCALLTYPE ownUnadvise(IDataObject*, DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT STDMETHODCALLTYPE ownEnumAdvise(IDataObject*, IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

// Entries in IDataObjectVtbl order: IUnknown's three methods, then the IDataObject ones.
constexpr IDataObjectVtbl kOwnDataTable{ownQueryInterface, ownAddRef,       ownRelease,         ownGetData,
                                        ownGetDataHere,    ownQueryGetData, ownCanonicalFormat, ownSetData,
                                        ownEnumFormats,    ownAdvise,       ownUnadvise,        ownEnumAdvise};

IDataObject* newOwnData() { return reinterpret_cast<IDataObject*>(new OwnData{&kOwnDataTable, 1, {}}); }

// An empty data object to SetData into: the shell's, else our own.
IDataObject* emptyDataObject() {
    if (IDataObject* shell = shellDataObject({})) return shell;
    return newOwnData();
}

// A CF_HDROP block: DROPFILES, then each wide path and its null, then a null.
HGLOBAL dropFiles(const std::vector<std::u16string>& fullPaths) {
    DROPFILES header{};
    // Names begin right after the header, as wide strings; blockSize walks them from the same
    // offset.
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::vector<BYTE> block(sizeof header);
    std::memcpy(block.data(), &header, sizeof header);
    for (const std::u16string& path : fullPaths) {
        const auto* units = reinterpret_cast<const BYTE*>(path.c_str());
        block.insert(block.end(), units, units + (path.size() + 1) * sizeof(char16_t));
    }
    block.insert(block.end(), sizeof(char16_t), 0);
    return globalCopy(block.data(), block.size());
}

// A data object holding the files' full paths: the shell's, else our own
// with a CF_HDROP block.
IDataObject* filesDataObject(const std::vector<std::string>& paths) {
    std::vector<std::u16string> fullPaths;
    // One buffer serves every path; building each u16string from c_str() keeps only the part
    // before the first null.
    std::u16string full(kPathBuffer, u'\0');
    for (const std::string& path : paths) {
        if (GetFullPathNameW(winstr::toWide(path).c_str(), kPathBuffer, full.data(), nullptr) == 0)
            throw wDataObjectError();
        fullPaths.emplace_back(full.c_str());
    }
    if (IDataObject* shell = shellDataObject(fullPaths)) return shell;
    ComHolder made{newOwnData()};
    setMedium(made.object, CF_HDROP, globalMedium(dropFiles(fullPaths)));
    return made.release();
}

// The source's text: CF_UNICODETEXT, else CF_TEXT (ANSI), as UTF-16.
std::optional<std::u16string> textOf(IDataObject* source) {
    // UTF-16 text is preferred; ANSI is tried only when the first request fails or yields no text.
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
                    // This first call only measures: `units` counts the terminating null.
                    const int units = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
                    std::u16string wide(static_cast<std::size_t>(std::max(units, 1)), u'\0');
                    MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), units);
                    // Drops the terminator. Example: an empty or unconvertible text gives units 0,
                    // a one-unit buffer and an empty result.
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
    ComHolder made{emptyDataObject()};
    setMedium(made.object, CF_UNICODETEXT,
              globalMedium(globalCopy(text.c_str(), (text.size() + 1) * sizeof(char16_t))));
    // The same text also goes in as ANSI, so readers of CF_TEXT get it too.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // `bytes` includes the terminator; when conversion fails it is 0 and the string is a single
    // null.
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
    // Copied before ReleaseStgMedium gives the source's bitmap back.
    HANDLE copy = medium.tymed == TYMED_GDI ? CopyImage(medium.hBitmap, IMAGE_BITMAP, 0, 0, 0) : nullptr;
    ReleaseStgMedium(&medium);
    if (copy == nullptr) return nullptr;
    ComHolder made{emptyDataObject()};
    STGMEDIUM bitmap{};
    bitmap.tymed = TYMED_GDI;
    bitmap.hBitmap = static_cast<HBITMAP>(copy);
    setMedium(made.object, CF_BITMAP, bitmap);
    return made.release();
}

}  // namespace

// ---- wDataObject -------------------------------------------------------------------

wDataObject::wDataObject(const wDataObject& source) : mObj(nullptr), mReleasable(true) {
    // Copies rather than shares: the new object holds its own text, files or bitmap, tried in that
    // order, so a source with both text and files is copied as text only.
    IDataObject* from = source.mObj;
    if (from == nullptr) throw wDataObjectError();
    if (std::optional<std::u16string> text = textOf(from)) {
        mObj = copyText(*text);
    } else if (source.isFiles()) {
        const std::vector<std::string> files = source.getFiles();
        // A file list with no names is refused, as is a source with none of the three kinds.
        if (files.empty()) throw wDataObjectError();
        mObj = filesDataObject(files);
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
    // QueryGetData first, so a source without CF_HDROP is not asked for the data.
    if (FAILED(mObj->lpVtbl->QueryGetData(mObj, &wanted))) return false;
    STGMEDIUM medium{};
    if (FAILED(mObj->lpVtbl->GetData(mObj, &wanted, &medium))) return false;
    const bool files =
        medium.tymed == TYMED_HGLOBAL && DragQueryFileW(static_cast<HDROP>(medium.hGlobal), kAllFiles, nullptr, 0) > 0;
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
            // `length` is the number of units copied, without the null, so toUtf8 converts just
            // the name.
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
    // Deletes the target when its last reference goes, which may be after the window has let go of
    // it.
    if (left == 0) delete &targetOf(self);
    return left;
}

// A handler may destroy the window or replace its drop target: each
// callback holds both until it has written its answer.
class Hold {
public:
    explicit Hold(wDropTarget& target) : mTarget(target) {
        addRef(asCom(target));
        // A target whose window has let go has a null `self`, and then only the target is held.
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
    // A target cut from its window, or a destroyed window, raises nothing and reports false.
    if (target.self == nullptr || target.self->destroyed()) return false;
    wWindow& window = *target.self;
    std::unique_ptr<wEvent> event = makeEvent(window, msg, 0, 0, window.mHwnd);
    auto& drag = static_cast<wDragDropEvent&>(*event);
    std::optional<wDataObject> borrowed;
    // A borrowed wrapper, not releasable: the OLE caller keeps its reference, and the wrapper
    // lives only while the handlers run.
    if (data != nullptr) drag.mDataObject = &borrowed.emplace(data, false);
    // Handlers start from the last answer, so a drag-over repeats it unless a handler changes it.
    drag.mEffect = target.effect;
    const bool processed = runHandlers(window, drag);
    if (processed) target.effect = drag.mEffect;
    return processed;
}

HRESULT STDMETHODCALLTYPE queryInterface(IDropTarget*, REFIID, void**) { return E_NOINTERFACE; }

HRESULT STDMETHODCALLTYPE dragEnter(IDropTarget* self, IDataObject* data, DWORD, POINTL, DWORD* effect) {
    wDropTarget& target = targetOf(self);
    const Hold hold(target);
    // Each drag starts refusing until a handler says otherwise.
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
    // Answers 1 rather than S_OK when a handler processed the leave event.
    return raiseDragEvent(target, wEventDragLeave, nullptr) ? 1 : S_OK;
}

HRESULT STDMETHODCALLTYPE drop(IDropTarget* self, IDataObject* data, DWORD, POINTL, DWORD* effect) {
    wDropTarget& target = targetOf(self);
    const Hold hold(target);
    // The effect written back is the handlers' answer, or the one kept from the last drag-over.
    raiseDragEvent(target, wEventDrop, data);
    if (effect != nullptr) *effect = target.effect;
    return S_OK;
}

}  // namespace

HRESULT setDropTarget(wWindow& window, bool enable) {
    // Any earlier target is revoked first; its deleter clears `self`, so callbacks still arriving
    // on it raise nothing.
    if (window.mDropTarget) {
        RevokeDragDrop(window.mHwnd);
        window.mDropTarget.reset();
    }
    if (!enable) return S_OK;

    // The window's reference: given back (not deleted) when the window lets go.
    auto* target = new wDropTarget{
        nullptr, {queryInterface, addRef, release, dragEnter, dragOver, dragLeave, drop}, &window, DROPEFFECT_NONE, 1};
    // The target carries its own method table; lpVtbl, its first field, points at it so the object
    // can pass as an IDropTarget.
    target->lpVtbl = &target->vtbl;
    window.mDropTarget = std::shared_ptr<wDropTarget>(target, [](wDropTarget* held) {
        // Cleared before the release, so any reference still held elsewhere finds no window.
        held->self = nullptr;
        release(reinterpret_cast<IDropTarget*>(held));
    });
    // The result of RegisterDragDrop is returned as is; the target stays stored in the window
    // either way.
    return RegisterDragDrop(window.mHwnd, reinterpret_cast<IDropTarget*>(target));
}

}  // namespace toolkit
