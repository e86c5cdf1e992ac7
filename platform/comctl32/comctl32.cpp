// comctl32: common-control initialisation, window subclassing and the
// library's version.
//
// Subclassing works as comctl32 6 does it: the first SetWindowSubclass on a
// window replaces its procedure with one master procedure that calls the
// newest subclass procedure first; DefSubclassProc passes the message to the
// next older one and finally to the window's original procedure. Removing a
// subclass while messages are being handled takes effect for the next
// message; once none is left, the original procedure is put back. After
// WM_NCDESTROY every subclass of the window is gone.

#include <unordered_map>
#include <vector>

#include "platform/comctl32/classes.h"
#include "platform/comctl32/comctl32.h"
#include "platform/exports.h"
#include "platform/user32/window_state.h"

namespace platform {
namespace {

struct Subclass {
    SUBCLASSPROC procedure;
    UINT_PTR id;
    DWORD_PTR referenceData;
    bool removed = false;
};

struct SubclassChain {
    WNDPROC original = nullptr;
    std::vector<Subclass> subclasses;  // oldest first; the newest is called first
    int depth = 0;                     // messages of this window being handled
};

// A subclass procedure being run: which window, which entry of its chain.
struct CallFrame {
    HWND window;
    std::size_t index;
};

std::unordered_map<HWND, SubclassChain>& chains() {
    static std::unordered_map<HWND, SubclassChain> table;
    return table;
}

std::vector<CallFrame>& callStack() {
    static std::vector<CallFrame> frames;
    return frames;
}

SubclassChain* findChain(HWND window) {
    auto it = chains().find(window);
    return it == chains().end() ? nullptr : &it->second;
}

LRESULT CALLBACK masterProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Calls the newest live subclass at or below `index`, or the original procedure.
LRESULT callBelow(HWND window, std::ptrdiff_t index, UINT message, WPARAM wParam, LPARAM lParam) {
    SubclassChain* chain = findChain(window);
    if (!chain) return DefWindowProcW(window, message, wParam, lParam);
    for (; index >= 0; --index) {
        const Subclass& entry = chain->subclasses[static_cast<std::size_t>(index)];
        if (entry.removed) continue;
        const Subclass call = entry;
        callStack().push_back(CallFrame{window, static_cast<std::size_t>(index)});
        LRESULT result;
        try {
            result = call.procedure(window, message, wParam, lParam, call.id, call.referenceData);
        } catch (...) {
            callStack().pop_back();
            throw;
        }
        callStack().pop_back();
        return result;
    }
    return CallWindowProcW(chain->original, window, message, wParam, lParam);
}

// Drops removed entries once no message of the window is being handled.
void compact(HWND window) {
    SubclassChain* chain = findChain(window);
    if (!chain || chain->depth > 0) return;
    std::erase_if(chain->subclasses, [](const Subclass& s) { return s.removed; });
    if (chain->subclasses.empty()) {
        if (findWindow(window) &&
            GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&masterProcedure))
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->original));
        chains().erase(window);
    }
}

LRESULT CALLBACK masterProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SubclassChain* chain = findChain(window);
    if (!chain) return DefWindowProcW(window, message, wParam, lParam);
    ++chain->depth;
    const auto top = static_cast<std::ptrdiff_t>(chain->subclasses.size()) - 1;
    LRESULT result;
    try {
        result = callBelow(window, top, message, wParam, lParam);
    } catch (...) {
        if ((chain = findChain(window))) --chain->depth;
        throw;
    }
    if ((chain = findChain(window))) {
        --chain->depth;
        if (message == WM_NCDESTROY && chain->depth == 0)
            chains().erase(window);
        else
            compact(window);
    }
    return result;
}

}  // namespace
}  // namespace platform

using namespace platform;

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    if (init->dwICC & ICC_BAR_CLASSES) registerStatusBarClass();
    return TRUE;
}

BOOL WINAPI SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR referenceData) {
    if (!procedure || !findWindow(window)) return FALSE;
    SubclassChain* chain = findChain(window);
    if (!chain) {
        chain = &chains()[window];
        chain->original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&masterProcedure));
    }
    for (Subclass& entry : chain->subclasses) {
        if (!entry.removed && entry.procedure == procedure && entry.id == id) {
            entry.referenceData = referenceData;  // the same subclass again: new data only
            return TRUE;
        }
    }
    chain->subclasses.push_back(Subclass{procedure, id, referenceData});
    return TRUE;
}

BOOL WINAPI GetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR* referenceData) {
    SubclassChain* chain = findChain(window);
    if (!chain) return FALSE;
    for (const Subclass& entry : chain->subclasses) {
        if (!entry.removed && entry.procedure == procedure && entry.id == id) {
            if (referenceData) *referenceData = entry.referenceData;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WINAPI RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
    SubclassChain* chain = findChain(window);
    if (!chain) return FALSE;
    for (Subclass& entry : chain->subclasses) {
        if (!entry.removed && entry.procedure == procedure && entry.id == id) {
            entry.removed = true;
            compact(window);
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT WINAPI DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& frames = callStack();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (it->window == window)
            return callBelow(window, static_cast<std::ptrdiff_t>(it->index) - 1, message, wParam, lParam);
    // Called outside a subclass procedure: the original procedure answers.
    SubclassChain* chain = findChain(window);
    return chain ? CallWindowProcW(chain->original, window, message, wParam, lParam)
                 : DefWindowProcW(window, message, wParam, lParam);
}

HRESULT WINAPI platform::comctl32DllGetVersion(DLLVERSIONINFO* info) {
    if (!info || info->cbSize < sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    info->dwPlatformID = DLLVER_PLATFORM_NT;
    return S_OK;
}

std::span<const Export> platform::comctl32Exports() {
    static const Export table[] = {
        {"InitCommonControlsEx", exportAddress(&InitCommonControlsEx)},
        {"SetWindowSubclass", exportAddress(&SetWindowSubclass)},
        {"GetWindowSubclass", exportAddress(&GetWindowSubclass)},
        {"RemoveWindowSubclass", exportAddress(&RemoveWindowSubclass)},
        {"DefSubclassProc", exportAddress(&DefSubclassProc)},
        {"DllGetVersion", exportAddress(&comctl32DllGetVersion)},
    };
    return table;
}
