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

#include <cstdlib>
#include <streambuf>
#include <string>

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
namespace {

// Lines for a console, each written whole with WriteConsoleW. The run-time
// library writes an unbuffered stream one byte at a time, and a console
// decodes each byte of a UTF-8 sequence alone: a name that is not ASCII
// would show as boxes.
class ConsoleLines : public std::streambuf {
public:
    explicit ConsoleLines(HANDLE console) : mConsole(console) {}
    ~ConsoleLines() override { writeLine(); }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        mLine += traits_type::to_char_type(c);
        if (c == '\n' && !writeLine()) return traits_type::eof();
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i)
            if (traits_type::eq_int_type(overflow(traits_type::to_int_type(text[i])), traits_type::eof())) return i;
        return count;
    }
    int sync() override { return writeLine() ? 0 : -1; }

private:
    bool writeLine() {
        if (mLine.empty()) return true;
        const std::u16string wide = stegdrop::utf8ToUtf16(mLine);
        mLine.clear();
        DWORD written = 0;
        return WriteConsoleW(mConsole, reinterpret_cast<const wchar_t*>(wide.data()), static_cast<DWORD>(wide.size()),
                             &written, nullptr) != 0;
    }

    HANDLE mConsole;
    std::string mLine;
};

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// The console's output code page as the tool found it (0: no console), put
// back when the tool ends, also by Ctrl-C, Ctrl-Break or closing the console.
UINT foundCodePage = 0;

void restoreCodePage() {
    if (foundCodePage != 0) SetConsoleOutputCP(foundCodePage);
}

BOOL WINAPI restoreCodePageOnSignal(DWORD) {
    restoreCodePage();
    return FALSE;  // then the other handlers, and the default that ends the process
}

// Standard output and error go to a console as whole lines of UTF-16; to a
// file or a pipe as the bytes the tool writes, UTF-8 with bare line feeds,
// the same as on other systems. Anything else written to the console in
// bytes (the C library's own streams) is UTF-8 too, in code page 65001.
void prepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    foundCodePage = GetConsoleOutputCP();
    if (foundCodePage != 0) {
        std::atexit(restoreCodePage);
        SetConsoleCtrlHandler(restoreCodePageOnSignal, TRUE);
        SetConsoleOutputCP(CP_UTF8);
    }
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // Kept to the end of the process: the streams use them until then.
    if (isConsole(output)) std::cout.rdbuf(new ConsoleLines(output));
    if (isConsole(error)) std::cerr.rdbuf(new ConsoleLines(error));
}

}  // namespace

// Windows hands the arguments over as UTF-16; inside they are UTF-8 like
// everywhere else.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::wstring_view arg(argv[i]);
        args.push_back(stegdrop::utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    prepareStandardStreams();
    const int code = runTool(args);
    std::cout.flush();
    std::cerr.flush();
    return code;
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
