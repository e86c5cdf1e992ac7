// The paths of a file manager's text/uri-list.

#include <gtest/gtest.h>

#include "platform/x11/uri_list.h"

namespace {

using namespace platform;

TEST(UriList, GivesTheLocalPathsInOrderPercentDecoded) {
    struct Case {
        const char* list;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"file:///tmp/a.png\r\nfile:///tmp/b.txt\r\n", {"/tmp/a.png", "/tmp/b.txt"}},
        {"file:///home/me/Gr%C3%BC%C3%9Fe%20aus%20K%C3%B6ln.txt", {"/home/me/Grüße aus Köln.txt"}},
        {"file://localhost/srv/x%2", {"/srv/x%2"}},  // a cut escape stays as it is
        {"# a comment\nhttp://example.com/a.png\nfile:///c\n\n", {"/c"}},
        {"file://elsewhere.invalid/d\nfile:relative\n", {}},
        // A NUL would cut one path in two in the drop's list: the entry goes.
        {"file:///tmp/a.png%00/tmp/s.txt\r\nfile:///tmp/b.png\r\n", {"/tmp/b.png"}},
        {"file:///tmp/x%00", {}},
        {"file:///tmp/D%E9p%F4t/new%0Aline.txt", {"/tmp/D\xE9p\xF4t/new\nline.txt"}},  // other bytes are names' own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(x11::pathsOfUriList(c.list), c.paths);
    }
}

}  // namespace
