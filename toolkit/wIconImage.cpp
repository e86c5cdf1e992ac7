/*
 * Loads one icon or cursor image from a module file's group resources, given a source of the form
 * "path,index" for icons or "path:index" for cursors; an empty path means the program's own file.
 * The module is opened as a data file only for the length of the load. A non-negative index picks
 * a group by enumeration order, and a negative one names the group id directly. The group
 * directory chooses the image that best fits the wanted size, its bytes become an HICON, and the
 * real size is read back. Every failure raises wIconImageError.
 */
#include "toolkit/wIconImage.h"

#include <string>
#include <variant>
#include <vector>

#include "toolkit/bindings.h"
#include "toolkit/wError.h"
#include "toolkit/winstr.h"

namespace toolkit {
using namespace api;

namespace {

// Passes an integer id where a resource name pointer is expected, as MAKEINTRESOURCE does.
LPCWSTR resourceId(ULONG_PTR id) { return reinterpret_cast<LPCWSTR>(id); }

// A module opened as a data file, freed when it goes.
struct DataModule {
    HMODULE handle;
    ~DataModule() {
        if (handle != nullptr) FreeLibrary(handle);
    }
};

// A resource name: an id or a string.
using ResourceName = std::variant<WORD, std::u16string>;

// Appends each group's name, as an id or a copied string, in the order the enumeration reports
// them. Returning TRUE continues the enumeration.
BOOL CALLBACK collectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
    auto& names = *reinterpret_cast<std::vector<ResourceName>*>(param);
    if (IS_INTRESOURCE(name))
        names.emplace_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    else
        names.emplace_back(std::u16string(name));
    return TRUE;
}

// The program's own file, for a source with an empty path.
std::u16string programFile() {
    // The buffer holds 32768 UTF-16 units and is resized to the length actually written. If the
    // call fails, the length is 0 and the path is empty.
    std::u16string path(32768, u'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

// The bytes of a resource, or null.
LPBYTE resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size) {
    const HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) return nullptr;
    const HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) return nullptr;
    if (size != nullptr) *size = SizeofResource(module, found);
    return static_cast<LPBYTE>(LockResource(loaded));
}

// The size of an icon's colour (or mask) bitmap.
SIZE iconSize(HICON icon, bool isIcon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return SIZE{0, 0};
    BITMAP bitmap{};
    SIZE size{0, 0};
    if (GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap) != 0) {
        size.cx = bitmap.bmWidth;
        // A monochrome icon's mask holds the AND and XOR halves.
        size.cy = info.hbmColor != nullptr || !isIcon ? bitmap.bmHeight : bitmap.bmHeight / 2;
    }
    // GetIconInfo hands over copies of the bitmaps.
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return size;
}

}  // namespace

std::shared_ptr<wIconImage> wIconImage::fromResource(const std::string& source, int width, int height) {
    // Splitting at the last separator lets paths that contain a drive colon or commas work. For
    // example, "C:\x.dll,2" splits into "C:\x.dll" and "2".
    const std::size_t separator = source.find_last_of(",:");
    if (separator == std::string::npos) throw wIconImageError();
    const bool isIcon = source[separator] == ',';
    int index = 0;
    try {
        std::size_t used = 0;
        index = std::stoi(source.substr(separator + 1), &used);
        // The whole remainder must be a number. For "1x", stoi reads 1 with used 1, not 2, so it
        // is rejected. Non-numbers and out-of-range values raise logic_errors, which are caught
        // below.
        if (used != source.size() - separator - 1) throw wIconImageError();
    } catch (const std::logic_error&) {
        throw wIconImageError();
    }
    const std::string path = source.substr(0, separator);
    const std::u16string file = path.empty() ? programFile() : winstr::toWide(path);

    // DataModule frees the library when it goes out of scope, including when one of the throws
    // below fires.
    const DataModule module{LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)};
    if (module.handle == nullptr) throw wIconImageError();
    const LPCWSTR groupType = isIcon ? RT_GROUP_ICON : RT_GROUP_CURSOR;

    ResourceName group;
    if (index >= 0) {
        std::vector<ResourceName> names;
        EnumResourceNamesW(module.handle, groupType, collectName, reinterpret_cast<LONG_PTR>(&names));
        // For example, ",0" takes the first group, while index 3 with only three groups fails.
        if (static_cast<std::size_t>(index) >= names.size()) throw wIconImageError();
        group = names[static_cast<std::size_t>(index)];
    } else {
        if (index < -0xFFFF) throw wIconImageError();
        // "-5" names group id 5. Values below -65535 would not fit a WORD and are rejected.
        group = static_cast<WORD>(-index);
    }
    // The string pointer points into group, so it stays valid only while group lives.
    const LPCWSTR groupName = std::holds_alternative<WORD>(group) ? resourceId(std::get<WORD>(group))
                                                                  : std::get<std::u16string>(group).c_str();

    const LPBYTE directory = resourceBytes(module.handle, groupName, groupType, nullptr);
    if (directory == nullptr) throw wIconImageError();
    // Negative wanted sizes are clamped to 0 before they reach the lookup and creation calls.
    const int wantedWidth = width < 0 ? 0 : width;
    const int wantedHeight = height < 0 ? 0 : height;
    const int imageId = LookupIconIdFromDirectoryEx(directory, isIcon, wantedWidth, wantedHeight, 0);
    if (imageId == 0) throw wIconImageError();
    DWORD size = 0;
    const LPBYTE bits =
        resourceBytes(module.handle, resourceId(static_cast<ULONG_PTR>(imageId)), isIcon ? RT_ICON : RT_CURSOR, &size);
    if (bits == nullptr) throw wIconImageError();
    const HICON handle = CreateIconFromResourceEx(bits, size, isIcon, 0x00030000, wantedWidth, wantedHeight, 0);
    if (handle == nullptr) throw wIconImageError();

    std::shared_ptr<wIconImage> image(new wIconImage);
    image->mHandle = handle;
    image->mDeletable = true;
    image->mIsIcon = isIcon;
    // The size is read back from the created icon, because the image the directory chose may
    // differ from the request.
    const SIZE actual = iconSize(handle, isIcon);
    image->mWidth = actual.cx;
    image->mHeight = actual.cy;
    return image;
}

wIconImage::~wIconImage() {
    // Only owned handles are released, with the destroy function that matches the kind recorded at
    // load.
    if (!mDeletable || mHandle == nullptr) return;
    if (mIsIcon)
        DestroyIcon(handle());
    else
        DestroyCursor(handle());
}

}  // namespace toolkit
