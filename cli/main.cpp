#include <iostream>

#include "cli/command_line.h"
#include "runtime/diagnostics.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#endif

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "runtime/utf16.h"
#endif

namespace {

// Standard error is where --progress draws, when it is a terminal.
bool standardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

int runTool(const std::vector<std::string>& args) {
    // Standard output is for results; the PNG codec's diagnostics go beside them.
    stegdrop::setDiagnosticStream(stderr);
    return stegdrop::runCommandLine(args, std::cout, std::cerr, standardErrorIsTerminal());
}

}  // namespace

#ifdef _WIN32
// Windows hands the arguments over as UTF-16; inside they are UTF-8 like
// everywhere else. Output is the same bytes as on other systems: UTF-8 with
// bare line feeds, which the console shows as such in code page 65001.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::wstring_view arg(argv[i]);
        args.push_back(stegdrop::utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    return runTool(args);
}
#else
// A descriptor of the three standard ones that the caller closed would be
// handed to the next file opened, and results written to "standard output"
// would land in the stego image. Each closed one is taken by /dev/null,
// opened for reading only, so that writing there still fails as it should.
void holdClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int held = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (held != -1 && held != fd) {
            dup2(held, fd);
            close(held);
        }
    }
}

int main(int argc, char** argv) {
    holdClosedStandardDescriptors();
    // A reader that goes away (a closed pipe) makes the write fail with EPIPE,
    // which the tool reports with exit code 3, instead of ending it silently.
    std::signal(SIGPIPE, SIG_IGN);
    return runTool(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
