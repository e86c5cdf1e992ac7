/*
 * Lays out a list of windows with the constraint solver: addWindow registers each window once and
 * makes its four variables edit variables. resolve suggests the parent's client area at the origin
 * and each window's current rectangle, then copies the solution out. apply writes the rounded
 * values back to the windows. Call addWindow before resolve, since suggestValue throws for a
 * variable that is not an edit variable, and call resolve before apply.
 */
#include "toolkit/layout.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

void Layout::addWindow(LayoutWindow& window) {
    if (std::find(mObjects.begin(), mObjects.end(), &window) == mObjects.end()) mObjects.push_back(&window);

    const LayoutVariables vars = window.layoutVariables();
    const std::pair<const solver::Variable&, double> edits[] = {
        {vars.mLeft, kPositionEditStrength},
        {vars.mTop, kPositionEditStrength},
        {vars.mWidth, kSizeEditStrength},
        {vars.mHeight, kSizeEditStrength},
    };
    for (const auto& [variable, strength] : edits) {
        // Guarded because addEditVariable throws DuplicateEditVariableException for a variable
        // that already is one.
        if (!mSolver.isEditVariable(variable)) mSolver.addEditVariable(variable, strength);
    }
}

void Layout::resolve() {
    if (mParent) {
        const LayoutVariables vars = mParent->layoutVariables();
        const LayoutSize client = mParent->clientSize();
        mSolver.suggestValue(vars.mLeft, 0.0);
        mSolver.suggestValue(vars.mTop, 0.0);
        mSolver.suggestValue(vars.mWidth, client.width);
        mSolver.suggestValue(vars.mHeight, client.height);
    }
    for (LayoutWindow* window : mObjects) {
        const LayoutVariables vars = window->layoutVariables();
        const LayoutRect rect = window->rectInParent();
        mSolver.suggestValue(vars.mLeft, rect.x);
        mSolver.suggestValue(vars.mTop, rect.y);
        mSolver.suggestValue(vars.mWidth, rect.width);
        mSolver.suggestValue(vars.mHeight, rect.height);
    }
    // Gives every variable the solver knows its solved value, or 0 when it is not basic.
    mSolver.copyOutValues();
}

void Layout::apply() {
    for (LayoutWindow* window : mObjects) {
        const LayoutVariables vars = window->layoutVariables();
        window->setPositionSize(roundToPixel(vars.mLeft.value()), roundToPixel(vars.mTop.value()),
                                roundToPixel(vars.mWidth.value()), roundToPixel(vars.mHeight.value()));
    }
}

int roundToPixel(double value) {
    // Checked first because converting NaN to int is undefined behaviour.
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 2147483647.0;
    // Examples: 2.5 gives 3, -2.5 gives -3, and 3e9 clamps to 2147483647.
    return static_cast<int>(std::clamp(std::round(value), -kLimit, kLimit));
}

}  // namespace toolkit
