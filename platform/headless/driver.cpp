/*
 * Drives the headless backend the way a user would. Each action first moves the virtual clock by
 * 10 ms and then feeds the shared input path, and pump and pumpUntil turn the queued input into
 * dispatched messages. backend() installs the headless backend on first use, and every other
 * function goes through it, so a test never needs a real display. reset clears the window manager,
 * queues, clipboard and GDI objects before resetting the backend's own records.
 */
#include "platform/headless/driver.h"

#include <algorithm>
#include <memory>

#include "platform/display/input.h"
#include "platform/reset.h"
#include "platform/user32/user32.h"

namespace platform::headless {
namespace {

constexpr DWORD kInputStep = 10;

}  // namespace

HeadlessBackend& backend() {
    // Installed in place of any other, without ever choosing one: a test
    // never opens the desktop's display.
    if (auto* headless = dynamic_cast<HeadlessBackend*>(installedDisplayBackend())) return *headless;
    // Replaces whatever backend was installed. After this, displayBackend() is the headless one,
    // which the static cast relies on.
    setDisplayBackend(std::make_unique<HeadlessBackend>());
    return static_cast<HeadlessBackend&>(displayBackend());
}

// The backend is installed first so the resets below run against it. Its own records are cleared
// last, so anything recorded during the teardown is cleared too.
void reset() {
    backend();
    resetWindowManager();
    resetMessageQueue();
    resetClipboard();
    resetGdiObjects();
    SetCursor(nullptr);
    backend().reset();
}

int pump() {
    int handled = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ++handled;
        // WM_QUIT is counted but not dispatched, so pumping carries on past it and drains the
        // queue.
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return handled;
}

void schedule(std::function<void()> step) { backend().schedule(std::move(step)); }

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump();
        if (done()) return true;
        // The wait is capped at 50 ms a round, so done is checked at least every 50 ms until the
        // deadline passes.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // A post of another thread wakes the wait; the condition may also
        // change without one (a file appears), so look again now and then.
        backend().waitForWake(std::min(left, std::chrono::milliseconds(50)));
    }
}

void advanceTime(DWORD milliseconds) { backend().advanceClock(milliseconds); }

void moveMouse(POINT screen) {
    advanceTime(kInputStep);
    input::mouseMove(screen);
}

void pressLeft(POINT screen) {
    advanceTime(kInputStep);
    input::mouseButton(input::MouseButton::left, true, screen);
}

void releaseLeft(POINT screen) {
    advanceTime(kInputStep);
    input::mouseButton(input::MouseButton::left, false, screen);
}

void click(POINT screen) {
    pressLeft(screen);
    releaseLeft(screen);
}

// Sends four button events 10 ms apart at one point; the second press is what makes the double
// click.
void doubleClick(POINT screen) {
    click(screen);
    click(screen);
}

void turnWheel(POINT screen, int notches) {
    advanceTime(kInputStep);
    input::mouseWheel(notches * WHEEL_DELTA, screen);
}

void holdKey(UINT virtualKey, bool down) {
    advanceTime(kInputStep);
    input::key(virtualKey, down);
}

void pressKeysWith(UINT modifier, std::initializer_list<UINT> virtualKeys) {
    holdKey(modifier, true);
    for (UINT key : virtualKeys) pressKey(key);
    holdKey(modifier, false);
}

// Down and up each get their own 10 ms step, so one press spans 20 ms of virtual time.
void pressKey(UINT virtualKey) {
    advanceTime(kInputStep);
    input::key(virtualKey, true);
    advanceTime(kInputStep);
    input::key(virtualKey, false);
}

void typeText(std::u16string_view text) {
    for (char16_t unit : text) {
        advanceTime(kInputStep);
        input::character(unit);
    }
}

void resize(HWND window, SIZE outerSize) {
    advanceTime(kInputStep);
    input::resizeWindow(window, outerSize);
}

void close(HWND window) {
    advanceTime(kInputStep);
    input::closeWindow(window);
}

POINT centerOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // Takes the integer halves of the window rectangle, so left 0 and right 101 give an x of 50.
    // If GetWindowRect fails, the zeroed rect gives (0, 0).
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace platform::headless
