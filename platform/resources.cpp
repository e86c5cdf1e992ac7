// EnumResourceNamesW, FindResourceW, LoadResource, LockResource and
// SizeofResource over the program's registered resource table.

#include "platform/resources.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel32/kernel32.h"
#include "platform/modules.h"
#include "platform/wide_text.h"

namespace platform {
namespace {

// Empty until registerProgramResources runs, so a program that never registers one finds no
// resources.
std::span<const ResourceEntry>& programResources() {
    static std::span<const ResourceEntry> entries;
    return entries;
}

// A resource type or name as the API passes it: an integer id below 0x10000
// (MAKEINTRESOURCE), "#123" for the same id, or a case-insensitive string.
struct ResourceKey {
    // Nonzero for an integer key; 0 means the key is the string in name.
    WORD id = 0;
    std::u16string name;  // upper case; used when id is 0

    // Pointer values up to 0xFFFF are MAKEINTRESOURCE ids and are never dereferenced. "#14"
    // becomes id 14, while "#0", "#", "#1a" or a number above 0xFFFF fall through to names ("#0",
    // "#", "#1A").
    static ResourceKey from(LPCWSTR value) {
        ResourceKey key;
        const auto raw = reinterpret_cast<ULONG_PTR>(value);
        if (raw <= 0xFFFF) {
            key.id = static_cast<WORD>(raw);
            return key;
        }
        std::u16string_view text = wideView(value);
        if (text.size() > 1 && text.front() == u'#') {
            unsigned long number = 0;
            bool digits = true;
            // After the first non-digit, digits stays false and number stops growing.
            for (char16_t c : text.substr(1)) {
                digits = digits && c >= u'0' && c <= u'9';
                if (digits) number = number * 10 + (c - u'0');
            }
            if (digits && number > 0 && number <= 0xFFFF) {
                key.id = static_cast<WORD>(number);
                return key;
            }
        }
        key.name = upper(text);
        return key;
    }

    // Only ASCII a to z is folded and every other code unit is kept, so matching ignores case for
    // ASCII letters only.
    static std::u16string upper(std::u16string_view text) {
        std::u16string out(text);
        for (char16_t& c : out)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        return out;
    }

    // An integer key matches only entries with that id, and a string key matches only string-named
    // entries (id 0) whose upper-cased name is equal. So "#3" and 3 find the same entry.
    bool matches(WORD entryId, const char16_t* entryName) const {
        if (id != 0) return entryId == id;
        return entryId == 0 && entryName != nullptr && upper(entryName) == name;
    }
};

// The resource table a module handle answers from; null (with the last
// error set) for a handle without resources.
const std::span<const ResourceEntry>* tableOf(HMODULE module) {
    // A null module stands for the program itself. The program's module and its file opened as
    // data both answer from the one table.
    const ModuleKind kind = module == nullptr ? ModuleKind::Program : moduleKind(module);
    if (kind == ModuleKind::Program || kind == ModuleKind::ProgramData) return &programResources();
    SetLastError(kind == ModuleKind::None ? ERROR_INVALID_HANDLE : ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
}

// An HRSRC here is the address of a table entry. Anything outside the table's range is rejected as
// an invalid handle before it is read.
const ResourceEntry* entryOf(HMODULE module, HRSRC resource) {
    const auto* table = tableOf(module);
    if (table == nullptr) return nullptr;
    const auto* entry = reinterpret_cast<const ResourceEntry*>(resource);
    if (entry < table->data() || entry >= table->data() + table->size()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return entry;
}

}  // namespace

// Only the span is stored, not a copy of the entries, and a later call replaces the table.
void registerProgramResources(std::span<const ResourceEntry> entries) { programResources() = entries; }

}  // namespace platform

using namespace platform;

extern "C" {

// Names are enumerated as Windows does: string names first, in upper case
// and alphabetical order, then integer ids in ascending order.
BOOL WINAPI EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param) {
    // A module without resources fails before the callback is checked, keeping the error that
    // tableOf set.
    const auto* table = tableOf(module);
    if (table == nullptr) return FALSE;
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ResourceKey typeKey = ResourceKey::from(type);
    std::vector<std::u16string> names;
    std::vector<WORD> ids;
    for (const ResourceEntry& entry : *table) {
        if (!typeKey.matches(entry.typeId, entry.typeName)) continue;
        if (entry.nameId != 0)
            ids.push_back(entry.nameId);
        else
            names.push_back(ResourceKey::upper(entry.name));
    }
    if (names.empty() && ids.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    // Strings sort by code unit after upper-casing, so entries "b", "A", 5 and 2 reach the
    // callback as "A", "B", 2, 5. Duplicates are each passed on.
    std::sort(names.begin(), names.end());
    std::sort(ids.begin(), ids.end());
    // Each name points into this vector and is valid only during its callback. The type goes back
    // as the caller passed it, not upper-cased.
    for (std::u16string& name : names)
        if (!proc(module, type, name.data(), param)) {
            // A callback that returns FALSE stops the walk, which is then reported as a failure
            // with this error.
            SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
            return FALSE;
        }
    // Ids are handed back as integer values in the pointer, the way MAKEINTRESOURCE builds them.
    for (WORD id : ids)
        if (!proc(module, type, reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)), param)) {
            SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
            return FALSE;
        }
    return TRUE;
}

HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    const auto* table = tableOf(module);
    if (table == nullptr) return nullptr;
    const ResourceKey typeKey = ResourceKey::from(type);
    const ResourceKey nameKey = ResourceKey::from(name);
    bool typeFound = false;
    // The first matching entry in table order wins. typeFound separates a missing name within a
    // known type from a missing type.
    for (const ResourceEntry& entry : *table) {
        if (!typeKey.matches(entry.typeId, entry.typeName)) continue;
        typeFound = true;
        if (nameKey.matches(entry.nameId, entry.name))
            return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&entry));
    }
    SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
    const ResourceEntry* entry = entryOf(module, resource);
    // The resource's "global" handle is its data pointer itself, which LockResource hands back
    // unchanged.
    return entry == nullptr ? nullptr : const_cast<BYTE*>(entry->data);
}

// Resource data needs no locking: the "handle" is the data's address.
LPVOID WINAPI LockResource(HGLOBAL resourceData) { return resourceData; }

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
    const ResourceEntry* entry = entryOf(module, resource);
    // Returns 0 both for an invalid handle (with the last error set) and for an empty resource.
    return entry == nullptr ? 0 : entry->size;
}

}  // extern "C"
