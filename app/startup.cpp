#include "app/startup.h"

#include <exception>
#include <string>
#include <utility>

#include "app/hyperlink.h"
#include "app/open_with.h"
#include "dispatch/result_line.h"
#include "engine/app_key.h"
#include "runtime/errors.h"
#include "runtime/utf16.h"
#include "toolkit/bindings.h"
#include "toolkit/wApp.h"

namespace stegdrop {
namespace {

// An error that no handler turned into a result line ends the program: it is
// shown without an owner, with the default caption.
int failStartUp(const std::exception& error) {
    const std::u16string text = utf8ToUtf16("Error: unhandled exception: " + describeError(error));
    toolkit::api::MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK);
    return 1;
}

}  // namespace

std::string ownProgramPath() {
    std::u16string path(260, u'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // Without its file name the program would run under an empty key.
        if (length == 0) throw OSError("cannot read the program's own file name");
        // A full buffer may hold a cut path: try again with a larger one.
        if (length < path.size()) {
            path.resize(length);
#ifdef _WIN32
            // Started by a short 8.3 path ("HUNTER~1.EXE"), Windows names the
            // module by it; the key is the file's own, long, name. Links are
            // not resolved here: a link's name is the key.
            std::u16string longPath(32768, u'\0');
            const DWORD longLength =
                GetLongPathNameW(reinterpret_cast<LPCWSTR>(path.c_str()), reinterpret_cast<LPWSTR>(longPath.data()),
                                 static_cast<DWORD>(longPath.size()));
            if (longLength > 0 && longLength < longPath.size()) path = longPath.substr(0, longLength);
#endif
            return utf16ToUtf8(path);
        }
        path.resize(path.size() * 2);
    }
}

void startProgram(MainWindow& window, DropWork work) {
    // Every module that binds system functions by name does it first.
    toolkit::ensurePlatformBound();
    bindHyperlinkModule();

    setAppKey(keyFromProgramPath(ownProgramPath()));

    toolkit::app();
    buildMainWindow(window);
    applyProtectedTexts(window);
    connectMainWindowEvents(window, std::move(work));
    window.frame->center(toolkit::wCenterBoth);
    window.frame->show();
}

int runProgram(std::vector<std::string> openedPaths, DropWork work) {
    MainWindow window;
    int exitCode = 0;
    try {
        startProgram(window, std::move(work));
        dropWhenShown(window, std::move(openedPaths));
        toolkit::mainLoop();
    } catch (const std::exception& error) {
        exitCode = failStartUp(error);
    }
    // The drop under way stops at its next row; then the worker, the sink of
    // the result lines, goes.
    window.drops.reset();
    setResultLineSink(nullptr);
    return exitCode;
}

}  // namespace stegdrop
