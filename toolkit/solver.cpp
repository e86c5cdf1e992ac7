#include "toolkit/solver.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "runtime/diagnostics.h"

namespace solver {

namespace {

bool nearZero(double value) { return std::abs(value) < 1.0e-8; }

bool isExternal(Symbol symbol) { return kindOf(symbol) == SymbolKind::External; }
bool isDummy(Symbol symbol) { return kindOf(symbol) == SymbolKind::Dummy; }
bool isSlackOrError(Symbol symbol) {
    SymbolKind kind = kindOf(symbol);
    return kind == SymbolKind::Slack || kind == SymbolKind::Error;
}

// Terms of one variable merged into one term, in the order the variables
// first appear. A merged coefficient of 0 is kept; building the row skips it.
Expression reduce(const Expression& expression) {
    Expression reduced(expression.constant);
    std::unordered_map<Variable, std::size_t, VariableHash> position;
    for (const Term& term : expression.terms) {
        auto [it, isNew] = position.try_emplace(term.variable, reduced.terms.size());
        if (isNew) {
            reduced.terms.push_back(term);
        } else {
            reduced.terms[it->second].coefficient += term.coefficient;
        }
    }
    return reduced;
}

}  // namespace

// --- Variables, expressions, constraints -------------------------------------

Variable::Variable(std::string name) : mData(std::make_shared<Data>(Data{std::move(name), 0.0})) {}

double Expression::value() const {
    double sum = constant;
    for (const Term& term : terms) sum += term.coefficient * term.variable.value();
    return sum;
}

Expression operator*(const Expression& expression, double factor) {
    Expression product(expression.constant * factor);
    product.terms.reserve(expression.terms.size());
    for (const Term& term : expression.terms) {
        product.terms.emplace_back(term.variable, term.coefficient * factor);
    }
    return product;
}

Expression operator+(const Expression& first, const Expression& second) {
    Expression sum(first.terms, first.constant + second.constant);
    sum.terms.insert(sum.terms.end(), second.terms.begin(), second.terms.end());
    return sum;
}

Expression operator+(const Term& first, const Term& second) { return Expression({first, second}, 0.0); }

Expression operator+(const Expression& expression, double constant) {
    Expression sum = expression;
    sum.constant += constant;
    return sum;
}

Constraint::Constraint(const Expression& expression, RelationalOperator op, double strength)
    : mData(std::make_shared<const Data>(Data{reduce(expression), std::clamp(strength, 0.0, kRequired), op})) {}

// --- Row primitives ---------------------------------------------------------------

void Row::insert(Symbol symbol, double coefficient) {
    double* cell = cells.find(symbol);
    double sum = (cell ? *cell : 0.0) + coefficient;
    if (nearZero(sum)) {
        cells.erase(symbol);
    } else if (cell) {
        *cell = sum;
    } else {
        cells.insertOrAssign(symbol, sum);
    }
}

void Row::insert(const Row& other, double coefficient) {
    assert(&other != this);
    constant += other.constant * coefficient;
    for (const auto& [symbol, otherCoefficient] : other.cells) insert(symbol, otherCoefficient * coefficient);
}

void Row::remove(Symbol symbol) { cells.erase(symbol); }

void Row::negate() {
    constant = -constant;
    for (auto& [symbol, coefficient] : cells) coefficient = -coefficient;
}

void Row::solveForSymbol(Symbol symbol) {
    assert(cells.contains(symbol));
    double factor = -1.0 / coefficientOf(symbol);
    cells.erase(symbol);
    constant *= factor;
    for (auto& [other, coefficient] : cells) coefficient *= factor;
}

void Row::solveForPair(Symbol lhs, Symbol rhs) {
    insert(lhs, -1.0);
    solveForSymbol(rhs);
}

double Row::coefficientOf(Symbol symbol) const {
    const double* cell = cells.find(symbol);
    return cell ? *cell : 0.0;
}

void Row::substitute(Symbol symbol, const Row& row) {
    const double* cell = cells.find(symbol);
    if (!cell) return;
    double coefficient = *cell;
    cells.erase(symbol);
    insert(row, coefficient);
}

double Row::add(double value) {
    constant += value;
    return constant;
}

// --- Solver -------------------------------------------------------------------------

Symbol Solver::newSymbol(SymbolKind kind) {
    ++symbolIDCounter;
    return (symbolIDCounter & 0x3FFFFFFFu) | (static_cast<std::uint32_t>(kind) << 30);
}

Symbol Solver::variableSymbol(const Variable& variable) {
    auto it = vars.find(variable);
    if (it != vars.end()) return it->second;
    Symbol symbol = newSymbol(SymbolKind::External);
    vars.emplace(variable, symbol);
    return symbol;
}

// The constraint as a row over the current basis, with the slack, error or
// dummy symbols that mark it, and its error terms added to the objective.
std::pair<Row, Tag> Solver::buildRow(const Constraint& constraint) {
    const Expression& expression = constraint.expression();
    Row row;
    row.constant = expression.constant;
    for (const Term& term : expression.terms) {
        if (nearZero(term.coefficient)) continue;
        Symbol symbol = variableSymbol(term.variable);
        if (const Row* basic = rows.find(symbol)) {
            row.insert(*basic, term.coefficient);
        } else {
            row.insert(symbol, term.coefficient);
        }
    }

    Tag tag;
    const double strength = constraint.strength();
    switch (constraint.op()) {
    case OP_LE:
    case OP_GE: {
        double k = constraint.op() == OP_LE ? 1.0 : -1.0;
        Symbol slack = newSymbol(SymbolKind::Slack);
        tag.marker = slack;
        row.insert(slack, k);
        if (strength < kRequired) {
            Symbol error = newSymbol(SymbolKind::Error);
            tag.other = error;
            row.insert(error, -k);
            objective.insert(error, strength);
        }
        break;
    }
    case OP_EQ:
        if (strength < kRequired) {
            Symbol errorPlus = newSymbol(SymbolKind::Error);
            Symbol errorMinus = newSymbol(SymbolKind::Error);
            tag.marker = errorPlus;
            tag.other = errorMinus;
            row.insert(errorPlus, -1.0);
            row.insert(errorMinus, 1.0);
            objective.insert(errorPlus, strength);
            objective.insert(errorMinus, strength);
        } else {
            Symbol dummy = newSymbol(SymbolKind::Dummy);
            tag.marker = dummy;
            row.insert(dummy, 1.0);
        }
        break;
    }

    if (row.constant < 0.0) row.negate();
    return {std::move(row), tag};
}

// The symbol to make basic for a new row: an external one if any, else a
// slack or error marker with a negative coefficient; else none.
Symbol Solver::pickSubject(const Row& row, const Tag& tag) {
    for (const auto& [symbol, coefficient] : row.cells) {
        if (isExternal(symbol)) return symbol;
    }
    if (isSlackOrError(tag.marker) && row.coefficientOf(tag.marker) < 0.0) return tag.marker;
    if (tag.other != kInvalidSymbol && isSlackOrError(tag.other) && row.coefficientOf(tag.other) < 0.0) {
        return tag.other;
    }
    return kInvalidSymbol;
}

void Solver::addConstraint(const Constraint& constraint) {
    if (cns.count(constraint)) throw DuplicateConstraintException();

    auto [row, tag] = buildRow(constraint);
    Symbol subject = pickSubject(row, tag);

    if (subject == kInvalidSymbol) {
        bool onlyDummies =
            std::all_of(row.cells.begin(), row.cells.end(), [](const auto& cell) { return isDummy(cell.key); });
        if (onlyDummies) {
            // Only other required equalities are left: the constraint is
            // either implied by them (constant 0) or contradicts them.
            if (!nearZero(row.constant)) throw UnsatisfiableConstraintException();
            subject = tag.marker;
        }
    }

    if (subject == kInvalidSymbol) {
        if (!solveWithArtificial(row)) throw UnsatisfiableConstraintException();
    } else {
        row.solveForSymbol(subject);
        substituteAll(subject, row);
        putRow(subject, std::move(row));
    }

    cns.emplace(constraint, tag);
    optimize(objective);
}

// Replaces `symbol` by `row` everywhere in the tableau and the objectives,
// and notes the restricted rows that became infeasible.
void Solver::substituteAll(Symbol symbol, const Row& row) {
    bool anyNegative = false;
    for (auto& [basic, basicRow] : rows) {
        basicRow.substitute(symbol, row);
        if (!isExternal(basic) && basicRow.constant < 0.0) {
            infeasibleRows.push_back(basic);
            anyNegative = true;
        }
    }
    mMayHaveNegativeRow = anyNegative;  // every row was just looked at
    objective.substitute(symbol, row);
    if (artificial) artificial->substitute(symbol, row);
}

// Adds a row that has no usable subject by driving an artificial variable
// to zero; false when it cannot be (the constraint is unsatisfiable).
bool Solver::solveWithArtificial(const Row& row) {
    Symbol art = newSymbol(SymbolKind::Slack);
    putRow(art, row);
    artificial = row;

    optimize(*artificial);
    bool success = nearZero(artificial->constant);
    artificial.reset();

    if (Row* basic = rows.find(art)) {
        Row artRow = std::move(*basic);
        rows.erase(art);
        if (artRow.cells.empty()) return success;
        Symbol entering = kInvalidSymbol;
        for (const auto& [symbol, coefficient] : artRow.cells) {
            if (isSlackOrError(symbol)) {
                entering = symbol;
                break;
            }
        }
        if (entering == kInvalidSymbol) return false;
        artRow.solveForPair(art, entering);
        substituteAll(entering, artRow);
        putRow(entering, std::move(artRow));
    }

    for (auto& [basic, basicRow] : rows) basicRow.remove(art);
    objective.remove(art);
    return success;
}

// Primal simplex: pivots until no objective coefficient is negative.
void Solver::optimize(Row& objectiveRow) {
    for (;;) {
        Symbol entering = kInvalidSymbol;
        for (const auto& [symbol, coefficient] : objectiveRow.cells) {
            if (!isDummy(symbol) && coefficient < 0.0) {
                entering = symbol;
                break;
            }
        }
        if (entering == kInvalidSymbol) return;

        double ratio = std::numeric_limits<double>::infinity();
        Symbol leaving = kInvalidSymbol;
        for (const auto& [basic, basicRow] : rows) {
            if (isExternal(basic)) continue;
            double t = basicRow.coefficientOf(entering);
            if (t < 0.0) {
                double q = -basicRow.constant / t;
                if (q < ratio) {
                    ratio = q;
                    leaving = basic;
                }
            }
        }
        if (leaving == kInvalidSymbol) throw InternalSolverError("The objective is unbounded.");

        Row row = std::move(*rows.find(leaving));
        rows.erase(leaving);
        row.solveForPair(leaving, entering);
        substituteAll(entering, row);
        putRow(entering, std::move(row));
    }
}

// Dual simplex: restores feasibility of the rows noted as infeasible, last
// noted first, keeping the objective optimal.
void Solver::dualOptimize() {
    while (!infeasibleRows.empty()) {
        Symbol leaving = infeasibleRows.back();
        infeasibleRows.pop_back();
        Row* basic = rows.find(leaving);
        if (!basic || basic->constant >= 0.0) continue;

        Symbol entering = dualEnteringSymbol(*basic);
        if (entering == kInvalidSymbol) throw InternalSolverError("internal solver error");

        Row row = std::move(*basic);
        rows.erase(leaving);
        row.solveForPair(leaving, entering);
        substituteAll(entering, row);
        putRow(entering, std::move(row));
    }
}

void Solver::noteInfeasible(Symbol basic) {
    infeasibleRows.push_back(basic);
    mMayHaveNegativeRow = true;
}

// rows[basic] = row, keeping track of negative constants.
void Solver::putRow(Symbol basic, Row row) {
    if (!isExternal(basic) && row.constant < 0.0) mMayHaveNegativeRow = true;
    rows.insertOrAssign(basic, std::move(row));
}

Symbol Solver::dualEnteringSymbol(const Row& row) const {
    double ratio = std::numeric_limits<double>::infinity();
    Symbol entering = kInvalidSymbol;
    for (const auto& [symbol, coefficient] : row.cells) {
        if (isDummy(symbol) || coefficient <= 0.0) continue;
        double q = objective.coefficientOf(symbol) / coefficient;
        if (q < ratio) {
            ratio = q;
            entering = symbol;
        }
    }
    return entering;
}

void Solver::addEditVariable(const Variable& variable, double strength) {
    if (edits.count(variable)) throw DuplicateEditVariableException();
    strength = std::clamp(strength, 0.0, kRequired);
    if (strength == kRequired) throw RequiredFailureException();

    Constraint constraint(Expression(Term(variable, 1.0), 0.0), OP_EQ, strength);
    try {
        addConstraint(constraint);
    } catch (const stegdrop::Error& error) {
        // An optional equality always finds a subject, so this is not
        // expected; the message goes where the codec's messages go.
        stegdrop::writeDiagnostic(error.what());
    }
    // Without its constraint in the solver the variable cannot be edited;
    // leaving it out makes a later suggestion fail loudly.
    auto added = cns.find(constraint);
    if (added == cns.end()) return;
    edits.emplace(variable, EditInfo{added->second, constraint, 0.0});
}

bool Solver::isEditVariable(const Variable& variable) const { return edits.count(variable) != 0; }

void Solver::suggestValue(const Variable& variable, double value) {
    auto it = edits.find(variable);
    if (it == edits.end()) throw UnknownEditVariableException();
    EditInfo& info = it->second;
    double delta = value - info.constant;
    info.constant = value;

    // With a delta of 0 the steps below change no constant; all they could do
    // is note rows that are negative already. When there are none, the walk
    // over every row is skipped: it is most of the cost of a layout pass.
    if (delta == 0.0 && !mMayHaveNegativeRow) {
        dualOptimize();
        return;
    }

    if (Row* row = rows.find(info.tag.marker)) {
        if (row->add(-delta) < 0.0) noteInfeasible(info.tag.marker);
    } else if (Row* otherRow = rows.find(info.tag.other)) {
        if (otherRow->add(delta) < 0.0) noteInfeasible(info.tag.other);
    } else {
        for (auto& [basic, basicRow] : rows) {
            double coefficient = basicRow.coefficientOf(info.tag.marker);
            if (coefficient != 0.0 && basicRow.add(delta * coefficient) < 0.0 && !isExternal(basic)) {
                noteInfeasible(basic);
            }
        }
    }
    dualOptimize();
}

void Solver::copyOutValues() {
    for (auto& [variable, symbol] : vars) {
        const Row* row = rows.find(symbol);
        variable.setValue(row ? row->constant : 0.0);
    }
}

}  // namespace solver
