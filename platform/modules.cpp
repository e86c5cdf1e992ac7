// The module table behind LoadLibrary, GetModuleHandle, GetProcAddress and
// FreeLibrary. A library's handle is the address of its entry in the table;
// the program and the program opened as a data file have handles of their own.
// Every handle is checked against the table before it is used.

#include "platform/modules.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <utility>

#include <sys/auxv.h>

#include "platform/exports.h"
#include "platform/kernel32/kernel32.h"
#include "platform/wide_text.h"

namespace platform {

// Registers the rich edit window class; user32's side, run when msftedit
// is first loaded.

namespace {

struct Library {
    const char* name;  // base name, lower case, no ".dll"
    std::span<const Export> (*exports)();
    bool alwaysLoaded;  // mapped into every process
    void (*onFirstLoad)();
    int loadCount = 0;
};

Library libraries[] = {
    {"kernel32", kernel32Exports, true, nullptr},
    {"ntdll", ntdllExports, true, nullptr},
    {"user32", user32Exports, false, nullptr},
    {"gdi32", gdi32Exports, false, nullptr},
    {"comctl32", comctl32Exports, false, nullptr},
    {"ole32", ole32Exports, false, nullptr},
    {"shell32", shell32Exports, false, nullptr},
    {"shlwapi", shlwapiExports, false, nullptr},
    {"msftedit", msfteditExports, false, registerRichEditClass},
    {"gdiplus", gdiplusExports, false, nullptr},
};

// The program's own module and the program's file opened as a data file.
// Only their addresses matter.
struct ProgramModule {
    int loadCount = 0;
} programModule, programDataModule;

struct Withheld {
    std::set<std::string> libraries;
    std::set<std::string> functions;
    std::set<std::pair<std::string, WORD>> ordinals;
};

std::mutex tableMutex;
Withheld withheld;

HMODULE handleOf(const void* entry) { return reinterpret_cast<HMODULE>(const_cast<void*>(entry)); }

// "C:\Windows\System32\USER32.DLL" -> "user32"; "gdiplus" -> "gdiplus".
std::string baseName(std::string_view name) {
    auto slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string lower = asciiLower(name);
    if (lower.size() > 4 && lower.ends_with(".dll")) lower.resize(lower.size() - 4);
    while (!lower.empty() && lower.back() == '.') lower.pop_back();
    return lower;
}

Library* findLibrary(const std::string& base) {
    for (Library& library : libraries)
        if (base == library.name) return &library;
    return nullptr;
}

Library* libraryOf(HMODULE module) {
    for (Library& library : libraries)
        if (handleOf(&library) == module) return &library;
    return nullptr;
}

bool isLoaded(const Library& library) { return library.alwaysLoaded || library.loadCount > 0; }

bool isProgramFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(path), "/proc/self/exe", error) && !error;
}

HMODULE loadModule(LPCWSTR fileName, DWORD flags) {
    if (fileName == nullptr || *fileName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string path = narrowPath(wideView(fileName));
    const bool asData =
        (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) != 0;
    void (*firstLoad)() = nullptr;
    HMODULE result = nullptr;
    {
        std::lock_guard lock(tableMutex);
        const std::string base = baseName(path);
        if (Library* library = findLibrary(base)) {
            if (withheld.libraries.contains(base)) {
                SetLastError(ERROR_MOD_NOT_FOUND);
                return nullptr;
            }
            if (library->loadCount++ == 0) firstLoad = library->onFirstLoad;
            result = handleOf(library);
        } else if (isProgramFile(path)) {
            ProgramModule& module = asData ? programDataModule : programModule;
            ++module.loadCount;
            result = handleOf(&module);
        } else {
            SetLastError(asData ? ERROR_FILE_NOT_FOUND : ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
    }
    // Outside the lock: the library's start-up may call back into the table.
    if (firstLoad != nullptr) firstLoad();
    return result;
}

}  // namespace

void withholdLibrary(std::string_view library) {
    std::lock_guard lock(tableMutex);
    withheld.libraries.insert(baseName(library));
}

void withholdFunction(std::string_view function) {
    std::lock_guard lock(tableMutex);
    withheld.functions.emplace(function);
}

void withholdOrdinal(std::string_view library, WORD ordinal) {
    std::lock_guard lock(tableMutex);
    withheld.ordinals.emplace(baseName(library), ordinal);
}

void restoreWithheld() {
    std::lock_guard lock(tableMutex);
    withheld = {};
}

ModuleKind moduleKind(HMODULE module) {
    if (module == handleOf(&programModule)) return ModuleKind::Program;
    if (module == handleOf(&programDataModule))
        return programDataModule.loadCount > 0 ? ModuleKind::ProgramData : ModuleKind::None;
    std::lock_guard lock(tableMutex);
    Library* library = libraryOf(module);
    return library != nullptr && isLoaded(*library) ? ModuleKind::Library : ModuleKind::None;
}

// As GetModuleFileNameW answers on Windows: the path the program was started
// by, which for a symbolic link is the link's own path (the key is the name
// the user gave the program). That is the file name given to execve
// (AT_EXECFN), made absolute once, at the first call, which start-up makes.
// /proc/self/exe, the file the link resolves to, serves only when that path
// no longer names the running program (started through a descriptor, or the
// file since moved).
std::string programPath() {
    static const std::string path = [] {
        std::error_code error;
        const auto started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
        if (started != nullptr && *started != 0) {
            const std::filesystem::path absolute = std::filesystem::absolute(started, error);
            if (!error && std::filesystem::equivalent(absolute, "/proc/self/exe", error) && !error)
                return absolute.string();
        }
        const auto resolved = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string() : resolved.string();
    }();
    return path;
}

}  // namespace platform

using namespace platform;

extern "C" {

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr) return LoadLibraryExW(nullptr, nullptr, 0);
    const std::u16string wide = widen(fileName);
    return LoadLibraryExW(wide.c_str(), nullptr, 0);
}

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags) {
    if (reserved != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return loadModule(fileName, flags);
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName == nullptr) return handleOf(&programModule);
    const std::string name = narrowPath(wideView(moduleName));
    if (asciiLower(std::filesystem::path(name).filename().string()) ==
        asciiLower(std::filesystem::path(programPath()).filename().string()))
        return handleOf(&programModule);
    std::lock_guard lock(tableMutex);
    const std::string base = baseName(name);
    Library* library = findLibrary(base);
    if (library == nullptr || !isLoaded(*library) || withheld.libraries.contains(base)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return handleOf(library);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    std::lock_guard lock(tableMutex);
    Library* library = libraryOf(module);
    if (library == nullptr || !isLoaded(*library)) {
        // The program and its data file export nothing.
        SetLastError(module == handleOf(&programModule) || module == handleOf(&programDataModule)
                         ? ERROR_PROC_NOT_FOUND
                         : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A "name" below 0x10000 is an ordinal, as MAKEINTRESOURCE makes it.
    const auto value = reinterpret_cast<ULONG_PTR>(procName);
    if (value != 0 && value <= 0xFFFF) {
        const auto ordinal = static_cast<WORD>(value);
        if (!withheld.ordinals.contains({library->name, ordinal}))
            for (const Export& entry : library->exports())
                if (entry.ordinal == ordinal) return entry.address;
    } else if (procName != nullptr && !withheld.functions.contains(procName)) {
        const std::string_view name(procName);
        for (const Export& entry : library->exports())
            if (entry.name != nullptr && name == entry.name) return entry.address;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    std::lock_guard lock(tableMutex);
    if (module == handleOf(&programModule)) return TRUE;
    if (module == handleOf(&programDataModule)) {
        if (programDataModule.loadCount == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        --programDataModule.loadCount;
        return TRUE;
    }
    Library* library = libraryOf(module);
    if (library == nullptr || !isLoaded(*library)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (library->loadCount > 0) --library->loadCount;
    return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    std::u16string name;
    const ModuleKind kind = module == nullptr ? ModuleKind::Program : moduleKind(module);
    if (kind == ModuleKind::Program || kind == ModuleKind::ProgramData) {
        name = widenPath(programPath());
    } else if (kind == ModuleKind::Library) {
        std::lock_guard lock(tableMutex);
        name = widen(std::string(libraryOf(module)->name) + ".dll");
    } else {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (fileName == nullptr && size > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // As on Windows: a short buffer gets the truncated name, NUL-terminated,
    // and the result is the buffer size with ERROR_INSUFFICIENT_BUFFER.
    if (name.size() >= size) {
        if (size > 0) {
            std::copy_n(name.begin(), size - 1, fileName);
            fileName[size - 1] = 0;
        }
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(name.begin(), name.end(), fileName);
    fileName[name.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(name.size());
}

}  // extern "C"
