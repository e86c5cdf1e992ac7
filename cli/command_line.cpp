#include "cli/command_line.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <system_error>

#include "dispatch/dropped_files.h"
#include "dispatch/result_line.h"
#include "engine/app_key.h"
#include "engine/capacity.h"
#include "engine/operations.h"
#include "runtime/diagnostics.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/paths.h"
#include "runtime/printable.h"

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
    "  capacity IMAGE        how large a secret IMAGE can take, stored plain and enciphered\n"
    "  drop PATH...          do what dropping these paths on the window does\n"
    "\n"
    "options:\n"
    "  --key KEY             run as if the program file were named KEY: payloads are\n"
    "                        RC4-enciphered under KEY (without it they are stored plain)\n"
    "  --name NAME           capacity: for a secret file named NAME (default: a name of\n"
    "                        255 bytes, the longest most file systems allow)\n"
    "  --progress            hide, reveal, check, drop: a progress bar on standard error\n"
    "                        when it is a terminal\n"
    "  --help                show this text\n"
    "  --version             show the program's name and version\n"
    "\n"
    "exit status: 0 success (check: payload), 1 failure (check: no payload),\n"
    "             2 usage error or an input file missing or unreadable, 3 unexpected error\n";

// The longest file name most file systems allow, in bytes.
constexpr std::uint64_t kLongestCommonName = 255;

// The command line is wrong: one line, with a hint.
struct UsageError {
    std::string message;
};

// An input file is missing or cannot be read: the user's error, not a failure
// of the job.
struct InputError {
    std::string path;
    std::string problem;
};

// Everything the tool writes goes through here: each line with its control
// characters shown as \xHH, so that a stranger's file name cannot drive the
// terminal, and each remembered, so that a codec diagnostic that repeats a
// line already written is not written a second time.
class Console {
public:
    // Width of the progress line: what any terminal shows whole.
    static constexpr std::size_t kProgressWidth = 79;
    static constexpr int kBarCells = 24;
    static constexpr std::chrono::milliseconds kProgressInterval{200};

    Console(std::ostream& out, std::ostream& err) : mOut(out), mErr(err) {
        setDiagnosticSink([this](std::string_view line) { mDiagnostics.emplace_back(line); });
    }
    ~Console() { setDiagnosticSink(nullptr); }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // A result, on standard output, flushed at once.
    void result(std::string_view line) {
        clearProgress();
        write(shown(line) + '\n');
    }
    // Text written as it is (the usage text, the capacity table).
    void resultText(const std::string& text) {
        clearProgress();
        write(text);
    }
    void error(std::string_view line) {
        clearProgress();
        mErr << shown(line) << '\n' << std::flush;
    }

    // "[#####     ]  40% Hiding secret.txt in photo.png" on one line of
    // standard error, drawn over again a few times a second at most; a
    // result or an error clears it first.
    void progress(const std::string& task, double done) {
        const int percent = std::clamp(static_cast<int>(std::floor(done * 100.0)), 0, 100);
        const auto now = std::chrono::steady_clock::now();
        if (mProgressShown && (percent == mProgressPercent || now - mProgressAt < kProgressInterval)) return;
        mProgressPercent = percent;
        mProgressAt = now;
        const int cells = percent * kBarCells / 100;
        std::string line(1, '[');
        line.append(cells, '#');
        line.append(kBarCells - cells, ' ');
        line.append("] ");
        const std::string number = std::to_string(percent);
        line.append(3 - number.size(), ' ');
        line.append(number);
        line.append("% ");
        line.append(printable(task));
        if (line.size() > kProgressWidth) line.resize(kProgressWidth);
        mErr << '\r' << line << std::string(kProgressWidth - line.size(), ' ') << std::flush;
        mProgressShown = true;
    }
    void clearProgress() {
        if (!mProgressShown) return;
        mErr << '\r' << std::string(kProgressWidth, ' ') << '\r' << std::flush;
        mProgressShown = false;
    }

    // The codec's diagnostics that no line written so far already says.
    void writeUnsaidDiagnostics() {
        setDiagnosticSink(nullptr);
        for (const std::string& diagnostic : mDiagnostics) {
            const std::string line = printable(diagnostic);
            bool said = false;
            for (const std::string& written : mWritten) said = said || written.find(line) != std::string::npos;
            if (!said) error(diagnostic);
        }
        mDiagnostics.clear();
    }

    // False when standard output could not take what was written to it.
    bool outputWritten() {
        write({});
        return !mOut.fail();
    }
    // The system's error number for the first failed write, or 0.
    int writeError() const { return mWriteError; }

private:
    void write(const std::string& text) {
        errno = 0;
        mOut << text << std::flush;
        if (mOut.fail() && mWriteError == 0) mWriteError = errno;
    }

    const std::string& shown(std::string_view line) { return mWritten.emplace_back(printable(line)); }

    std::ostream& mOut;
    std::ostream& mErr;
    std::vector<std::string> mWritten;
    std::vector<std::string> mDiagnostics;
    int mWriteError = 0;
    bool mProgressShown = false;
    int mProgressPercent = -1;
    std::chrono::steady_clock::time_point mProgressAt{};
};

struct Invocation {
    std::string command;
    std::vector<std::string> operands;
    std::optional<std::string> key;
    std::optional<std::string> name;
    bool help = false;
    bool version = false;
    bool progress = false;
};

// The value of "--option VALUE" or "--option=VALUE" at args[i]; moves i past
// it. Empty values are refused.
std::string optionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view option) {
    const std::string& arg = args[i];
    std::string value;
    if (arg == option) {
        if (i + 1 == args.size()) throw UsageError{std::string(option) + " needs a value"};
        value = args[++i];
    } else {
        value = arg.substr(option.size() + 1);
    }
    if (value.empty()) throw UsageError{std::string(option) + " must not be empty"};
    return value;
}

bool isOption(const std::string& arg, std::string_view option) {
    return arg == option || arg.rfind(std::string(option) + "=", 0) == 0;
}

Invocation parse(const std::vector<std::string>& args) {
    Invocation call;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            call.help = true;
        } else if (!optionsEnded && arg == "--version") {
            call.version = true;
        } else if (!optionsEnded && arg == "--progress") {
            call.progress = true;
        } else if (!optionsEnded && isOption(arg, "--key")) {
            call.key = optionValue(args, i, "--key");
        } else if (!optionsEnded && isOption(arg, "--name")) {
            call.name = optionValue(args, i, "--name");
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option: " + arg};
        } else if (call.command.empty()) {
            call.command = arg;
        } else {
            call.operands.push_back(arg);
        }
    }
    if (call.name && call.command != "capacity") throw UsageError{"--name goes with capacity only"};
    return call;
}

void expectOperands(const Invocation& call, std::size_t count, const char* names) {
    if (call.operands.size() != count) throw UsageError{call.command + " takes " + names};
}

// Each input must be a file the operations can read.
void requireReadable(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (std::string problem = readProblem(path); !problem.empty()) throw InputError{path, problem};
}

// A dropped path need only exist: the window is handed folders too.
void requireExisting(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        std::error_code error;
        // Paths are UTF-8; as char8_t they mean that on Windows too, where a
        // plain string would be taken in the ANSI code page.
        if (!std::filesystem::exists(std::u8string(path.begin(), path.end()), error))
            throw InputError{path, error ? error.message() : "No such file or directory"};
    }
}

std::string capacityText(const std::string& path, const CarrierCapacity& carrier,
                         const std::optional<std::string>& name) {
    std::ostringstream out;
    auto line = [&](const char* label, const SecretCapacity& capacity) {
        out << "  " << label << capacity.largest() << " bytes (file size allows " << capacity.byFileSize
            << ", pixels allow " << capacity.byPixels << ")\n";
    };
    out << printable(path) << ": " << carrier.width << " x " << carrier.height << " pixels, " << carrier.fileSize
        << " bytes\n";
    if (name)
        out << "largest secret named " << printable(*name) << " (" << name->size() << " bytes):\n";
    else
        out << "largest secret, with a name of " << kLongestCommonName << " bytes:\n";
    line("plain:      ", carrier.plain);
    line("enciphered: ", carrier.enciphered);
    if (carrier.holdsPayload) out << "it already holds hidden data: a drop refuses it as a carrier\n";
    return out.str();
}

int run(const Invocation& call, Console& console, bool errIsTerminal) {
    const std::string key = call.key ? *call.key : std::string(kDefaultKey);
    // hide, reveal and check print each reported text.
    Reporter print = [&console](std::string_view text) { console.result(text); };
    // --progress draws only on a terminal; elsewhere nobody listens.
    const bool drawProgress = call.progress && errIsTerminal;
    DropProgress progress;
    if (drawProgress) progress = [&console](const std::string& task, double done) { console.progress(task, done); };
    auto taskProgress = [&](std::string task) -> Progress {
        if (!drawProgress) return {};
        return [&console, task = std::move(task)](double done) { console.progress(task, done); };
    };

    if (call.command == "hide") {
        expectOperands(call, 2, "CARRIER SECRET");
        requireReadable(call.operands);
        const std::string& carrier = call.operands[0];
        const std::string& secret = call.operands[1];
        return hideFile(carrier, secret, key, print, std::nullopt,
                        taskProgress("Hiding " + std::string(lastComponent(secret)) + " in " +
                                     std::string(lastComponent(carrier))))
                   ? kExitSuccess
                   : kExitFailure;
    }
    if (call.command == "reveal") {
        expectOperands(call, 1, "IMAGE");
        requireReadable(call.operands);
        const std::string& image = call.operands[0];
        return revealFile(image, key, print, taskProgress("Revealing " + std::string(lastComponent(image))))
                   ? kExitSuccess
                   : kExitFailure;
    }
    if (call.command == "check") {
        expectOperands(call, 1, "IMAGE");
        requireReadable(call.operands);
        const std::string& image = call.operands[0];
        bool found = isStegoImage(image, print, taskProgress("Checking " + std::string(lastComponent(image))));
        console.result(found ? "payload" : "no payload");
        return found ? kExitSuccess : kExitFailure;
    }
    if (call.command == "capacity") {
        expectOperands(call, 1, "IMAGE");
        requireReadable(call.operands);
        const std::string& path = call.operands[0];
        const std::uint64_t nameBytes = call.name ? call.name->size() : kLongestCommonName;
        try {
            console.resultText(capacityText(path, carrierCapacity(path, nameBytes), call.name));
            return kExitSuccess;
        } catch (const Error& e) {
            console.error("stegdrop: " + path + ": " + e.message());
            return kExitFailure;
        }
    }
    if (call.command == "drop") {
        if (call.operands.empty()) throw UsageError{"drop takes at least one PATH"};
        requireExisting(call.operands);
        // drop prints whole result lines, as the status bar shows them.
        std::string lastLine;
        setResultLineSink([&](const std::string& line) {
            console.result(line);
            lastLine = line;
        });
        struct SinkReset {
            ~SinkReset() { setResultLineSink(nullptr); }
        } reset;
        handleDroppedFiles(call.operands, key, progress);
        return lastLine.rfind(" Result: ", 0) == 0 ? kExitSuccess : kExitFailure;
    }
    throw UsageError{call.command.empty() ? "no command given" : "unknown command: " + call.command};
}

int runCommand(const std::vector<std::string>& args, Console& console, bool errIsTerminal) {
    try {
        Invocation call = parse(args);
        if (call.help) {
            console.resultText(kUsage);
            return kExitSuccess;
        }
        if (call.version) {
            console.result(std::string("stegdrop ") + STEGDROP_VERSION);
            return kExitSuccess;
        }
        return run(call, console, errIsTerminal);
    } catch (const UsageError& e) {
        console.error("stegdrop: " + e.message + " (see 'stegdrop --help')");
        return kExitUsage;
    } catch (const InputError& e) {
        console.error("stegdrop: " + e.path + ": " + e.problem);
        return kExitUsage;
    } catch (const std::exception& e) {
        console.error("Error: unhandled exception: " + describeError(e));
        return kExitException;
    }
}

}  // namespace

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    Console console(out, err);
    int code = runCommand(args, console, errIsTerminal);
    console.clearProgress();
    console.writeUnsaidDiagnostics();
    // Output that did not reach its reader is a failure of the tool, whatever
    // the job did.
    if (!console.outputWritten()) {
        const int error = console.writeError();
        console.error(std::string("stegdrop: cannot write to standard output") +
                      (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
        code = kExitException;
    }
    return code;
}

}  // namespace stegdrop
