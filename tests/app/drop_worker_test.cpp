// The program works on drops off the window's thread: run in-process on the
// headless backend with a drop's work that the test holds and lets go, the
// window answers meanwhile, shows what the work is doing and the busy
// cursor, takes more drops and does them in order, stops the work when it is
// closed, and shows an error that escaped the work in the toolkit's error
// box on its own thread. The last test closes the window during a real hide.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/startup.h"
#include "dispatch/result_line.h"
#include "engine/app_key.h"
#include "platform/headless/driver.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "tests/app/program_screen.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using namespace toolkit;
using testing::ProgramScreen;
namespace driver = platform::headless;

// Drops whose work waits until the test lets each go: a drop of a file "a"
// (the copy of the drop's data holds it as a full path) is "Hiding a", 40%
// done, then reports "Result: a". Waiting, it tells
// its progress every few milliseconds, as rows would, so a stop reaches it.
class HeldWork {
public:
    DropWork work() {
        return [this](const std::vector<std::string>& paths, const DropProgress& progress) {
            const std::string name = std::filesystem::path(paths.at(0)).filename().string();
            std::unique_lock lock(mMutex);
            mStarted.push_back(name);
            try {
                while (!mLetGo[name]) {
                    lock.unlock();
                    progress("Hiding " + name, 0.4);
                    lock.lock();
                    mChanged.wait_for(lock, std::chrono::milliseconds(5));
                }
            } catch (const Cancelled&) {
                mCancelled.push_back(name);
                throw;
            }
            lock.unlock();
            if (name == "error") throw ValueError("bad hidden data");
            report("Result: " + name);
        };
    }
    void letGo(const std::string& name) {
        std::lock_guard lock(mMutex);
        mLetGo[name] = true;
        mChanged.notify_all();
    }
    std::vector<std::string> started() {
        std::lock_guard lock(mMutex);
        return mStarted;
    }
    std::vector<std::string> cancelled() {
        std::lock_guard lock(mMutex);
        return mCancelled;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::map<std::string, bool> mLetGo;
    std::vector<std::string> mStarted, mCancelled;
};

class Worker : public ::testing::Test {
protected:
    void SetUp() override {
        setClockSource([] { return TimeOfDay{9, 5, 7}; });
        boxesBefore = driver::backend().messageBoxes().size();
    }
    void TearDown() override {
        setClockSource(nullptr);
        setAppKey(std::string(kDefaultKey));
    }

    int run(std::vector<testing::ProgramStep> steps, DropWork work) {
        return testing::runProgramWith([&] { return runProgram({}, std::move(work)); }, std::move(steps));
    }

    // Drops the paths on the text area and returns at once.
    static void drop(ProgramScreen& screen, const std::vector<std::string>& paths) {
        const POINT at = driver::centerOf(screen.text->handle());
        driver::dragEnter(platform::DragData{paths, ""}, at);
        EXPECT_EQ(driver::drop(at), static_cast<DWORD>(DROPEFFECT_COPY));
    }

    static bool lineIs(ProgramScreen& screen, const std::string& line) {
        return driver::pumpUntil([&] { return screen.statusLine() == line; });
    }

    static HCURSOR busyCursor() { return LoadCursorW(nullptr, IDC_APPSTARTING); }

    HeldWork held;
    std::size_t boxesBefore = 0;
};

// While the work is held, the loop goes on: the window is resized and laid
// out, the pointer over it shows the busy cursor and the status bar what is
// being done; the result line comes once the work ends, and the usual cursor.
TEST_F(Worker, TheWindowAnswersWhileADropIsWorkedOn) {
    int widthBefore = 0;
    EXPECT_EQ(
        run({[&](ProgramScreen& screen) {
                 drop(screen, {"a"});
                 EXPECT_TRUE(screen.busy());
                 EXPECT_TRUE(lineIs(screen, " Hiding a - 40%"));
                 driver::moveMouse(driver::centerOf(screen.text->handle()));
                 driver::pump();
                 EXPECT_EQ(driver::backend().cursor(), busyCursor());
                 widthBefore = screen.text->rectInParent().width;
                 RECT frame{};
                 GetWindowRect(screen.frame->handle(), &frame);
                 driver::resize(screen.frame->handle(), SIZE{frame.right - frame.left + 110, frame.bottom - frame.top});
             },
             [&](ProgramScreen& screen) {
                 EXPECT_EQ(screen.text->rectInParent().width, widthBefore + 110) << "laid out meanwhile";
                 EXPECT_EQ(held.started(), std::vector<std::string>{"a"});
                 EXPECT_TRUE(screen.busy()) << "still held";
                 held.letGo("a");
                 EXPECT_TRUE(screen.waitForDrops());
                 EXPECT_EQ(screen.statusLine(), " Result: a - 09:05:07");
                 EXPECT_NE(driver::backend().cursor(), busyCursor());
             }},
            held.work()),
        0);
}

// Drops made meanwhile are taken and done in order, each with its own result
// line; the progress says how many wait.
TEST_F(Worker, DropsMadeMeanwhileAreDoneInOrderEachWithItsLine) {
    EXPECT_EQ(run({[&](ProgramScreen& screen) {
                      drop(screen, {"a"});
                      EXPECT_TRUE(lineIs(screen, " Hiding a - 40%"));
                      drop(screen, {"b"});
                      drop(screen, {"c"});
                      EXPECT_TRUE(lineIs(screen, " Hiding a - 40%, 2 more waiting"));
                      held.letGo("a");
                      EXPECT_TRUE(lineIs(screen, " Result: a - 09:05:07"));
                      EXPECT_TRUE(screen.busy());
                      held.letGo("c");
                      held.letGo("b");
                      EXPECT_TRUE(screen.waitForDrops());
                      EXPECT_EQ(screen.statusLine(), " Result: c - 09:05:07");
                  }},
                  held.work()),
              0);
    EXPECT_EQ(held.started(), (std::vector<std::string>{"a", "b", "c"}));
}

// Closing the window stops the drop under way at its next row and forgets
// those waiting; the program ends with exit code 0.
TEST_F(Worker, ClosingTheWindowStopsTheWorkAndEndsTheProgram) {
    EXPECT_EQ(run({[&](ProgramScreen& screen) {
                      drop(screen, {"a"});
                      drop(screen, {"b"});
                      EXPECT_TRUE(lineIs(screen, " Hiding a - 40%, 1 more waiting"));
                  }},
                  held.work()),
              0);
    EXPECT_EQ(held.started(), std::vector<std::string>{"a"});
    EXPECT_EQ(held.cancelled(), std::vector<std::string>{"a"});
}

// An error that escapes the work is shown in the toolkit's error box, owned
// by the frame and shown on the window's own thread; the line that stood
// before stays, and the next drop is done as usual.
TEST_F(Worker, AnErrorOfTheWorkEndsInTheErrorBoxOnTheWindowsThread) {
    HWND frame = nullptr;
    EXPECT_EQ(run({[&](ProgramScreen& screen) {
                      frame = screen.frame->handle();
                      held.letGo("a");
                      held.letGo("error");
                      drop(screen, {"a"});
                      EXPECT_TRUE(screen.waitForDrops());
                      drop(screen, {"error"});
                      EXPECT_TRUE(screen.waitForDrops());
                      EXPECT_EQ(screen.statusLine(), " Result: a - 09:05:07");
                      held.letGo("b");
                      drop(screen, {"b"});
                      EXPECT_TRUE(screen.waitForDrops());
                      EXPECT_EQ(screen.statusLine(), " Result: b - 09:05:07");
                  }},
                  held.work()),
              0);
    const auto& boxes = driver::backend().messageBoxes();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().caption, u"Error: unhandled exception");
    EXPECT_EQ(boxes.back().text, u"bad hidden data [ValueError]");
    EXPECT_EQ(boxes.back().type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(boxes.back().owner, frame);
    EXPECT_EQ(boxes.back().thread, std::this_thread::get_id());
}

// A real hide, closed while it works: nothing is written, no temporary file
// is left, the inputs and an earlier output are as they were.
TEST_F(Worker, ClosingDuringARealHideLeavesTheFilesAsTheyWere) {
    testing::TempDir dir;
    const std::string carrier = testing::savePng(testing::noiseImage(1500, 1500), dir / "photo.png");
    const std::string secret = dir.write("secret.txt", "meet me at noon");
    const std::string earlier = dir.write("out-photo.png", "an earlier output");
    const std::string carrierBytes = readFile(carrier);
    bool working = false;
    EXPECT_EQ(testing::runProgramWith([] { return runProgram({}); }, {[&](ProgramScreen& screen) {
                                          drop(screen, {secret, carrier});
                                          working = screen.busy();
                                      }}),
              0);
    EXPECT_TRUE(working);
    EXPECT_EQ(readFile(earlier), "an earlier output");
    EXPECT_EQ(readFile(carrier), carrierBytes);
    EXPECT_EQ(readFile(secret), "meet me at noon");
    EXPECT_EQ(dir.entryCount(), 3u);
}

}  // namespace
}  // namespace stegdrop
