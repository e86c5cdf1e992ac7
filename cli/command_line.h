#pragma once
// The stegdrop command-line tool: the same engine as the window, for scripts.

#include <ostream>
#include <string>
#include <vector>

namespace stegdrop {

// Exit codes of the tool.
enum ExitCode : int {
    kExitSuccess = 0,    // the job succeeded / "payload"
    kExitFailure = 1,    // the job reported a failure / "no payload"
    kExitUsage = 2,      // the command line is wrong, or an input file missing or unreadable
    kExitException = 3,  // an error the window would show in its error box
};

// Runs the tool on args (without the program name), writing to out and err.
// `errIsTerminal`: err is a terminal, where --progress draws its bar.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   bool errIsTerminal = false);

}  // namespace stegdrop
