// The key is the program's own file name: copies of this test program under
// other names are started as separate processes, each dropping files on its
// window as a user would, and they answer each other's stego images as the
// real program's copies would.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "engine/app_key.h"
#include "platform/headless/driver.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "tests/app/program_screen.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

namespace driver = platform::headless;

constexpr const char* kDropVariable = "STEGDROP_TEST_DROP";      // paths, one a line
constexpr const char* kReportVariable = "STEGDROP_TEST_REPORT";  // where the copy writes back

// The copy's side: runs the program, drops the given paths on the
// instruction text area (none: no drop), and writes its key and the status
// line to the report file.
TEST(ProgramCopy, DropsThePathsItIsGiven) {
    const char* drop = std::getenv(kDropVariable);
    const char* report = std::getenv(kReportVariable);
    if (drop == nullptr || report == nullptr) GTEST_SKIP() << "run only as a copy started by the tests below";
    std::vector<std::string> paths;
    std::istringstream lines(drop);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) paths.push_back(line);

    setClockSource([] { return TimeOfDay{10, 0, 0}; });
    std::string status;
    const int exitCode = testing::runProgramWith([] { return runProgram({}); }, {[&](testing::ProgramScreen& screen) {
                                                     if (!paths.empty()) {
                                                         const POINT at = driver::centerOf(screen.text->handle());
                                                         driver::dragEnter(platform::DragData{paths, ""}, at);
                                                         driver::drop(at);
                                                         EXPECT_TRUE(screen.waitForDrops());
                                                     }
                                                     status = screen.statusLine();
                                                 }});
    EXPECT_EQ(exitCode, 0);
    std::ofstream(report) << appKey() << '\n' << status;
}

struct CopyResult {
    std::string key;
    std::string status;
};

class ProgramUnderAnotherName : public ::testing::Test {
protected:
    // A copy of this program named `name` in the temporary folder.
    std::string copyNamed(const std::string& name) {
        const std::string path = dir / name;
        std::filesystem::copy_file("/proc/self/exe", path);
        return path;
    }

    CopyResult runCopy(const std::string& program, const std::vector<std::string>& paths) {
        std::string joined;
        for (const std::string& path : paths) joined += path + "\n";
        const std::string report = dir / "report.txt";
        std::filesystem::remove(report);
        setenv(kDropVariable, joined.c_str(), 1);
        setenv(kReportVariable, report.c_str(), 1);
        const std::string command =
            "'" + program + "' --gtest_filter=ProgramCopy.DropsThePathsItIsGiven >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        unsetenv(kDropVariable);
        unsetenv(kReportVariable);
        EXPECT_EQ(status, 0) << command;
        CopyResult result;
        std::ifstream in(report);
        std::getline(in, result.key);
        std::getline(in, result.status);
        return result;
    }

    testing::TempDir dir;
};

TEST_F(ProgramUnderAnotherName, HidesWhatOnlyACopyOfTheSameNameReveals) {
    std::filesystem::create_directory(dir / "files");
    const std::string carrier = testing::savePng(testing::noiseImage(64, 64), dir / "files/box.png");
    const std::string secretBytes = "the key is the file name\n";
    const std::string secret = dir.write("files/secret.txt", secretBytes);
    const std::string stego = dir / "files/out-box.png";
    const std::string revealed = dir / "files/out-secret.txt";

    const std::string tool = copyNamed("tool");
    const std::string plain = copyNamed("Webbzes_Fjnrwtleqgrlb");

    const CopyResult hidden = runCopy(tool, {secret, carrier});
    EXPECT_EQ(hidden.key, "tool");
    EXPECT_EQ(hidden.status, " Result: out-box.png - 10:00:00");
    ASSERT_TRUE(fileExists(stego));
    std::filesystem::remove(secret);

    const CopyResult refused = runCopy(plain, {stego});
    EXPECT_EQ(refused.key, "Webbzes_Fjnrwtleqgrlb");
    EXPECT_EQ(refused.status, " Did you forget your key? - 10:00:00");
    EXPECT_FALSE(fileExists(revealed));

    const CopyResult answered = runCopy(tool, {stego});
    EXPECT_EQ(answered.status, " Result: out-secret.txt - 10:00:00");
    ASSERT_TRUE(fileExists(revealed));
    EXPECT_EQ(readFile(revealed), secretBytes);
}

// The key is the name the program was started under: a copy's, a hard
// link's, and a symbolic link's own name, not the name of the file it points
// to. What the symbolic link hides is enciphered: the default-named program
// it points to cannot read it.
TEST_F(ProgramUnderAnotherName, CopiesAndLinksRunUnderTheirOwnNames) {
    const std::string plain = copyNamed("Webbzes_Fjnrwtleqgrlb");
    for (const char* folder : {"copy", "hard", "symbolic"}) std::filesystem::create_directory(dir / folder);
    std::filesystem::copy_file(plain, dir / "copy/Hunter2");
    std::filesystem::create_hard_link(plain, dir / "hard/Hunter2");
    std::filesystem::create_symlink(plain, dir / "symbolic/Hunter2");
    for (const char* program : {"copy/Hunter2", "hard/Hunter2", "symbolic/Hunter2"})
        EXPECT_EQ(runCopy(dir / program, {}).key, "Hunter2") << program;
    EXPECT_EQ(runCopy(plain, {}).key, "Webbzes_Fjnrwtleqgrlb");

    const std::string carrier = testing::savePng(testing::noiseImage(64, 64), dir / "box.png");
    const std::string secret = dir.write("secret.txt", "not plain");
    EXPECT_EQ(runCopy(dir / "symbolic/Hunter2", {secret, carrier}).status, " Result: out-box.png - 10:00:00");
    EXPECT_EQ(runCopy(plain, {dir / "out-box.png"}).status, " Did you forget your key? - 10:00:00");
    EXPECT_EQ(runCopy(dir / "hard/Hunter2", {dir / "out-box.png"}).status, " Result: out-secret.txt - 10:00:00");
}

TEST_F(ProgramUnderAnotherName, OnlyTheLastDotStartsTheExtension) {
    EXPECT_EQ(runCopy(copyNamed("a.b.exe"), {}).key, "a.b");
}

}  // namespace
}  // namespace stegdrop
