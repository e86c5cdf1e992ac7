// shlwapi: SHCreateMemStream, a COM stream over a byte buffer; and the
// library's export table.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/exports.h"
#include "platform/shell32/shell32.h"

namespace {

// IStream's first member, lpVtbl, points to the static table, and each method casts self back to
// the full object through of().
struct MemoryStream : IStream {
    // Starts at 1 for the creator's reference; release deletes the stream when the count reaches
    // 0.
    std::atomic<ULONG> references{1};
    std::vector<BYTE> bytes;
    // position may lie past the end after a seek or a setSize; reads there give nothing, and
    // writes zero-fill the gap.
    ULONGLONG position = 0;

    static MemoryStream* of(IStream* self) { return static_cast<MemoryStream*>(self); }
    static MemoryStream* create(const BYTE* data, std::size_t size) {
        auto* stream = new MemoryStream;
        stream->lpVtbl = &table;
        // A null data pointer gives an empty stream, whatever the size.
        if (data != nullptr) stream->bytes.assign(data, data + size);
        return stream;
    }

    static HRESULT STDMETHODCALLTYPE queryInterface(IStream* self, REFIID riid, void** object) {
        if (object == nullptr) return E_POINTER;
        // Only the three stream interfaces are served, each by this same object with a new
        // reference.
        if (!(riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        addRef(self);
        *object = self;
        return S_OK;
    }
    static ULONG STDMETHODCALLTYPE addRef(IStream* self) { return ++of(self)->references; }
    static ULONG STDMETHODCALLTYPE release(IStream* self) {
        const ULONG left = --of(self)->references;
        if (left == 0) delete of(self);
        return left;
    }
    static HRESULT STDMETHODCALLTYPE read(IStream* self, void* buffer, ULONG count, ULONG* done) {
        MemoryStream* stream = of(self);
        if (buffer == nullptr) return STG_E_INVALIDPOINTER;
        const ULONGLONG available =
            stream->position < stream->bytes.size() ? stream->bytes.size() - stream->position : 0;
        // Example: with 10 bytes, position 8 and count 5, 2 bytes are read and S_FALSE reports the
        // short read.
        const auto taken = static_cast<ULONG>(std::min<ULONGLONG>(count, available));
        if (taken > 0) std::memcpy(buffer, stream->bytes.data() + stream->position, taken);
        stream->position += taken;
        if (done != nullptr) *done = taken;
        return taken == count ? S_OK : S_FALSE;
    }
    static HRESULT STDMETHODCALLTYPE write(IStream* self, const void* buffer, ULONG count, ULONG* done) {
        MemoryStream* stream = of(self);
        if (buffer == nullptr) return STG_E_INVALIDPOINTER;
        // Writing past the end grows the vector, and resize zero-fills any gap left by seeking
        // beyond the end.
        if (stream->position + count > stream->bytes.size()) stream->bytes.resize(stream->position + count);
        std::memcpy(stream->bytes.data() + stream->position, buffer, count);
        stream->position += count;
        if (done != nullptr) *done = count;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE seek(IStream* self, LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* result) {
        MemoryStream* stream = of(self);
        LONGLONG base = 0;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<LONGLONG>(stream->position);
            break;
        case STREAM_SEEK_END:
            base = static_cast<LONGLONG>(stream->bytes.size());
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        // A negative target is rejected; a position past the end is allowed.
        if (base + move.QuadPart < 0) return STG_E_INVALIDFUNCTION;
        stream->position = static_cast<ULONGLONG>(base + move.QuadPart);
        if (result != nullptr) result->QuadPart = stream->position;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE setSize(IStream* self, ULARGE_INTEGER size) {
        // Shrinking leaves position as it was, even when that now lies past the end.
        of(self)->bytes.resize(size.QuadPart);
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE copyTo(IStream* self, IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                            ULARGE_INTEGER* written) {
        MemoryStream* stream = of(self);
        if (target == nullptr) return STG_E_INVALIDPOINTER;
        const ULONGLONG available =
            stream->position < stream->bytes.size() ? stream->bytes.size() - stream->position : 0;
        // Capped to what remains and to what one Write call's ULONG count can carry.
        const auto taken = static_cast<ULONG>(std::min<ULONGLONG>({count.QuadPart, available, 0xFFFFFFFFull}));
        ULONG put = 0;
        const HRESULT status = target->lpVtbl->Write(target, stream->bytes.data() + stream->position, taken, &put);
        // position advances by the bytes offered even if the target wrote fewer; `written` reports
        // the target's count.
        stream->position += taken;
        if (read != nullptr) read->QuadPart = taken;
        if (written != nullptr) written->QuadPart = put;
        return status;
    }
    // Nothing is buffered, so commit and revert have nothing to do.
    static HRESULT STDMETHODCALLTYPE commit(IStream*, DWORD) { return S_OK; }
    static HRESULT STDMETHODCALLTYPE revert(IStream*) { return S_OK; }
    // Region locking is not offered; the table uses this one function for both LockRegion and
    // UnlockRegion.
    static HRESULT STDMETHODCALLTYPE lockRegion(IStream*, ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
        return STG_E_INVALIDFUNCTION;
    }
    static HRESULT STDMETHODCALLTYPE stat(IStream* self, STATSTG* out, DWORD) {
        if (out == nullptr) return STG_E_INVALIDPOINTER;
        *out = STATSTG{};
        out->type = STGTY_STREAM;
        out->cbSize.QuadPart = of(self)->bytes.size();
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE clone(IStream* self, IStream** copy) {
        if (copy == nullptr) return STG_E_INVALIDPOINTER;
        MemoryStream* source = of(self);
        // The clone gets its own copy of the bytes and the same position, so later writes to one
        // do not show in the other.
        MemoryStream* result = create(source->bytes.data(), source->bytes.size());
        result->position = source->position;
        *copy = result;
        return S_OK;
    }

    // Entries follow IStreamVtbl's order: IUnknown's three, ISequentialStream's read and write,
    // then IStream's own.
    static constexpr IStreamVtbl table = {queryInterface, addRef, release, read,       write,      seek, setSize,
                                          copyTo,         commit, revert,  lockRegion, lockRegion, stat, clone};
};

}  // namespace

extern "C" IStream* WINAPI SHCreateMemStream(const BYTE* initial, UINT size) {
    // The caller owns the one reference the stream starts with.
    return MemoryStream::create(initial, size);
}

namespace platform {

std::span<const Export> shlwapiExports() {
    static const Export table[] = {
        {"SHCreateMemStream", exportAddress(SHCreateMemStream), 12},
    };
    return table;
}

}  // namespace platform
