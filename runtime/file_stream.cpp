#include "runtime/file_stream.h"

#ifdef _WIN32
#include <string>

#include "runtime/utf16.h"
#endif

namespace stegdrop {

std::FILE* openFileStream(const std::string& path, const char* mode) {
#ifdef _WIN32
    // Mode letters are ASCII, so they widen unit by unit.
    std::u16string widePath = utf8ToUtf16(path);
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(reinterpret_cast<const wchar_t*>(widePath.c_str()), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

}  // namespace stegdrop
