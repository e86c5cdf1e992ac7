#pragma once
// The layout object: lays out child windows inside a parent's client area
// with the constraint solver. Its owner makes the parent's four variables
// edit variables (kParentEditStrength) and adds the constraints between the
// windows; on every size event the layout feeds in the parent's client size
// and the windows' current rectangles, solves, and moves and sizes the
// windows to the solution.
//
// The layout sees a window only through LayoutWindow, which the window base
// implements; the solver itself knows nothing of windows.

#include <vector>

#include "toolkit/solver.h"

namespace toolkit {

// Edit strengths of the layout. The parent's variables are one below
// required: the parent's size always wins over the controls' suggestions.
inline constexpr double kParentEditStrength = 1001000999.0;
inline constexpr double kSizeEditStrength = 0.1;       // width and height of a laid-out window
inline constexpr double kPositionEditStrength = 0.01;  // its left and top

// A window's four layout variables, created with the window and owned by it.
struct LayoutVariables {
    solver::Variable mLeft;
    solver::Variable mTop;
    solver::Variable mWidth;
    solver::Variable mHeight;
};

struct LayoutSize {
    int width = 0;
    int height = 0;
};

struct LayoutRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What the layout needs of a window.
class LayoutWindow {
public:
    virtual ~LayoutWindow() = default;

    // Handles to the window's own variables (copies share them).
    virtual LayoutVariables layoutVariables() const = 0;
    // The size of the client area, less margins and bars.
    virtual LayoutSize clientSize() const = 0;
    // The current rectangle, relative to the parent's client area.
    virtual LayoutRect rectInParent() const = 0;
    // Moves and sizes the window; x and y relative to the parent's client area.
    virtual void setPositionSize(int x, int y, int width, int height) = 0;
};

class Layout {
public:
    // `parent` is the window whose client area is laid out, or null. The
    // layout holds windows by pointer: they must outlive it.
    explicit Layout(LayoutWindow* parent = nullptr) : mParent(parent) {}

    // Registers a window (once; a second add is ignored) and makes each of
    // its variables that is not one already an edit variable: left and top
    // at kPositionEditStrength, width and height at kSizeEditStrength.
    void addWindow(LayoutWindow& window);

    // Suggests the parent's client area (0, 0, width, height) and every
    // window's current rectangle, in the order the windows were added, and
    // copies the solution into the variables.
    void resolve();

    // Moves and sizes every window to its variables, rounded to whole pixels.
    void apply();

    LayoutWindow* parent() const { return mParent; }
    solver::Solver& solver() { return mSolver; }
    const std::vector<LayoutWindow*>& windows() const { return mObjects; }

private:
    LayoutWindow* mParent;
    solver::Solver mSolver;
    std::vector<LayoutWindow*> mObjects;  // a set, kept in the order of adding
};

// A solved coordinate as a pixel: rounded to the nearest integer, halves away
// from zero. Values beyond the range of a pixel coordinate are clamped to
// ±2147483647, so that -2147483648, the toolkit's "keep the current value",
// never comes out of a layout; NaN gives 0.
int roundToPixel(double value);

}  // namespace toolkit
