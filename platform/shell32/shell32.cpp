// shell32: the dropped-file list, item id lists, the shell's file data
// object, format enumerators, ShellExecuteW (recorded), the notification
// area and CommandLineToArgvW; and the library's export table.

#include "platform/shell32/shell32.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "platform/display/backend.h"
#include "platform/exports.h"
#include "platform/ole32/data_object.h"
#include "platform/kernel32/kernel32.h"
#include "platform/wide_text.h"

namespace {

// Walks the paths of a DROPFILES block without ever reading past the end of
// its global memory: a last path without its NUL ends at the block's end.
// Stops at path `wanted` (and returns true with `path` set), or at the end
// (and returns false with `count` set to the number of paths).
bool findDropPath(HDROP drop, UINT wanted, std::u16string& path, UINT& count) {
    // count stays 0 on every early exit, so DragQueryFileW then reports an empty list for a block
    // it cannot read.
    count = 0;
    // The block's size, taken before locking, bounds every read below, so a header or path list
    // cut short by the block's end is stopped at that end rather than read past it.
    const SIZE_T size = GlobalSize(drop);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(drop));
    // A handle that cannot be locked gives false with count 0.
    if (bytes == nullptr) return false;
    DROPFILES header{};
    bool found = false;
    // Copied out rather than cast, so the header need not be aligned in the block; a block smaller
    // than the header leaves it zeroed and the next test fails.
    if (size >= sizeof header) std::memcpy(&header, bytes, sizeof header);
    // pFiles must point past the header and not beyond the block; otherwise the walk is skipped
    // and the block counts as holding no paths.
    if (size >= sizeof header && header.pFiles >= sizeof header && header.pFiles <= size) {
        // The step between characters: 2 bytes for UTF-16 paths, 1 for ANSI ones.
        const std::size_t unit = header.fWide ? sizeof(WCHAR) : 1;
        // Reads one character at a byte offset; memcpy lets a UTF-16 list start at an odd offset.
        auto unitAt = [&](std::size_t offset) {
            WCHAR c = bytes[offset];
            if (header.fWide) std::memcpy(&c, bytes + offset, sizeof c);
            return c;
        };
        std::size_t offset = header.pFiles;
        // A NUL where a path would start is the list's closing NUL, so the walk ends there, as it
        // does at the block's end.
        while (offset + unit <= size && unitAt(offset) != 0) {
            const std::size_t start = offset;
            while (offset + unit <= size && unitAt(offset) != 0) offset += unit;
            // Example: for paths a and bc with wanted 1, the first pass measures a, bumps count to
            // 1 and steps past its NUL; the second pass finds bc with count equal to wanted.
            if (count == wanted) {
                if (header.fWide) {
                    // offset - start is the path's byte length, e.g. 10 bytes give 5 UTF-16 units,
                    // copied unchanged.
                    path.resize((offset - start) / unit);
                    std::memcpy(path.data(), bytes + start, offset - start);
                } else {
                    // ANSI paths are widened from their bytes by platform::widenPath.
                    path = platform::widenPath(
                        std::string_view(reinterpret_cast<const char*>(bytes + start), offset - start));
                }
                found = true;
                break;
            }
            ++count;
            offset += unit;  // past the NUL
        }
    }
    // Unlocks on both outcomes; count is the full number of paths only when the walk ran to the
    // end without finding `wanted`.
    GlobalUnlock(drop);
    return found;
}

// The components an item id list holds (this layer's items: UTF-16 names).
std::vector<std::u16string> itemNames(const ITEMIDLIST* list) {
    std::vector<std::u16string> names;
    const auto* bytes = reinterpret_cast<const BYTE*>(list);
    // A null list never enters the loop and gives no names; the desktop's empty list stops at its
    // first size of 0.
    while (bytes != nullptr) {
        USHORT size;
        // memcpy, since packed items leave the size field unaligned.
        std::memcpy(&size, bytes, sizeof size);
        // A size of 0 is the terminator, and a size of 1 would not even cover the field, so both
        // end the walk. Example: an item of size 8 holds 6 bytes, a 3-unit name.
        if (size < sizeof size) break;
        // An odd count of name bytes drops its last byte through the integer division.
        std::u16string name((size - sizeof size) / sizeof(WCHAR), u'\0');
        std::memcpy(name.data(), bytes + sizeof size, name.size() * sizeof(WCHAR));
        names.push_back(std::move(name));
        bytes += size;
    }
    return names;
}

PIDLIST_ABSOLUTE makeItemList(const std::vector<std::u16string_view>& names) {
    // Starts with the 2-byte terminator; each name adds its size field and its UTF-16 bytes.
    // Example: names home and a give 2 + (2 + 8) + (2 + 2) = 16 bytes.
    std::size_t total = sizeof(USHORT);
    for (std::u16string_view name : names) total += sizeof(USHORT) + name.size() * sizeof(WCHAR);
    // CoTaskMemAlloc pairs with ILFree, which releases through CoTaskMemFree.
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(total));
    if (bytes == nullptr) return nullptr;
    BYTE* out = bytes;
    for (std::u16string_view name : names) {
        // ILCreateFromPathW rejects any name whose item would exceed 0xFFFF bytes, so for its
        // lists this cast keeps the size intact.
        const auto size = static_cast<USHORT>(sizeof(USHORT) + name.size() * sizeof(WCHAR));
        std::memcpy(out, &size, sizeof size);
        std::memcpy(out + sizeof size, name.data(), name.size() * sizeof(WCHAR));
        out += size;
    }
    // The zero size that ends the list; an empty `names` gives only this, the desktop's list.
    std::memset(out, 0, sizeof(USHORT));
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

// Guards both the recorded executions and the notification icons.
std::mutex shellMutex;
// Each ShellExecuteW call with a non-empty file, oldest first, until clearShellExecutions.
std::vector<platform::ShellExecution> executions;
// Registered icons keyed by the window and id pair that every Shell_NotifyIconW message names.
std::set<std::pair<HWND, UINT>> notifyIcons;

std::string utf8(LPCWSTR text) { return platform::narrowPath(platform::wideView(text)); }

// Only space and tab separate arguments; any other whitespace stays inside one.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// CommandLineToArgvW's rules; an empty line gives no argument at all.
std::vector<std::u16string> splitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> arguments;
    // CommandLineToArgvW replaces this empty result with the module's file name.
    if (line.empty()) return arguments;
    // The program's path: quotes only group.
    std::u16string program;
    // In the program part quotes only toggle grouping and are dropped, and backslashes are copied
    // as they are: a quoted path with a blank inside stays one argument, ending at the first blank
    // after the closing quote.
    bool quoted = false;
    std::size_t pos = 0;
    for (; pos < line.size() && (quoted || !isBlank(line[pos])); ++pos) {
        if (line[pos] == u'"')
            quoted = !quoted;
        else
            program += line[pos];
    }
    // The program is always pushed, even when empty, as for a line that starts with a blank.
    arguments.push_back(std::move(program));

    for (;;) {
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        // Trailing blanks produce no empty final argument.
        if (pos == line.size()) return arguments;
        std::u16string argument;
        quoted = false;
        // An argument ends at a blank outside quotes or at the line's end, so an unclosed quote
        // runs to the end.
        while (pos < line.size() && (quoted || !isBlank(line[pos]))) {
            const char16_t c = line[pos];
            if (c == u'\\') {
                const std::size_t end = line.find_first_not_of(u'\\', pos);
                // run counts the backslashes from pos; npos means they reach the line's end.
                const std::size_t run = (end == std::u16string_view::npos ? line.size() : end) - pos;
                pos += run;
                // Example: three backslashes then a quote give one backslash and a literal quote;
                // two then a quote give one backslash and leave the quote to toggle grouping on
                // the next pass.
                if (pos < line.size() && line[pos] == u'"') {
                    // Pairs give one each; an odd one escapes the quote, an
                    // even run leaves the quote to group.
                    argument.append(run / 2, u'\\');
                    if (run % 2 == 1) {
                        argument += u'"';
                        ++pos;
                    }
                } else {
                    // Backslashes not followed by a quote are copied unchanged, however many there
                    // are.
                    argument.append(run, u'\\');
                }
            } else if (c == u'"') {
                // Inside quotes a doubled quote gives one literal quote and keeps the group open.
                if (quoted && pos + 1 < line.size() && line[pos + 1] == u'"') {
                    argument += u'"';
                    pos += 2;
                } else {
                    // Any other quote toggles grouping and is itself dropped; a bare pair of
                    // quotes therefore still yields an empty argument.
                    quoted = !quoted;
                    ++pos;
                }
            } else {
                argument += c;
                ++pos;
            }
        }
        arguments.push_back(std::move(argument));
    }
}

}  // namespace

extern "C" {

UINT WINAPI DragQueryFileW(HDROP drop, UINT iFile, LPWSTR file, UINT cch) {
    std::u16string path;
    UINT count = 0;
    // When path iFile is not found, count holds the total number of paths, which only the
    // 0xFFFFFFFF query returns; any other index past the end gives 0.
    if (!findDropPath(drop, iFile, path, count)) return iFile == 0xFFFFFFFF ? count : 0;
    // A null buffer asks for the length in UTF-16 units, not counting the NUL.
    if (file == nullptr) return static_cast<UINT>(path.size());
    // With cch 0 there is no room even for the NUL, so nothing is written.
    if (cch == 0) return 0;
    // Example: a 10-unit path with cch 6 copies 5 units and a NUL and returns 5.
    const std::size_t copied = std::min<std::size_t>(path.size(), cch - 1);
    std::copy_n(path.begin(), copied, file);
    file[copied] = 0;
    return static_cast<UINT>(copied);
}

// The drop block is global memory, so GlobalFree releases it.
void WINAPI DragFinish(HDROP drop) { GlobalFree(drop); }

HRESULT WINAPI SHGetSpecialFolderLocation(HWND, int folder, PIDLIST_ABSOLUTE* list) {
    if (list == nullptr) return E_INVALIDARG;
    *list = nullptr;
    // The desktop is the root of the shell's namespace: its list is empty.
    if (folder != CSIDL_DESKTOP) return E_INVALIDARG;
    *list = makeItemList({});
    // The list comes from CoTaskMemAlloc; release it with ILFree.
    return *list != nullptr ? S_OK : E_OUTOFMEMORY;
}

// One item per component of an absolute path. The file need not exist.
PIDLIST_ABSOLUTE WINAPI ILCreateFromPathW(LPCWSTR path) {
    const std::u16string_view text = platform::wideView(path);
    // Only absolute paths starting with '/' become lists; an empty or relative one gives null.
    if (text.empty() || text.front() != u'/') return nullptr;
    std::vector<std::u16string_view> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u'/', start);
        if (end == std::u16string_view::npos) end = text.size();
        // Empty components from doubled or trailing slashes are skipped, so /a//b/ gives items a
        // and b, and / alone gives the desktop's empty list.
        if (end > start) {
            // An item's size must fit its 16-bit size field.
            if ((end - start) * sizeof(WCHAR) + sizeof(USHORT) > 0xFFFF) return nullptr;
            // names views `text`, which stays valid until makeItemList has copied it.
            names.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return makeItemList(names);
}

// Releases lists from makeItemList, which allocates with CoTaskMemAlloc.
void WINAPI ILFree(ITEMIDLIST* list) { CoTaskMemFree(list); }

HRESULT WINAPI SHCreateFileDataObject(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items,
                                      IDataObject* inner, IDataObject** dataObject) {
    // items may be null only when count is 0, in which case the data object holds no paths.
    if (dataObject == nullptr || (count > 0 && items == nullptr)) return E_INVALIDARG;
    *dataObject = nullptr;
    // The folder's components prefix every item; a null folder contributes none.
    const std::vector<std::u16string> folderNames = itemNames(folder);
    std::vector<std::u16string> paths;
    for (UINT i = 0; i < count; ++i) {
        // A null item fails the whole call, and no data object is made.
        if (items[i] == nullptr) return E_INVALIDARG;
        std::vector<std::u16string> names = folderNames;
        for (std::u16string& name : itemNames(items[i])) names.push_back(std::move(name));
        std::u16string path;
        // Each component gets a leading '/', e.g. folder home with item a.txt gives /home/a.txt.
        for (const std::u16string& name : names) (path += u'/') += name;
        // A folder and item with no components together stand for the root, /.
        paths.push_back(path.empty() ? u"/" : path);
    }
    *dataObject = platform::createFileDataObject(paths, inner);
    return S_OK;
}

HRESULT WINAPI SHCreateStdEnumFmtEtc(UINT count, const FORMATETC* formats, IEnumFORMATETC** enumerator) {
    // formats may be null only with count 0, which makes an empty span.
    if (enumerator == nullptr || (count > 0 && formats == nullptr)) return E_INVALIDARG;
    *enumerator = platform::createFormatEnumerator(std::span<const FORMATETC>(formats, count));
    return S_OK;
}

HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                               INT showCommand) {
    // Values above 32 mean success.
    if (platform::wideView(file).empty())
        return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(ERROR_FILE_NOT_FOUND));
    // The call is recorded before the open is tried, so a failed open still shows in
    // shellExecutions.
    const platform::ShellExecution call{utf8(verb), utf8(file), utf8(parameters), utf8(directory), showCommand};
    {
        // The lock covers only the record; the backend call below runs outside it.
        std::lock_guard lock(shellMutex);
        executions.push_back(call);
    }
    // Only "open" has an association here.
    const bool opened = (call.verb.empty() || call.verb == "open") && platform::displayBackend().openTarget(call.file);
    // Any other verb, or a target the backend cannot open, gives 31, a value not above 32 and so a
    // failure.
    if (!opened) return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(31));  // SE_ERR_NOASSOC
    return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(42));
}

BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
    // A null record fails every message.
    if (data == nullptr) return FALSE;
    std::lock_guard lock(shellMutex);
    const std::pair key{data->hWnd, data->uID};
    switch (message) {
    case NIM_ADD:
        // Adding an icon already present returns FALSE, since insert reports it was not new.
        return notifyIcons.insert(key).second;
    case NIM_MODIFY:
    case NIM_SETFOCUS:
    case NIM_SETVERSION:
        // These messages change nothing here; they succeed only for an icon that was added.
        return notifyIcons.contains(key);
    case NIM_DELETE:
        // Deleting an icon never added, or deleting it twice, returns FALSE.
        return notifyIcons.erase(key) == 1;
    default:
        return FALSE;
    }
}

LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* count) {
    if (count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> arguments = splitCommandLine(platform::wideView(commandLine));
    if (arguments.empty()) {
        WCHAR program[4096];
        // A path of 4096 units or more is taken as cut short and gives an empty program name
        // rather than a partial one.
        const DWORD length = GetModuleFileNameW(nullptr, program, 4096);
        arguments.emplace_back(program, length < 4096 ? length : 0);
    }
    // One block: the pointers, a null one, then each text with its NUL.
    const std::size_t table = (arguments.size() + 1) * sizeof(LPWSTR);
    // Example: arguments a and bc with 8-byte pointers need 3 pointers (24 bytes) then 2 + 3 units
    // (10 bytes), 34 bytes in all.
    std::size_t bytes = table;
    for (const std::u16string& argument : arguments) bytes += (argument.size() + 1) * sizeof(WCHAR);
    // LPTR zero-fills the block, which supplies the null pointer after the last argument, since
    // that slot is never written.
    auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, bytes));
    // On allocation failure *count is left as it was.
    if (block == nullptr) return nullptr;
    auto* pointers = reinterpret_cast<LPWSTR*>(block);
    // The texts start right after the pointer table, whose size keeps them 2-byte aligned.
    auto* text = reinterpret_cast<WCHAR*>(block + table);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        pointers[i] = text;
        text = std::copy(arguments[i].begin(), arguments[i].end(), text);
        *text++ = 0;
    }
    *count = static_cast<int>(arguments.size());
    // The pointer table is the block's start, so LocalFree on the result frees the texts too.
    return pointers;
}

}  // extern "C"

namespace platform {

// Returns a copy made under the lock, so the caller can read it while ShellExecuteW keeps
// recording.
std::vector<ShellExecution> shellExecutions() {
    std::lock_guard lock(shellMutex);
    return executions;
}

void clearShellExecutions() {
    std::lock_guard lock(shellMutex);
    executions.clear();
}

std::span<const Export> shell32Exports() {
    // Named entries are found by name; the last entry has no name and is found only by its
    // ordinal.
    static const Export table[] = {
        {"DragFinish", exportAddress(DragFinish)},
        {"DragQueryFileW", exportAddress(DragQueryFileW)},
        {"ILCreateFromPathW", exportAddress(ILCreateFromPathW)},
        {"ILFree", exportAddress(ILFree)},
        {"SHCreateStdEnumFmtEtc", exportAddress(SHCreateStdEnumFmtEtc)},
        {"SHGetSpecialFolderLocation", exportAddress(SHGetSpecialFolderLocation)},
        {"ShellExecuteW", exportAddress(ShellExecuteW)},
        {"Shell_NotifyIconW", exportAddress(Shell_NotifyIconW)},
        {"CommandLineToArgvW", exportAddress(CommandLineToArgvW)},
        // The file-data-object creator has no name, only its ordinal.
        {nullptr, exportAddress(SHCreateFileDataObject), kShellCreateFileDataObjectOrdinal},
    };
    return table;
}

}  // namespace platform
