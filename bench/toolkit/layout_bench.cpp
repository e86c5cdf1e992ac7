// The layout solver at a size far beyond the main window's: 250 rows of four
// windows, each row chained across the panel like the main window's row of
// label and links (the first 10 pixels from the left edge, each next one 10
// pixels after the one before, the last ending 10 pixels before the right
// edge). That is 1,000 windows, 4,004 edit variables and 1,000 required
// constraints.
//
//   BM_AddConstraints  builds the whole layout: registers the windows and
//                      adds the constraints.
//   BM_SuggestResolve  one size event on the built layout: the panel's width
//                      changes, every window's rectangle is suggested, the
//                      solver re-optimises, and the result is applied. Runs
//                      10,000 rounds; the time reported is per round.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "toolkit/layout.h"

namespace {

using solver::Constraint;
using solver::Term;
using toolkit::Layout;
using toolkit::LayoutRect;
using toolkit::LayoutSize;
using toolkit::LayoutVariables;

constexpr int kRows = 250;
constexpr int kWindowsPerRow = 4;
constexpr int kRowHeight = 23;

class BenchWindow : public toolkit::LayoutWindow {
public:
    explicit BenchWindow(LayoutRect rect) : mRect(rect) {}
    LayoutVariables layoutVariables() const override { return mVars; }
    LayoutSize clientSize() const override { return {mRect.width, mRect.height}; }
    LayoutRect rectInParent() const override { return mRect; }
    void setPositionSize(int x, int y, int width, int height) override { mRect = {x, y, width, height}; }

    LayoutVariables mVars;
    LayoutRect mRect;
};

struct RowsLayout {
    BenchWindow panel{{0, 0, 800, (kRows * kRowHeight)}};
    std::vector<std::unique_ptr<BenchWindow>> windows;
    Layout layout{&panel};
};

std::unique_ptr<RowsLayout> buildRowsLayout() {
    auto rows = std::make_unique<RowsLayout>();
    Layout& layout = rows->layout;
    const LayoutVariables p = rows->panel.mVars;
    for (const auto& v : {p.mLeft, p.mTop, p.mWidth, p.mHeight}) {
        layout.solver().addEditVariable(v, toolkit::kParentEditStrength);
    }
    auto require = [&](const solver::Expression& e) { layout.solver().addConstraint(Constraint(e, solver::OP_EQ)); };

    for (int row = 0; row < kRows; ++row) {
        const LayoutVariables* previous = nullptr;
        for (int column = 0; column < kWindowsPerRow; ++column) {
            rows->windows.push_back(
                std::make_unique<BenchWindow>(LayoutRect{0, row * kRowHeight, 60 + column * 20, kRowHeight}));
            BenchWindow& window = *rows->windows.back();
            layout.addWindow(window);
            const LayoutVariables& w = window.mVars;
            if (!previous) {
                require(Term(w.mLeft) + Term(p.mLeft, -1.0) + -10.0);
            } else {
                require(Term(w.mLeft) + Term(previous->mLeft, -1.0) + Term(previous->mWidth, -1.0) + -10.0);
            }
            previous = &w;
        }
        require(Term(previous->mLeft) + Term(previous->mWidth) + 10.0 + Term(p.mLeft, -1.0) + Term(p.mWidth, -1.0));
    }
    return rows;
}

void BM_AddConstraints(benchmark::State& state) {
    for (auto _ : state) {
        auto rows = buildRowsLayout();
        benchmark::DoNotOptimize(rows.get());
        state.PauseTiming();
        rows.reset();  // tearing down is not part of the measure
        state.ResumeTiming();
    }
    state.counters["constraints"] = kRows * kWindowsPerRow;
}
BENCHMARK(BM_AddConstraints)->Unit(benchmark::kMillisecond);

void BM_SuggestResolve(benchmark::State& state) {
    auto rows = buildRowsLayout();
    rows->layout.resolve();
    rows->layout.apply();
    int round = 0;
    for (auto _ : state) {
        // Alternate between a wider and a narrower panel, as a user dragging
        // the border back and forth would.
        rows->panel.mRect.width = (round++ % 2 == 0) ? 900 : 700;
        rows->layout.resolve();
        rows->layout.apply();
    }
    // The last window of every row must end 10 pixels before the right edge.
    for (int row = 0; row < kRows; ++row) {
        const LayoutRect& last = rows->windows[(row + 1) * kWindowsPerRow - 1]->mRect;
        if (last.x + last.width + 10 != rows->panel.mRect.width) {
            state.SkipWithError("layout does not fill the row");
            return;
        }
    }
}
BENCHMARK(BM_SuggestResolve)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
