// A hide ended by a signal at any moment leaves no temporary file, and the
// target is either its old self or the complete stego image. The real tool
// is started as a separate process on a large carrier and killed at several
// moments; once on this file system, where unnamed temporary files exist (so
// even SIGKILL leaves nothing), once with them withheld by a preloaded shim,
// as on a file system without them.

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "image/image.h"
#include "runtime/files.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using testing::TempDir;

enum class Moment {
    AtOnce,      // as soon as it runs: while it reads and decodes
    OutputOpen,  // once it holds a file open in the carrier's folder
    MidWrite,    // once that file holds a mebibyte
};

const char* nameOf(Moment moment) {
    switch (moment) {
    case Moment::AtOnce:
        return "at once";
    case Moment::OutputOpen:
        return "output open";
    case Moment::MidWrite:
        return "mid-write";
    }
    return "";
}

// The size of a file that process `pid` holds open in `folder`; -1 when it
// holds none (yet).
long long openOutputSize(pid_t pid, const std::string& folder) {
    std::error_code error;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        std::error_code linkError;
        const std::string target = std::filesystem::read_symlink(entry.path(), linkError).string();
        if (linkError || target.rfind(folder + "/", 0) != 0) continue;
        const std::string name = target.substr(folder.size() + 1);
        // The unnamed file shows as "#inode (deleted)", the named one by name.
        if (name.rfind(".stegdrop-", 0) != 0 && name.rfind('#', 0) != 0) continue;
        struct stat info {};
        if (stat(entry.path().c_str(), &info) == 0) return info.st_size;
    }
    return -1;
}

class InterruptedHide : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A carrier of noise, so that its PNG is large and slow to write.
        sTemplate = new TempDir;
        testing::savePng(testing::noiseImage(1600, 1600, 11), *sTemplate / "big.png");
        writeFile(*sTemplate / "secret.txt", std::string(200000, 's'));
        std::filesystem::copy(*sTemplate / "big.png", *sTemplate / "ref.png");
        ASSERT_EQ(runToEnd({"hide", *sTemplate / "ref.png", *sTemplate / "secret.txt"}), 0);
        sComplete = readFile(*sTemplate / "out-ref.png");
    }
    static void TearDownTestSuite() {
        delete sTemplate;
        sTemplate = nullptr;
    }

    static pid_t start(const std::vector<std::string>& args, bool withholdUnnamedFiles) {
        std::vector<std::string> all{STEGDROP_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        if (withholdUnnamedFiles) env.push_back(std::string("LD_PRELOAD=") + NO_TMPFILE_SHIM);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        posix_spawn(&pid, STEGDROP_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    static int runToEnd(const std::vector<std::string>& args) {
        int status = 0;
        waitpid(start(args, false), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Hides into a copy of the template folder, killing the tool with
    // `signal` at `moment`; returns the folder.
    void hideAndKill(const std::string& folder, int signal, Moment moment, bool withholdUnnamedFiles) {
        std::filesystem::create_directory(folder);
        std::filesystem::copy(*sTemplate / "big.png", folder + "/big.png");
        std::filesystem::copy(*sTemplate / "secret.txt", folder + "/secret.txt");
        writeFile(folder + "/out-big.png", "earlier output");
        const pid_t pid = start({"hide", folder + "/big.png", folder + "/secret.txt"}, withholdUnnamedFiles);
        ASSERT_GT(pid, 0);
        const long long wanted = moment == Moment::MidWrite ? 1 << 20 : 0;
        int status = 0;
        bool ended = false;
        if (moment != Moment::AtOnce) {
            // Polls until the moment comes or the tool ends by itself.
            while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && openOutputSize(pid, folder) < wanted)
                usleep(200);
        }
        if (!ended) {
            kill(pid, signal);
            waitpid(pid, &status, 0);
        }
    }

    static inline TempDir* sTemplate = nullptr;
    static inline std::string sComplete;
    TempDir dir;
};

// What the folder must hold afterwards: the inputs, and the target either as
// it was or complete; nothing else.
void expectOldOrComplete(const std::string& folder, const std::string& complete, const std::string& label) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"big.png", "out-big.png", "secret.txt"})) << label;
    const std::string target = readFile(folder + "/out-big.png");
    EXPECT_TRUE(target == "earlier output" || target == complete)
        << label << ": a target of " << target.size() << " bytes";
}

TEST_F(InterruptedHide, LeavesNoTemporaryFileAndTheTargetOldOrComplete) {
    int run = 0;
    for (bool withheld : {false, true}) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
            // SIGKILL cannot be caught: only an unnamed file escapes it.
            if (withheld && signal == SIGKILL) continue;
            for (Moment moment : {Moment::AtOnce, Moment::OutputOpen, Moment::MidWrite}) {
                const std::string folder = dir / ("run" + std::to_string(run++));
                hideAndKill(folder, signal, moment, withheld);
                expectOldOrComplete(folder, sComplete,
                                    std::string(withheld ? "named temporary file, " : "unnamed file, ") +
                                        strsignal(signal) + ", " + nameOf(moment));
            }
        }
    }
}

}  // namespace
}  // namespace stegdrop
