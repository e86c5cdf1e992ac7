// ShellExecuteW's "open" on a desktop: the desktop's own opener (xdg-open)
// gets the target as its one argument, never through a shell, in a process
// of its own that the program does not wait for.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/x11/x11_display.h"

namespace platform::x11 {
namespace {

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        const std::string candidate = rest.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool X11Backend::openTarget(std::string_view file) {
    if (!onPath("xdg-open")) return false;
    const std::string target(file);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // The middle process leaves at once, so the opener is nobody's child
        // to wait for and never a zombie of ours.
        setsid();
        if (fork() == 0) {
            char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()), nullptr};
            execvp("xdg-open", argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform::x11
