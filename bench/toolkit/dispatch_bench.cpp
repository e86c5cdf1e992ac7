// Messages through the toolkit's class window procedure, beside the same
// message to a bare window procedure that only calls DefWindowProcW.
//
//   BM_BareProcedure           the bare procedure: the floor.
//   BM_ToolkitNoHandler        a toolkit frame with no handler for the
//                              message: the count table sends it straight on
//                              to DefWindowProcW without making an event.
//   BM_ToolkitOneHandler       one handler that processes the message.
//   BM_ToolkitTenHandlers      ten handlers, each letting the next run.
//
// Each runs two ways: /0 sends the message with SendMessageW (the layer's
// own dispatch included, as a program sees it), /1 calls the window's
// procedure directly (the procedure alone). The count table's aim: with no
// handler, no more than 1.5 times the bare procedure.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/headless/driver.h"
#include "platform/win32.h"
#include "toolkit/wApp.h"
#include "toolkit/wFrame.h"
#include "toolkit/wPanel.h"
#include "toolkit/wWindow.h"

namespace {

using namespace toolkit;

constexpr UINT kMessage = WM_USER + 100;

LRESULT CALLBACK bareProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A toolkit frame (top-level, like the bare window) with its panel, and
// handlers for kMessage on the frame.
struct Scene {
    explicit Scene(int handlers) {
        app().mGDIStockSeq.clear();
        platform::headless::reset();
        frame = wFrame::create(nullptr, "Bench", 0, 0, 400, 300);
        panel = wPanel::create(*frame);
        for (int i = 0; i < handlers; ++i) {
            const bool last = i == handlers - 1;
            connect(*frame, kMessage, [this, last](wEvent& event) {
                ++calls;
                event.mResult = calls;
                if (!last) event.skip();
            });
        }
    }
    ~Scene() {
        frame.reset();
        panel.reset();
        app().mGDIStockSeq.clear();
        platform::headless::reset();
    }

    std::shared_ptr<wFrame> frame;
    std::shared_ptr<wPanel> panel;
    long calls = 0;
};

void send(benchmark::State& state, HWND hwnd, WNDPROC procedure) {
    const bool direct = state.range(0) == 1;
    WPARAM wParam = 0;
    for (auto _ : state) {
        const LRESULT result =
            direct ? procedure(hwnd, kMessage, ++wParam, 0) : SendMessageW(hwnd, kMessage, ++wParam, 0);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BareProcedure(benchmark::State& state) {
    app().mGDIStockSeq.clear();
    platform::headless::reset();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = bareProcedure;
    windowClass.lpszClassName = u"BenchBare";
    RegisterClassExW(&windowClass);
    HWND hwnd =
        CreateWindowExW(0, u"BenchBare", u"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    send(state, hwnd, bareProcedure);
    DestroyWindow(hwnd);
    platform::headless::reset();
}

void toolkitCase(benchmark::State& state, int handlers) {
    Scene scene(handlers);
    send(state, scene.frame->mHwnd, classWindowProc);
    if (handlers > 0 && scene.calls == 0) state.SkipWithError("the handlers did not run");
}

void BM_ToolkitNoHandler(benchmark::State& state) { toolkitCase(state, 0); }
void BM_ToolkitOneHandler(benchmark::State& state) { toolkitCase(state, 1); }
void BM_ToolkitTenHandlers(benchmark::State& state) { toolkitCase(state, 10); }

BENCHMARK(BM_BareProcedure)->Arg(0)->Arg(1);
BENCHMARK(BM_ToolkitNoHandler)->Arg(0)->Arg(1);
BENCHMARK(BM_ToolkitOneHandler)->Arg(0)->Arg(1);
BENCHMARK(BM_ToolkitTenHandlers)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
