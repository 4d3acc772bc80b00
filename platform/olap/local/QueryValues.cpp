// Members, tuples and values: navigation, the cell a context names, and the numeric, logical
// and string functions.

#include "platform/olap/UniqueName.h"
#include "platform/olap/local/Query.h"
#include "platform/runtime/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::olap::local::engine {

// Evaluates expressions against the query's context, which holds one current member per hierarchy,
// and covers member navigation over the stored hierarchy arrays and calculated members, reading
// the cell a context names, and the value operators. evalValue dispatches on an expression's type
// and operator, and resolves members, tuples, levels and hierarchies through evalMember,
// evalTuple, evalLevel and evalHierarchy. A value is read by setting a tuple on a Scope and
// calling cellValue. cellValue either evaluates the highest solve-order calculated member with its
// hierarchy consumed, or looks the stored cell up through baseValue, which records cache misses in
// m_pending and returns them as empty. DepthGuard bounds the nesting of these recursive calls by a
// count and by the stack distance from a recorded base.
DepthGuard::DepthGuard(EvaluationDepth &depth, const QString &what) : m_depth(depth)
{
    const char here = 0;
    // The stack in use is estimated as the distance between a local of this frame and
    // depth.stackBase, taken in either direction so the direction of stack growth does not matter;
    // with no base recorded, only the count is checked.
    const std::size_t used = depth.stackBase == nullptr ? 0
                             : &here < depth.stackBase  ? std::size_t(depth.stackBase - &here)
                                                        : std::size_t(&here - depth.stackBase);
    // The count is taken back before throwing because a constructor that throws never runs its
    // destructor, so the counter would otherwise stay one too high for the rest of the query.
    if (++m_depth.count > maxEvaluationDepth || used > maxEvaluationStack) {
        --m_depth.count;
        // `what` names the calculated member being evaluated when cellValue passes it; evalValue
        // passes an empty string, and then the clause is left out.
        throw Error(QStringLiteral("The statement is nested too deeply to evaluate (more than "
                                   "%1 levels%2); a calculated member may refer to itself")
                        .arg(maxEvaluationDepth)
                        .arg(what.isEmpty() ? QString() : QStringLiteral(", in %1").arg(what)));
    }
}

// Members

Mem Query::defaultMember(int h) const
{
    // The default member is the one at id 0 of the hierarchy's arrays; a hierarchy with no members
    // has none and gives a null Mem.
    if (hier(h).members.empty())
        return {};
    return {h, 0};
}

int Query::levelOf(Mem m) const
{
    // A null member has level -1; a calculated member takes the depth recorded in its CalcMember
    // instead of a level from the stored tree.
    if (m.isNull())
        return -1;
    if (m.isCalculated())
        return m_calcs[std::size_t(m.calcIndex())].depth;
    return hier(m.hierarchy).members[std::size_t(m.id)].level;
}

Mem Query::parentOf(Mem m) const
{
    if (m.isNull())
        return {};
    // A calculated member carries its own parent. A stored member's parent index is negative at a
    // root, which maps to a null Mem.
    if (m.isCalculated())
        return m_calcs[std::size_t(m.calcIndex())].parent;
    const std::int32_t p = hier(m.hierarchy).members[std::size_t(m.id)].parent;
    return p < 0 ? Mem() : Mem{m.hierarchy, p};
}

Mem Query::ancestorAt(Mem m, int level) const
{
    // Walks up while the member is deeper than the target. For example, a member at level 3 and a
    // target of 1 takes two steps; a target of 4 takes none, and 3 ≠ 4 gives null. A chain that
    // ends at a different level also gives null.
    while (!m.isNull() && levelOf(m) > level)
        m = parentOf(m);
    if (m.isNull() || levelOf(m) != level)
        return {};
    return m;
}

Mem Query::levelNeighbour(Mem m, int offset) const
{
    // Members of one level have a contiguous id range [firstMember, firstMember + memberCount), so
    // the neighbour is id + offset when it stays inside that range. For example, first 10, count
    // 5, id 13 and offset 2 give 15, which is outside, so the result is null. The sum is taken in
    // 64 bits because Lag and Lead pass offsets of up to 1e9.
    if (!m.isStored())
        return {};
    const HierarchyStore &h = hier(m.hierarchy);
    const LevelStore &level = h.levels[std::size_t(h.members[std::size_t(m.id)].level)];
    const std::int64_t at = std::int64_t(m.id) + offset;
    if (at < level.firstMember || at >= std::int64_t(level.firstMember) + level.memberCount)
        return {};
    return {m.hierarchy, std::int32_t(at)};
}

QString Query::nameOf(Mem m) const
{
    if (m.isNull())
        return QString();
    if (m.isCalculated())
        return m_calcs[std::size_t(m.calcIndex())].name;
    return hier(m.hierarchy).names[std::size_t(m.id)];
}

QString Query::uniqueNameOf(Mem m) const
{
    if (m.isNull())
        return QString();
    if (m.isCalculated())
        return m_calcs[std::size_t(m.calcIndex())].uniqueName;
    return hier(m.hierarchy).uniqueNames[std::size_t(m.id)];
}

QString Query::captionOf(Mem m) const
{
    if (m.isNull())
        return QString();
    // Calculated members have no separate caption here, so their name serves as their caption.
    if (m.isCalculated())
        return m_calcs[std::size_t(m.calcIndex())].name;
    return hier(m.hierarchy).captions[std::size_t(m.id)];
}

QString Query::levelUniqueName(int h, int level) const
{
    const HierarchyStore &hs = hier(h);
    // A level outside the hierarchy's range is clamped: level 7 on a three-level hierarchy gives
    // the unique name of level 2.
    return hs.levels[std::size_t(std::clamp(level, 0, int(hs.levels.size()) - 1))].uniqueName;
}

bool Query::isAncestorOrSelf(Mem ancestor, Mem m) const
{
    // Members of different hierarchies are never related, and null is neither an ancestor nor a
    // descendant.
    if (ancestor.isNull() || m.isNull() || ancestor.hierarchy != m.hierarchy)
        return false;
    // A calculated member is walked up its parent chain until it meets the ancestor or reaches a
    // stored member; a chain that ends in null means no relation.
    while (m.isCalculated()) {
        if (m == ancestor)
            return true;
        m = parentOf(m);
        if (m.isNull())
            return false;
    }
    // A calculated ancestor that the walk above did not meet cannot contain a stored member.
    if (ancestor.isCalculated())
        return false;
    const HierarchyStore &h = hier(m.hierarchy);
    const MemberNode &a = h.members[std::size_t(ancestor.id)];
    const MemberNode &b = h.members[std::size_t(m.id)];
    // For stored members, containment is read from the leaf ranges: the ancestor's [leafLo,
    // leafHi] must cover the member's, and its level must be no deeper. For example, a with leaves
    // 0..8 covers b with leaves 2..4. On the measures hierarchy only identity counts.
    return a.level <= b.level && a.leafLo <= b.leafLo && b.leafHi <= a.leafHi
           && (h.isMeasures ? ancestor.id == m.id : true);
}

// Builds a key compared lexicographically. In pre-order a stored member is keyed (leafLo, level,
// 0), so a parent, which shares its first child's leafLo but has a smaller level, sorts before it.
// In post-order the key is (leafHi, -level, 0), so deeper members that share a leafHi sort before
// their ancestors. Measures sort by id.
std::array<std::int64_t, 3> Query::orderKey(Mem m, bool post) const
{
    if (m.isNull())
        return {-1, -1, -1};
    const HierarchyStore &h = hier(m.hierarchy);
    if (m.isCalculated()) {
        const CalcMember &calc = m_calcs[std::size_t(m.calcIndex())];
        // In pre-order, the level component 1 << 20 exceeds any real level, so a calculated child
        // sorts after every stored member whose leafLo is at most its parent's leafHi - 1, and
        // before those that start at leafHi. In post-order, -(level + 1) with order + 1 puts it
        // after the parent's stored children and just before the parent. Siblings among calculated
        // members follow calc.order.
        if (calc.parent.isStored() && !h.isMeasures) {
            const MemberNode &p = h.members[std::size_t(calc.parent.id)];
            if (post)
                return {std::int64_t(p.leafHi), -std::int64_t(p.level + 1), calc.order + 1};
            return {std::int64_t(p.leafHi) - 1, std::int64_t(1) << 20, calc.order + 1};
        }
        // Other calculated members take the leaf count, or the member count on measures, as the
        // first component, so they sort at the end, among themselves by calc.order.
        const std::int64_t end =
            h.isMeasures ? std::int64_t(h.members.size()) : std::int64_t(h.leafCount());
        return {end, 0, calc.order + 1};
    }
    const MemberNode &node = h.members[std::size_t(m.id)];
    if (h.isMeasures)
        return {m.id, 0, 0};
    if (post)
        return {std::int64_t(node.leafHi), -std::int64_t(node.level), 0};
    return {std::int64_t(node.leafLo), std::int64_t(node.level), 0};
}

int Query::compareMembers(Mem a, Mem b, bool post) const
{
    const auto ka = orderKey(a, post);
    const auto kb = orderKey(b, post);
    // std::array's operator< compares the three components lexicographically.
    return ka < kb ? -1 : (kb < ka ? 1 : 0);
}

// Values

Value Query::valueAt(std::span<const Mem> tuple)
{
    // A tuple that holds any null member names no cell, so its value is empty without any
    // evaluation.
    for (const Mem &m : tuple) {
        if (m.isNull())
            return {};
    }
    Scope scope(*this);
    scope.set(tuple);
    return cellValue();
}

Value Query::cellValue()
{
    poll();
    // Among hierarchies whose member is a calculated one not yet consumed, the highest solveOrder
    // wins. Because the test is strict, a tie keeps the lowest hierarchy index: solve 5 on
    // hierarchy 1 and solve 5 on hierarchy 3 run hierarchy 1's formula.
    int best = -1;
    int bestSolve = std::numeric_limits<int>::min();
    int calculated = 0;
    for (int h = 0; h < m_hierarchyCount; ++h) {
        const Mem m = m_members[std::size_t(h)];
        // Any null member in the context makes the cell empty.
        if (m.isNull())
            return {};
        if (m.isCalculated() && !m_consumed[std::size_t(h)]) {
            ++calculated;
            const int solve = m_calcs[std::size_t(m.calcIndex())].solveOrder;
            if (solve > bestSolve) {
                best = h;
                bestSolve = solve;
            }
        }
    }
    QVarLengthArray<std::int32_t, 16> key(m_hierarchyCount);
    // A stored measure at the aggregate of a slicer set of stored members: the cell of the
    // set's group, as Aggregate reads it, without evaluating the formula for every cell.
    if (best >= 0 && calculated == 1 && !m_slicerKey.empty() && cellMeasure().isStored()
        && m_members[std::size_t(best)].calcIndex() == m_slicerCalc) {
        contextKey(key.data());
        for (const auto &[h, id] : m_slicerKey)
            key[h] = id;
        return baseValue(key.data());
    }
    // The winning formula runs with its hierarchy marked consumed, so a cellValue inside the
    // formula looks past that member to lower solve orders or to the stored cell. An error stored
    // on the member is raised before anything is evaluated.
    if (best >= 0) {
        const CalcMember &calc = m_calcs[std::size_t(m_members[std::size_t(best)].calcIndex())];
        if (!calc.error.isEmpty())
            throw Error(calc.error);
        DepthGuard guard(m_depth, calc.uniqueName);
        Scope scope(*this);
        scope.consume(best);
        return evalValue(calc.formula);
    }
    // Every member is stored or consumed here. A measures hierarchy with no members, hierarchy 0,
    // has no cell at all.
    contextKey(key.data());
    if (hier(0).members.empty())
        return {};
    return baseValue(key.data());
}

// The measure of a cell read now: the context's, or the default measure where a calculated one
// whose formula is being evaluated stands (see contextKey).
Mem Query::cellMeasure() const
{
    // Hierarchy 0 holds the measures.
    const Mem m = m_members[0];
    return m.isCalculated() && m_consumed[0] ? defaultMember(0) : m;
}

// The cache key of the context: each hierarchy's stored member, its default member where a
// calculated one stands.
void Query::contextKey(std::int32_t *key) const
{
    for (int h = 0; h < m_hierarchyCount; ++h) {
        const Mem m = m_members[std::size_t(h)];
        // Every calculated member, consumed or not, is replaced by its hierarchy's default id, so
        // the key holds only stored ids or group ids set afterwards.
        key[h] = m.isStored() ? m.id : defaultMember(h).id;
    }
}

Value Query::baseValue(const std::int32_t *key)
{
    // The join tables are searched newest first and the first hit wins; then the shared cache is
    // searched. A cell known to be empty reads as an empty Value rather than 0.
    for (auto it = m_joinCells.rbegin(); it != m_joinCells.rend(); ++it) {
        if (CellValue cell; it->find(key, cell))
            return cell.empty ? Value() : Value::makeNumber(cell.value);
    }
    const std::int64_t found = m_state.cache.find(key);
    if (found >= 0) {
        const CellValue &cell = m_state.cache.value(std::size_t(found));
        return cell.empty ? Value() : Value::makeNumber(cell.value);
    }
    // A missing cell is recorded in m_pending and counted in m_misses, and reads as empty for now.
    m_pending.insert(key);
    ++m_misses;
    return {};
}

// The coordinate of each hierarchy of `set` when the set is a crossjoin of stored members (each
// tuple once, in any order): its member, or the group of its members. False for any other set.
bool Query::groupCoordinates(const TupleList &set,
                             std::vector<std::pair<int, std::int32_t>> &coordinates)
{
    // The output is cleared first, so a false return leaves it empty.
    coordinates.clear();
    if (set.empty())
        return false;
    for (const Mem &m : set.members()) {
        if (!m.isStored())
            return false;
    }
    // For each position, the sorted distinct ids are collected. The product of their counts is the
    // number of tuples a full crossjoin of them would have.
    const int arity = set.arity();
    std::vector<std::vector<std::int32_t>> distinct(static_cast<std::size_t>(arity));
    std::uint64_t product = 1;
    for (int p = 0; p < arity; ++p) {
        std::vector<std::int32_t> &ids = distinct[std::size_t(p)];
        for (std::size_t i = 0; i < set.size(); ++i)
            ids.push_back(set.member(i, p).id);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        product *= ids.size();
    }
    // A crossjoin of members is a group per hierarchy; any other set of tuples is not.
    if (product != set.size()) {
        // When the tuple count differs from the product, the distinct tuples are counted instead.
        // For example, {(a,x),(a,y),(b,x),(b,y)} gives 2×2 = 4 and is accepted at once, while
        // {(a,x),(b,y)} gives a product of 4 but only 2 distinct tuples and is rejected.
        KeyTable<char> seen(arity);
        for (std::size_t i = 0; i < set.size(); ++i) {
            QVarLengthArray<std::int32_t, 8> k;
            for (const Mem &m : set.tuple(i))
                k.append(m.id);
            seen.insert(k.data());
        }
        if (product != seen.size())
            return false;
    }
    for (int p = 0; p < arity; ++p) {
        const int h = set.hierarchies()[std::size_t(p)];
        const std::vector<std::int32_t> &ids = distinct[std::size_t(p)];
        // A position with one id keeps that member id; several ids are interned in m_state.groups
        // as one group id for the hierarchy, which baseValue then reads as a single coordinate.
        coordinates.emplace_back(h, ids.size() == 1 ? ids[0] : m_state.groups.intern(h, ids));
    }
    return true;
}

// Aggregate(set): a stored measure over a set of stored members is one cell whose coordinate
// is the group of those members, so that every aggregator (distinct count, average) is exact.
// Otherwise the values of the tuples are rolled up by the measure's aggregator.
Value Query::aggregate(const TupleList &set, int expression)
{
    // Aggregating an empty set gives empty.
    if (set.empty())
        return {};
    const Mem measure = cellMeasure();
    // The group reading applies only when there is no value expression and the measure is stored.
    bool groupable = expression < 0 && measure.isStored();
    std::vector<bool> inSet(std::size_t(m_hierarchyCount), false);
    for (int h : set.hierarchies())
        inSet[std::size_t(h)] = true;
    // A calculated member still pending on a hierarchy outside the set would need its formula
    // evaluated, which one stored cell cannot give, so the shortcut is dropped.
    for (int h = 0; groupable && h < m_hierarchyCount; ++h) {
        const Mem m = m_members[std::size_t(h)];
        if (!inSet[std::size_t(h)] && m.isCalculated() && !m_consumed[std::size_t(h)])
            groupable = false;
    }
    // A set that ranges over the measures hierarchy varies the measure itself, so it cannot be one
    // cell of a single measure.
    if (groupable && inSet[0])
        groupable = false;
    if (groupable) {
        std::vector<std::pair<int, std::int32_t>> coordinates;
        if (groupCoordinates(set, coordinates)) {
            QVarLengthArray<std::int32_t, 16> key(m_hierarchyCount);
            contextKey(key.data());
            for (const auto &[h, id] : coordinates)
                key[h] = id;
            return baseValue(key.data());
        }
    }

    // Rolled up tuple by tuple.
    local::Aggregator rollup = local::Aggregator::Sum;
    // A calculated measure has no aggregator of its own and rolls up by Sum.
    if (measure.isStored())
        rollup = m_cube.measures[std::size_t(measure.id)].aggregator;
    // An average or distinct count cannot be derived from per-tuple results. For example, averages
    // of 2 over one row and 4 over three rows give 3.5 overall, which no sum, minimum or maximum
    // of 2 and 4 yields.
    if (rollup == local::Aggregator::Avg || rollup == local::Aggregator::DistinctCount) {
        throw Error(QStringLiteral("Aggregate cannot combine %1 (%2) over a set that is not a "
                                   "crossjoin of stored members")
                        .arg(uniqueNameOf(measure), rollup == local::Aggregator::Avg
                                                        ? QStringLiteral("an average")
                                                        : QStringLiteral("a distinct "
                                                                         "count")));
    }
    Value result;
    // Each tuple is evaluated in its own scope. Empty values are skipped, text is an error, and
    // the first number seeds the result. Min and Max keep the extreme, and every other aggregator
    // sums. For example, Min over 3, empty and 1 gives 1; a set whose values are all empty gives
    // empty.
    for (std::size_t i = 0; i < set.size(); ++i) {
        Value v;
        {
            Scope scope(*this);
            scope.set(set.tuple(i));
            v = expression >= 0 ? evalValue(expression) : cellValue();
        }
        if (v.isEmpty())
            continue;
        if (!v.isNumeric())
            throw Error(QStringLiteral("Aggregate needs numbers, not the text \"%1\"")
                            .arg(mdx::quoted(v.text)));
        if (result.isEmpty()) {
            result = Value::makeNumber(v.number);
            continue;
        }
        if (rollup == local::Aggregator::Min)
            result.number = std::min(result.number, v.number);
        else if (rollup == local::Aggregator::Max)
            result.number = std::max(result.number, v.number);
        else
            result.number += v.number;
    }
    return result;
}

Value Query::arithmetic(Op op, const Value &a, const Value &b, const Expr &at)
{
    // Only string + string concatenates; any other operator or pairing with a text operand fails.
    if (op == Op::Add && a.kind == Value::Kind::String && b.kind == Value::Kind::String)
        return Value::makeString(a.text + b.text);
    for (const Value *v : {&a, &b}) {
        if (v->kind == Value::Kind::String) {
            fail(at, QStringLiteral("Arithmetic needs numbers, not the text \"%1\"")
                         .arg(mdx::quoted(v->text)));
        }
    }
    // Empty cells as the reference server treats them: ignored by + and -, empty through * and
    // ^, an empty numerator empty, an empty denominator zero.
    switch (op) {
    // Traces: empty + 5 = 5; empty - 5 = -5; 5 - empty = 5; empty * 5 = empty; empty / 5 = empty;
    // 5 / empty divides by 0.0; empty with empty gives empty for every operator.
    case Op::Add:
        if (a.isEmpty())
            return b.isEmpty() ? Value() : Value::makeNumber(b.number);
        return Value::makeNumber(a.number + (b.isEmpty() ? 0.0 : b.number));
    case Op::Subtract:
        if (a.isEmpty())
            return b.isEmpty() ? Value() : Value::makeNumber(-b.number);
        return Value::makeNumber(a.number - (b.isEmpty() ? 0.0 : b.number));
    case Op::Multiply:
        if (a.isEmpty() || b.isEmpty())
            return {};
        return Value::makeNumber(a.number * b.number);
    case Op::Divide:
        if (a.isEmpty())
            return {};
        return Value::makeNumber(a.number / (b.isEmpty() ? 0.0 : b.number));
    case Op::Power:
        if (a.isEmpty() || b.isEmpty())
            return {};
        return Value::makeNumber(std::pow(a.number, b.number));
    // Any other operator reaching here gives empty.
    default:
        return {};
    }
}

// For sorting: empty before everything, then numbers, then texts.
int Query::compareValues(const Value &a, const Value &b) const
{
    // NaN sorts after every other number, and two NaNs compare equal, so sorting stays consistent.
    // Texts compare with QString::compare, which is case-sensitive.
    const auto rankOf = [](const Value &v) { return v.isEmpty() ? 0 : (v.isNumeric() ? 1 : 2); };
    const int ra = rankOf(a);
    const int rb = rankOf(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1) {
        if (std::isnan(a.number) || std::isnan(b.number))
            return std::isnan(a.number) == std::isnan(b.number) ? 0
                                                                : (std::isnan(a.number) ? 1 : -1);
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    }
    if (ra == 2)
        return a.text.compare(b.text);
    return 0;
}

double Query::evalNumber(int e, const char *what)
{
    // An empty value counts as 0 here, unlike in arithmetic; a text value fails with `what` in the
    // message.
    const Value v = evalValue(e);
    if (v.isNumeric())
        return v.number;
    if (v.isEmpty())
        return 0;
    fail(m_exprs[std::size_t(e)], QStringLiteral("%1 must be a number, not the text \"%2\"")
                                      .arg(QLatin1String(what), mdx::quoted(v.text)));
}

bool Query::evalBool(int e)
{
    return truth(evalValue(e), e);
}

// The value of expression `e` as a condition.
bool Query::truth(const Value &v, int e) const
{
    // Nonzero numbers, including NaN, are true; empty is false; the texts "true" and "false" count
    // in any case; any other text fails.
    if (v.isNumeric())
        return v.number != 0;
    if (v.isEmpty())
        return false;
    if (v.text.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (v.text.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    fail(m_exprs[std::size_t(e)],
         QStringLiteral("A condition must be true or false, not the text \"%1\"")
             .arg(mdx::quoted(v.text)));
}

Value Query::rank(int e)
{
    // The children are the tuple, the set and an optional value expression.
    const Expr &x = m_exprs[std::size_t(e)];
    const int tupleExpr = int(m_children[x.first]);
    const int setExpr = int(m_children[x.first + 1]);
    const Tuple tuple = evalTuple(tupleExpr);
    const TupleList set = evalSet(setExpr);
    // The first tuple whose members equal the given ones in order is the match; a tuple absent
    // from the set ranks 0.
    std::size_t position = set.size();
    for (std::size_t i = 0; i < set.size(); ++i) {
        const std::span<const Mem> t = set.tuple(i);
        if (t.size() == std::size_t(tuple.size())
            && std::equal(t.begin(), t.end(), tuple.begin())) {
            position = i;
            break;
        }
    }
    if (position == set.size())
        return Value::makeNumber(0);
    // Without a value expression, the rank is the 1-based position.
    if (x.count < 3)
        return Value::makeNumber(double(position + 1));
    // By value: one more than the tuples with a greater value; ties share a rank.
    const std::vector<Value> values = valuesOf(set, int(m_children[x.first + 2]), setExpr);
    // Example: with values 7, 9, 7 and 3, each 7 has one greater value, so both rank 2. Empty
    // values rank below numbers and texts rank above them, following compareValues.
    const Value &own = values[position];
    std::size_t greater = 0;
    for (const Value &v : values) {
        if (compareValues(v, own) > 0)
            ++greater;
    }
    return Value::makeNumber(double(greater + 1));
}

// A chain of value operators ending at `e`: the first one is evaluated as any expression,
// then each later one on the value of the one before it, in a loop.
Value Query::valueChain(int e)
{
    // Chained expressions sit at consecutive indices, each link's left operand being the one just
    // before it, so a long a + b + c + … is evaluated in a loop rather than by recursion. Example:
    // if 12 and 11 are chained and 10 is not, 10 is evaluated, then 11 and 12 are applied in turn.
    int first = e;
    while (m_exprs[std::size_t(first)].chained)
        --first;
    Value value = evalValue(first);
    for (int link = first + 1; link <= e; ++link)
        value = applyOperator(link, value, link - 1);
    return value;
}

// Operator `e` on its left operand's value (that of expression `leftExpr`), evaluating its
// right operand where it needs it: AND and OR do not when the left operand decides.
Value Query::applyOperator(int e, const Value &left, int leftExpr)
{
    const Expr &x = m_exprs[std::size_t(e)];
    // Unary links such as IS NULL have no second child and get -1.
    const int right = x.count > 1 ? int(m_children[x.first + 1]) : -1;
    switch (x.op) {
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide:
    case Op::Power:
        return arithmetic(x.op, left, evalValue(right), x);
    case Op::Concat: {
        const Value b = evalValue(right);
        // Numbers are written with up to 15 significant digits (3.0 becomes "3") and empty as no
        // text, so "a" & empty gives "a".
        const auto text = [](const Value &v) {
            if (v.kind == Value::Kind::String)
                return v.text;
            if (v.isEmpty())
                return QString();
            return QString::number(v.number, 'g', 15);
        };
        return Value::makeString(text(left) + text(b));
    }
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual: {
        const Value &a = left;
        const Value b = evalValue(right);
        // An empty side makes every comparison false, <> included, so empty = 0 and empty <> 0 are
        // both false. NaN does the same.
        if (a.isEmpty() || b.isEmpty())
            return Value::makeBoolean(false);
        int c = 0;
        if (a.isNumeric() && b.isNumeric()) {
            if (std::isnan(a.number) || std::isnan(b.number))
                return Value::makeBoolean(false);
            c = a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
        } else if (!a.isNumeric() && !b.isNumeric()) {
            c = a.text.compare(b.text);
        } else {
            fail(x, QStringLiteral("Cannot compare a number with a text"));
        }
        switch (x.op) {
        case Op::Equal:
            return Value::makeBoolean(c == 0);
        case Op::NotEqual:
            return Value::makeBoolean(c != 0);
        case Op::Less:
            return Value::makeBoolean(c < 0);
        case Op::LessEqual:
            return Value::makeBoolean(c <= 0);
        case Op::Greater:
            return Value::makeBoolean(c > 0);
        default:
            return Value::makeBoolean(c >= 0);
        }
    }
    case Op::And:
        // && and || skip the right operand when the left decides it; Xor always evaluates both.
        return Value::makeBoolean(truth(left, leftExpr) && evalBool(right));
    case Op::Or:
        return Value::makeBoolean(truth(left, leftExpr) || evalBool(right));
    case Op::Xor: {
        const bool a = truth(left, leftExpr);
        return Value::makeBoolean(a != evalBool(right));
    }
    case Op::IsNull:
        // In a chain, IS NULL tests whether the left value is empty.
        return Value::makeBoolean(left.isEmpty());
    default:
        fail(x, QStringLiteral("A value was expected here"));
    }
}

Value Query::evalValue(int e)
{
    poll();
    const Expr &x = m_exprs[std::size_t(e)];
    // Member, tuple and hierarchy expressions read the cell at that coordinate. Only Type::Value
    // expressions go on to the operators below.
    switch (x.type) {
    case Type::Member: {
        const Mem m = evalMember(e);
        if (m.isNull())
            return {};
        Scope scope(*this);
        scope.set(m);
        return cellValue();
    }
    case Type::Tuple:
    case Type::Hierarchy: {
        const Tuple t = evalTuple(e);
        return valueAt(t);
    }
    case Type::Null:
        return {};
    case Type::Value:
        break;
    default:
        fail(x, QStringLiteral("A value was expected here"));
    }
    DepthGuard guard(m_depth, QString());
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    switch (x.op) {
    case Op::Number:
        return Value::makeNumber(x.number);
    case Op::String:
        return Value::makeString(x.text);
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide:
    case Op::Power:
    case Op::Concat:
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual:
    case Op::And:
    case Op::Or:
    case Op::Xor:
        // A chained operator goes through valueChain, which finds the chain's start itself; an
        // unchained one evaluates its left child and applies directly.
        return x.chained ? valueChain(e) : applyOperator(e, evalValue(child(0)), child(0));
    case Op::Negate:
    case Op::Plus: {
        const Value a = evalValue(child(0));
        if (a.isEmpty())
            return {};
        if (!a.isNumeric())
            fail(x, QStringLiteral("A sign needs a number, not the text \"%1\"")
                        .arg(mdx::quoted(a.text)));
        return Value::makeNumber(x.op == Op::Negate ? -a.number : a.number);
    }
    case Op::Not:
        return Value::makeBoolean(!evalBool(child(0)));
    case Op::IsEmpty:
        return Value::makeBoolean(evalValue(child(0)).isEmpty());
    case Op::IsNull: {
        // IS NULL on a member expression tests whether the member is null, not the value of its
        // cell.
        const Type t = m_exprs[std::size_t(child(0))].type;
        if (t == Type::Member)
            return Value::makeBoolean(evalMember(child(0)).isNull());
        if (x.chained)
            return valueChain(e);
        return Value::makeBoolean(evalValue(child(0)).isEmpty());
    }
    case Op::Is:
        // IS compares two members by identity; two null members compare equal.
        return Value::makeBoolean(evalMember(child(0)) == evalMember(child(1)));
    case Op::IIf:
        return evalBool(child(0)) ? evalValue(child(1)) : evalValue(child(2));
    case Op::CoalesceEmpty:
        // The operands are tried in order and evaluation stops at the first non-empty one.
        for (std::uint32_t i = 0; i < x.count; ++i) {
            Value v = evalValue(child(int(i)));
            if (!v.isEmpty())
                return v;
        }
        return {};
    case Op::Sum:
    case Op::Avg:
    case Op::Min:
    case Op::Max: {
        const TupleList set = evalSet(child(0));
        // n counts only the non-empty numbers, so Avg over 2, empty and 4 gives 3. A set whose
        // values are all empty gives empty even for Sum.
        const std::vector<Value> values = valuesOf(set, x.count > 1 ? child(1) : -1, child(0));
        Value result;
        std::size_t n = 0;
        for (const Value &v : values) {
            if (v.isEmpty())
                continue;
            if (!v.isNumeric())
                fail(x, QStringLiteral("%1 needs numbers, not the text \"%2\"")
                            .arg(x.text, mdx::quoted(v.text)));
            ++n;
            if (result.isEmpty()) {
                result = Value::makeNumber(v.number);
            } else if (x.op == Op::Min) {
                result.number = std::min(result.number, v.number);
            } else if (x.op == Op::Max) {
                result.number = std::max(result.number, v.number);
            } else {
                result.number += v.number;
            }
        }
        if (x.op == Op::Avg && n > 0)
            result.number /= double(n);
        return result;
    }
    case Op::Count: {
        const TupleList set = evalSet(child(0));
        // Without EXCLUDEEMPTY every tuple counts; with it, only tuples whose cell at the current
        // measure is non-empty count.
        const bool excludeEmpty =
            x.count > 1
            && mdx::Flag(m_exprs[std::size_t(child(1))].flag) == mdx::Flag::ExcludeEmpty;
        if (!excludeEmpty)
            return Value::makeNumber(double(set.size()));
        std::size_t n = 0;
        for (const Value &v : valuesOf(set, -1, child(0)))
            n += v.isEmpty() ? 0 : 1;
        return Value::makeNumber(double(n));
    }
    case Op::SetCount:
        // Counts tuples whatever their values.
        return Value::makeNumber(double(evalSet(child(0)).size()));
    case Op::Aggregate: {
        const TupleList set = evalSet(child(0));
        return aggregate(set, x.count > 1 ? child(1) : -1);
    }
    case Op::Rank:
        return rank(e);
    case Op::Abs: {
        const Value a = evalValue(child(0));
        if (a.isEmpty())
            return {};
        if (!a.isNumeric())
            fail(
                x,
                QStringLiteral("Abs needs a number, not the text \"%1\"").arg(mdx::quoted(a.text)));
        return Value::makeNumber(std::fabs(a.number));
    }
    case Op::Round: {
        const Value a = evalValue(child(0));
        if (a.isEmpty())
            return {};
        if (!a.isNumeric())
            fail(x, QStringLiteral("Round needs a number, not the text \"%1\"")
                        .arg(mdx::quoted(a.text)));
        // NaN fails the range check because both comparisons are false. A fractional count is
        // truncated toward zero, so 2.7 digits gives 2.
        const double wanted = x.count > 1 ? evalNumber(child(1), "The number of digits") : 0;
        if (!(wanted >= -15 && wanted <= 15))
            fail(x, QStringLiteral("Round takes -15 to 15 digits, not %1").arg(wanted));
        const int digits = int(wanted);
        // Half to even, as Visual Basic's Round.
        const double scale = std::pow(10.0, digits);
        const double scaled = a.number * scale;
        // In the default rounding mode, nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives
        // 4. Where the rounded value is not finite, the scaled value is kept.
        double r = std::nearbyint(scaled);
        if (!std::isfinite(r))
            r = scaled;
        return Value::makeNumber(r / scale);
    }
    case Op::ValueOf: {
        const Type t = m_exprs[std::size_t(child(0))].type;
        // A value expression is evaluated directly; any other operand is read as the cell of its
        // tuple.
        if (t == Type::Value)
            return evalValue(child(0));
        return valueAt(evalTuple(child(0)));
    }
    case Op::NameOf:
    case Op::UniqueNameOf:
    case Op::CaptionOf: {
        const Expr &object = m_exprs[std::size_t(child(0))];
        // A level gives its name, or its unique name for UniqueName; Caption also gives the name.
        if (object.type == Type::Level) {
            const LevelRef level = evalLevel(child(0));
            const LevelStore &ls = hier(level.hierarchy).levels[std::size_t(level.level)];
            return Value::makeString(x.op == Op::UniqueNameOf ? ls.uniqueName : ls.name);
        }
        if (object.type == Type::Hierarchy) {
            const int h = evalHierarchy(child(0));
            // A hierarchy expression stands for its dimension when it is DimensionOf or a
            // reference written as a dimension, and then the dimension's names are used.
            const bool dimension =
                object.op == Op::DimensionOf || (object.op == Op::HierarchyRef && object.dimension);
            if (dimension) {
                const DimensionStore &d = m_cube.dimensions[std::size_t(hier(h).dimension)];
                return Value::makeString(x.op == Op::UniqueNameOf ? d.uniqueName : d.name);
            }
            return Value::makeString(x.op == Op::UniqueNameOf ? hier(h).uniqueName : hier(h).name);
        }
        const Mem m = evalMember(child(0));
        return Value::makeString(x.op == Op::NameOf         ? nameOf(m)
                                 : x.op == Op::UniqueNameOf ? uniqueNameOf(m)
                                                            : captionOf(m));
    }
    case Op::OrdinalOf:
        // The ordinal is the level's index, 0 at the top.
        return Value::makeNumber(double(evalLevel(child(0)).level));
    case Op::Case: {
        // The children are the input (Missing in a searched CASE), then WHEN/THEN pairs from index
        // 1, then the ELSE at the last index (Missing when absent).
        const int last = int(x.count) - 1;
        const bool simple = m_exprs[std::size_t(child(0))].op != Op::Missing;
        const Value input = simple ? evalValue(child(0)) : Value();
        for (int i = 1; i < last; i += 2) {
            bool match = false;
            if (simple) {
                const Value when = evalValue(child(i));
                // A simple match needs both values non-empty and of the same kind: an empty input
                // never matches, and the text "1" does not match the number 1.
                match = !input.isEmpty() && !when.isEmpty() && input.isNumeric() == when.isNumeric()
                        && compareValues(input, when) == 0;
            } else {
                match = evalBool(child(i));
            }
            if (match)
                return evalValue(child(i + 1));
        }
        if (m_exprs[std::size_t(child(last))].op == Op::Missing)
            return {};
        return evalValue(child(last));
    }
    case Op::GenerateString: {
        const TupleList set = evalSet(child(0));
        // The children are the set, the expression and an optional delimiter.
        const QString delimiter = x.count > 2 ? evalValue(child(2)).text : QString();
        struct TextDepth
        {
            int &depth;
            explicit TextDepth(int &d) : depth(d) { ++depth; }
            ~TextDepth() { --depth; }
        };
        // The work count is reset only by the outermost Generate, so nested ones add to the same
        // total. An outer set of 100 tuples, each running an inner Generate over 100, adds 100 +
        // 100 × 100 against cellLimit. TextDepth takes the depth back on every exit, thrown errors
        // included.
        if (m_textDepth == 0)
            m_textWork = 0;
        const TextDepth depth(m_textDepth);
        const auto limit = std::uint64_t(m_limits.cellLimit);
        m_textWork += set.size();
        if (m_textWork > limit) {
            fail(x, QStringLiteral("Generate would build its text from more than %1 iterations, "
                                   "the limit")
                        .arg(m_limits.cellLimit));
        }
        QString out;
        for (std::size_t i = 0; i < set.size(); ++i) {
            Scope scope(*this);
            scope.set(set.tuple(i));
            // The iteration is pushed so that .Current inside the expression finds this tuple, and
            // popped once the value is read.
            m_iterations.push_back({child(0), Tuple(set.tuple(i).begin(), set.tuple(i).end())});
            const Value v = evalValue(child(1));
            m_iterations.pop_back();
            const QString piece = v.kind == Value::Kind::String ? v.text
                                  : v.isEmpty()                 ? QString()
                                                : QString::number(v.number, 'g', 15);
            // The length is checked before appending, in 64 bits so the sum cannot wrap, and
            // counts the delimiter even for the first piece.
            if (std::uint64_t(out.size()) + std::uint64_t(delimiter.size())
                    + std::uint64_t(piece.size())
                > limit) {
                fail(x, QStringLiteral("Generate would build a text longer than %1 characters, "
                                       "the limit")
                            .arg(m_limits.cellLimit));
            }
            if (i > 0)
                out += delimiter;
            out += piece;
        }
        return Value::makeString(out);
    }
    default:
        fail(x, QStringLiteral("A value was expected here"));
    }
}

Mem Query::evalMember(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    switch (x.type) {
    case Type::Tuple: {
        const Tuple t = evalTuple(e);
        // Only a one-member tuple converts to a member; a hierarchy stands for its current member.
        if (t.size() != 1)
            fail(x, QStringLiteral("A member was expected, not a tuple of %1").arg(t.size()));
        return t[0];
    }
    case Type::Hierarchy:
        return m_members[std::size_t(evalHierarchy(e))];
    case Type::Null:
        return {};
    case Type::Member:
        break;
    default:
        fail(x, QStringLiteral("A member was expected here"));
    }
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    switch (x.op) {
    case Op::MemberRef:
        return x.member;
    case Op::Parent:
        return parentOf(evalMember(child(0)));
    case Op::FirstChild:
    case Op::LastChild: {
        const Mem m = evalMember(child(0));
        // Children are contiguous from firstChild. Null and calculated members, measures and
        // leaves have no first or last child.
        if (!m.isStored())
            return {};
        const MemberNode &node = hier(m.hierarchy).members[std::size_t(m.id)];
        if (hier(m.hierarchy).isMeasures || node.childCount == 0)
            return {};
        return {m.hierarchy,
                x.op == Op::FirstChild ? node.firstChild : node.firstChild + node.childCount - 1};
    }
    case Op::PrevMember:
        return levelNeighbour(evalMember(child(0)), -1);
    case Op::NextMember:
        return levelNeighbour(evalMember(child(0)), 1);
    case Op::Lag:
    case Op::Lead: {
        const Mem m = evalMember(child(0));
        const double n = evalNumber(child(1), "The offset");
        // NaN or an offset beyond 1e9 in magnitude gives null. Otherwise the offset is truncated
        // toward zero, so Lag(m, 2.9) moves back 2.
        if (!(std::fabs(n) <= 1e9))
            return {};
        const int offset = int(n);
        return levelNeighbour(m, x.op == Op::Lag ? -offset : offset);
    }
    case Op::CurrentMember:
        return m_members[std::size_t(evalHierarchy(child(0)))];
    case Op::DefaultMember:
        return defaultMember(evalHierarchy(child(0)));
    case Op::Ancestor: {
        const Mem m = evalMember(child(0));
        if (m.isNull())
            return {};
        // With a level, that level must belong to the member's hierarchy. With a number, the walk
        // takes the count clampCount(n, 1000) returns and stops early at null.
        if (m_exprs[std::size_t(child(1))].type == Type::Level) {
            const LevelRef level = evalLevel(child(1));
            if (level.hierarchy != m.hierarchy) {
                fail(x, QStringLiteral("Ancestor: the level %1 is not of the hierarchy of %2")
                            .arg(levelUniqueName(level.hierarchy, level.level), uniqueNameOf(m)));
            }
            return ancestorAt(m, level.level);
        }
        const double n = evalNumber(child(1), "The distance");
        Mem a = m;
        for (std::size_t i = 0; i < clampCount(n, 1000) && !a.isNull(); ++i)
            a = parentOf(a);
        return a;
    }
    case Op::IIf:
        return evalMember(evalBool(child(0)) ? child(1) : child(2));
    case Op::TupleItem: {
        const Tuple t = evalTuple(child(0));
        const double n = evalNumber(child(1), "The index");
        // NaN, negative or too large indexes give null; a fractional index is truncated, so 1.8
        // picks member 1.
        if (!(n >= 0) || n >= double(t.size()))
            return {};
        return t[qsizetype(n)];
    }
    default:
        fail(x, QStringLiteral("A member was expected here"));
    }
}

Tuple Query::evalTuple(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    switch (x.type) {
    case Type::Member:
    case Type::Null:
        // A member, possibly null, becomes a one-member tuple.
        return Tuple{evalMember(e)};
    case Type::Hierarchy:
        return Tuple{m_members[std::size_t(evalHierarchy(e))]};
    case Type::Tuple:
        break;
    default:
        fail(x, QStringLiteral("A tuple was expected here"));
    }
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    switch (x.op) {
    case Op::TupleLiteral: {
        Tuple t;
        for (std::uint32_t i = 0; i < x.count; ++i) {
            const int c = child(int(i));
            // Nested tuples are flattened into this one.
            if (m_exprs[std::size_t(c)].type == Type::Tuple) {
                const Tuple inner = evalTuple(c);
                t.append(inner.data(), inner.size());
            } else
                t.append(evalMember(c));
        }
        for (qsizetype i = 0; i < t.size(); ++i) {
            for (qsizetype j = 0; j < i; ++j) {
                // Null members are not compared, so a tuple may hold several nulls, but two
                // members of one hierarchy fail.
                if (!t[i].isNull() && t[i].hierarchy == t[j].hierarchy) {
                    fail(x, QStringLiteral("The tuple has more than one member of the "
                                           "hierarchy %1")
                                .arg(hier(t[i].hierarchy).uniqueName));
                }
            }
        }
        return t;
    }
    case Op::SetItem: {
        const TupleList set = evalSet(child(0));
        const Value index = evalValue(child(1));
        Tuple t;
        std::size_t at = set.size();
        // A text index matches the unique name of a one-member tuple, ignoring case. A number in
        // range is truncated. Anything else, including empty, selects nothing.
        if (index.kind == Value::Kind::String) {
            for (std::size_t i = 0; i < set.size() && at == set.size(); ++i) {
                const std::span<const Mem> tuple = set.tuple(i);
                if (tuple.size() == 1
                    && uniqueNameOf(tuple[0]).compare(index.text, Qt::CaseInsensitive) == 0)
                    at = i;
            }
        } else if (index.isNumeric() && index.number >= 0 && index.number < double(set.size())) {
            at = std::size_t(index.number);
        }
        if (at < set.size()) {
            const std::span<const Mem> tuple = set.tuple(at);
            t.append(tuple.data(), qsizetype(tuple.size()));
        } else {
            // With no match, the result is a tuple of default, null members as long as the set's
            // arity (at least 1), so a missing item reads as empty rather than failing.
            t.resize(std::max(1, set.arity()));
        }
        return t;
    }
    case Op::Current: {
        const int setExpr = child(0);
        const Expr &object = m_exprs[std::size_t(setExpr)];
        // The innermost iteration over the same expression, or over the same named set, wins.
        // Otherwise the innermost iteration of any set is used, and outside all iterations
        // .Current fails.
        for (std::size_t i = m_iterations.size(); i-- > 0;) {
            const Expr &iterated = m_exprs[std::size_t(m_iterations[i].set)];
            if (m_iterations[i].set == setExpr
                || (object.op == Op::NamedSetRef && iterated.op == Op::NamedSetRef
                    && iterated.index == object.index))
                return m_iterations[i].tuple;
        }
        if (!m_iterations.empty())
            return m_iterations.back().tuple;
        fail(x, QStringLiteral(".Current is only defined while a set is iterated (in Filter, "
                               "Generate, Sum...)"));
    }
    default:
        fail(x, QStringLiteral("A tuple was expected here"));
    }
}

LevelRef Query::evalLevel(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    switch (x.op) {
    case Op::LevelRef:
        return {x.hierarchy, x.level};
    case Op::LevelOf: {
        const Mem m = evalMember(child(0));
        if (m.isNull())
            fail(x, QStringLiteral("The member is null: it has no level"));
        return {m.hierarchy, levelOf(m)};
    }
    case Op::Levels: {
        const int h = evalHierarchy(child(0));
        const Value which = evalValue(child(1));
        const HierarchyStore &hs = hier(h);
        // A text argument picks a level by name, ignoring case; no match fails.
        if (which.kind == Value::Kind::String) {
            for (std::size_t l = 0; l < hs.levels.size(); ++l) {
                if (hs.levels[l].name.compare(which.text, Qt::CaseInsensitive) == 0)
                    return {h, int(l)};
            }
            fail(x, QStringLiteral("The hierarchy %1 has no level \"%2\"")
                        .arg(hs.uniqueName, mdx::quoted(which.text)));
        }
        // An empty or other non-numeric value becomes -1 and fails the range check. A fractional
        // index is truncated.
        const double n = which.isNumeric() ? which.number : -1;
        if (!(n >= 0) || n >= double(hs.levels.size())) {
            fail(x, QStringLiteral("The hierarchy %1 has levels 0 to %2, not %3")
                        .arg(hs.uniqueName)
                        .arg(hs.levels.size() - 1)
                        .arg(n));
        }
        return {h, int(n)};
    }
    default:
        fail(x, QStringLiteral("A level was expected here"));
    }
}

int Query::evalHierarchy(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    switch (x.type) {
    case Type::Member:
    case Type::Tuple: {
        // A member or tuple gives its member's hierarchy; a null member fails.
        const Mem m = evalMember(e);
        if (m.isNull())
            fail(x, QStringLiteral("The member is null: it has no hierarchy"));
        return m.hierarchy;
    }
    case Type::Level:
        return evalLevel(e).hierarchy;
    case Type::Hierarchy:
        break;
    default:
        fail(x, QStringLiteral("A hierarchy was expected here"));
    }
    if (x.op == Op::HierarchyRef)
        return x.hierarchy;
    const int object = int(m_children[x.first]);
    const int h = evalHierarchy(object);
    // DimensionOf maps the hierarchy to its dimension's first hierarchy; any other hierarchy
    // operator gives its operand's hierarchy.
    if (x.op == Op::DimensionOf)
        return m_cube.dimensions[std::size_t(hier(h).dimension)].firstHierarchy;
    return h;
}

} // namespace platform::olap::local::engine
