#pragma once
// The headless display backend: no screen, deterministic answers, and a
// record of everything painted, for tests and machines without a display.
//
// The screen is 1920 x 1080 pixels at 96 DPI. Time is a virtual clock that
// starts at 1000 ms and moves only when the test driver moves it.
//
// Text model, from the font's LOGFONTW height alone (face and style do not
// change it, except that a weight of 600 or more widens every character by 1):
// - em size: -lfHeight for a negative height; 3/4 of a positive (cell)
//   height, rounded; 12 for a height of 0.
// - line height: a positive lfHeight itself; otherwise em x 4/3 rounded up
//   (a 9-point font, lfHeight -12, gives 16).
// - width of a line: the sum of its characters' widths; a character is
//   (em + 1) / 2 pixels wide (6 for em 12), a wide character (U+2E80 and up,
//   or a surrogate pair) is em pixels wide.
//
// When the message loop waits and no input is queued, the backend answers a
// message box that is up (as a user would: Return for its default button, or
// the button whose id was set), else returns at once when another thread
// posted a message meanwhile, else runs the next step of its script (steps
// the test driver scheduled). With none left, only another thread can still
// post: it waits for that, in real time, for up to half a minute (its
// patience), then reports that no input will come, and GetMessageW fails loudly instead of
// waiting forever.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/backend.h"
#include "platform/user32/user32.h"

namespace platform::headless {

struct DrawRecord {
    enum class Kind { fill, text, pixels };
    Kind kind = Kind::fill;
    HWND window = nullptr;
    RECT rect{};              // client coordinates
    COLORREF color = 0;       // fill colour or text colour
    bool opaque = false;      // text drawn over its own background colour
    COLORREF background = 0;  // that background colour
    std::u16string text;
    LOGFONTW font{};
    bool clipped = false;  // text drawn inside a clip rectangle:
    RECT clip{};           // this one, in client coordinates
};

struct MessageBoxRecord {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
    HWND box;
    std::thread::id thread;  // the one that showed it
};

class HeadlessBackend : public DisplayBackend {
public:
    static constexpr std::chrono::milliseconds kDefaultPatience{30000};
    static constexpr SIZE kScreenSize{1920, 1080};
    static constexpr int kDpi = 96;

    const char* name() const override { return "headless"; }
    SIZE screenSize() const override { return kScreenSize; }
    int dpi() const override { return kDpi; }
    int lineHeight(const LOGFONTW& font) const override;
    TextExtent measureLine(const LOGFONTW& font, std::u16string_view line) const override;
    DWORD tickCount() const override { return mClock; }
    bool waitForInput(DWORD timeout) override;
    // Called by PostMessageW on any thread.
    void wake() override;

    void fillRect(HWND window, const RECT& rect, COLORREF color) override;
    void drawText(HWND window, const RECT& box, std::u16string_view line, const LOGFONTW& font, COLORREF textColor,
                  const COLORREF* backgroundColor, const RECT* clip) override;
    void drawPixels(HWND window, POINT at, int width, int height, const DWORD* pixels) override;
    void setCursor(HCURSOR cursor) override { mCursor = cursor; }
    void messageBoxShown(HWND box, HWND owner, std::u16string_view text, std::u16string_view caption,
                         UINT type) override;
    // Opens nothing: notes the target and gives the answer set (true unless set).
    bool openTarget(std::string_view target) override;
    // Offers nothing to other programs: keeps the last text of each.
    void clipboardChanged(std::u16string_view text) override { mClipboardText = text; }
    void textSelected(std::u16string_view text) override { mSelectedText = text; }

    // For the test driver.
    void advanceClock(DWORD milliseconds) { mClock += milliseconds; }
    void schedule(std::function<void()> step) { mScript.push_back(std::move(step)); }
    std::size_t pendingSteps() const { return mScript.size(); }
    // Waits in real time for a message that another thread posts (or one
    // posted since the last wait); true when one came within `timeout`.
    bool waitForWake(std::chrono::milliseconds timeout);
    // How long a loop with nothing scripted waits for such a message before
    // it gives up (half a minute unless set).
    void setPatience(std::chrono::milliseconds patience) { mPatience = patience; }
    const std::vector<DrawRecord>& drawings() const { return mDrawings; }
    void clearDrawings() { mDrawings.clear(); }
    const std::vector<MessageBoxRecord>& messageBoxes() const { return mMessageBoxes; }
    // The button the user chooses in the next message boxes: kDefaultButton
    // (Return), a button's id, or kAnswerByScript (the test's steps do).
    static constexpr int kDefaultButton = 0;
    static constexpr int kAnswerByScript = -1;
    void setMessageBoxAnswer(int answer) { mMessageBoxAnswer = answer; }
    HCURSOR cursor() const { return mCursor; }
    const std::vector<std::string>& openedTargets() const { return mOpenedTargets; }
    void setOpenTargetAnswer(bool answer) { mOpenTargetAnswer = answer; }
    // What the desktop would have been offered: the clipboard's text and
    // the text last selected (X11's CLIPBOARD and PRIMARY).
    const std::u16string& clipboardText() const { return mClipboardText; }
    const std::u16string& selectedText() const { return mSelectedText; }
    void reset();

private:
    void answerMessageBox(HWND box);

    DWORD mClock = 1000;
    std::deque<std::function<void()>> mScript;
    std::vector<DrawRecord> mDrawings;
    std::vector<MessageBoxRecord> mMessageBoxes;
    HWND mWaitingBox = nullptr;  // shown and not yet answered
    int mMessageBoxAnswer = kDefaultButton;
    HCURSOR mCursor = nullptr;
    std::vector<std::string> mOpenedTargets;
    bool mOpenTargetAnswer = true;
    std::u16string mClipboardText;
    std::u16string mSelectedText;
    std::mutex mWakeMutex;
    std::condition_variable mWakeCondition;
    bool mWoken = false;  // a message was posted since the last wait
    std::chrono::milliseconds mPatience = kDefaultPatience;
};

}  // namespace platform::headless
