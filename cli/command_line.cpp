#include "cli/command_line.h"

#include <optional>

#include "dispatch/dropped_files.h"
#include "dispatch/result_line.h"
#include "engine/app_key.h"
#include "engine/operations.h"
#include "runtime/errors.h"

namespace stegdrop {
namespace {

constexpr const char* kUsage =
    "usage: stegdrop COMMAND ARGS... [--key KEY]\n"
    "\n"
    "Hides a file inside a PNG image and gets it back.\n"
    "\n"
    "commands:\n"
    "  hide CARRIER SECRET   hide SECRET in the PNG image CARRIER; writes out-CARRIER beside it\n"
    "  reveal IMAGE          write the file hidden in IMAGE as out-NAME beside it\n"
    "  check IMAGE           say whether IMAGE holds hidden data (payload / no payload)\n"
    "  drop PATH...          do what dropping these paths on the window does\n"
    "\n"
    "options:\n"
    "  --key KEY             run as if the program file were named KEY: payloads are\n"
    "                        RC4-enciphered under KEY (without it they are stored plain)\n"
    "  --help                show this text\n"
    "\n"
    "exit status: 0 success (check: payload), 1 failure (check: no payload),\n"
    "             2 usage error, 3 unexpected error\n";

struct UsageError {
    std::string message;
};

struct Invocation {
    std::string command;
    std::vector<std::string> operands;
    std::optional<std::string> key;
    bool help = false;
};

Invocation parse(const std::vector<std::string>& args) {
    Invocation call;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            call.help = true;
        } else if (!optionsEnded && (arg == "--key" || arg.rfind("--key=", 0) == 0)) {
            std::string key;
            if (arg == "--key") {
                if (i + 1 == args.size()) throw UsageError{"--key needs a value"};
                key = args[++i];
            } else {
                key = arg.substr(6);
            }
            if (key.empty()) throw UsageError{"the key must not be empty"};
            call.key = key;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option: " + arg};
        } else if (call.command.empty()) {
            call.command = arg;
        } else {
            call.operands.push_back(arg);
        }
    }
    return call;
}

void expectOperands(const Invocation& call, std::size_t count, const char* names) {
    if (call.operands.size() != count)
        throw UsageError{call.command + " takes " + names};
}

int run(const Invocation& call, std::ostream& out) {
    setAppKey(call.key ? *call.key : std::string(kDefaultKey));
    // hide, reveal and check print each reported text as it is.
    Reporter print = [&out](std::string_view text) { out << text << '\n' << std::flush; };

    if (call.command == "hide") {
        expectOperands(call, 2, "CARRIER SECRET");
        return hideFile(call.operands[0], call.operands[1], print) ? kExitSuccess : kExitFailure;
    }
    if (call.command == "reveal") {
        expectOperands(call, 1, "IMAGE");
        return revealFile(call.operands[0], print) ? kExitSuccess : kExitFailure;
    }
    if (call.command == "check") {
        expectOperands(call, 1, "IMAGE");
        bool found = isStegoImage(call.operands[0], print);
        out << (found ? "payload" : "no payload") << '\n';
        return found ? kExitSuccess : kExitFailure;
    }
    if (call.command == "drop") {
        if (call.operands.empty()) throw UsageError{"drop takes at least one PATH"};
        // drop prints whole result lines, as the status bar shows them.
        std::string lastLine;
        setResultLineSink([&](const std::string& line) {
            out << line << '\n' << std::flush;
            lastLine = line;
        });
        struct SinkReset {
            ~SinkReset() { setResultLineSink(nullptr); }
        } reset;
        handleDroppedFiles(call.operands);
        return lastLine.rfind(" Result: ", 0) == 0 ? kExitSuccess : kExitFailure;
    }
    throw UsageError{call.command.empty() ? "no command given" : "unknown command: " + call.command};
}

}  // namespace

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        Invocation call = parse(args);
        if (call.help) {
            out << kUsage;
            return kExitSuccess;
        }
        return run(call, out);
    } catch (const UsageError& e) {
        err << "stegdrop: " << e.message << "\n\n" << kUsage;
        return kExitUsage;
    } catch (const std::exception& e) {
        err << "Error: unhandled exception: " << describeError(e) << '\n';
        return kExitException;
    }
}

}  // namespace stegdrop
