#include "app/open_with.h"

#include <memory>

#include "runtime/utf16.h"
#include "toolkit/bindings.h"

namespace stegdrop {

namespace api = toolkit::api;

std::vector<std::string> pathsOnCommandLine(const char16_t* commandLine) {
    int count = 0;
    LPWSTR* arguments = api::CommandLineToArgvW(commandLine, &count);
    if (arguments == nullptr) return {};
    const std::unique_ptr<LPWSTR, decltype(api::LocalFree)> owned(arguments, api::LocalFree);
    std::vector<std::string> paths;
    // The first argument is the program itself.
    for (int i = 1; i < count; ++i) paths.push_back(utf16ToUtf8(arguments[i]));
    return paths;
}

std::vector<std::string> commandLinePaths() {
    toolkit::ensurePlatformBound();
    return pathsOnCommandLine(api::GetCommandLineW());
}

void dropWhenShown(MainWindow& window, std::vector<std::string> paths) {
    if (paths.empty()) return;
    toolkit::connect(*window.frame, kOpenWithMessage,
                     [&window, paths = std::move(paths)](toolkit::wEvent&) { workOnDrop(window, paths); });
    // Posted messages come before painting: paint first, so that the window
    // shows its texts while a long job runs.
    api::UpdateWindow(window.frame->handle());
    api::PostMessageW(window.frame->handle(), kOpenWithMessage, 0, 0);
}

}  // namespace stegdrop
