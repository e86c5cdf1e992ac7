#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "toolkit/solver.h"

namespace solver {
namespace {

// The error-box text of whatever `action` throws, or "" when it throws
// nothing.
std::string thrownText(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return stegdrop::describeError(error);
    }
    return "";
}

// a = value, as the layout code writes it: a + (-value) == 0.
Constraint equals(const Variable& a, double value, double strength = kRequired) {
    return Constraint(Expression(Term(a)) + -value, OP_EQ, strength);
}

// --- Building expressions and constraints ------------------------------------

TEST(Expressions, BuildingOperationsKeepEveryTerm) {
    Variable x("x"), y("y");
    Expression e = (Term(x, 2.0) + Term(y)) * 3.0 + 4.0;
    ASSERT_EQ(e.terms.size(), 2u);
    EXPECT_TRUE(e.terms[0].variable == x);
    EXPECT_DOUBLE_EQ(e.terms[0].coefficient, 6.0);
    EXPECT_DOUBLE_EQ(e.terms[1].coefficient, 3.0);
    EXPECT_DOUBLE_EQ(e.constant, 4.0);

    // expression + expression concatenates; merging is the constraint's job.
    Expression sum = e + Expression(Term(x, -1.0), 1.5);
    ASSERT_EQ(sum.terms.size(), 3u);
    EXPECT_DOUBLE_EQ(sum.constant, 5.5);

    x.setValue(1.0);
    y.setValue(10.0);
    EXPECT_DOUBLE_EQ(sum.value(), 6.0 + 30.0 - 1.0 + 5.5);
}

TEST(Constraints, AreReducedAtCreation) {
    Variable x("x"), y("y");
    Expression e = Term(x) + Term(y) + (Term(x, 2.0) + Term(y, -1.0)) + 7.0;
    Constraint c(e, OP_GE);
    const Expression& reduced = c.expression();
    ASSERT_EQ(reduced.terms.size(), 2u);  // x first: the order of first appearance
    EXPECT_TRUE(reduced.terms[0].variable == x);
    EXPECT_DOUBLE_EQ(reduced.terms[0].coefficient, 3.0);
    EXPECT_TRUE(reduced.terms[1].variable == y);  // y's terms add up to 0 and stay
    EXPECT_DOUBLE_EQ(reduced.terms[1].coefficient, 0.0);
    EXPECT_DOUBLE_EQ(reduced.constant, 7.0);
    EXPECT_EQ(c.op(), OP_GE);
}

TEST(Constraints, StrengthIsClampedAtCreation) {
    Variable x;
    EXPECT_EQ(equals(x, 1, 2e9).strength(), kRequired);
    EXPECT_EQ(equals(x, 1, -3.0).strength(), 0.0);
    EXPECT_EQ(equals(x, 1, 0.1).strength(), 0.1);
    EXPECT_EQ(equals(x, 1).strength(), 1001001000.0);
}

// --- Required constraints ------------------------------------------------------

TEST(Solver, SolvesRequiredEqualities) {
    Variable x("x"), y("y");
    Solver solver;
    solver.addConstraint(equals(x, 10));
    solver.addConstraint(Constraint(Term(x) + Term(y) + -30.0, OP_EQ));
    solver.copyOutValues();
    EXPECT_DOUBLE_EQ(x.value(), 10.0);
    EXPECT_DOUBLE_EQ(y.value(), 20.0);
}

TEST(Solver, RequiredEqualityOverASlackGoesThroughTheArtificialPhase) {
    // x >= 10 leaves x = 10 + slack; x = 15 then has no external symbol and
    // no usable marker, so only the artificial objective can place it.
    Variable x("x");
    Solver solver;
    solver.addConstraint(Constraint(Expression(Term(x)) + -10.0, OP_GE));
    solver.addConstraint(equals(x, 15));
    solver.copyOutValues();
    EXPECT_DOUBLE_EQ(x.value(), 15.0);
}

struct UnsatisfiableCase {
    const char* name;
    std::function<std::vector<Constraint>(const Variable&)> constraints;
};

class SolverUnsatisfiable : public testing::TestWithParam<UnsatisfiableCase> {};

TEST_P(SolverUnsatisfiable, SecondConstraintIsRefused) {
    Variable x("x");
    std::vector<Constraint> pair = GetParam().constraints(x);
    Solver solver;
    solver.addConstraint(pair[0]);
    EXPECT_EQ(thrownText([&] { solver.addConstraint(pair[1]); }), " [UnsatisfiableConstraintException]");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolverUnsatisfiable,
    testing::Values(UnsatisfiableCase{"EqualTo10And20",
                                      [](const Variable& x) {
                                          return std::vector<Constraint>{equals(x, 10), equals(x, 20)};
                                      }},
                    UnsatisfiableCase{"AtLeast10AtMost5",
                                      [](const Variable& x) {
                                          return std::vector<Constraint>{Constraint(Expression(Term(x)) + -10.0, OP_GE),
                                                                         Constraint(Expression(Term(x)) + -5.0, OP_LE)};
                                      }}),
    [](const testing::TestParamInfo<UnsatisfiableCase>& info) { return info.param.name; });

TEST(Solver, SameConstraintObjectTwiceIsADuplicate) {
    Variable x("x");
    Constraint c = equals(x, 10);
    Constraint sameObject = c;  // a copy of the handle is the same constraint
    Solver solver;
    solver.addConstraint(c);
    EXPECT_EQ(thrownText([&] { solver.addConstraint(sameObject); }), " [DuplicateConstraintException]");

    // An equal but distinct object is a constraint of its own, and redundant.
    EXPECT_EQ(thrownText([&] { solver.addConstraint(equals(x, 10)); }), "");
    solver.copyOutValues();
    EXPECT_DOUBLE_EQ(x.value(), 10.0);
}

TEST(Solver, CoefficientBelowTheToleranceIsIgnored) {
    Variable x("x"), y("y");
    Solver solver;
    Constraint c(Term(x) + Term(y, 1e-9) + -10.0, OP_EQ);
    ASSERT_EQ(c.expression().terms.size(), 2u);  // kept in the constraint...
    solver.addConstraint(c);
    solver.addEditVariable(y, 1.0);
    solver.suggestValue(y, 1e9);
    solver.copyOutValues();
    EXPECT_DOUBLE_EQ(y.value(), 1e9);
    EXPECT_DOUBLE_EQ(x.value(), 10.0);  // ...but not in the row: 1e-9 x 1e9 would make it 9
}

// --- Optional constraints and edit variables -----------------------------------

TEST(Solver, StrongerOptionalConstraintWinsWhicheverComesFirst) {
    for (bool strongFirst : {false, true}) {
        Variable x("x");
        Solver solver;
        Constraint weak = equals(x, 10, 1.0);
        Constraint strong = equals(x, 20, 2.0);
        solver.addConstraint(strongFirst ? strong : weak);
        solver.addConstraint(strongFirst ? weak : strong);
        solver.copyOutValues();
        EXPECT_DOUBLE_EQ(x.value(), 20.0) << "strong first: " << strongFirst;
    }
}

TEST(Solver, SuggestionsFollowTheEditStrengths) {
    Variable a("a"), b("b");
    Solver solver;
    solver.addConstraint(Constraint(Term(a) + Term(b) + -100.0, OP_EQ));
    solver.addEditVariable(a, 1.0);
    solver.addEditVariable(b, 0.1);
    solver.suggestValue(a, 30);
    solver.suggestValue(b, 30);  // cannot hold as well: the weaker gives way
    solver.copyOutValues();
    EXPECT_DOUBLE_EQ(a.value(), 30.0);
    EXPECT_DOUBLE_EQ(b.value(), 70.0);

    // The same suggestion again changes nothing (delta 0).
    solver.suggestValue(b, 30);
    solver.suggestValue(a, 30);
    solver.copyOutValues();
    EXPECT_DOUBLE_EQ(a.value(), 30.0);
    EXPECT_DOUBLE_EQ(b.value(), 70.0);
}

TEST(Solver, RequiredConstraintOverrulesAWeakSuggestion) {
    Variable width("width");
    Solver solver;
    solver.addConstraint(equals(width, 100));
    solver.addEditVariable(width, 0.1);
    solver.suggestValue(width, 250);
    solver.copyOutValues();
    EXPECT_DOUBLE_EQ(width.value(), 100.0);
}

TEST(Solver, SuggestionsMoveBetweenRequiredBounds) {
    // Every step re-solves incrementally from the previous solution; the
    // bounds must hold whichever side the suggestion leaves them on.
    Variable x("x");
    Solver solver;
    solver.addConstraint(Constraint(Expression(Term(x)) + -10.0, OP_GE));
    solver.addConstraint(Constraint(Expression(Term(x)) + -100.0, OP_LE));
    solver.addEditVariable(x, 0.1);
    const struct {
        double suggested;
        double expected;
    } steps[] = {{50, 50}, {150, 100}, {5, 10}, {60, 60}, {-40, 10}, {100, 100}, {100, 100}, {10, 10}, {1e6, 100}};
    for (const auto& step : steps) {
        solver.suggestValue(x, step.suggested);
        solver.copyOutValues();
        EXPECT_DOUBLE_EQ(x.value(), step.expected) << "suggested " << step.suggested;
    }
}

TEST(Solver, EditVariableErrors) {
    Variable x("x"), y("y");
    Solver solver;
    EXPECT_FALSE(solver.isEditVariable(x));
    solver.addEditVariable(x, 0.1);
    EXPECT_TRUE(solver.isEditVariable(x));
    EXPECT_EQ(thrownText([&] { solver.addEditVariable(x, 0.5); }), " [DuplicateEditVariableException]");
    EXPECT_EQ(thrownText([&] { solver.suggestValue(y, 1.0); }), " [UnknownEditVariableException]");
}

class EditStrength : public testing::TestWithParam<double> {};

TEST_P(EditStrength, ClampedToRequiredIsRefused) {
    Variable x("x");
    Solver solver;
    EXPECT_EQ(thrownText([&] { solver.addEditVariable(x, GetParam()); }), " [RequiredFailureException]");
    EXPECT_FALSE(solver.isEditVariable(x));
}

INSTANTIATE_TEST_SUITE_P(AtOrAboveRequired, EditStrength,
                         testing::Values(2e9, 1001001000.0, std::numeric_limits<double>::infinity()));

TEST(Solver, EditStrengthBelowRequiredIsAccepted) {
    for (double strength : {1001000999.0, 0.0, -5.0}) {
        Variable x("x");
        Solver solver;
        EXPECT_EQ(thrownText([&] { solver.addEditVariable(x, strength); }), "") << strength;
        EXPECT_TRUE(solver.isEditVariable(x));
    }
}

// --- Ties ------------------------------------------------------------------------

// x + y = 100 leaves a free choice of which variable becomes basic: the
// first external symbol in the row's slot order. With no symbols before
// them x and y get ids 1 and 2, and x is first. After 62 symbols x gets id 63
// and y id 64, whose slot is 0: now y comes first. (A variable left outside
// the basis reads 0.)
struct TieCase {
    const char* name;
    int fillerConstraints;  // each takes two symbols: its variable and a dummy
    double expectedX;
    double expectedY;
};

class SolverTie : public testing::TestWithParam<TieCase> {};

TEST_P(SolverTie, FirstExternalSymbolInSlotOrderBecomesBasic) {
    const TieCase& c = GetParam();
    Solver solver;
    std::vector<Variable> fillers;
    for (int i = 0; i < c.fillerConstraints; ++i) {
        fillers.emplace_back("filler");
        solver.addConstraint(equals(fillers.back(), 0));
    }
    Variable x("x"), y("y");
    x.setValue(7.0);
    solver.addConstraint(Constraint(Term(x) + Term(y) + -100.0, OP_EQ));
    solver.copyOutValues();
    EXPECT_DOUBLE_EQ(x.value(), c.expectedX);
    EXPECT_DOUBLE_EQ(y.value(), c.expectedY);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverTie,
                         testing::Values(TieCase{"LowIdsXFirst", 0, 100.0, 0.0},
                                         TieCase{"YWrappedToSlotZero", 31, 0.0, 100.0}),
                         [](const testing::TestParamInfo<TieCase>& info) { return info.param.name; });

}  // namespace
}  // namespace solver
