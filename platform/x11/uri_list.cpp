// The paths of a text/uri-list (RFC 2483): one URI a line, CR LF between
// lines, "#" lines are comments.

#include "platform/x11/uri_list.h"

#include <unistd.h>

namespace platform::x11 {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> pathsOfUriList(std::string_view list) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;  // comments are allowed in the list
        if (line.substr(0, 5) != "file:") continue;
        line.remove_prefix(5);
        // file:///path, or file://host/path for the local host.
        if (line.substr(0, 2) == "//") {
            line.remove_prefix(2);
            const std::size_t slash = line.find('/');
            if (slash == std::string_view::npos) continue;
            const std::string_view host = line.substr(0, slash);
            if (!host.empty() && host != "localhost") {
                char name[256] = {};
                if (gethostname(name, sizeof name - 1) != 0 || host != name) continue;
            }
            line.remove_prefix(slash);
        }
        if (line.empty() || line.front() != '/') continue;
        // No file name holds a NUL: "%00" would cut one path in two in the
        // drop's NUL-separated list, so such an entry is refused whole.
        std::string path = percentDecoded(line);
        if (path.find('\0') != std::string::npos) continue;
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace platform::x11
