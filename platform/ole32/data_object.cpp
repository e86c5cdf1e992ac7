// The layer's data object and FORMATETC enumerator, laid out as COM objects:
// each struct derives from its interface, whose only member is the pointer
// to the function table, so the object's address is the interface pointer.

#include "platform/ole32/data_object.h"

#include <atomic>
#include <cstring>

#include "platform/kernel32/kernel32.h"
#include "platform/shell32/shell32.h"
#include "platform/wide_text.h"

namespace platform {
namespace {

// True for IUnknown as well as the named interface, so each object answers both with its one
// pointer.
bool isUnknownOr(REFIID riid, const IID& iid) { return riid == IID_IUnknown || riid == iid; }

// A copy of a target-device description in task memory, as COM hands them
// out; null stays null.
DVTARGETDEVICE* copyTargetDevice(const DVTARGETDEVICE* device) {
    // The copy is tdSize bytes, the whole description's own byte count, so its trailing data comes
    // along.
    if (device == nullptr) return nullptr;
    auto* copy = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(device->tdSize));
    if (copy != nullptr) std::memcpy(copy, device, device->tdSize);
    return copy;
}

// A new moveable global block holding a copy of `memory`'s bytes.
HGLOBAL copyGlobal(HGLOBAL memory) {
    // The size is read before locking; if the lock fails, no copy is made and the caller sees
    // null.
    const SIZE_T size = GlobalSize(memory);
    const void* source = GlobalLock(memory);
    if (source == nullptr) return nullptr;
    // The copy is moveable like the blocks this file makes, so each consumer reaches its bytes
    // through GlobalLock.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy != nullptr) {
        std::memcpy(GlobalLock(copy), source, size);
        GlobalUnlock(copy);
    }
    GlobalUnlock(memory);
    return copy;
}

// Wraps raw bytes in a new moveable block of exactly `size` bytes; the caller owns it.
HGLOBAL globalFromBytes(const void* bytes, SIZE_T size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == nullptr) return nullptr;
    std::memcpy(GlobalLock(memory), bytes, size);
    GlobalUnlock(memory);
    return memory;
}

// ---------------------------------------------------------------------------

struct FormatEnumerator : IEnumFORMATETC {
    // Starts at 1: the reference that the creating function hands to its caller.
    std::atomic<ULONG> references{1};
    // Each entry's ptd is this enumerator's own task-memory copy, freed in the destructor; callers
    // never receive these pointers.
    std::vector<FORMATETC> formats;  // ptd copies owned here
    std::size_t position = 0;

    ~FormatEnumerator() {
        for (FORMATETC& format : formats) CoTaskMemFree(format.ptd);
    }

    // A plain cast is enough because the struct derives from the interface, which is its first and
    // only base.
    static FormatEnumerator* of(IEnumFORMATETC* self) { return static_cast<FormatEnumerator*>(self); }

    static HRESULT STDMETHODCALLTYPE queryInterface(IEnumFORMATETC* self, REFIID riid, void** object) {
        if (object == nullptr) return E_POINTER;
        if (!isUnknownOr(riid, IID_IEnumFORMATETC)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        addRef(self);
        *object = self;
        return S_OK;
    }
    static ULONG STDMETHODCALLTYPE addRef(IEnumFORMATETC* self) { return ++of(self)->references; }
    static ULONG STDMETHODCALLTYPE release(IEnumFORMATETC* self) {
        const ULONG left = --of(self)->references;
        if (left == 0) delete of(self);
        return left;
    }
    // COM allows a null `fetched` only when one item is asked for, hence the E_INVALIDARG case.
    static HRESULT STDMETHODCALLTYPE next(IEnumFORMATETC* self, ULONG count, FORMATETC* out, ULONG* fetched) {
        FormatEnumerator* enumerator = of(self);
        if (out == nullptr || (fetched == nullptr && count != 1)) return E_INVALIDARG;
        ULONG done = 0;
        while (done < count && enumerator->position < enumerator->formats.size()) {
            // The position advances even for the copies handed out, so a later call continues
            // after them.
            out[done] = enumerator->formats[enumerator->position++];
            // The caller gets its own ptd copy to free, so the enumerator's copy outlives whatever
            // the caller does with it.
            out[done].ptd = copyTargetDevice(out[done].ptd);
            ++done;
        }
        if (fetched != nullptr) *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    static HRESULT STDMETHODCALLTYPE skip(IEnumFORMATETC* self, ULONG count) {
        FormatEnumerator* enumerator = of(self);
        // Clamped to what is left: with 3 formats at position 2, skip(5) moves to 3 and returns
        // S_FALSE.
        const std::size_t left = enumerator->formats.size() - enumerator->position;
        enumerator->position += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    static HRESULT STDMETHODCALLTYPE reset(IEnumFORMATETC* self) {
        of(self)->position = 0;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE clone(IEnumFORMATETC* self, IEnumFORMATETC** copy) {
        if (copy == nullptr) return E_INVALIDARG;
        // The clone copies the list again, ptd copies included, and starts where this enumerator
        // stands, so the two then move independently.
        auto* result = static_cast<FormatEnumerator*>(createFormatEnumerator(of(self)->formats));
        result->position = of(self)->position;
        *copy = result;
        return S_OK;
    }

    // Field order must match the vtable struct, since callers reach each method by its slot.
    static constexpr IEnumFORMATETCVtbl table = {queryInterface, addRef, release, next, skip, reset, clone};
};

// ---------------------------------------------------------------------------

struct StoredFormat {
    CLIPFORMAT format;
    // Freed when the entry is replaced in put or when the object is destroyed.
    HGLOBAL memory;  // owned
};

struct DataObject : IDataObject {
    std::atomic<ULONG> references{1};
    std::vector<StoredFormat> stored;
    // Asked only for formats this object does not store, through GetData and QueryGetData.
    IDataObject* inner = nullptr;  // one reference held

    ~DataObject() {
        for (StoredFormat& entry : stored) GlobalFree(entry.memory);
        if (inner != nullptr) inner->lpVtbl->Release(inner);
    }

    static DataObject* of(IDataObject* self) { return static_cast<DataObject*>(self); }

    // A linear search; put keeps at most one entry per format, so the first match is the only one.
    StoredFormat* find(CLIPFORMAT format) {
        for (StoredFormat& entry : stored)
            if (entry.format == format) return &entry;
        return nullptr;
    }

    // Takes ownership of `memory`; a second put for the same format frees the earlier block.
    void put(CLIPFORMAT format, HGLOBAL memory) {
        if (StoredFormat* existing = find(format)) {
            GlobalFree(existing->memory);
            existing->memory = memory;
        } else {
            stored.push_back({format, memory});
        }
    }

    // The one check of a request: S_OK when this object can give it.
    HRESULT check(const FORMATETC* format) {
        // The stored format is checked first, so only an unknown format gives DV_E_FORMATETC and
        // lets the inner object answer; a known format with, say, a wrong aspect fails here
        // without asking it.
        if (format == nullptr) return E_INVALIDARG;
        if (find(format->cfFormat) == nullptr) return DV_E_FORMATETC;
        if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (format->lindex != -1) return DV_E_LINDEX;
        // tymed is a bit mask, so a request offering several media is accepted as long as global
        // memory is among them.
        if ((format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
        return S_OK;
    }

    static HRESULT STDMETHODCALLTYPE queryInterface(IDataObject* self, REFIID riid, void** object) {
        if (object == nullptr) return E_POINTER;
        if (!isUnknownOr(riid, IID_IDataObject)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        addRef(self);
        *object = self;
        return S_OK;
    }
    static ULONG STDMETHODCALLTYPE addRef(IDataObject* self) { return ++of(self)->references; }
    static ULONG STDMETHODCALLTYPE release(IDataObject* self) {
        const ULONG left = --of(self)->references;
        if (left == 0) delete of(self);
        return left;
    }

    // Each GetData hands out a fresh copy that the caller owns and frees
    // with ReleaseStgMedium.
    static HRESULT STDMETHODCALLTYPE getData(IDataObject* self, FORMATETC* format, STGMEDIUM* medium) {
        DataObject* object = of(self);
        if (medium == nullptr) return E_INVALIDARG;
        const HRESULT status = object->check(format);
        // Only for formats this object lacks; its own formats always come from the stored copy.
        if (status == DV_E_FORMATETC && object->inner != nullptr)
            return object->inner->lpVtbl->GetData(object->inner, format, medium);
        if (FAILED(status)) return status;
        // check has already proved that find succeeds for this format.
        HGLOBAL copy = copyGlobal(object->find(format->cfFormat)->memory);
        if (copy == nullptr) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = copy;
        // Null pUnkForRelease means ReleaseStgMedium frees the block itself.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE getDataHere(IDataObject*, FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
    static HRESULT STDMETHODCALLTYPE queryGetData(IDataObject* self, FORMATETC* format) {
        DataObject* object = of(self);
        const HRESULT status = object->check(format);
        if (status == DV_E_FORMATETC && object->inner != nullptr)
            return object->inner->lpVtbl->QueryGetData(object->inner, format);
        return status;
    }
    static HRESULT STDMETHODCALLTYPE getCanonicalFormatEtc(IDataObject*, FORMATETC* in, FORMATETC* out) {
        if (in == nullptr || out == nullptr) return E_INVALIDARG;
        *out = *in;
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    // Only global memory is taken. With `release` the object owns the
    // medium from here on; otherwise it keeps a copy.
    static HRESULT STDMETHODCALLTYPE setData(IDataObject* self, FORMATETC* format, STGMEDIUM* medium, BOOL release) {
        if (format == nullptr || medium == nullptr) return E_INVALIDARG;
        if (medium->tymed != TYMED_HGLOBAL || (format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
        if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        // The medium is copied even when `release` hands it over, so the stored block is always
        // one this object allocated.
        HGLOBAL memory = copyGlobal(medium->hGlobal);
        // A medium whose block cannot be locked or copied is refused as invalid.
        if (memory == nullptr) return E_INVALIDARG;
        of(self)->put(format->cfFormat, memory);
        if (release) ReleaseStgMedium(medium);
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE enumFormatEtc(IDataObject* self, DWORD direction, IEnumFORMATETC** out) {
        if (out == nullptr) return E_INVALIDARG;
        *out = nullptr;
        // Only the list of formats offered for reading is available.
        if (direction != DATADIR_GET) return E_NOTIMPL;
        std::vector<FORMATETC> formats;
        for (const StoredFormat& entry : of(self)->stored)
            formats.push_back({entry.format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        *out = createFormatEnumerator(formats);
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE dAdvise(IDataObject*, FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    static HRESULT STDMETHODCALLTYPE dUnadvise(IDataObject*, DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
    static HRESULT STDMETHODCALLTYPE enumDAdvise(IDataObject*, IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

    static constexpr IDataObjectVtbl table = {
        queryInterface,        addRef,  release,       getData, getDataHere, queryGetData,
        getCanonicalFormatEtc, setData, enumFormatEtc, dAdvise, dUnadvise,   enumDAdvise};
};

}  // namespace

IEnumFORMATETC* createFormatEnumerator(std::span<const FORMATETC> formats) {
    auto* enumerator = new FormatEnumerator;
    // The table pointer set here is the object's interface pointer, so the enumerator is usable as
    // soon as it returns.
    enumerator->lpVtbl = &FormatEnumerator::table;
    for (FORMATETC format : formats) {
        // Each caller's ptd is copied, so the caller keeps ownership of the descriptions it passed
        // in.
        format.ptd = copyTargetDevice(format.ptd);
        enumerator->formats.push_back(format);
    }
    return enumerator;
}

IDataObject* createDataObject(IDataObject* inner) {
    auto* object = new DataObject;
    object->lpVtbl = &DataObject::table;
    object->inner = inner;
    // The reference taken here is the one the destructor releases.
    if (inner != nullptr) inner->lpVtbl->AddRef(inner);
    return object;
}

HGLOBAL createDropFiles(const std::vector<std::u16string>& paths) {
    // Each path takes its length plus a NUL, then one more NUL ends the list: "a" and "bc" give 1
    // + 2 + 3 = 6 units, 12 bytes after the header.
    std::size_t units = 1;  // the final NUL
    for (const std::u16string& path : paths) units += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(WCHAR));
    if (memory == nullptr) return nullptr;
    auto* bytes = static_cast<BYTE*>(GlobalLock(memory));
    // pFiles is the header's size, so the paths start right after it, and fWide TRUE marks them as
    // UTF-16.
    const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
    std::memcpy(bytes, &header, sizeof header);
    std::size_t offset = sizeof(DROPFILES);
    for (const std::u16string& path : paths) {
        // The block is zero-filled, so each path's NUL is already there.
        std::memcpy(bytes + offset, path.data(), path.size() * sizeof(WCHAR));
        offset += (path.size() + 1) * sizeof(WCHAR);
    }
    GlobalUnlock(memory);
    return memory;
}

IDataObject* createFileDataObject(const std::vector<std::u16string>& paths, IDataObject* inner) {
    auto* object = static_cast<DataObject*>(createDataObject(inner));
    // With no paths, no CF_HDROP entry is stored, and the object can only answer through `inner`.
    if (!paths.empty()) object->put(CF_HDROP, createDropFiles(paths));
    return object;
}

IDataObject* createTextDataObject(std::u16string_view text) {
    auto* object = static_cast<DataObject*>(createDataObject());
    const std::u16string wide = std::u16string(text) + u'\0';
    // Both formats count their terminating NUL in the block size, so readers can take the text
    // from the block alone.
    object->put(CF_UNICODETEXT, globalFromBytes(wide.data(), wide.size() * sizeof(WCHAR)));
    const std::string ansi = narrow(text) + '\0';
    object->put(CF_TEXT, globalFromBytes(ansi.data(), ansi.size()));
    return object;
}

}  // namespace platform
