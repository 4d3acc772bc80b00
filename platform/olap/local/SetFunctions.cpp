// The set functions. Orders follow the reference server: Descendants and Hierarchize in
// pre-order (parents first); Order ASC and DESC keep the hierarchy (siblings sorted by value,
// parents before their children), BASC and BDESC sort whole tuples; the Top and Bottom
// functions sort by value, breaking the hierarchy, then take from the top. Sorts are stable.

#include "platform/olap/local/Query.h"
#include "platform/runtime/Error.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform::olap::local::engine {

namespace {

// Builds the set of tuples that each set expression evaluates to. evalSet is the entry point: it
// turns members, tuples, hierarchies and levels into sets directly, and sends each set operator to
// a helper such as descendants, order, ranked, setChain or generate, which call evalSet again on
// their arguments. Functions that evaluate an expression once per tuple (Filter, Generate, Order,
// the Top and Bottom ones) open a Scope on the tuple and push it onto m_iterations while they
// evaluate, popping it again even when evaluation throws. TupleSet keys tuples by their member ids
// to drop repeats, and checkSize compares growing results against m_limits.cellLimit.
mdx::Flag flagOf(const Expr &e, mdx::Flag fallback)
{
    return e.op == Op::Flag ? mdx::Flag(e.flag) : fallback;
}

// Tuples seen so far, to drop repeats.
class TupleSet
{
public:
    // The table is built with a key width of at least one id, even for arity 0, but an arity-0 set
    // never touches it: its only possible tuple, the empty one, is tracked by m_empty instead.
    explicit TupleSet(int arity) : m_table(std::max(1, arity)), m_arity(arity) {}
    // True when the tuple was not there yet.
    bool insert(std::span<const Mem> tuple)
    {
        // With no hierarchies, the first insert returns true and each later insert returns false.
        if (m_arity == 0) {
            const bool first = !m_empty;
            m_empty = true;
            return first;
        }
        // The table gets only a pointer to the ids, so every tuple passed in must have exactly the
        // arity given at construction.
        QVarLengthArray<std::int32_t, 8> key;
        for (const Mem &m : tuple)
            key.append(m.id);
        bool inserted = false;
        m_table.insert(key.data(), &inserted);
        return inserted;
    }
    // Uses the same id-only key as insert. For arity 0 it answers whether the empty tuple was
    // inserted.
    bool contains(std::span<const Mem> tuple) const
    {
        if (m_arity == 0)
            return m_empty;
        QVarLengthArray<std::int32_t, 8> key;
        for (const Mem &m : tuple)
            key.append(m.id);
        return m_table.find(key.data()) >= 0;
    }

private:
    // Only the keys matter; the char values stored with them are never read.
    KeyTable<char> m_table;
    int m_arity;
    bool m_empty = false; // the empty tuple, for a set of no hierarchies
};

} // namespace

// The count is compared as a 64-bit number so that callers can pass a product of sizes without it
// wrapping first. For example, 100000 × 100000 tuples gives 10^10, which fails here instead of
// wrapping to a small number.
void Query::checkSize(std::uint64_t tuples, const Expr &at) const
{
    if (tuples > std::uint64_t(m_limits.cellLimit)) {
        fail(at, QStringLiteral("The set would hold %1 tuples, more than the limit of %2")
                     .arg(tuples)
                     .arg(m_limits.cellLimit));
    }
}

// For callers that know the limit is exceeded but have no exact count to report.
void Query::refuseSize(const Expr &at) const
{
    fail(at, QStringLiteral("The set would hold more than the limit of %1 tuples")
                 .arg(m_limits.cellLimit));
}

// A set of no hierarchies, such as the empty set from a null member, fits beside any other set, so
// it is let through. Otherwise the two lists must match in order as well: (A, B) and (B, A) are
// different.
void Query::checkSameHierarchies(const TupleList &a, const TupleList &b, const Expr &at) const
{
    if (a.arity() == 0 || b.arity() == 0 || a.hierarchies() == b.hierarchies())
        return;
    // Builds a comma-separated list of the hierarchies' unique names for the error message.
    const auto names = [&](const TupleList &s) {
        QStringList list;
        for (int h : s.hierarchies())
            list.append(hier(h).uniqueName);
        return list.join(QStringLiteral(", "));
    };
    fail(at, QStringLiteral("%1: the sets have different hierarchies (%2 and %3)")
                 .arg(at.text.isEmpty() ? QStringLiteral("Set") : at.text, names(a), names(b)));
}

// A null member gives an empty set with no hierarchies, not an empty set typed by the member's
// hierarchy. Callers such as setLiteral and generate skip such sets when they decide the result's
// hierarchies.
TupleList Query::single(Mem m) const
{
    if (m.isNull())
        return {};
    TupleList set({m.hierarchy});
    set.appendMember(m);
    return set;
}

// With a level (level >= 0), the stored members are the level's contiguous id range, firstMember
// to firstMember + memberCount - 1, already in hierarchy order; visible calculated members of that
// depth are added after them when all is set. With no level, every stored member and the visible
// calculated members are sorted together by compareMembers.
TupleList Query::members(int h, bool all, int level)
{
    const HierarchyStore &hs = hier(h);
    TupleList set({h});
    TupleList::Members list;
    // Calculated members of a level are appended after the stored ones and are not sorted among
    // them.
    if (level >= 0) {
        const LevelStore &ls = hs.levels[std::size_t(level)];
        for (std::int32_t m = ls.firstMember; m < ls.firstMember + ls.memberCount; ++m)
            list.push_back({h, m});
        if (all) {
            for (std::size_t c = 0; c < m_calcs.size(); ++c) {
                const CalcMember &calc = m_calcs[c];
                if (calc.hierarchy == h && calc.depth == level && !calc.hidden)
                    list.push_back(Mem::calculated(h, int(c)));
            }
        }
    } else {
        for (std::int32_t m = 0; m < std::int32_t(hs.members.size()); ++m)
            list.push_back({h, m});
        if (all) {
            for (std::size_t c = 0; c < m_calcs.size(); ++c) {
                if (m_calcs[c].hierarchy == h && !m_calcs[c].hidden)
                    list.push_back(Mem::calculated(h, int(c)));
            }
        }
        // The sort is stable, so members that compare equal keep their id order, with stored
        // members before calculated ones.
        std::stable_sort(list.begin(), list.end(),
                         [&](Mem a, Mem b) { return compareMembers(a, b) < 0; });
    }
    set.members() = std::move(list);
    return set;
}

// Each named set is evaluated at most once and then served from set.value. The evaluating flag
// catches a set that refers to itself, directly or through other sets, before the recursion could
// go deeper.
TupleList Query::namedSet(int index, const Expr &at)
{
    NamedSet &set = m_sets[std::size_t(index)];
    if (set.ready)
        return set.value;
    if (set.evaluating)
        fail(at, QStringLiteral("The named set %1 refers to itself").arg(mdx::quoted(set.name)));
    // Named sets are evaluated once, in the context of the slicer.
    set.evaluating = true;
    // Copies, not references, because m_members and m_consumed are overwritten just below and must
    // be put back afterwards.
    const std::vector<Mem> members = m_members;
    const std::vector<std::uint8_t> consumed = m_consumed;
    m_members = m_slicerMembers;
    // Clears the consumed marks so that the slicer's members are all visible to the named set's
    // expression.
    std::fill(m_consumed.begin(), m_consumed.end(), 0);
    const std::int64_t misses = m_misses;
    TupleList value;
    try {
        value = evalSet(set.expression);
    } catch (...) {
        m_members = members;
        m_consumed = consumed;
        set.evaluating = false;
        throw;
    }
    m_members = members;
    m_consumed = consumed;
    set.evaluating = false;
    // A set made while cells were missing is made again once they are loaded.
    if (m_misses == misses) {
        set.value = value;
        set.ready = true;
    }
    return value;
}

// Evaluates each element of a {...} literal in order. Members and tuples are taken as single
// tuples; any other element is evaluated as a set and all of its tuples are appended. The first
// element that has hierarchies fixes the result's hierarchies, and every later element must match
// them, so {member of A, (member of A, member of B)} fails.
TupleList Query::setLiteral(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    TupleList result;
    bool typed = false;
    for (std::uint32_t i = 0; i < x.count; ++i) {
        const int c = int(m_children[x.first + i]);
        const Type t = m_exprs[std::size_t(c)].type;
        if (t == Type::Member || t == Type::Tuple || t == Type::Null) {
            const Tuple tuple = evalTuple(c);
            if (std::any_of(tuple.begin(), tuple.end(), [](Mem m) { return m.isNull(); }))
                continue; // a null member drops out of a set
            std::vector<int> hierarchies;
            for (const Mem &m : tuple)
                hierarchies.push_back(m.hierarchy);
            // An empty literal, or one whose elements all drop out, stays a set of no hierarchies.
            if (!typed) {
                result.setHierarchies(hierarchies);
                typed = true;
            } else if (hierarchies != result.hierarchies()) {
                // The lists differ and neither is empty, so this call raises the error with both
                // lists' names in it.
                checkSameHierarchies(result, TupleList(hierarchies), x);
            }
            result.append(std::span<const Mem>(tuple.data(), std::size_t(tuple.size())));
            continue;
        }
        const TupleList part = evalSet(c);
        // A set of no hierarchies, for example the empty set from a null member, adds nothing and
        // does not fix the result's hierarchies.
        if (part.arity() == 0)
            continue;
        if (!typed) {
            result.setHierarchies(part.hierarchies());
            typed = true;
        }
        checkSameHierarchies(result, part, x);
        // The size is checked before copying, so an oversized literal fails before it allocates.
        checkSize(result.size() + part.size(), x);
        result.members().insert(result.members().end(), part.members().begin(),
                                part.members().end());
    }
    return result;
}

// A hierarchy shared by both sides is an error. The result's hierarchies are a's followed by b's,
// and its tuples run a-major: {x1, x2} × {y1, y2} gives (x1, y1), (x1, y2), (x2, y1), (x2, y2).
TupleList Query::crossJoin(const TupleList &a, const TupleList &b, const Expr &at)
{
    for (int h : a.hierarchies()) {
        if (std::find(b.hierarchies().begin(), b.hierarchies().end(), h) != b.hierarchies().end()) {
            fail(at, QStringLiteral("CrossJoin: both sets have the hierarchy %1")
                         .arg(hier(h).uniqueName));
        }
    }
    std::vector<int> hierarchies = a.hierarchies();
    hierarchies.insert(hierarchies.end(), b.hierarchies().begin(), b.hierarchies().end());
    TupleList result(hierarchies);
    // An empty side still gives an empty set typed with the joined hierarchies, so later operators
    // see the right arity.
    if (a.empty() || b.empty())
        return result;
    // The product is checked in 64 bits before reserve, so an oversized join fails before any
    // memory is allocated.
    checkSize(std::uint64_t(a.size()) * std::uint64_t(b.size()), at);
    result.reserve(a.size() * b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Polls for cancellation once per tuple of a, not once per output tuple.
        m_limits.cancel.check();
        for (std::size_t j = 0; j < b.size(); ++j) {
            for (const Mem &m : a.tuple(i))
                result.appendMember(m);
            for (const Mem &m : b.tuple(j))
                result.appendMember(m);
        }
    }
    return result;
}

// Arguments are the set of roots, an optional level or numeric distance, and an optional flag.
// With neither of the last two, every descendant including the root is returned (SelfBeforeAfter).
// With a level or distance but no flag, only the target level is returned (Self). Each root's
// descendants are appended in turn, in pre-order.
TupleList Query::descendants(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    const int levelArg = x.count > 1 ? child(1) : -1;
    // An argument of op Missing is a skipped argument, as in Descendants(x, , LEAVES), and counts
    // as no level.
    const bool noLevel = levelArg < 0 || m_exprs[std::size_t(levelArg)].op == Op::Missing;
    const bool noFlag = x.count < 3;
    mdx::Flag flag = noFlag ? mdx::Flag::Self : mdx::Flag(m_exprs[std::size_t(child(2))].flag);
    if (noLevel && noFlag)
        flag = mdx::Flag::SelfBeforeAfter;

    TupleList roots = evalSet(child(0));
    // Only single-hierarchy sets are accepted; a tuple has no single member to descend from.
    if (roots.arity() > 1)
        fail(x, QStringLiteral("Descendants needs a member or a set of members, not tuples"));
    TupleList result(roots.hierarchies());
    // Empty roots of no hierarchies give an empty set of no hierarchies.
    if (roots.arity() == 0)
        return result;
    const int h = roots.hierarchies()[0];
    const HierarchyStore &hs = hier(h);
    const int deepest = int(hs.levels.size()) - 1;

    int fixedTarget = -1;
    double distance = -1;
    if (!noLevel) {
        if (m_exprs[std::size_t(levelArg)].type == Type::Level) {
            const LevelRef level = evalLevel(levelArg);
            if (level.hierarchy != h) {
                fail(x, QStringLiteral("Descendants: the level %1 is not of the hierarchy %2")
                            .arg(levelUniqueName(level.hierarchy, level.level), hs.uniqueName));
            }
            fixedTarget = level.level;
        } else {
            distance = evalNumber(levelArg, "The distance of Descendants");
            // Written as !(distance >= 0) so that NaN fails as well as negatives.
            if (!(distance >= 0))
                fail(x, QStringLiteral("Descendants: the distance cannot be negative"));
        }
    }
    for (std::size_t r = 0; r < roots.size(); ++r) {
        const Mem root = roots.member(r, 0);
        const int from = levelOf(root);
        int target = fixedTarget;
        // With no level, Leaves reaches down to the deepest level. Every other flag uses the
        // root's own level as the target, so After, for example, means everything strictly below
        // the root.
        if (noLevel)
            target = flag == mdx::Flag::Leaves ? deepest : from;
        else if (fixedTarget < 0)
            target = int(std::min<double>(from + distance, 1 << 20));
        // Decides whether a member at level l, which is a leaf or not, belongs to the result. For
        // example, with from = 1 and target = 3, Before keeps levels 1 and 2, SelfAndAfter keeps
        // level 3 and deeper, and BeforeAndAfter keeps levels 1, 2 and 4 onwards.
        const auto include = [&](int l, bool leaf) {
            switch (flag) {
            case mdx::Flag::Self:
                return l == target;
            case mdx::Flag::After:
                return l > target;
            case mdx::Flag::Before:
                return l >= from && l < target;
            case mdx::Flag::BeforeAndAfter:
                return (l >= from && l < target) || l > target;
            case mdx::Flag::SelfAndAfter:
                return l >= target;
            case mdx::Flag::SelfAndBefore:
                return l >= from && l <= target;
            case mdx::Flag::SelfBeforeAfter:
                return l >= from;
            case mdx::Flag::Leaves:
                return leaf && l <= target;
            default:
                return false;
            }
        };
        // These flags keep nothing below the target, so the walk does not go past the target
        // level.
        const bool bounded = flag == mdx::Flag::Self || flag == mdx::Flag::Before
                             || flag == mdx::Flag::SelfAndBefore || flag == mdx::Flag::Leaves;
        // A calculated member or a measure has no stored children, so only the root itself is
        // considered. It is tested at its own level and counted as a leaf.
        if (!root.isStored() || hs.isMeasures) {
            if (include(from, true))
                result.appendMember(root);
            continue;
        }
        const MemberNode &node = hs.members[std::size_t(root.id)];
        if (flag == mdx::Flag::Self) {
            // The members of one level under a member are contiguous in the level.
            if (target < from || target > deepest)
                continue;
            const LevelStore &ls = hs.levels[std::size_t(target)];
            const auto begin = hs.members.begin() + ls.firstMember;
            const auto end = begin + ls.memberCount;
            // Relies on leafLo rising through each level's members, so that lower_bound can search
            // them.
            const auto before = [](const MemberNode &n, std::uint32_t leaf) {
                return n.leafLo < leaf;
            };
            // The members of the target level under the root are those whose leafLo lies in
            // [node.leafLo, node.leafHi). For example, with root leaves [10, 20), these are the
            // members whose leafLo is 10 to 19.
            const auto first = std::lower_bound(begin, end, node.leafLo, before);
            const auto last = std::lower_bound(first, end, node.leafHi, before);
            // The size is checked before appending, because the whole range is known up front.
            checkSize(result.size() + std::size_t(last - first), x);
            for (auto it = first; it != last; ++it)
                result.appendMember({h, std::int32_t(it - hs.members.begin())});
            continue;
        }
        // Depth first, parents before children.
        std::vector<std::int32_t> stack{root.id};
        while (!stack.empty()) {
            const std::int32_t m = stack.back();
            stack.pop_back();
            const MemberNode &n = hs.members[std::size_t(m)];
            if (include(n.level, n.childCount == 0)) {
                result.appendMember({h, m});
                // Checked after each append, so a walk over a large hierarchy stops as soon as it
                // passes the limit.
                checkSize(result.size(), x);
            }
            // For bounded flags, nothing below the target can be included, so the walk does not
            // expand members at or below it.
            if (bounded && n.level >= target)
                continue;
            for (std::int32_t c = n.firstChild + n.childCount; c-- > n.firstChild;)
                stack.push_back(c);
        }
    }
    return result;
}

// Returns one Value per tuple, in set order. A tuple with a null member gets a default-constructed
// Value. An expression index below 0 means the tuple's own cell value; otherwise the expression is
// evaluated with the tuple pushed as the current iteration of iteratedSet.
std::vector<Value> Query::valuesOf(const TupleList &set, int expression, int iteratedSet)
{
    std::vector<Value> values;
    values.reserve(set.size());
    for (std::size_t i = 0; i < set.size(); ++i) {
        // A fresh Scope for each tuple, so the members set for one tuple apply only to that
        // tuple's evaluation.
        Scope scope(*this);
        const std::span<const Mem> tuple = set.tuple(i);
        scope.set(tuple);
        if (std::any_of(tuple.begin(), tuple.end(), [](Mem m) { return m.isNull(); })) {
            values.emplace_back();
            continue;
        }
        if (expression < 0) {
            values.push_back(cellValue());
            continue;
        }
        m_iterations.push_back({iteratedSet, Tuple(tuple.begin(), tuple.end())});
        try {
            values.push_back(evalValue(expression));
        } catch (...) {
            m_iterations.pop_back();
            throw;
        }
        m_iterations.pop_back();
    }
    return values;
}

// Keeps a tuple when its own cell is non-empty. When over has hierarchies, the tuple is kept
// instead when any tuple of over, combined with it through valueAt, gives a non-empty value; the
// search stops at the first one. An over of no hierarchies counts as no over at all.
TupleList Query::filterNonEmpty(TupleList set, const TupleList *over)
{
    TupleList result(set.hierarchies());
    for (std::size_t i = 0; i < set.size(); ++i) {
        Scope scope(*this);
        scope.set(set.tuple(i));
        bool nonEmpty = false;
        if (!over || over->arity() == 0) {
            nonEmpty = !cellValue().isEmpty();
        } else {
            for (std::size_t j = 0; j < over->size() && !nonEmpty; ++j)
                nonEmpty = !valueAt(over->tuple(j)).isEmpty();
        }
        if (nonEmpty)
            result.append(set.tuple(i));
    }
    return result;
}

// The Count variants take the first n tuples after sorting. The Sum and Percent variants take
// tuples in sorted order until the running total reaches the target. Top sorts by descending value
// and Bottom by ascending value; the sort is stable, so ties keep set order.
TupleList Query::ranked(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    TupleList set = evalSet(child(0));
    const double n = evalNumber(
        child(1), x.op == Op::TopCount || x.op == Op::BottomCount ? "The count" : "The target");
    const bool top = x.op == Op::TopCount || x.op == Op::TopSum || x.op == Op::TopPercent;
    const bool count = x.op == Op::TopCount || x.op == Op::BottomCount;
    TupleList result(set.hierarchies());
    if (count && x.count < 3) {
        // Without a value, the first tuples as they are (for Bottom too, as the reference
        // server answers).
        const std::size_t take = clampCount(n, set.size());
        for (std::size_t i = 0; i < take; ++i)
            result.append(set.tuple(i));
        return result;
    }
    // The values are evaluated with child(0) as the iterated set, so the value expression sees
    // each tuple as the current member of that set.
    const std::vector<Value> values = valuesOf(set, child(2), child(0));
    std::vector<std::size_t> order(set.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = compareValues(values[a], values[b]);
        return top ? c > 0 : c < 0;
    });
    if (count) {
        const std::size_t take = clampCount(n, set.size());
        for (std::size_t i = 0; i < take; ++i)
            result.append(set.tuple(order[i]));
        return result;
    }
    // For Percent, the target is that percentage of the total, where non-numeric values count as
    // 0. For example, TopPercent 50 of values 50, 30 and 20 gives a target of 50.
    double target = n;
    if (x.op == Op::TopPercent || x.op == Op::BottomPercent) {
        double total = 0;
        for (const Value &v : values)
            total += v.isNumeric() ? v.number : 0;
        target = total * n / 100.0;
    }
    double running = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The test comes before the append, so the tuple that reaches the target is included.
        // Values 50, 30, 20 with TopSum 60 take 50 (running total 50) and 30 (running total 80),
        // then stop. A target of 0 or less gives an empty set.
        if (running >= target)
            break;
        result.append(set.tuple(order[i]));
        const Value &v = values[order[i]];
        running += v.isNumeric() ? v.number : 0;
    }
    return result;
}

// The key expression is child(1), and the flag defaults to Asc. BAsc and BDesc sort whole tuples
// by their values. Asc and Desc keep each tuple position in hierarchy order: parents stay before
// children, and only siblings are ordered by value.
TupleList Query::order(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    TupleList set = evalSet(child(0));
    const int key = child(1);
    const mdx::Flag flag =
        x.count > 2 ? flagOf(m_exprs[std::size_t(child(2))], mdx::Flag::Asc) : mdx::Flag::Asc;
    const bool descending = flag == mdx::Flag::Desc || flag == mdx::Flag::BDesc;
    std::vector<std::size_t> order(set.size());
    std::iota(order.begin(), order.end(), 0);
    TupleList result(set.hierarchies());

    if (flag == mdx::Flag::BAsc || flag == mdx::Flag::BDesc) {
        // Values are computed once per tuple, and the stable sort keeps tuples with equal values
        // in set order.
        const std::vector<Value> values = valuesOf(set, key, child(0));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = compareValues(values[a], values[b]);
            return descending ? c > 0 : c < 0;
        });
        for (std::size_t i : order)
            result.append(set.tuple(i));
        return result;
    }

    // Hierarchical: position by position, a member's ancestors come first; two members under
    // different parents compare by the values of their ancestors that are siblings, taken with
    // the tuple's earlier members; equal values fall back to the hierarchy's order.
    const int arity = set.arity();
    // The memo caches one key value per (prefix of earlier members, member) pair, so each pair is
    // evaluated once however many comparisons need it. A key is the prefix length followed by
    // (hierarchy, id) pairs, padded with -1. For arity 2 at position 0 it is [0, h, id, -1, -1].
    KeyTable<std::int32_t> memo(2 * std::max(1, arity) + 1);
    std::vector<Value> memoValues;
    const auto valueOf = [&](std::span<const Mem> prefix, Mem m) -> Value {
        // The key width 2 * arity + 1 fits the 17 inline entries up to arity 8; larger arities use
        // heap storage.
        QVarLengthArray<std::int32_t, 17> k(2 * std::max(1, arity) + 1);
        std::fill(k.begin(), k.end(), -1);
        k[0] = int(prefix.size());
        for (std::size_t p = 0; p < prefix.size(); ++p) {
            k[1 + 2 * qsizetype(p)] = prefix[p].hierarchy;
            k[2 + 2 * qsizetype(p)] = prefix[p].id;
        }
        k[1 + 2 * qsizetype(prefix.size())] = m.hierarchy;
        k[2 + 2 * qsizetype(prefix.size())] = m.id;
        bool inserted = false;
        const std::size_t at = memo.insert(k.data(), &inserted);
        if (inserted) {
            Scope scope(*this);
            // The member is set after the prefix, so the value is taken at the prefix's members
            // combined with m.
            scope.set(prefix);
            scope.set(m);
            Tuple t(prefix.begin(), prefix.end());
            t.append(m);
            // The iteration pushed is the partial tuple (prefix plus m), so references to the
            // current member of the iterated set see that tuple.
            m_iterations.push_back({child(0), t});
            Value v;
            try {
                v = evalValue(key);
            } catch (...) {
                m_iterations.pop_back();
                throw;
            }
            m_iterations.pop_back();
            // The memo stores an index into memoValues, not the value itself.
            memo.value(at) = std::int32_t(memoValues.size());
            memoValues.push_back(v);
        }
        return memoValues[std::size_t(memo.value(at))];
    };
    // Compares position p of two tuples. The deeper member climbs to the other's level, and if it
    // reaches the other member, the ancestor sorts first. Otherwise both climb until they share a
    // parent, and those two siblings are compared by value at the same prefix.
    const auto compareAt = [&](std::span<const Mem> a, std::span<const Mem> b, int p) {
        Mem m1 = a[std::size_t(p)];
        Mem m2 = b[std::size_t(p)];
        if (m1 == m2)
            return 0;
        int d1 = levelOf(m1);
        int d2 = levelOf(m2);
        // For example, if m1 is at level 3 and m2 at level 2, m1 climbs to its level-2 ancestor.
        // If that ancestor is m2, m1 sorts after m2.
        while (d1 > d2) {
            m1 = parentOf(m1);
            --d1;
            if (m1 == m2)
                return 1; // the ancestor first
        }
        while (d2 > d1) {
            m2 = parentOf(m2);
            --d2;
            if (m1 == m2)
                return -1;
        }
        while (!(parentOf(m1) == parentOf(m2))) {
            m1 = parentOf(m1);
            m2 = parentOf(m2);
        }
        const std::span<const Mem> prefix = a.first(std::size_t(p));
        int c = compareValues(valueOf(prefix, m1), valueOf(prefix, m2));
        // Only the value comparison is flipped for Desc; an ancestor still comes before its
        // descendants.
        if (descending)
            c = -c;
        // Siblings with equal values fall back to hierarchy order.
        if (c == 0)
            c = compareMembers(m1, m2);
        return c;
    };
    // Positions are compared left to right, and the first position that differs decides.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::span<const Mem> ta = set.tuple(a);
        const std::span<const Mem> tb = set.tuple(b);
        for (int p = 0; p < arity; ++p) {
            const int c = compareAt(ta, tb, p);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    for (std::size_t i : order)
        result.append(set.tuple(i));
    return result;
}

// Each tuple is copied to the result. If the member at the chosen position is at the target level,
// it is followed by one copy of the tuple per child, with that position replaced by the child.
// With a level argument, the position is that of the level's hierarchy; without one, it is
// position 0 and the target is the deepest level found there. For example, {A, B} with A at that
// level and A's children a1 and a2 gives {A, a1, a2, B}.
TupleList Query::drilldownLevel(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    const TupleList set = evalSet(child(0));
    TupleList result(set.hierarchies());
    if (set.empty())
        return result;
    int position = 0;
    int target = -1;
    if (x.count > 1 && m_exprs[std::size_t(child(1))].op != Op::Missing) {
        const LevelRef level = evalLevel(child(1));
        const auto it =
            std::find(set.hierarchies().begin(), set.hierarchies().end(), level.hierarchy);
        if (it == set.hierarchies().end()) {
            fail(x, QStringLiteral("DrilldownLevel: the set has no member of the level %1")
                        .arg(levelUniqueName(level.hierarchy, level.level)));
        }
        position = int(it - set.hierarchies().begin());
        target = level.level;
    } else {
        // Only position 0 is scanned to find the deepest level.
        for (std::size_t i = 0; i < set.size(); ++i)
            target = std::max(target, levelOf(set.member(i, 0)));
    }
    for (std::size_t i = 0; i < set.size(); ++i) {
        const std::span<const Mem> t = set.tuple(i);
        result.append(t);
        const Mem m = t[std::size_t(position)];
        // Calculated members and measures have no stored children to add.
        if (levelOf(m) != target || !m.isStored() || hier(m.hierarchy).isMeasures)
            continue;
        // A member already followed by one of its descendants is drilled already.
        if (i + 1 < set.size() && !(set.member(i + 1, position) == m)
            && isAncestorOrSelf(m, set.member(i + 1, position)))
            continue;
        const MemberNode &node = hier(m.hierarchy).members[std::size_t(m.id)];
        Tuple copy(t.begin(), t.end());
        for (std::int32_t c = node.firstChild; c < node.firstChild + node.childCount; ++c) {
            copy[position] = {m.hierarchy, c};
            result.append(std::span<const Mem>(copy.data(), std::size_t(copy.size())));
        }
        // Checked after each tuple's children are added.
        checkSize(result.size(), x);
    }
    return result;
}

// Each target member found at the targets' hierarchy position is followed by its children, with
// copies of the tuple where that position is replaced. With a third argument, each child that is
// itself a target is expanded in turn, depth first; otherwise only the original tuples are
// expanded. An empty set, empty targets, or targets of a hierarchy the set lacks return the set
// unchanged.
TupleList Query::drilldownMember(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    const TupleList set = evalSet(child(0));
    const TupleList targets = evalSet(child(1));
    const bool recursive = x.count > 2;
    TupleList result(set.hierarchies());
    if (set.empty() || targets.empty())
        return set;
    if (targets.arity() != 1)
        fail(x, QStringLiteral("DrilldownMember: the second set must hold members"));
    const int h = targets.hierarchies()[0];
    const auto it = std::find(set.hierarchies().begin(), set.hierarchies().end(), h);
    if (it == set.hierarchies().end())
        return set;
    const int position = int(it - set.hierarchies().begin());
    // Arity 1, so contains is called with one member at a time.
    TupleSet drill(1);
    for (std::size_t i = 0; i < targets.size(); ++i)
        drill.insert(targets.tuple(i));
    const auto visit = [&](const auto &self, const Tuple &t, bool children) -> void {
        result.append(std::span<const Mem>(t.data(), std::size_t(t.size())));
        checkSize(result.size(), x);
        const Mem m = t[position];
        if (!children || !m.isStored() || hier(h).isMeasures || !drill.contains({&m, 1}))
            return;
        const MemberNode &node = hier(h).members[std::size_t(m.id)];
        for (std::int32_t c = node.firstChild; c < node.firstChild + node.childCount; ++c) {
            Tuple copy = t;
            copy[position] = {h, c};
            if (recursive) {
                // DepthGuard counts each level of recursion against m_depth, bounding how deep the
                // recursive form can go.
                DepthGuard guard(m_depth, QString());
                self(self, copy, true);
            } else {
                // children = false, so a child is appended but not expanded even if it is a
                // target.
                self(self, copy, false);
            }
        }
    };
    for (std::size_t i = 0; i < set.size(); ++i)
        visit(visit, Tuple(set.tuple(i).begin(), set.tuple(i).end()), true);
    return result;
}

// Returns the lowest-indexed hierarchy whose dimension has dimensionType 1. If none has it, the
// call fails with the expression's text in the message.
int Query::timeHierarchy(const Expr &at) const
{
    for (int h = 0; h < m_hierarchyCount; ++h) {
        if (m_cube.dimensions[std::size_t(hier(h).dimension)].dimensionType == 1)
            return h;
    }
    fail(at, QStringLiteral("%1 needs a member: the cube has no time dimension").arg(at.text));
}

// Returns the first level, counting from the top, whose levelType matches; if none matches, the
// call fails.
LevelRef Query::levelOfType(int h, LevelType type, const Expr &at) const
{
    const HierarchyStore &hs = hier(h);
    for (std::size_t l = 0; l < hs.levels.size(); ++l) {
        if (hs.levels[l].levelType == type)
            return {h, int(l)};
    }
    fail(at, QStringLiteral("%1: the hierarchy %2 has no level of that time type")
                 .arg(at.text, hs.uniqueName));
}

// PeriodsToDate takes an optional level and member. Ytd, Qtd, Mtd and Wtd take only a member and
// find the level by its type. The member defaults to the current member of the level's hierarchy,
// or of the time hierarchy. The result runs along the member's level, from the first member under
// its ancestor at the chosen level up to the member itself.
TupleList Query::periodsToDate(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    LevelRef level;
    Mem member;
    bool hasLevel = false;
    if (x.op == Op::PeriodsToDate) {
        hasLevel = x.count > 0 && m_exprs[std::size_t(child(0))].op != Op::Missing;
        if (hasLevel)
            level = evalLevel(child(0));
        if (x.count > 1)
            member = evalMember(child(1));
        else
            member = m_members[std::size_t(hasLevel ? level.hierarchy : timeHierarchy(x))];
    } else {
        member = x.count > 0 ? evalMember(child(0)) : m_members[std::size_t(timeHierarchy(x))];
        if (member.isNull())
            return {};
        const LevelType type = x.op == Op::Ytd ? LevelType::TimeYears
                               // clang-format off
            : x.op == Op::Qtd                    ? LevelType::TimeQuarters
            : x.op == Op::Mtd                    ? LevelType::TimeMonths
                                                 // clang-format on
                                                 : LevelType::TimeWeeks;
        level = levelOfType(member.hierarchy, type, x);
        hasLevel = true;
    }
    if (member.isNull())
        return {};
    const int h = member.hierarchy;
    if (hasLevel && level.hierarchy != h) {
        fail(x,
             QStringLiteral("%1: the level %2 is not of the hierarchy of %3")
                 .arg(x.text, levelUniqueName(level.hierarchy, level.level), uniqueNameOf(member)));
    }
    if (!member.isStored())
        return single(member);
    const HierarchyStore &hs = hier(h);
    const MemberNode &node = hs.members[std::size_t(member.id)];
    const LevelStore &own = hs.levels[std::size_t(node.level)];
    std::int32_t first = own.firstMember;
    // With no level given, the parent's level is used, so the period runs from the member's first
    // sibling.
    if (!hasLevel)
        level.level = node.level - 1;
    // A level below the member's own gives an empty set typed by the member's hierarchy.
    if (level.level > node.level)
        return TupleList({h});
    // A level of -1, as for a top-level member with no level given, skips the search: the period
    // starts at the level's first member.
    if (level.level >= 0) {
        const Mem ancestor = ancestorAt(member, level.level);
        const std::uint32_t lo = hs.members[std::size_t(ancestor.id)].leafLo;
        // Steps from the level's start to the first member whose leafLo is at or after the
        // ancestor's. For example, if the member is id 105 and id 103 is the first under its
        // ancestor, the result is 103, 104, 105.
        while (hs.members[std::size_t(first)].leafLo < lo)
            ++first;
    }
    TupleList result({h});
    for (std::int32_t m = first; m <= member.id; ++m)
        result.appendMember({h, m});
    return result;
}

// A positive n gives n members of the member's level, ending at the member; a negative n gives |n|
// members starting at it. Both are cut at the level's bounds. With level ids from 48, member 50
// and n = 3, the result is 48 to 50; with n = -2 it is 50 and 51.
TupleList Query::lastPeriods(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    const double n = evalNumber(child(0), "The number of periods");
    const Mem member =
        x.count > 1 ? evalMember(child(1)) : m_members[std::size_t(timeHierarchy(x))];
    // n of 0 or NaN gives an empty set of no hierarchies.
    if (member.isNull() || n == 0 || std::isnan(n))
        return {};
    if (!member.isStored())
        return single(member);
    const HierarchyStore &hs = hier(member.hierarchy);
    const LevelStore &level = hs.levels[std::size_t(hs.members[std::size_t(member.id)].level)];
    const std::int64_t lo = level.firstMember;
    const std::int64_t hi = std::int64_t(level.firstMember) + level.memberCount - 1;
    // span is one less than |n|, capped at the level's size before the integer conversion, so a
    // huge n does not overflow. A fractional span is cut toward zero: n = 2.5 gives span 1.5,
    // which becomes 1, so two members.
    const double span = std::min(std::fabs(n) - 1, double(level.memberCount));
    std::int64_t from = member.id;
    std::int64_t to = member.id;
    if (n > 0)
        from = std::max(lo, member.id - std::int64_t(span));
    else
        to = std::min(hi, member.id + std::int64_t(span));
    TupleList result({member.hierarchy});
    for (std::int64_t m = from; m <= to; ++m)
        result.appendMember({member.hierarchy, std::int32_t(m)});
    return result;
}

// a:b gives the members of one level from a to b in id order. A null end stands for the level's
// first or last member, and reversed ends are swapped, so b:a gives the same set. Two null ends
// give an empty set.
TupleList Query::range(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    Mem a = evalMember(int(m_children[x.first]));
    Mem b = evalMember(int(m_children[x.first + 1]));
    if (a.isNull() && b.isNull())
        return {};
    const Mem known = a.isNull() ? b : a;
    if (!a.isNull() && !b.isNull() && (a.hierarchy != b.hierarchy || levelOf(a) != levelOf(b))) {
        fail(x, QStringLiteral("A range needs two members of the same level, not %1 and %2")
                    .arg(uniqueNameOf(a), uniqueNameOf(b)));
    }
    // Calculated members have no position in a level's id range, so they cannot be ends.
    if (known.isCalculated() || (!a.isNull() && a.isCalculated())
        || (!b.isNull() && b.isCalculated()))
        fail(x, QStringLiteral("A range cannot start or end at a calculated member"));
    const HierarchyStore &hs = hier(known.hierarchy);
    const LevelStore &level = hs.levels[std::size_t(levelOf(known))];
    std::int32_t from = a.isNull() ? level.firstMember : a.id;
    std::int32_t to = b.isNull() ? level.firstMember + level.memberCount - 1 : b.id;
    if (from > to)
        std::swap(from, to);
    TupleList result({known.hierarchy});
    for (std::int32_t m = from; m <= to; ++m)
        result.appendMember({known.hierarchy, m});
    return result;
}

// A third argument (ALL) keeps repeats. Union appends a then b; without ALL it drops every repeat,
// including repeats inside a. Intersect keeps a's tuples that appear in b. The result takes a's
// hierarchies unless a has none.
TupleList Query::setOperation(const Expr &x, const TupleList &a, const TupleList &b)
{
    const bool all = x.count > 2;
    checkSameHierarchies(a, b, x);
    const int arity = std::max(a.arity(), b.arity());
    TupleList result(a.arity() > 0 ? a.hierarchies() : b.hierarchies());
    // seen tracks tuples already added, for Union and for Intersect without ALL.
    TupleSet seen(arity);
    const auto add = [&](std::span<const Mem> t) {
        if (all || seen.insert(t))
            result.append(t);
    };
    if (x.op == Op::Union) {
        checkSize(std::uint64_t(a.size()) + b.size(), x);
        for (std::size_t i = 0; i < a.size(); ++i)
            add(a.tuple(i));
        for (std::size_t i = 0; i < b.size(); ++i)
            add(b.tuple(i));
        return result;
    }
    TupleSet other(arity);
    for (std::size_t i = 0; i < b.size(); ++i)
        other.insert(b.tuple(i));
    // Intersect drops repeats unless ALL; Except keeps the first set's tuples as they are,
    // repeats included, as the reference server does.
    const bool intersect = x.op == Op::Intersect;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A b of no hierarchies holds no tuples, so nothing of a is found in it.
        const bool inB = b.arity() != 0 && other.contains(a.tuple(i));
        if (intersect && inB)
            add(a.tuple(i));
        else if (!intersect && !inB)
            result.append(a.tuple(i));
    }
    return result;
}

// A chain of set operators (*, + and -) ending at `e`, in a loop: the first one is evaluated
// as any expression, then each later one on the set so far. A run of + adds to the set in
// place and a run of - removes the union of its sets in one pass, so that a long chain takes
// time in proportion to its sets rather than to its length times the set so far. The result
// is that of applying the operators one by one.
TupleList Query::setChain(int e)
{
    int first = e;
    // Walks back over the links flagged chained to the chain's first expression. Each link sits at
    // the next expression index and takes the set so far as its left operand and its child 1 as
    // its right operand.
    while (m_exprs[std::size_t(first)].chained)
        --first;
    TupleList result = evalSet(first);
    // Reset whenever result may contain repeats or changes hierarchies, and rebuilt at the next
    // Union.
    std::unique_ptr<TupleSet> seen; // the tuples of `result`, while it holds no repeats
    const auto rightOf = [&](int link) {
        return evalSet(int(m_children[m_exprs[std::size_t(link)].first + 1]));
    };
    for (int link = first + 1; link <= e; ++link) {
        const Expr &x = m_exprs[std::size_t(link)];
        const TupleList b = rightOf(link);
        if (x.op == Op::CrossJoin) {
            result = crossJoin(result, b, x);
            seen.reset();
            continue;
        }
        checkSameHierarchies(result, b, x);
        // Sets of no hierarchies go through setOperation, which handles them.
        if (result.arity() == 0 || (x.op == Op::Union && b.arity() == 0)) {
            result = setOperation(x, result, b); // a set of no hierarchies on either side
            seen.reset();
        } else if (x.op == Op::Union) {
            checkSize(std::uint64_t(result.size()) + b.size(), x);
            // The first Union in a run also drops repeats already in result, as setOperation's
            // Union would. Later Unions in the run reuse seen and only append b's new tuples.
            if (!seen) {
                seen = std::make_unique<TupleSet>(result.arity());
                TupleList unique(result.hierarchies());
                for (std::size_t i = 0; i < result.size(); ++i) {
                    if (seen->insert(result.tuple(i)))
                        unique.append(result.tuple(i));
                }
                result = std::move(unique);
            }
            for (std::size_t i = 0; i < b.size(); ++i) {
                if (seen->insert(b.tuple(i)))
                    result.append(b.tuple(i));
            }
        } else {
            // Except, and the ones straight after it: the first set's tuples in none of theirs.
            TupleSet removed(result.arity());
            const auto remove = [&](const TupleList &other) {
                for (std::size_t i = 0; other.arity() != 0 && i < other.size(); ++i)
                    removed.insert(other.tuple(i));
            };
            remove(b);
            // Consecutive Excepts are merged: A - B - C removes every tuple in B or C from A in a
            // single pass over A.
            while (link < e && m_exprs[std::size_t(link + 1)].op == Op::Except) {
                ++link;
                const TupleList other = rightOf(link);
                checkSameHierarchies(result, other, m_exprs[std::size_t(link)]);
                remove(other);
            }
            TupleList kept(result.hierarchies());
            for (std::size_t i = 0; i < result.size(); ++i) {
                if (!removed.contains(result.tuple(i)))
                    kept.append(result.tuple(i));
            }
            result = std::move(kept);
            seen.reset();
        }
    }
    return result;
}

// Evaluates the body once per source tuple, with that tuple as the current iteration, and
// concatenates the resulting sets. Without ALL (a third argument), repeats across all parts are
// dropped. The first part with hierarchies fixes the result's hierarchies; parts of no hierarchies
// are skipped.
TupleList Query::generate(int e)
{
    const Expr &x = m_exprs[std::size_t(e)];
    const int source = int(m_children[x.first]);
    const int body = int(m_children[x.first + 1]);
    const bool all = x.count > 2;
    const TupleList set = evalSet(source);
    TupleList result;
    bool typed = false;
    std::unique_ptr<TupleSet> seen;
    for (std::size_t i = 0; i < set.size(); ++i) {
        TupleList part;
        {
            Scope scope(*this);
            scope.set(set.tuple(i));
            m_iterations.push_back({source, Tuple(set.tuple(i).begin(), set.tuple(i).end())});
            try {
                part = evalSet(body);
            } catch (...) {
                m_iterations.pop_back();
                throw;
            }
            m_iterations.pop_back();
        }
        if (part.arity() == 0)
            continue;
        if (!typed) {
            result.setHierarchies(part.hierarchies());
            seen = std::make_unique<TupleSet>(part.arity());
            typed = true;
        }
        checkSameHierarchies(result, part, x);
        for (std::size_t j = 0; j < part.size(); ++j) {
            if (all || seen->insert(part.tuple(j)))
                result.append(part.tuple(j));
        }
        // Checked after each part, so a body that produces large sets fails after the part that
        // passes the limit.
        checkSize(result.size(), x);
    }
    return result;
}

TupleList Query::evalSet(int e)
{
    // Polls before any work, so a long recursive evaluation is interrupted at each set.
    poll();
    const Expr &x = m_exprs[std::size_t(e)];
    switch (x.type) {
    case Type::Member:
        // Values that are not sets are turned into sets here. A member becomes a one-member set,
        // and a null member gives an empty set of no hierarchies.
        return single(evalMember(e));
    case Type::Tuple: {
        const Tuple t = evalTuple(e);
        // A tuple with any null member gives an empty set of no hierarchies.
        if (std::any_of(t.begin(), t.end(), [](Mem m) { return m.isNull(); }))
            return {};
        std::vector<int> hierarchies;
        for (const Mem &m : t)
            hierarchies.push_back(m.hierarchy);
        TupleList set(hierarchies);
        set.append(std::span<const Mem>(t.data(), std::size_t(t.size())));
        return set;
    }
    case Type::Hierarchy:
        // A hierarchy becomes a set holding its current member.
        return single(m_members[std::size_t(evalHierarchy(e))]);
    case Type::Level: {
        const LevelRef level = evalLevel(e);
        // A level becomes its stored members only, without calculated members.
        return members(level.hierarchy, false, level.level);
    }
    case Type::Null:
        return {};
    case Type::Set:
        break;
    default:
        fail(x, QStringLiteral("A set was expected here"));
    }
    // Counts set nesting against m_depth for everything evaluated below this point.
    DepthGuard guard(m_depth, QString());
    const auto child = [&](int i) { return int(m_children[x.first + std::uint32_t(i)]); };
    switch (x.op) {
    case Op::NamedSetRef:
        return namedSet(x.index, x);
    case Op::SetLiteral:
        return setLiteral(e);
    case Op::Members:
    case Op::AllMembers: {
        const int object = child(0);
        if (m_exprs[std::size_t(object)].type == Type::Level) {
            const LevelRef level = evalLevel(object);
            return members(level.hierarchy, x.op == Op::AllMembers, level.level);
        }
        return members(evalHierarchy(object), x.op == Op::AllMembers);
    }
    case Op::Children:
    case Op::Siblings: {
        Mem m = evalMember(child(0));
        if (m.isNull())
            return {};
        const HierarchyStore &hs = hier(m.hierarchy);
        TupleList result({m.hierarchy});
        std::int32_t first = 0;
        std::int32_t count = 0;
        if (x.op == Op::Children) {
            // Calculated members and measures give an empty set typed by the member's hierarchy.
            if (!m.isStored() || hs.isMeasures)
                return result;
            first = hs.members[std::size_t(m.id)].firstChild;
            count = hs.members[std::size_t(m.id)].childCount;
        } else {
            const Mem parent = parentOf(m);
            // A member with no parent has the whole of its own level as its siblings. A calculated
            // parent gives an empty set.
            if (parent.isNull()) {
                const LevelStore &level = hs.levels[std::size_t(std::max(0, levelOf(m)))];
                first = level.firstMember;
                count = level.memberCount;
            } else if (parent.isStored()) {
                first = hs.members[std::size_t(parent.id)].firstChild;
                count = hs.members[std::size_t(parent.id)].childCount;
            }
        }
        for (std::int32_t c = first; c < first + count; ++c)
            result.appendMember({m.hierarchy, c});
        return result;
    }
    case Op::Descendants:
        return descendants(e);
    case Op::CrossJoin:
    case Op::NonEmptyCrossJoin: {
        if (x.chained)
            return setChain(e);
        if (x.op == Op::NonEmptyCrossJoin) {
            std::vector<TupleList> parts;
            for (std::uint32_t i = 0; i < x.count; ++i)
                parts.push_back(evalSet(child(int(i))));
            TupleList found;
            // nonEmptyJoin may find the combinations directly; otherwise the full cross join is
            // built. Either way, the result is filtered by its own cells.
            if (nonEmptyJoin(parts, {}, x, found))
                return filterNonEmpty(std::move(found), nullptr);
            return filterNonEmpty(crossJoinAll(parts, x), nullptr);
        }
        TupleList result = evalSet(child(0));
        for (std::uint32_t i = 1; i < x.count; ++i)
            result = crossJoin(result, evalSet(child(int(i))), x);
        return result;
    }
    case Op::Hierarchize: {
        const TupleList set = evalSet(child(0));
        // A second argument (POST) is passed to compareMembers for each position; the stable sort
        // keeps equal tuples in set order.
        const bool post = x.count > 1;
        std::vector<std::size_t> order(set.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            for (int p = 0; p < set.arity(); ++p) {
                const int c = compareMembers(set.member(a, p), set.member(b, p), post);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
        TupleList result(set.hierarchies());
        for (std::size_t i : order)
            result.append(set.tuple(i));
        return result;
    }
    case Op::Filter: {
        const TupleList set = evalSet(child(0));
        TupleList result(set.hierarchies());
        for (std::size_t i = 0; i < set.size(); ++i) {
            Scope scope(*this);
            scope.set(set.tuple(i));
            // The tuple is pushed as the current iteration of child(0) while the condition is
            // evaluated, and popped again if evaluation throws.
            m_iterations.push_back({child(0), Tuple(set.tuple(i).begin(), set.tuple(i).end())});
            bool keep = false;
            try {
                keep = evalBool(child(1));
            } catch (...) {
                m_iterations.pop_back();
                throw;
            }
            m_iterations.pop_back();
            if (keep)
                result.append(set.tuple(i));
        }
        return result;
    }
    case Op::Head:
    case Op::Tail:
    case Op::Subset: {
        const TupleList set = evalSet(child(0));
        std::size_t from = 0;
        // Head and Tail default to one tuple. Tail(set of 5, 2) starts at 3 and gives tuples 3 and
        // 4.
        std::size_t count = 1;
        if (x.op == Op::Subset) {
            from = clampCount(evalNumber(child(1), "The start"), set.size());
            // For Subset, the count is passed to clampCount with the number of tuples left after
            // the start as its second argument.
            count = set.size() - from;
            if (x.count > 2)
                count = clampCount(evalNumber(child(2), "The count"), count);
        } else {
            if (x.count > 1)
                count = clampCount(evalNumber(child(1), "The count"), set.size());
            count = std::min(count, set.size());
            if (x.op == Op::Tail)
                from = set.size() - count;
        }
        TupleList result(set.hierarchies());
        for (std::size_t i = from; i < from + count; ++i)
            result.append(set.tuple(i));
        return result;
    }
    case Op::Union:
    case Op::Intersect:
    case Op::Except: {
        if (x.chained)
            return setChain(e);
        const TupleList a = evalSet(child(0));
        const TupleList b = evalSet(child(1));
        return setOperation(x, a, b);
    }
    case Op::Distinct: {
        const TupleList set = evalSet(child(0));
        TupleList result(set.hierarchies());
        // Keeps the first occurrence of each tuple, in set order.
        TupleSet seen(set.arity());
        for (std::size_t i = 0; i < set.size(); ++i) {
            if (seen.insert(set.tuple(i)))
                result.append(set.tuple(i));
        }
        return result;
    }
    case Op::Generate:
        return generate(e);
    case Op::NonEmpty: {
        std::vector<int> partExprs;
        // With fact joins enabled and an argument that splits into cross-join parts, the parts are
        // evaluated separately. nonEmptyJoin then tries to find the non-empty combinations;
        // failing that, the full cross join is built, and the result is filtered in both cases.
        if (m_limits.factJoin && crossJoinParts(child(0), partExprs)) {
            std::vector<TupleList> parts;
            for (int p : partExprs)
                parts.push_back(evalSet(p));
            TupleList over;
            if (x.count > 1)
                over = evalSet(child(1));
            std::vector<const TupleList *> overSets;
            if (over.arity() > 0)
                overSets.push_back(&over);
            TupleList found;
            if (!nonEmptyJoin(parts, overSets, x, found))
                found = crossJoinAll(parts, m_exprs[std::size_t(child(0))]);
            return filterNonEmpty(std::move(found), overSets.empty() ? nullptr : &over);
        }
        TupleList set = evalSet(child(0));
        if (x.count > 1) {
            const TupleList over = evalSet(child(1));
            return filterNonEmpty(std::move(set), &over);
        }
        return filterNonEmpty(std::move(set), nullptr);
    }
    case Op::DrilldownLevel:
        return drilldownLevel(e);
    case Op::DrilldownMember:
        return drilldownMember(e);
    case Op::Ancestors: {
        const Mem m = evalMember(child(0));
        if (m.isNull())
            return {};
        // Every ancestor from the parent up to the level (or that many levels up), nearest
        // first, as the reference server answers.
        std::size_t steps = 0;
        // With a level, steps is the difference in levels: a level-3 member and a level-1 target
        // give the parent and the grandparent. A level below the member's own gives none. A
        // numeric distance goes through clampCount with 1000 as its second argument.
        if (m_exprs[std::size_t(child(1))].type == Type::Level) {
            const LevelRef level = evalLevel(child(1));
            if (level.hierarchy != m.hierarchy) {
                fail(x, QStringLiteral("Ancestors: the level %1 is not of the hierarchy of %2")
                            .arg(levelUniqueName(level.hierarchy, level.level), uniqueNameOf(m)));
            }
            steps = std::size_t(std::max(0, levelOf(m) - level.level));
        } else {
            steps = clampCount(evalNumber(child(1), "The distance"), 1000);
        }
        TupleList result({m.hierarchy});
        Mem a = parentOf(m);
        // Stops early at the top, where parentOf gives a null member.
        for (std::size_t i = 0; i < steps && !a.isNull(); ++i, a = parentOf(a))
            result.appendMember(a);
        return result;
    }
    case Op::Range:
        return range(e);
    case Op::PeriodsToDate:
    case Op::Ytd:
    case Op::Qtd:
    case Op::Mtd:
    case Op::Wtd:
        return periodsToDate(e);
    case Op::LastPeriods:
        return lastPeriods(e);
    case Op::TopCount:
    case Op::BottomCount:
    case Op::TopSum:
    case Op::BottomSum:
    case Op::TopPercent:
    case Op::BottomPercent:
        return ranked(e);
    case Op::Order:
        return order(e);
    case Op::SetIIf:
        // Only the chosen branch is evaluated.
        return evalBool(child(0)) ? evalSet(child(1)) : evalSet(child(2));
    default:
        fail(x, QStringLiteral("A set was expected here"));
    }
}

} // namespace platform::olap::local::engine
