/*
 * Stands in for a display by appending each drawing call to mDrawings as a record instead of
 * rendering it, logging and answering message boxes, and measuring text with simple rules based on
 * font size. waitForInput is where a running message loop blocks. It answers a pending message
 * box, takes a pending wake, or runs the next scripted step, and waits only when none of these
 * applies. wake and waitForWake share a flag guarded by mWakeMutex, so a post from another thread
 * ends the wait. reset returns every record and setting to its starting value.
 */
#include "platform/headless/headless_backend.h"

#include <iostream>
#include <utility>

#include "platform/display/input.h"
#include "runtime/utf16.h"

namespace platform::headless {
namespace {

DrawRecord record(DrawRecord::Kind kind, HWND window, const RECT& rect, COLORREF color) {
    DrawRecord r;
    r.kind = kind;
    r.window = window;
    r.rect = rect;
    r.color = color;
    return r;
}

// A negative height is the em size itself. A positive height is a cell height, taken as three
// quarters rounded: 16 gives (48 + 2) / 4 = 12. Zero falls back to 12.
int emSize(const LOGFONTW& font) {
    if (font.lfHeight < 0) return -font.lfHeight;
    if (font.lfHeight > 0) return (font.lfHeight * 3 + 2) / 4;
    return 12;
}

}  // namespace

// Positive heights are used as given. Otherwise the em is scaled by 4/3 and rounded, so -12 gives
// (48 + 2) / 3 = 16.
int HeadlessBackend::lineHeight(const LOGFONTW& font) const {
    if (font.lfHeight > 0) return font.lfHeight;
    return (emSize(font) * 4 + 2) / 3;
}

// Each code unit from 0x2E80 up counts a full em, and lower ones count half an em rounded up.
// Weights of 600 and above add one more per character. A low surrogate adds nothing, so a
// surrogate pair counts once. "Ab" at -12 measures 6 + 6 = 12, or 14 in bold.
TextExtent HeadlessBackend::measureLine(const LOGFONTW& font, std::u16string_view line) const {
    const int em = emSize(font);
    const int bold = font.lfWeight >= 600 ? 1 : 0;
    int width = 0;
    for (char16_t unit : line) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) continue;  // second half of a pair
        const bool wide = unit >= 0x2E80;
        width += (wide ? em : (em + 1) / 2) + bold;
    }
    return TextExtent{width, lineHeight(font)};
}

bool HeadlessBackend::waitForInput(DWORD) {
    // A box waiting for an answer is dealt with first, unless the test answers it by script.
    // std::exchange clears mWaitingBox, so the box is answered only once.
    if (mWaitingBox && IsWindow(mWaitingBox) && mMessageBoxAnswer != kAnswerByScript) {
        answerMessageBox(std::exchange(mWaitingBox, nullptr));
        return true;
    }
    if (waitForWake(std::chrono::milliseconds(0))) return true;
    // With no script left, the loop sleeps up to mPatience for a wake. Otherwise one scripted step
    // runs at once on each call.
    if (mScript.empty()) return waitForWake(mPatience);
    std::function<void()> step = std::move(mScript.front());
    mScript.pop_front();
    step();
    return true;
}

// The flag is set under the lock, and the notification comes after the lock is released.
void HeadlessBackend::wake() {
    {
        std::lock_guard lock(mWakeMutex);
        mWoken = true;
    }
    mWakeCondition.notify_all();
}

bool HeadlessBackend::waitForWake(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mWakeMutex);
    if (!mWakeCondition.wait_for(lock, timeout, [this] { return mWoken; })) return false;
    // The flag is cleared on return, so each wake satisfies a single wait.
    mWoken = false;
    return true;
}

void HeadlessBackend::fillRect(HWND window, const RECT& rect, COLORREF color) {
    mDrawings.push_back(record(DrawRecord::Kind::fill, window, rect, color));
}

void HeadlessBackend::drawText(HWND window, const RECT& box, std::u16string_view line, const LOGFONTW& font,
                               COLORREF textColor, const COLORREF* backgroundColor, const RECT* clip) {
    DrawRecord text = record(DrawRecord::Kind::text, window, box, textColor);
    text.clipped = clip != nullptr;
    if (clip) text.clip = *clip;
    text.opaque = backgroundColor != nullptr;
    text.background = backgroundColor ? *backgroundColor : 0;
    text.text = std::u16string(line);
    text.font = font;
    mDrawings.push_back(std::move(text));
}

void HeadlessBackend::drawPixels(HWND window, POINT at, int width, int height, const DWORD*) {
    mDrawings.push_back(record(DrawRecord::Kind::pixels, window, RECT{at.x, at.y, at.x + width, at.y + height}, 0));
}

void HeadlessBackend::messageBoxShown(HWND box, HWND owner, std::u16string_view text, std::u16string_view caption,
                                      UINT type) {
    mMessageBoxes.push_back(
        MessageBoxRecord{owner, std::u16string(text), std::u16string(caption), type, box, std::this_thread::get_id()});
    std::cerr << stegdrop::utf16ToUtf8(caption) << ": " << stegdrop::utf16ToUtf8(text) << '\n';
    mWaitingBox = box;
}

// The default answer presses and releases Enter through the input path. Any other answer is posted
// to the box as a button click, with that value as the control id.
void HeadlessBackend::answerMessageBox(HWND box) {
    if (mMessageBoxAnswer == kDefaultButton) {
        input::key(VK_RETURN, true);
        input::key(VK_RETURN, false);
    } else {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(mMessageBoxAnswer), BN_CLICKED), 0);
    }
}

bool HeadlessBackend::openTarget(std::string_view target) {
    mOpenedTargets.emplace_back(target);
    return mOpenTargetAnswer;
}

// The clock restarts at 1000. The wake flag is cleared under its mutex because wake may be called
// from another thread.
void HeadlessBackend::reset() {
    mClock = 1000;
    mScript.clear();
    mDrawings.clear();
    mMessageBoxes.clear();
    mWaitingBox = nullptr;
    mMessageBoxAnswer = kDefaultButton;
    mCursor = nullptr;
    mOpenedTargets.clear();
    mOpenTargetAnswer = true;
    mClipboardText.clear();
    mSelectedText.clear();
    mPatience = kDefaultPatience;
    std::lock_guard lock(mWakeMutex);
    mWoken = false;
}

}  // namespace platform::headless
