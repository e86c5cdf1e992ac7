#include "runtime/paths.h"

namespace stegdrop {
namespace {

bool isSeparator(char c) { return kPathSeparators.find(c) != std::string_view::npos; }

// Index of the last separator, or npos.
std::size_t lastSeparator(std::string_view path) { return path.find_last_of(kPathSeparators); }

}  // namespace

std::string_view lastComponent(std::string_view path) {
    std::size_t sep = lastSeparator(path);
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string_view folderOf(std::string_view path) {
    std::size_t sep = lastSeparator(path);
    return sep == std::string_view::npos ? std::string_view{} : path.substr(0, sep);
}

std::string_view extensionOf(std::string_view path) {
    std::string_view name = lastComponent(path);
    // The extension starts at the last dot that does not open the component,
    // does not end the path and is not directly followed by another dot:
    // "a.png." -> ".png.", "a..png" -> ".png", ".png" -> "".
    for (std::size_t dot = name.size(); dot-- > 1;) {
        if (name[dot] != '.') continue;
        if (dot + 1 == name.size() || name[dot + 1] == '.') continue;
        return name.substr(dot);
    }
    return {};
}

std::string_view stemOf(std::string_view path) {
    std::string_view name = lastComponent(path);
    return name.substr(0, name.size() - extensionOf(path).size());
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (joined.empty() || !isSeparator(joined.back())) joined += kPathSeparator;
    joined += name;
    return joined;
}

std::string siblingPath(std::string_view path, std::string_view name) {
    if (lastSeparator(path) == std::string_view::npos) return std::string(name);
    return joinPath(folderOf(path), name);
}

}  // namespace stegdrop
