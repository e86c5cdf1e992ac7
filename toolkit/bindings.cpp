/*
 * Fills the function pointer table declared in bindings.h. Each library is loaded by its base name
 * the first time one of its functions is bound, and each function is looked up by plain or
 * stdcall-decorated name. bindPlatform clears the cached handles and binds every table entry in
 * order. ensurePlatformBound runs it once, guarded by the file-level flag. A missing library or
 * function ends the process through failLoad or failImport.
 */
#include "toolkit/bindings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace toolkit::api {

// Each pointer starts null and has the exact type of the system function it stands for.
#define TOOLKIT_DEFINE_POINTER(library, function) decltype(&::function) function = nullptr;
TOOLKIT_BOUND_FUNCTIONS(TOOLKIT_DEFINE_POINTER)
#undef TOOLKIT_DEFINE_POINTER

}  // namespace toolkit::api

namespace toolkit {
namespace {

// The libraries in loading order; a function's library is loaded on the
// first function that needs it.
struct LoadedLibrary {
    const char* name;
    HMODULE handle = nullptr;
};

// Holds the cached module handles; library() ends the process for any name not listed here.
LoadedLibrary libraries[] = {{"gdi32"}, {"user32"}, {"shell32"}, {"comctl32"}, {"ole32"}, {"kernel32"}, {"gdiplus"}};

}  // namespace

void failLoad(const std::string& library) {
    std::string text = "could not load: " + library;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // The full text has already gone to stderr; only the message box text is capped at 1000
    // characters.
    if (text.size() > 1000) text.resize(1000);
    MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK);
    std::exit(1);
}

void failImport(const std::string& function) {
    std::fprintf(stderr, "could not import: %s\n", function.c_str());
    std::fflush(stderr);
    std::exit(1);
}

namespace {

HMODULE library(const char* name) {
    for (LoadedLibrary& entry : libraries) {
        if (std::string(entry.name) != name) continue;
        if (entry.handle == nullptr) {
            entry.handle = LoadLibraryA(entry.name);
            if (entry.handle == nullptr) failLoad(entry.name);
        }
        return entry.handle;
    }
    // Reached only for a name missing from the list; failLoad does not return, so no value is
    // needed.
    failLoad(name);
}

template <typename Pointer>
void bind(Pointer& pointer, const char* libraryName, const char* function) {
    FARPROC address = findFunction(library(libraryName), function);
    if (address == nullptr) failImport(function);
    // The step through void(*)() converts between function types without a warning.
    pointer = reinterpret_cast<Pointer>(reinterpret_cast<void (*)()>(address));
}

bool bound = false;

}  // namespace

FARPROC findFunction(HMODULE module, const std::string& name) {
    FARPROC address = GetProcAddress(module, name.c_str());
    // Tries "_Name@0", "_Name@4" and so on up to "_Name@200", where N is the argument bytes; a
    // function with four 4-byte arguments is found as "_Name@16".
    for (int n = 0; address == nullptr && n <= 200; n += 4) {
        const std::string decorated = "_" + name + "@" + std::to_string(n);
        address = GetProcAddress(module, decorated.c_str());
    }
    return address;
}

void bindPlatform() {
    // Clearing the handles makes a repeated bindPlatform call load each library afresh instead of
    // reusing earlier handles.
    for (LoadedLibrary& entry : libraries) entry.handle = nullptr;
#define TOOLKIT_BIND(libraryName, function) bind(api::function, #libraryName, #function);
    TOOLKIT_BOUND_FUNCTIONS(TOOLKIT_BIND)
#undef TOOLKIT_BIND
    bound = true;
}

void ensurePlatformBound() {
    if (!bound) bindPlatform();
}

}  // namespace toolkit
