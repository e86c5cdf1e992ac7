// user32: the clipboard. One process, one thread: the clipboard holds the
// data its last owner set, a global memory handle per format, and frees it
// when emptied. Text set as CF_UNICODETEXT is also handed to the display
// backend, which offers it to the desktop's other programs (on X11 as the
// CLIPBOARD and PRIMARY selections).

#include <map>
#include <string>

#include "platform/display/backend.h"
#include "platform/reset.h"
#include "platform/win32.h"

namespace platform {
namespace {

struct Clipboard {
    // The data outlives its owner, as on Windows, but not the process.
    ~Clipboard() {
        for (auto& [format, handle] : data) GlobalFree(handle);
    }

    bool open = false;
    HWND opener = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HANDLE> data;
};

Clipboard& clipboard() {
    static Clipboard instance;
    return instance;
}

void freeData() {
    for (auto& [format, handle] : clipboard().data) GlobalFree(handle);
    clipboard().data.clear();
}

// The text of a CF_UNICODETEXT block, up to its NUL or its end.
std::u16string textOf(HANDLE handle) {
    const auto* units = static_cast<const char16_t*>(GlobalLock(handle));
    if (!units) return {};
    const std::size_t size = GlobalSize(handle) / sizeof(char16_t);
    std::size_t length = 0;
    while (length < size && units[length] != 0) ++length;
    std::u16string text(units, length);
    GlobalUnlock(handle);
    return text;
}

}  // namespace

void resetClipboard() {
    freeData();
    clipboard() = Clipboard{};
}

}  // namespace platform

using namespace platform;

BOOL WINAPI OpenClipboard(HWND owner) {
    Clipboard& c = clipboard();
    if (c.open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    c.opener = owner;
    return TRUE;
}

BOOL WINAPI CloseClipboard() {
    Clipboard& c = clipboard();
    if (!c.open) return FALSE;
    c.open = false;
    c.opener = nullptr;
    return TRUE;
}

BOOL WINAPI EmptyClipboard() {
    Clipboard& c = clipboard();
    if (!c.open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    freeData();
    c.owner = c.opener;
    return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
    Clipboard& c = clipboard();
    if (!c.open || !data) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (auto it = c.data.find(format); it != c.data.end() && it->second != data) GlobalFree(it->second);
    c.data[format] = data;
    if (format == CF_UNICODETEXT) displayBackend().clipboardChanged(textOf(data));
    return data;
}

HANDLE WINAPI GetClipboardData(UINT format) {
    Clipboard& c = clipboard();
    if (!c.open) return nullptr;
    auto it = c.data.find(format);
    return it == c.data.end() ? nullptr : it->second;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) { return clipboard().data.count(format) ? TRUE : FALSE; }

HWND WINAPI GetClipboardOwner() { return clipboard().owner; }
