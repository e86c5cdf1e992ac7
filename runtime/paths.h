#pragma once
// Path helpers. Paths are UTF-8 text and split only where the platform's own
// file system splits them: on Windows at "\" and "/", here at "/" alone,
// where "\" is an ordinary character of a file name ("..\x.png" is one name).

#include <string>
#include <string_view>

namespace stegdrop {

// The characters that end a path component, and the one put between a folder
// and a name when joining: the one place that differs between Windows and
// this platform.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "\\/";
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr std::string_view kPathSeparators = "/";
inline constexpr char kPathSeparator = '/';
#endif

// Everything after the last separator (the whole path when there is none).
std::string_view lastComponent(std::string_view path);

// Everything before the last separator; empty when there is none, and empty
// for a file in the root folder ("/x.png").
std::string_view folderOf(std::string_view path);

// The extension of the final component, with its dot: the text from the last
// "." of that component that is not the component's first
// character, not the path's last character and not directly followed by
// another "."; otherwise empty. "a/photo.PNG" -> ".PNG", "a/.png" -> "".
std::string_view extensionOf(std::string_view path);

// The final component without its extension.
std::string_view stemOf(std::string_view path);

// folder + separator + name; a folder that already ends in a separator (a
// root) is not given a second one.
std::string joinPath(std::string_view folder, std::string_view name);

// The path of a file called `name` in the same folder as `path`:
// "/d/photo.png" + "out-photo.png" -> "/d/out-photo.png", "/x.png" ->
// "/out-x.png", and a bare "x.png" -> "out-x.png" (the current folder).
std::string siblingPath(std::string_view path, std::string_view name);

}  // namespace stegdrop
