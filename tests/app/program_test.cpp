// The finished program, run in-process on the headless backend and driven as
// a user drives it: the deciphered texts, drops onto the instruction text
// area and beside it, the layout on resizing, and the links.
//
// This test program's own file name is its key, so the program runs here
// under a key that is not the default one.

#include <filesystem>
#include <atomic>
#include <map>
#include <ostream>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/open_with.h"
#include "app/startup.h"
#include "dispatch/result_line.h"
#include "engine/app_key.h"
#include "engine/embedding.h"
#include "engine/payload.h"
#include "engine/operations.h"
#include "platform/headless/driver.h"
#include "platform/shell32/shell32.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "tests/app/program_screen.h"
#include "tests/app/window_texts.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using namespace toolkit;
using testing::ProgramScreen;
namespace driver = platform::headless;

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        setClockSource([] { return TimeOfDay{9, 5, 7}; });
        platform::clearShellExecutions();
        messageBoxesBefore = driver::backend().messageBoxes().size();
    }
    void TearDown() override {
        setClockSource(nullptr);
        setAppKey(std::string(kDefaultKey));
        EXPECT_EQ(driver::backend().messageBoxes().size(), messageBoxesBefore) << "no error box expected";
    }

    // Runs the program as if started with `openedPaths` on its command line.
    int run(std::vector<testing::ProgramStep> steps, std::vector<std::string> openedPaths = {}) {
        return testing::runProgramWith([&] { return runProgram(std::move(openedPaths)); }, std::move(steps));
    }

    // A 64 x 64 carrier of noise and a small secret, in the temporary folder.
    void makeFiles() {
        carrier = testing::savePng(testing::noiseImage(64, 64), dir / "box.png");
        secretBytes = std::string("meet me at the old mill\0at noon\n", 32);
        secret = dir.write("secret.txt", secretBytes);
    }

    // Drops the files on a window of the program and waits until the
    // program has worked on them.
    static DWORD dropOn(HWND window, const std::vector<std::string>& files, DWORD* enterEffect = nullptr) {
        const POINT at = driver::centerOf(window);
        const DWORD entered = driver::dragEnter(platform::DragData{files, ""}, at);
        if (enterEffect) *enterEffect = entered;
        const DWORD effect = driver::drop(at);
        EXPECT_TRUE(testing::findProgramScreen().waitForDrops());
        return effect;
    }

    testing::TempDir dir;
    std::string carrier, secret, secretBytes;
    std::size_t messageBoxesBefore = 0;
};

TEST_F(Program, ShowsTheDecipheredTextsCentredAndRunsUnderItsOwnFileName) {
    bool checked = false;
    EXPECT_EQ(run({[&](ProgramScreen& screen) {
                  EXPECT_EQ(screen.frame->text(), "stegdrop - hide a file in a PNG image (Ver " STEGDROP_VERSION ")");
                  EXPECT_EQ(screen.homeLink->text(), "stegdrop.example");
                  EXPECT_EQ(screen.homeLink->mUrl, "https://stegdrop.example/");
                  EXPECT_EQ(screen.supportLink->text(), "support@stegdrop.example");
                  EXPECT_EQ(screen.supportLink->mUrl, "mailto:support@stegdrop.example");
                  EXPECT_EQ(screen.label->text(), " Go home:");
                  std::string shown = screen.text->value();
                  std::erase(shown, '\r');  // a rich edit control reads back CR LF
                  EXPECT_EQ(shown, std::string(kInstructionText));
                  EXPECT_TRUE(screen.text->mRich);
                  EXPECT_EQ(SendMessageW(screen.text->handle(), EM_GETMARGINS, 0, 0), MAKELONG(10, 10));
                  EXPECT_EQ(screen.text->mFont->mPointSize, 12.0);
                  EXPECT_EQ(screen.label->mFont->mPointSize, 9.5);
                  ASSERT_NE(screen.frame->mIcon, nullptr) << "the icon from the program's resources";
                  EXPECT_EQ(SendMessageW(screen.frame->handle(), WM_GETICON, ICON_SMALL, 0),
                            reinterpret_cast<LRESULT>(screen.frame->mIcon->handle()));
                  EXPECT_EQ(screen.statusLine(), "") << "empty until the first drop";
                  EXPECT_TRUE(IsWindowVisible(screen.frame->handle()));
                  EXPECT_EQ(GetWindowLongW(screen.frame->handle(), GWL_STYLE) & WS_OVERLAPPEDWINDOW,
                            static_cast<LONG>(WS_OVERLAPPEDWINDOW));
                  EXPECT_TRUE(GetWindowLongW(screen.frame->handle(), GWL_EXSTYLE) & WS_EX_COMPOSITED);
                  EXPECT_EQ(screen.panel->mBackgroundColor, static_cast<wColor>(GetSysColor(COLOR_BTNFACE)));
                  // 410 pixels wide, or as wide as the row needs: with the
                  // headless fonts (bold a pixel wider a character) the row
                  // needs more, and the frame is just that wide: the support
                  // link has the width of its text in its hover font.
                  RECT frame{};
                  GetWindowRect(screen.frame->handle(), &frame);
                  const int width = frame.right - frame.left;
                  EXPECT_GT(width, 410);
                  EXPECT_EQ(screen.supportLink->rectInParent().width,
                            screen.supportLink->bestSizeIn(screen.supportLink->mHoverFont.get()).width);
                  EXPECT_EQ(frame.bottom - frame.top, 320);
                  EXPECT_EQ(frame.left, (1920 - width) / 2);
                  EXPECT_EQ(frame.top, (1080 - 320) / 2);
                  EXPECT_EQ(appKey(), "app_tests");
                  checked = true;
              }}),
              0);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(app().mTopLevelWindowTable.empty()) << "closing the frame ends the program";
}

// Every text of the row shows whole in every font it is drawn with: the
// label and the links sized in the fonts set after they were made, each
// link wide enough for its bold hover font. desktop.window_texts checks the
// same on the X11 backend's fonts, and the Windows tests under wine.
TEST_F(Program, EveryTextOfTheRowShowsWholeInEachOfItsFonts) {
    EXPECT_EQ(run({[&](ProgramScreen& screen) {
                  for (const testing::TextFit& fit :
                       testing::rowTextFits(*screen.label, *screen.homeLink, *screen.supportLink))
                      EXPECT_TRUE(fit.whole()) << testing::describe(fit);
              }}),
              0);
}

TEST_F(Program, TwoDroppedFilesAreHiddenAndTheStegoImageGivesTheFileBack) {
    makeFiles();
    const std::string stego = dir / "out-box.png";
    DWORD enterEffect = 0;
    EXPECT_EQ(run({
                  [&](ProgramScreen& screen) {
                      EXPECT_EQ(dropOn(screen.text->handle(), {secret, carrier}, &enterEffect), DROPEFFECT_COPY);
                      EXPECT_EQ(enterEffect, DROPEFFECT_COPY);
                      EXPECT_TRUE(fileExists(stego));
                      EXPECT_EQ(screen.statusLine(), " Result: out-box.png - 09:05:07");
                  },
                  [&](ProgramScreen& screen) {
                      std::filesystem::remove(secret);
                      dropOn(screen.text->handle(), {stego});
                      EXPECT_EQ(screen.statusLine(), " Result: out-secret.txt - 09:05:07");
                  },
              }),
              0);
    ASSERT_TRUE(fileExists(dir / "out-secret.txt"));
    EXPECT_EQ(readFile(dir / "out-secret.txt"), secretBytes);
}

TEST_F(Program, ThreeFilesGetTheTooManyLineAndNothingIsWritten) {
    makeFiles();
    const std::string third = dir.write("third.txt", "3");
    EXPECT_EQ(run({[&](ProgramScreen& screen) {
                  dropOn(screen.text->handle(), {carrier, secret, third});
                  EXPECT_EQ(screen.statusLine(),
                            " Too many files, 2 files for encoding, 1 file for decoding - 09:05:07");
              }}),
              0);
    EXPECT_EQ(dir.entryCount(), 3u);
}

TEST_F(Program, OnlyTheTextAreaTakesDrops) {
    makeFiles();
    EXPECT_EQ(run({[&](ProgramScreen& screen) {
                  for (HWND elsewhere : {screen.label->handle(), screen.homeLink->handle(),
                                         screen.supportLink->handle(), screen.statusBar->handle()}) {
                      DWORD enterEffect = 99;
                      EXPECT_EQ(dropOn(elsewhere, {secret, carrier}, &enterEffect), DROPEFFECT_NONE);
                      EXPECT_EQ(enterEffect, DROPEFFECT_NONE);
                  }
                  EXPECT_EQ(screen.statusLine(), "");
              }}),
              0);
    EXPECT_FALSE(fileExists(dir / "out-box.png"));
}

TEST_F(Program, DraggedTextIsAcceptedAndItsDropDoesNothing) {
    EXPECT_EQ(run({[&](ProgramScreen& screen) {
                  const POINT at = driver::centerOf(screen.text->handle());
                  EXPECT_EQ(driver::dragEnter(platform::DragData{{}, "just words"}, at), DROPEFFECT_COPY);
                  EXPECT_EQ(driver::drop(at), DROPEFFECT_COPY);
                  EXPECT_EQ(screen.statusLine(), "");
              }}),
              0);
}

// What a person sees after the program handled some paths: the result line,
// every file of the folder with its bytes, and the error boxes' texts.
struct Outcome {
    std::string statusLine;
    std::map<std::string, std::string> files;
    std::vector<std::u16string> errorBoxes;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << "status \"" << outcome.statusLine << "\", files:";
    for (const auto& [name, bytes] : outcome.files) out << ' ' << name << " (" << bytes.size() << " bytes)";
    return out << ", " << outcome.errorBoxes.size() << " error boxes";
}

// "Open with": started with paths, the program does exactly what one drop of
// those paths on its text area does, once its window is on the screen. Each
// case runs the program twice on the same files, first dropping the paths,
// then started with them, and requires the same outcome.
TEST_F(Program, StartedWithPathsItHandlesThemAsOneDropOnceTheWindowIsShown) {
    makeFiles();
    const std::string spaced = dir.write("Grüße und Küsse.txt", "bis bald");
    const std::string third = dir.write("third.txt", "3");
    Image image = testing::noiseImage(32, 32);
    embedPayload(image, std::string(kPlainMarker) + "no separator" + std::string(kEndMarker));
    const std::string odd = testing::savePng(std::move(image), dir / "odd.png");

    struct Case {
        const char* what;
        std::vector<std::string> paths;
        const char* writes;  // the file the job writes, or null
    };
    const Case cases[] = {
        {"an image and a file", {secret, carrier}, "out-box.png"},
        {"a name with blanks and accents", {carrier, spaced}, "out-box.png"},
        {"one file that is no image", {spaced}, nullptr},
        {"three files", {carrier, secret, third}, nullptr},
        {"an image whose payload escapes as an error", {odd}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto handle = [&](bool openWith) {
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                if (entry.path().filename().string().starts_with("out-")) std::filesystem::remove(entry.path());
            const std::size_t boxesBefore = driver::backend().messageBoxes().size();
            // The clock is read by the worker, when a line is made.
            std::atomic<int> reports = 0;
            setClockSource([&] {
                ++reports;
                return TimeOfDay{9, 5, 7};
            });
            Outcome outcome;
            EXPECT_EQ(run({[&](ProgramScreen& screen) {
                               // The window is on the screen before anything is handled.
                               EXPECT_TRUE(IsWindowVisible(screen.frame->handle()));
                               if (!openWith) dropOn(screen.text->handle(), c.paths);
                               EXPECT_TRUE(screen.waitForDrops());
                           },
                           // A second wait of the loop: nothing more happens.
                           [&](ProgramScreen& screen) { outcome.statusLine = screen.statusLine(); }},
                          openWith ? c.paths : std::vector<std::string>{}),
                      0);
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                outcome.files[entry.path().filename().string()] = readFile(entry.path().string());
            const auto& boxes = driver::backend().messageBoxes();
            for (std::size_t i = boxesBefore; i < boxes.size(); ++i) outcome.errorBoxes.push_back(boxes[i].text);
            EXPECT_LE(reports, 1) << "one drop, one result line";
            return outcome;
        };
        const Outcome dropped = handle(false);
        const Outcome opened = handle(true);
        EXPECT_EQ(opened, dropped);
        EXPECT_TRUE(!dropped.statusLine.empty() || !dropped.errorBoxes.empty()) << "every case has an outcome";
        EXPECT_EQ(dropped.files.size(), 5u + (c.writes != nullptr ? 1 : 0));
        if (c.writes != nullptr) {
            EXPECT_TRUE(dropped.files.contains(c.writes));
        }
    }
    messageBoxesBefore = driver::backend().messageBoxes().size();
}

// The command line is split as Windows splits it, and the program's own
// name is not a path.
TEST(OpenWith, PathsOnTheCommandLineAreItsArgumentsAfterTheProgram) {
    driver::backend();
    app();
    EXPECT_EQ(pathsOnCommandLine(u"program"), std::vector<std::string>{});
    EXPECT_EQ(pathsOnCommandLine(u"\"C:\\Program Files\\stegdrop\\x.exe\" C:\\a\\box.png \"C:\\My "
                                 u"Files\\Grüße.txt\""),
              (std::vector<std::string>{"C:\\a\\box.png", "C:\\My Files\\Grüße.txt"}));
    EXPECT_EQ(pathsOnCommandLine(u"/usr/bin/x /home/ann/out-box.png"),
              std::vector<std::string>{"/home/ann/out-box.png"});
}

TEST(ProtectedTextsApplied, ReplaceWhatTheWindowWasBuiltWithAndKeepTheLinksSizes) {
    driver::backend();
    app();  // binds the platform functions, as start-up does first
    MainWindow window;
    buildMainWindow(window);
    window.homeLink->setText("home");
    window.homeLink->setUrl("https://home/");
    window.supportLink->setText("mail");
    window.supportLink->setUrl("");
    const LayoutRect homeBefore = window.homeLink->rectInParent();

    applyProtectedTexts(window);
    EXPECT_EQ(window.frame->text(), "stegdrop - hide a file in a PNG image (Ver " STEGDROP_VERSION ")");
    EXPECT_EQ(window.homeLink->text(), "stegdrop.example");
    EXPECT_EQ(window.homeLink->mUrl, "https://stegdrop.example/");
    EXPECT_EQ(window.supportLink->text(), "support@stegdrop.example");
    EXPECT_EQ(window.supportLink->mUrl, "mailto:support@stegdrop.example");
    EXPECT_EQ(window.homeLink->rectInParent().width, homeBefore.width) << "a new text does not resize a link";

    setResultLineSink(nullptr);
    window.frame->destroy();
    driver::pump();
}

// An image whose hidden data the program never writes (a plain payload
// without a file name separator): revealing it fails in a way no operation
// reports; the error comes back from the worker to the window's thread,
// where the toolkit shows its error box, owned by the frame, and the window
// goes on with the line it showed before.
TEST_F(Program, ErrorEscapingTheDropShowsTheErrorBoxAndTheWindowGoesOn) {
    Image image = testing::noiseImage(32, 32);
    embedPayload(image, std::string(kPlainMarker) + "no separator" + std::string(kEndMarker));
    const std::string odd = testing::savePng(std::move(image), dir / "odd.png");
    const std::string other = dir.write("other.txt", "x");
    HWND frame = nullptr;
    EXPECT_EQ(
        run({[&](ProgramScreen& screen) {
            frame = screen.frame->handle();
            dropOn(screen.text->handle(), {odd});
            EXPECT_EQ(screen.statusLine(), "");
            dropOn(screen.text->handle(), {odd, other, other});
            EXPECT_EQ(screen.statusLine(), " Too many files, 2 files for encoding, 1 file for decoding - 09:05:07");
            dropOn(screen.text->handle(), {odd});
            EXPECT_EQ(screen.statusLine(), " Too many files, 2 files for encoding, 1 file for decoding - 09:05:07");
        }}),
        0);
    const auto& boxes = driver::backend().messageBoxes();
    ASSERT_EQ(boxes.size(), messageBoxesBefore + 2);
    EXPECT_EQ(boxes.back().owner, frame);
    EXPECT_EQ(boxes.back().caption, u"Error: unhandled exception");
    EXPECT_EQ(boxes.back().text, u"hidden data has no file name separator [ValueError]");
    EXPECT_EQ(boxes.back().type, static_cast<UINT>(MB_ICONERROR));
    messageBoxesBefore = boxes.size();
}

// Every control's rectangle in the panel, in creation order.
std::vector<LayoutRect> controlRects(const ProgramScreen& screen) {
    return {screen.text->rectInParent(), screen.label->rectInParent(), screen.homeLink->rectInParent(),
            screen.supportLink->rectInParent()};
}

TEST_F(Program, TextAreaTakesExtraHeightAndSupportLinkExtraWidth) {
    std::vector<LayoutRect> before, taller, wider;
    LayoutSize panelBefore{}, panelAfter{};
    SIZE outer{};
    EXPECT_EQ(run({
                  [&](ProgramScreen& screen) {
                      before = controlRects(screen);
                      panelBefore = screen.panel->clientSize();
                      RECT frame{};
                      GetWindowRect(screen.frame->handle(), &frame);
                      outer = SIZE{frame.right - frame.left, frame.bottom - frame.top};
                      driver::resize(screen.frame->handle(), SIZE{outer.cx, outer.cy + 80});
                  },
                  [&](ProgramScreen& screen) {
                      taller = controlRects(screen);
                      driver::resize(screen.frame->handle(), SIZE{outer.cx + 150, outer.cy + 80});
                  },
                  [&](ProgramScreen& screen) {
                      wider = controlRects(screen);
                      panelAfter = screen.panel->clientSize();
                  },
              }),
              0);
    ASSERT_EQ(before.size(), 4u);
    const LayoutRect& text = before[0];
    const LayoutRect& label = before[1];
    const LayoutRect& home = before[2];
    const LayoutRect& support = before[3];

    // The first layout: the text area spans the panel from the top; the row
    // fills the rest, label 10 from the left, links 10 apart, 10 to spare.
    EXPECT_EQ(text.x, 0);
    EXPECT_EQ(text.y, 0);
    EXPECT_EQ(text.width, panelBefore.width);
    EXPECT_GT(text.height, 0);
    for (const LayoutRect& row : {label, home, support}) {
        EXPECT_EQ(row.y, text.height);
        EXPECT_EQ(row.y + row.height, panelBefore.height);
    }
    EXPECT_EQ(label.x, 10);
    EXPECT_EQ(home.x, label.x + label.width + 10);
    EXPECT_EQ(support.x, home.x + home.width + 10);
    EXPECT_EQ(support.x + support.width + 10, panelBefore.width);

    // 80 pixels taller: all of it goes to the text area.
    EXPECT_EQ(taller[0].height, text.height + 80);
    EXPECT_EQ(taller[0].width, text.width);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(taller[i].height, before[i].height) << "row control " << i;
        EXPECT_EQ(taller[i].width, before[i].width) << "row control " << i;
        EXPECT_EQ(taller[i].x, before[i].x) << "row control " << i;
        EXPECT_EQ(taller[i].y, before[i].y + 80) << "row control " << i;
    }

    // 150 pixels wider: only the text area and the support link grow.
    EXPECT_EQ(panelAfter.width, panelBefore.width + 150);
    EXPECT_EQ(wider[0].width, text.width + 150);
    EXPECT_EQ(wider[0].height, taller[0].height);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(wider[i].x, taller[i].x) << "control " << i;
        EXPECT_EQ(wider[i].width, taller[i].width) << "control " << i;
    }
    EXPECT_EQ(wider[3].x, taller[3].x);
    EXPECT_EQ(wider[3].width, taller[3].width + 150);
}

TEST_F(Program, LinkFollowsTheMouseAndOpensItsDecipheredTarget) {
    EXPECT_EQ(run({
                  [&](ProgramScreen& screen) { driver::moveMouse(driver::centerOf(screen.homeLink->handle())); },
                  [&](ProgramScreen& screen) {
                      EXPECT_EQ(screen.homeLink->mFont, screen.homeLink->mHoverFont);
                      EXPECT_EQ(screen.homeLink->mHoverFont->mWeight, 700);
                      EXPECT_TRUE(screen.homeLink->mHoverFont->mUnderline);
                      EXPECT_EQ(screen.homeLink->mHoverFont->mPointSize, 9.5);
                      driver::pressLeft(driver::centerOf(screen.homeLink->handle()));
                  },
                  [&](ProgramScreen& screen) {
                      EXPECT_EQ(screen.homeLink->mForegroundColor, 0x000000FF);
                      driver::releaseLeft(driver::centerOf(screen.homeLink->handle()));
                  },
                  [&](ProgramScreen& screen) {
                      const auto calls = platform::shellExecutions();
                      ASSERT_EQ(calls.size(), 1u);
                      EXPECT_EQ(calls[0].verb, "open");
                      EXPECT_EQ(calls[0].file, "https://stegdrop.example/");
                      driver::moveMouse(driver::centerOf(screen.text->handle()));
                  },
                  [&](ProgramScreen& screen) {
                      EXPECT_EQ(screen.homeLink->mForegroundColor, 0x008B1A55) << "visited after leaving";
                      EXPECT_EQ(screen.homeLink->mFont, screen.homeLink->mNormalFont);
                      EXPECT_EQ(screen.homeLink->mNormalFont->mWeight, 400);
                      EXPECT_FALSE(screen.homeLink->mNormalFont->mUnderline);
                  },
              }),
              0);
}

TEST_F(Program, HandlerOnTheFrameThatVetoesStopsTheShellCall) {
    int vetoed = 0;
    EXPECT_EQ(run({
                  [&](ProgramScreen& screen) {
                      connect(*screen.frame, wEventHyperlink, [&](wEvent& event) {
                          ++vetoed;
                          event.mResult = 1;
                      });
                      driver::moveMouse(driver::centerOf(screen.supportLink->handle()));
                  },
                  [&](ProgramScreen& screen) { driver::click(driver::centerOf(screen.supportLink->handle())); },
                  [&](ProgramScreen& screen) { EXPECT_TRUE(screen.supportLink->mIsVisited); },
              }),
              0);
    EXPECT_EQ(vetoed, 1);
    EXPECT_TRUE(platform::shellExecutions().empty());
}

}  // namespace
}  // namespace stegdrop

namespace stegdrop {
namespace {

TEST_F(Program, WindowNarrowerThanTheRowKeepsWorking) {
    makeFiles();
    EXPECT_EQ(run({
                  [&](ProgramScreen& screen) {
                      driver::resize(screen.frame->handle(), SIZE{150, 320});
                  },
                  [&](ProgramScreen& screen) {
                      const LayoutRect support = screen.supportLink->rectInParent();
                      EXPECT_GE(support.width, 0);
                      EXPECT_EQ(screen.text->rectInParent().width, screen.panel->clientSize().width);
                      dropOn(screen.text->handle(), {secret, carrier});
                      EXPECT_EQ(screen.statusLine(), " Result: out-box.png - 09:05:07");
                  },
              }),
              0);
}

}  // namespace
}  // namespace stegdrop
