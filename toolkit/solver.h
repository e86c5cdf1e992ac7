#pragma once
// The constraint layout solver: an incremental simplex solver of the
// Cassowary family. Linear equations and inequalities between variables are
// added with strengths; required ones (strength 1001001000.0) must hold, the
// weaker ones are violated as little as possible, each costing its strength
// per unit of violation. Edit variables take suggested values that the solver
// follows as far as the stronger constraints allow.
//
// Variables and constraints are handles: copies share one object, and the
// solver tells them apart by object, never by value.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/errors.h"
#include "toolkit/symbol_map.h"

namespace solver {

// --- Strengths ------------------------------------------------------------

// The strength of a constraint that must hold. A constraint below it is
// optional. Strengths are clamped to [0, kRequired].
inline constexpr double kRequired = 1001001000.0;

// --- Variables, terms, expressions -----------------------------------------

class Variable {
public:
    Variable() : Variable(std::string()) {}
    explicit Variable(std::string name);

    // Only a label; nothing reads it.
    const std::string& name() const { return mData->mName; }
    // 0 at creation; set by Solver::copyOutValues. Setting it changes the
    // shared variable, not the handle, hence const.
    double value() const { return mData->value; }
    void setValue(double value) const { mData->value = value; }

    // Identity: two handles are equal when they share one variable.
    bool operator==(const Variable& other) const { return mData == other.mData; }
    std::size_t identity() const { return std::hash<const void*>()(mData.get()); }

private:
    struct Data {
        std::string mName;
        double value = 0.0;
    };
    std::shared_ptr<Data> mData;
};

struct Term {
    Term(Variable variable, double coefficient = 1.0)  // NOLINT: a variable is a term
        : variable(std::move(variable)), coefficient(coefficient) {}

    Variable variable;
    double coefficient;
};

// Σ coefficient × variable + constant.
struct Expression {
    Expression(double constant = 0.0) : constant(constant) {}  // NOLINT: a number is an expression
    Expression(Term term, double constant = 0.0)               // NOLINT: so is a term
        : terms{std::move(term)}, constant(constant) {}
    Expression(std::vector<Term> terms, double constant) : terms(std::move(terms)), constant(constant) {}

    double value() const;

    std::vector<Term> terms;
    double constant;
};

// Every coefficient and the constant multiplied by `factor`.
Expression operator*(const Expression& expression, double factor);
// Terms concatenated, constants added.
Expression operator+(const Expression& first, const Expression& second);
Expression operator+(const Term& first, const Term& second);
Expression operator+(const Expression& expression, double constant);

// --- Constraints ------------------------------------------------------------

// A constraint states: expression op 0.
enum RelationalOperator { OP_LE = 0, OP_GE = 1, OP_EQ = 2 };

class Constraint {
public:
    // The expression is reduced (terms of one variable merged, in the order
    // the variables first appear; merged terms that add up to 0 stay) and the
    // strength is clamped to [0, kRequired].
    Constraint(const Expression& expression, RelationalOperator op, double strength = kRequired);

    const Expression& expression() const { return mData->expression; }
    double strength() const { return mData->strength; }
    RelationalOperator op() const { return mData->op; }

    // Identity: two handles are equal when they share one constraint.
    bool operator==(const Constraint& other) const { return mData == other.mData; }
    std::size_t identity() const { return std::hash<const void*>()(mData.get()); }

private:
    struct Data {
        Expression expression;
        double strength;
        RelationalOperator op;
    };
    std::shared_ptr<const Data> mData;
};

struct VariableHash {
    std::size_t operator()(const Variable& variable) const { return variable.identity(); }
};
struct ConstraintHash {
    std::size_t operator()(const Constraint& constraint) const { return constraint.identity(); }
};

// --- Exceptions -------------------------------------------------------------

// addConstraint: the constraint object is already in the solver.
class DuplicateConstraintException : public stegdrop::Error {
public:
    DuplicateConstraintException() : Error("DuplicateConstraintException", "") {}
};

// addConstraint: a required constraint cannot be satisfied.
class UnsatisfiableConstraintException : public stegdrop::Error {
public:
    UnsatisfiableConstraintException() : Error("UnsatisfiableConstraintException", "") {}
};

// addEditVariable: the variable is already an edit variable.
class DuplicateEditVariableException : public stegdrop::Error {
public:
    DuplicateEditVariableException() : Error("DuplicateEditVariableException", "") {}
};

// addEditVariable: an edit variable cannot be required.
class RequiredFailureException : public stegdrop::Error {
public:
    RequiredFailureException() : Error("RequiredFailureException", "") {}
};

// suggestValue: the variable is not an edit variable.
class UnknownEditVariableException : public stegdrop::Error {
public:
    UnknownEditVariableException() : Error("UnknownEditVariableException", "") {}
};

// The simplex found an unbounded objective or no dual pivot.
class InternalSolverError : public stegdrop::Error {
public:
    explicit InternalSolverError(const std::string& message) : Error("InternalSolverError", message) {}
};

// --- The tableau --------------------------------------------------------------

// A symbol's two top bits are its kind, the low 30 bits a serial id.
enum class SymbolKind : std::uint32_t { External = 0, Slack = 1, Error = 2, Dummy = 3 };

inline constexpr Symbol kInvalidSymbol = 0;

inline SymbolKind kindOf(Symbol symbol) { return static_cast<SymbolKind>(symbol >> 30); }

// basic symbol = constant + Σ coefficient × symbol. Cells whose coefficient
// comes near zero are dropped.
struct Row {
    double constant = 0.0;
    SymbolMap<double> cells;

    void insert(Symbol symbol, double coefficient);
    void insert(const Row& other, double coefficient);
    void remove(Symbol symbol);
    void negate();
    void solveForSymbol(Symbol symbol);
    void solveForPair(Symbol lhs, Symbol rhs);
    double coefficientOf(Symbol symbol) const;
    void substitute(Symbol symbol, const Row& row);
    double add(double value);
};

// The symbols a constraint put into the tableau: its marker and, for an
// optional constraint, a second error symbol (0 when there is none).
struct Tag {
    Symbol marker = kInvalidSymbol;
    Symbol other = kInvalidSymbol;
};

struct EditInfo {
    Tag tag;
    Constraint constraint;
    double constant = 0.0;  // the last suggested value
};

// --- The solver ---------------------------------------------------------------

class Solver {
public:
    Solver() = default;

    // Adds a constraint and re-optimises. On UnsatisfiableConstraintException
    // the tableau may already have changed (rows substituted, error terms
    // in the objective).
    void addConstraint(const Constraint& constraint);

    // Makes `variable` an edit variable of `strength` (clamped to
    // [0, kRequired]; kRequired itself is refused).
    void addEditVariable(const Variable& variable, double strength);

    bool isEditVariable(const Variable& variable) const;

    // Suggests a value for an edit variable and re-optimises.
    void suggestValue(const Variable& variable, double value);

    // Copies the current solution into the variables.
    void copyOutValues();

private:
    Symbol newSymbol(SymbolKind kind);
    Symbol variableSymbol(const Variable& variable);
    std::pair<Row, Tag> buildRow(const Constraint& constraint);
    static Symbol pickSubject(const Row& row, const Tag& tag);
    void substituteAll(Symbol symbol, const Row& row);
    bool solveWithArtificial(const Row& row);
    void optimize(Row& objectiveRow);
    void dualOptimize();
    Symbol dualEnteringSymbol(const Row& row) const;
    void putRow(Symbol basic, Row row);
    void noteInfeasible(Symbol basic);

    std::unordered_map<Constraint, Tag, ConstraintHash> cns;
    SymbolMap<Row> rows;
    std::unordered_map<Variable, Symbol, VariableHash> vars;
    std::unordered_map<Variable, EditInfo, VariableHash> edits;
    std::vector<Symbol> infeasibleRows;
    Row objective;
    std::optional<Row> artificial;
    std::uint32_t symbolIDCounter = 0;

    // False only when no restricted row of `rows` has a negative constant.
    // A suggestion that changes nothing then has nothing to report, and
    // suggestValue can skip its walk over every row.
    bool mMayHaveNegativeRow = false;
};

}  // namespace solver
