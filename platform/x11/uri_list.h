#pragma once
// What a file manager's drag carries: a text/uri-list.

#include <string>
#include <string_view>
#include <vector>

namespace platform::x11 {

// The local paths of the list's file: URIs (file:///path, or
// file://host/path naming this machine or localhost), percent-decoded into
// their bytes (UTF-8 names stay intact), in order. Other URIs are left out,
// and so is an entry that decodes to a NUL ("%00"), which no path can hold.
std::vector<std::string> pathsOfUriList(std::string_view list);

}  // namespace platform::x11
