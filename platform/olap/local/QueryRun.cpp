// Running a statement: the slicer, the axes, the cells with their styles, NON EMPTY, and the
// result in the provider-neutral form.

#include "platform/olap/local/Query.h"
#include "platform/olap/mdx/Unparser.h"
#include "platform/runtime/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::olap::local::engine {

namespace {

// Rounds of "evaluate, then load the cells that were missing" one step may take: each round
// resolves one more level of sets that depend on values of sets that depend on values.
constexpr int maxRounds = 32;

// The members of a result's axes, read from the cube's member tables when asked for; the
// statement's calculated members are kept with it.
class ResultMembers final : public CellsetData::MemberTable
{
public:
    // Entry k of the list answers the member id -(k + 1), so id -1 reads entry 0 and id -3 reads
    // entry 2.
    struct Calculated
    {
        QString name;
        QString uniqueName;
        int depth = 0;
    };
    // The id written for a null member in an axis's member numbers; member() checks for it before
    // any other case and returns a default Member.
    static constexpr std::int32_t nullId = std::numeric_limits<std::int32_t>::min();

    ResultMembers(std::shared_ptr<const CubeStore> cube, std::vector<Calculated> calculated)
        : m_cube(std::move(cube)), m_calculated(std::move(calculated))
    {}

    // Ids of 0 and up index the hierarchy's stored tables for name, caption and level; a negative
    // id -k reads calculated entry k - 1. The level's unique name always comes from the given
    // hierarchy, whichever branch filled the rest.
    CellsetData::Member member(int hierarchy, std::int32_t id) const override
    {
        CellsetData::Member d;
        if (id == nullId)
            return d;
        // Read even for a calculated member, since the level name below is taken from this
        // hierarchy's levels.
        const HierarchyStore &hs = m_cube->hierarchies[std::size_t(hierarchy)];
        if (id < 0) {
            const Calculated &calc = m_calculated[std::size_t(-id - 1)];
            d.uniqueName = calc.uniqueName;
            d.name = calc.name;
            d.caption = calc.name;
            d.levelDepth = calc.depth;
        } else {
            d.uniqueName = hs.uniqueNames[std::size_t(id)];
            d.name = hs.names[std::size_t(id)];
            d.caption = hs.captions[std::size_t(id)];
            d.levelDepth = hs.members[std::size_t(id)].level;
        }
        const int last = int(hs.levels.size()) - 1;
        // The depth is clamped into the hierarchy's levels: a calculated member at depth 5 in a
        // hierarchy of 3 levels gets the name of level 2.
        d.levelUniqueName = hs.levels[std::size_t(std::clamp(d.levelDepth, 0, last))].uniqueName;
        return d;
    }

private:
    std::shared_ptr<const CubeStore> m_cube;
    std::vector<Calculated> m_calculated;
};

// Turns an evaluated style expression into the QVariant stored in a Style. A finite whole number
// below 9.0e15 in magnitude becomes a qlonglong, so 255.0 is stored as the integer 255, while 2.5,
// NaN and infinities stay doubles. A Boolean is true for any nonzero number.
QVariant styleValue(const Value &v)
{
    switch (v.kind) {
    case Value::Kind::Empty:
        return QVariant();
    case Value::Kind::String:
        return QVariant(v.text);
    case Value::Kind::Boolean:
        return QVariant(v.number != 0);
    case Value::Kind::Number:
        if (std::isfinite(v.number) && v.number == std::floor(v.number)
            && std::fabs(v.number) < 9.0e15)
            return QVariant(qlonglong(v.number));
        return QVariant(v.number);
    }
    return QVariant();
}

} // namespace

// Builds every cell recorded as missing during the last evaluation in one aggregation pass into
// the shared cache, with the thread count, rows per thread and cancel setting from the limits.
// Clearing the list afterwards means the next round records only the cells still missing.
void Query::loadPending()
{
    // Nothing was missed: no aggregator is built.
    if (m_pending.size() == 0)
        return;
    AggregationOptions options;
    options.threads = m_limits.threads;
    options.rowsPerThread = m_limits.rowsPerThread;
    options.cancel = m_limits.cancel;
    CellAggregator aggregator(m_cube, m_state.groups, options, m_state.stats);
    aggregator.load(m_pending, m_state.cache);
    m_pending.clear();
}

CellsetData Query::run(const mdx::Statement &statement)
{
    // The address of a local of this frame is handed to m_depth as its stack base for this run.
    const char stackBase = 0;
    m_depth.stackBase = &stackBase;
    // About one expression per node: a long statement compiles without moving its table again
    // and again.
    if (statement.tree()) {
        // Both tables only grow here, by the node count of the parse tree, and earlier entries are
        // kept.
        m_exprs.reserve(m_exprs.size() + std::size_t(statement.tree()->nodeCount()));
        m_children.reserve(m_children.size() + std::size_t(statement.tree()->nodeCount()));
    }
    // Done before any axis or the slicer is compiled.
    defineMembers(statement);

    // The axes in number order, each number once, from 0 without a gap.
    std::vector<const mdx::Axis *> axes;
    for (const mdx::Axis &axis : statement.axes())
        axes.push_back(&axis);
    // After the sort, the axis at place i must carry number i. For numbers {0, 2}, place 1 holds 2
    // and its neighbour is 0, so the error names the gap at axis 1. For {0, 0}, place 1 holds 0
    // like its neighbour, so the error says axis 0 is given twice.
    std::stable_sort(axes.begin(), axes.end(),
                     [](const mdx::Axis *a, const mdx::Axis *b) { return a->number < b->number; });
    for (std::size_t i = 0; i < axes.size(); ++i) {
        if (axes[i]->number == int(i))
            continue;
        const mdx::Axis &axis = *axes[i];
        if (i > 0 && axes[i - 1]->number == axis.number) {
            throw Error(QStringLiteral("Axis %1 is given twice (line %2, column %3)")
                            .arg(axis.number)
                            .arg(axis.pos.line)
                            .arg(axis.pos.column));
        }
        throw Error(QStringLiteral("Axis %1 is given without axis %2: axes are numbered from 0 "
                                   "without gaps (line %3, column %4)")
                        .arg(axis.number)
                        .arg(i)
                        .arg(axis.pos.line)
                        .arg(axis.pos.column));
    }
    std::vector<int> axisExprs;
    for (const mdx::Axis *axis : axes) {
        // An axis accepts anything compiled as a set, member, tuple, level or hierarchy; any other
        // type fails with the axis's MDX quoted and its position.
        const int e = compile(axis->set);
        const Type t = m_exprs[std::size_t(e)].type;
        if (t != Type::Set && t != Type::Member && t != Type::Tuple && t != Type::Level
            && t != Type::Hierarchy) {
            throw Error(QStringLiteral("Axis %1 needs a set: %2 is not one (line %3, column %4)")
                            .arg(axis->number)
                            .arg(mdx::quoted(mdx::toMdx(axis->set)))
                            .arg(axis->set.line())
                            .arg(axis->set.column()));
        }
        axisExprs.push_back(e);
        // Kept per axis in number order, parallel to axisExprs; dropEmpty and the fact join read
        // it by axis index.
        m_nonEmpty.push_back(axis->nonEmpty);
    }
    // -1 stands for a statement without a WHERE clause.
    int slicer = -1;
    if (!statement.slicer().isNull()) {
        slicer = compile(statement.slicer());
        const Type t = m_exprs[std::size_t(slicer)].type;
        // Only value, flag and missing types are refused here; sets, members, tuples, hierarchies
        // and levels go on.
        if (t == Type::Value || t == Type::Flag || t == Type::Missing) {
            fail(statement.slicer(), QStringLiteral("The WHERE clause needs a member, tuple or "
                                                    "set"));
        }
    }
    // Without a CELL PROPERTIES clause the default list is used. Otherwise each name must be a
    // single part found in the known list once upper-cased, and a repeat is kept once, so "Value,
    // VALUE" gives one VALUE.
    m_cellProperties.clear();
    if (statement.cellProperties().isEmpty()) {
        m_cellProperties = CellsetData::defaultCellProperties();
    } else {
        for (const mdx::Node &name : statement.cellProperties()) {
            const std::span<const mdx::NamePart> parts = name.parts();
            const QString word = parts.empty() ? QString() : parts.back().text.toUpper();
            if (parts.size() != 1 || !CellsetData::knownCellProperties().contains(word)) {
                fail(name,
                     QStringLiteral("Unknown cell property %1 (the cell properties are "
                                    "%2)")
                         .arg(mdx::quoted(parts.size() == 1 ? parts[0].text : name.uniqueName()),
                              CellsetData::knownCellProperties().join(QStringLiteral(", "))));
            }
            if (!m_cellProperties.contains(word))
                m_cellProperties.append(word);
        }
    }

    // The slicer, then the axes in its context.
    for (int round = 0;; ++round) {
        // A round ends the loop only when evaluating the slicer counted no new miss; otherwise the
        // pending cells are loaded and the slicer is evaluated again from scratch. With maxRounds
        // at 32 that is at most 33 evaluations before the error.
        const std::int64_t misses = m_misses;
        for (int h = 0; h < m_hierarchyCount; ++h) {
            // Every round starts from the default member of each hierarchy, so values seen while
            // cells were missing do not carry over.
            m_members[std::size_t(h)] = defaultMember(h);
            m_consumed[std::size_t(h)] = 0;
        }
        m_slicer = TupleList();
        if (slicer >= 0) {
            const Type t = m_exprs[std::size_t(slicer)].type;
            // A member, tuple or hierarchy is one tuple: its non-null members fix the slicer's
            // hierarchies and its single row. Anything else is evaluated as a set and may hold any
            // number of tuples, none included.
            if (t == Type::Member || t == Type::Tuple || t == Type::Hierarchy) {
                const Tuple tuple = evalTuple(slicer);
                std::vector<int> hierarchies;
                for (const Mem &m : tuple) {
                    if (m.isNull())
                        fail(statement.slicer(), QStringLiteral("The slicer names a null "
                                                                "member"));
                    hierarchies.push_back(m.hierarchy);
                }
                m_slicer.setHierarchies(hierarchies);
                m_slicer.append(std::span<const Mem>(tuple.data(), std::size_t(tuple.size())));
            } else {
                m_slicer = evalSet(slicer);
            }
        }
        // The context after the slicer: the base that every axis and every cell starts from.
        m_slicerMembers = m_members;
        // True only for a WHERE clause that evaluates to no tuple; evaluateCells then writes no
        // value.
        m_emptySlicer = slicer >= 0 && m_slicer.empty();
        if (m_misses == misses)
            break;
        if (round >= maxRounds)
            throw Error(QStringLiteral("The slicer depends on too many rounds of values"));
        loadPending();
    }
    // One tuple: its members simply replace the context on their hierarchies.
    if (m_slicer.size() == 1) {
        for (const Mem &m : m_slicer.tuple(0))
            m_slicerMembers[std::size_t(m.hierarchy)] = m;
    } else if (m_slicer.size() > 1) {
        // A set in the slicer: its hierarchies stand at the aggregate of the set.
        NamedSet set;
        // A hidden calculated member on the first hierarchy of the slicer, whose formula is
        // Aggregate over a ready named set holding the slicer's tuples. Every cell then reads it
        // as the member of that hierarchy.
        set.name = QStringLiteral("*slicer*");
        set.value = m_slicer;
        set.ready = true;
        m_sets.push_back(set);
        Expr ref;
        ref.op = Op::NamedSetRef;
        ref.type = Type::Set;
        ref.index = int(m_sets.size() - 1);
        Expr agg;
        agg.op = Op::Aggregate;
        agg.type = Type::Value;
        agg.text = QStringLiteral("Aggregate");
        CalcMember calc;
        calc.hierarchy = m_slicer.hierarchies()[0];
        calc.name = QStringLiteral("*slicer*");
        calc.uniqueName = hier(calc.hierarchy).uniqueName + QStringLiteral(".[*slicer*]");
        calc.formula = add(agg, {add(ref)});
        // A very low solve order: any calculated member with a higher solve order wins over it
        // wherever solve order decides, as in cellStyle.
        calc.solveOrder = std::numeric_limits<int>::min() / 2;
        calc.hidden = true;
        calc.order = int(m_calcs.size());
        m_calcs.push_back(calc);
        m_slicerCalc = int(m_calcs.size() - 1);
        m_slicerMembers[std::size_t(calc.hierarchy)] = Mem::calculated(calc.hierarchy, m_slicerCalc);
        // The slicer's coordinates go to m_slicerKey only when hierarchy 0, the one cellStyle
        // reads measures from, is not among the slicer's hierarchies.
        if (std::find(m_slicer.hierarchies().begin(), m_slicer.hierarchies().end(), 0)
            == m_slicer.hierarchies().end())
            groupCoordinates(m_slicer, m_slicerKey);
    }

    // A NON EMPTY axis of a crossjoin is found from the facts, once the other axes are known:
    // its sets are evaluated with the other axes, the crossjoin after them.
    std::vector<std::vector<int>> joinExprs(axisExprs.size());
    for (std::size_t a = 0; a < axisExprs.size(); ++a) {
        // With fact joins allowed, a NON EMPTY axis is split into its crossjoin parts; an axis
        // left with no parts is evaluated whole below.
        if (m_limits.factJoin && m_nonEmpty[a])
            crossJoinParts(axisExprs[a], joinExprs[a]);
    }
    // A round first evaluates every plain axis and every part of a joined axis, each in the
    // slicer's context, then builds the joined axes. As with the slicer, a round with new misses
    // loads them and starts over.
    for (int round = 0;; ++round) {
        const std::int64_t misses = m_misses;
        m_joinedAxis = -1;
        m_axes.assign(axisExprs.size(), TupleList());
        std::vector<std::vector<TupleList>> joinParts(axisExprs.size());
        for (std::size_t a = 0; a < axisExprs.size(); ++a) {
            m_members = m_slicerMembers;
            std::fill(m_consumed.begin(), m_consumed.end(), 0);
            if (joinExprs[a].empty()) {
                m_axes[a] = evalSet(axisExprs[a]);
                continue;
            }
            for (int e : joinExprs[a])
                joinParts[a].push_back(evalSet(e));
        }
        for (std::size_t a = 0; a < axisExprs.size(); ++a) {
            if (joinExprs[a].empty())
                continue;
            // Sets made while values were missing are made again: so is the crossjoin.
            if (m_misses != misses)
                break;
            // The other axes as the join sees them: a plain axis as its tuple list, a joined axis
            // as its separate parts rather than its crossjoin.
            std::vector<const TupleList *> over;
            for (std::size_t b = 0; b < axisExprs.size(); ++b) {
                if (b == a)
                    continue;
                if (joinExprs[b].empty())
                    over.push_back(&m_axes[b]);
                for (const TupleList &part : joinParts[b])
                    over.push_back(&part);
            }
            m_members = m_slicerMembers;
            std::fill(m_consumed.begin(), m_consumed.end(), 0);
            const Expr &at = m_exprs[std::size_t(axisExprs[a])];
            const std::uint64_t made = m_joinCellsMade;
            // nonEmptyJoin fills the axis from the facts. If it declines, the full crossjoin of
            // the parts is used instead. If it succeeds and made join cells, this axis is marked
            // as the one cellsFromJoin may read.
            if (!nonEmptyJoin(joinParts[a], over, at, m_axes[a]))
                m_axes[a] = crossJoinAll(joinParts[a], at);
            else if (m_joinCellsMade != made)
                m_joinedAxis = int(a);
            // cellsFromJoin compares this count with m_joinCellsMade to be sure no later join made
            // cells after the marked axis.
            m_joinedMade = m_joinCellsMade;
        }
        if (m_misses == misses)
            break;
        if (round >= maxRounds)
            throw Error(QStringLiteral("The axes depend on too many rounds of values"));
        loadPending();
    }

    // A hierarchy on one axis only, and not in the slicer.
    std::vector<int> owner(std::size_t(m_hierarchyCount), -1);
    for (std::size_t a = 0; a <= m_axes.size(); ++a) {
        const TupleList &set = a < m_axes.size() ? m_axes[a] : m_slicer;
        for (int h : set.hierarchies()) {
            if (owner[std::size_t(h)] >= 0 && owner[std::size_t(h)] != int(a)) {
                throw Error(QStringLiteral("The hierarchy %1 appears on more than one axis%2")
                                .arg(hier(h).uniqueName, a == m_axes.size()
                                                             ? QStringLiteral(" (an axis and the "
                                                                              "slicer)")
                                                             : QString()));
            }
            owner[std::size_t(h)] = int(a);
        }
    }

    // The product is checked after each axis, so it stops at the first axis that passes the limit.
    // The error's total is recomputed in double: axes of 1000 and 2000 positions with a limit of
    // 1,000,000 report 2000000 cells.
    std::uint64_t cells = 1;
    for (const TupleList &axis : m_axes) {
        cells *= axis.size();
        if (cells > std::uint64_t(m_limits.cellLimit)) {
            double total = 1;
            for (const TupleList &a : m_axes)
                total *= double(a.size());
            throw Error(QStringLiteral("The result would have %1 cells, more than the limit of "
                                       "%2 cells")
                            .arg(total, 0, 'f', 0)
                            .arg(m_limits.cellLimit));
        }
    }

    CellsetData data;
    data.cellProperties = m_cellProperties;
    // Cells come first; dropEmpty needs their values to drop positions, and fillAxes then writes
    // the possibly shortened axes.
    evaluateCells(data);
    dropEmpty(data);
    fillAxes(data);
    return data;
}

// Returns the index of the cell's style in data, for the context in m_members. The memo key holds
// the measure's id and the ids of calculated members, with every stored member outside hierarchy 0
// reduced to one value, since those never affect the style.
std::uint32_t Query::cellStyle(CellsetData &data)
{
    // The members a style comes from: the calculated members in the context and the measure.
    QVarLengthArray<std::int32_t, 16> key(m_hierarchyCount);
    // Memoising is allowed only when every style expression of every calculated member in the
    // context is a string or number literal; any other expression may give a different style in
    // another cell.
    bool constant = true;
    for (int h = 0; h < m_hierarchyCount; ++h) {
        const Mem m = m_members[std::size_t(h)];
        key[h] = (h == 0 || m.isCalculated()) ? m.id : std::numeric_limits<std::int32_t>::min();
        if (m.isCalculated()) {
            for (int e : m_calcs[std::size_t(m.calcIndex())].style) {
                if (e >= 0 && m_exprs[std::size_t(e)].op != Op::String
                    && m_exprs[std::size_t(e)].op != Op::Number)
                    constant = false;
            }
        }
    }
    if (constant) {
        if (const std::int64_t found = m_styleMemo.find(key.data()); found >= 0)
            return m_styleMemo.value(std::size_t(found));
    }
    CellsetData::Style style;
    // clang-format off
    QVariant *fields[styleProperties] = {&style.formatString, &style.foreColor,
                                         &style.backColor,    &style.fontName,
                                         &style.fontSize,     &style.fontFlags};
    // clang-format on
    for (int p = 0; p < styleProperties; ++p) {
        // For each property, the calculated member in the context that has an expression for it
        // and the highest solve order wins. With equal solve orders the lowest hierarchy keeps it,
        // as the comparison is strict.
        int best = -1;
        int bestSolve = std::numeric_limits<int>::min();
        for (int h = 0; h < m_hierarchyCount; ++h) {
            const Mem m = m_members[std::size_t(h)];
            if (!m.isCalculated())
                continue;
            const CalcMember &calc = m_calcs[std::size_t(m.calcIndex())];
            if (calc.style[std::size_t(p)] >= 0 && (best < 0 || calc.solveOrder > bestSolve)) {
                best = calc.style[std::size_t(p)];
                bestSolve = calc.solveOrder;
            }
        }
        if (best >= 0) {
            *fields[p] = styleValue(evalValue(best));
        } else if (p == FormatString && m_members[0].isStored()) {
            const QString &format = m_cube.measures[std::size_t(m_members[0].id)].formatString;
            if (!format.isEmpty())
                style.formatString = format;
        }
    }
    // The index is the cell's style; a constant style is stored under its key so the next cell
    // with the same key skips evaluation.
    const std::uint32_t index = data.addStyle(style);
    if (constant)
        m_styleMemo.value(m_styleMemo.insert(key.data())) = index;
    return index;
}

void Query::evaluateCells(CellsetData &data)
{
    std::uint64_t total = 1;
    for (const TupleList &axis : m_axes)
        total *= axis.size();
    // Every cell starts empty, so an empty value needs no write below.
    data.resizeCells(qint64(total));
    if (total == 0)
        return;
    if (m_emptySlicer)
        return; // a slicer of no tuple leaves every cell empty
    if (cellsFromJoin(data))
        return;
    const std::size_t axisCount = m_axes.size();
    // Marks cells already written, so later rounds only evaluate the cells that had misses.
    std::vector<std::uint8_t> done(std::size_t(total), 0);
    for (int round = 0;; ++round) {
        const std::int64_t before = m_misses;
        std::vector<std::size_t> index(axisCount, 0);
        // Axis 0 moves fastest: with axes of 3 and 2 positions, ordinal 4 is position 1 on axis 0
        // and position 1 on axis 1, just as 4 = 1 + 1 × 3.
        for (std::uint64_t ordinal = 0; ordinal < total; ++ordinal) {
            if (ordinal > 0) {
                for (std::size_t a = 0; a < axisCount; ++a) {
                    if (++index[a] < m_axes[a].size())
                        break;
                    index[a] = 0;
                }
            }
            if (done[ordinal])
                continue;
            // Each cell starts from the slicer's context, then every axis's tuple overwrites the
            // members of its hierarchies.
            m_members = m_slicerMembers;
            std::fill(m_consumed.begin(), m_consumed.end(), 0);
            for (std::size_t a = 0; a < axisCount; ++a) {
                for (const Mem &m : m_axes[a].tuple(index[a]))
                    m_members[std::size_t(m.hierarchy)] = m;
            }
            const std::int64_t misses = m_misses;
            const Value v = cellValue();
            // A value found while cells were missing is not written; the cell is tried again after
            // loadPending.
            if (m_misses != misses)
                continue;
            done[ordinal] = 1;
            const auto o = qint64(ordinal);
            switch (v.kind) {
            case Value::Kind::Empty:
                break;
            case Value::Kind::Number:
                data.setNumber(o, v.number);
                break;
            case Value::Kind::String:
                data.setString(o, v.text);
                break;
            case Value::Kind::Boolean:
                data.setBoolean(o, v.number != 0);
                break;
            }
            data.setStyle(o, cellStyle(data));
        }
        if (m_misses == before)
            break;
        if (round >= maxRounds)
            throw Error(QStringLiteral("The cells depend on too many rounds of values"));
        loadPending();
    }
}

// Stored measures by the rows of an axis found from the facts whose cells were added up then:
// the cells are read from those, row by row, as cellValue would find each of them.
bool Query::cellsFromJoin(CellsetData &data)
{
    // Only a two-axis result whose row axis was the last join that made cells, with the join cells
    // still present, is read this way.
    if (m_joinedAxis != 1 || m_joinedMade != m_joinCellsMade || m_axes.size() != 2
        || m_joinCells.empty())
        return false;
    const JoinCells &cells = m_joinCells.back();
    const TupleList &columns = m_axes[0];
    const TupleList &rows = m_axes[1];
    // The columns must be measures alone, and there must be exactly one row of join cells for each
    // row of the axis.
    if (columns.arity() != 1 || columns.hierarchies()[0] != 0 || cells.sums.empty()
        || rows.size() != cells.rows.size())
        return false;
    // Every other hierarchy at the stored member the cells were added up at, or at the
    // aggregate of the slicer's set when they were added up under it.
    std::vector<bool> inSlicerSet(std::size_t(m_hierarchyCount), false);
    if (cells.slicerSet) {
        for (int h : m_slicer.hierarchies())
            inSlicerSet[std::size_t(h)] = true;
    }
    // A hierarchy the cells were added up at one stored member must stand at that same member in
    // the slicer's context, except where the cells were added up under the slicer's set and that
    // set covers the hierarchy.
    for (int h = 1; h < m_hierarchyCount; ++h) {
        const Mem m = m_slicerMembers[std::size_t(h)];
        if (inSlicerSet[std::size_t(h)])
            continue;
        if (cells.fixed[std::size_t(h)] >= 0
            && (!m.isStored() || m.id != cells.fixed[std::size_t(h)]))
            return false;
    }
    std::vector<std::size_t> measureOf;
    // Each column's measure is mapped to its place in the join cells; a calculated measure or one
    // the join did not add up sends the cells back to evaluateCells.
    for (const Mem &m : columns.members()) {
        const auto found = std::find(cells.measures.begin(), cells.measures.end(), m.id);
        if (!m.isStored() || found == cells.measures.end())
            return false;
        measureOf.push_back(std::size_t(found - cells.measures.begin()));
    }
    // A cell's style comes from its measure only: no calculated member is in the context.
    std::vector<std::uint32_t> styles;
    for (const Mem &m : columns.members()) {
        m_members = m_slicerMembers;
        std::fill(m_consumed.begin(), m_consumed.end(), 0);
        m_members[0] = m;
        // The first row's tuple completes the context for the style, which cellStyle keys only on
        // the measure and on calculated members.
        for (const Mem &r : rows.tuple(0))
            m_members[std::size_t(r.hierarchy)] = r;
        styles.push_back(cellStyle(data));
    }
    // The first row makes the styles' array if one is needed; the other rows are written in
    // parallel, each thread its own.
    const std::size_t width = columns.size();
    const auto fill = [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t row = begin; row < end; ++row) {
            for (std::size_t c = 0; c < width; ++c) {
                // The ordinal matches evaluateCells: the column is the fast index, so row 2,
                // column 1 of 4 columns is cell 9.
                const qint64 o = qint64(row * width + c);
                const CellValue cell = cells.value(measureOf[c], row);
                if (!cell.empty)
                    data.setNumber(o, cell.value);
                data.setStyle(o, styles[c]);
            }
        }
    };
    // Row 0 is written alone first; the parallel ranges below cover the remaining rows.size() - 1
    // rows, shifted by one.
    fill(0, 0, 1);
    parallelRanges(
        m_limits.threadsForTuples(rows.size()), rows.size() - 1,
        [&](std::size_t t, std::size_t begin, std::size_t end) { fill(t, begin + 1, end + 1); });
    return true;
}

void Query::dropEmpty(CellsetData &data)
{
    // Only NON EMPTY axes lose positions; without one, the cells stay as evaluated.
    if (std::find(m_nonEmpty.begin(), m_nonEmpty.end(), true) == m_nonEmpty.end())
        return;
    // No empty cell: every position of every axis has a value.
    if (data.cellCount() > 0 && !data.hasEmptyCell())
        return;
    const std::size_t axisCount = m_axes.size();
    // A position is used when at least one of its cells has a value; the cells are walked in the
    // same axis-0-fastest order as evaluateCells.
    std::vector<std::vector<std::uint8_t>> used(axisCount);
    for (std::size_t a = 0; a < axisCount; ++a)
        used[a].assign(m_axes[a].size(), 0);
    std::vector<std::size_t> index(axisCount, 0);
    const qint64 total = data.cellCount();
    for (qint64 ordinal = 0; ordinal < total; ++ordinal) {
        if (ordinal > 0) {
            for (std::size_t a = 0; a < axisCount; ++a) {
                if (++index[a] < m_axes[a].size())
                    break;
                index[a] = 0;
            }
        }
        if (data.isEmpty(ordinal))
            continue;
        for (std::size_t a = 0; a < axisCount; ++a)
            used[a][index[a]] = 1;
    }
    // If every NON EMPTY axis used all its positions, nothing changes. This includes a result with
    // no cells, in which a NON EMPTY axis with positions loses all of them.
    bool dropsAny = false;
    for (std::size_t a = 0; a < axisCount && !dropsAny; ++a)
        dropsAny = m_nonEmpty[a] && std::find(used[a].begin(), used[a].end(), 0) != used[a].end();
    if (!dropsAny)
        return;
    // The positions kept on each axis, then the old ordinal of every new cell.
    std::vector<std::vector<std::size_t>> kept(axisCount);
    // The stride of an axis is the product of the sizes of the axes before it: sizes 3 and 4 give
    // strides 1 and 3.
    std::vector<qint64> strides(axisCount, 1);
    for (std::size_t a = 0; a < axisCount; ++a) {
        if (a > 0)
            strides[a] = strides[a - 1] * qint64(m_axes[a - 1].size());
        for (std::size_t p = 0; p < m_axes[a].size(); ++p) {
            // An axis without NON EMPTY keeps every position, even an unused one.
            if (!m_nonEmpty[a] || used[a][p])
                kept[a].push_back(p);
        }
    }
    std::uint64_t count = 1;
    for (const auto &k : kept)
        count *= k.size();
    std::vector<qint64> keep;
    keep.reserve(std::size_t(count));
    std::vector<std::size_t> at(axisCount, 0);
    // Each new cell, in the same order, is mapped to its old ordinal. With axis 0 keeping {0, 2}
    // and axis 1 keeping {1} under strides 1 and 3, keep is {3, 5}.
    for (std::uint64_t n = 0; n < count; ++n) {
        if (n > 0) {
            for (std::size_t a = 0; a < axisCount; ++a) {
                if (++at[a] < kept[a].size())
                    break;
                at[a] = 0;
            }
        }
        qint64 ordinal = 0;
        for (std::size_t a = 0; a < axisCount; ++a)
            ordinal += qint64(kept[a][at[a]]) * strides[a];
        keep.push_back(ordinal);
    }
    data.selectCells(keep);
    // Only an axis that lost positions is rebuilt, from its kept tuples in their old order.
    for (std::size_t a = 0; a < axisCount; ++a) {
        if (kept[a].size() == m_axes[a].size())
            continue;
        TupleList filtered(m_axes[a].hierarchies());
        for (std::size_t p : kept[a])
            filtered.append(m_axes[a].tuple(p));
        m_axes[a] = std::move(filtered);
    }
}

void Query::fillAxes(CellsetData &data) const
{
    // The calculated members are copied in m_calcs order, the order member() reaches with -id - 1.
    std::vector<ResultMembers::Calculated> calculated;
    calculated.reserve(m_calcs.size());
    for (const CalcMember &calc : m_calcs)
        calculated.push_back({calc.name, calc.uniqueName, calc.depth});
    const std::shared_ptr<const ResultMembers> table =
        std::make_shared<const ResultMembers>(m_state.shared, std::move(calculated));
    // Member numbers into the table, written in parallel for a large set; records only for a
    // set with a member that is not of the set's hierarchy at its place.
    const auto fill = [&](const TupleList &set, CellsetData::Axis &axis) {
        // Each axis gets its hierarchies' unique names, its position count and, at first, one
        // member id per position and hierarchy, with nullId for a null member.
        axis.hierarchies.clear();
        for (int h : set.hierarchies())
            axis.hierarchies.append(hier(h).uniqueName);
        axis.positionCount = int(set.size());
        axis.members.clear();
        axis.tableHierarchies = set.hierarchies();
        axis.table = table;
        const std::size_t arity = set.hierarchies().size();
        const std::size_t threads = m_limits.threadsForTuples(set.members().size());
        axis.memberIds = ZeroedVector<std::int32_t>(set.members().size());
        // One flag per thread, so no two threads write the same flag; a thread sets it on finding
        // a non-null member whose hierarchy differs from the set's hierarchy at that place.
        std::vector<std::uint8_t> mixed(threads, 0);
        // A set of arity 0 gives no range to fill.
        parallelRanges(threads, arity == 0 ? 0 : set.size(),
                       [&](std::size_t t, std::size_t begin, std::size_t end) {
                           const Mem *from = set.members().data() + begin * arity;
                           std::int32_t *to = axis.memberIds.data() + begin * arity;
                           const int *hierarchies = set.hierarchies().data();
                           bool other = false;
                           for (std::size_t i = begin; i < end; ++i) {
                               for (std::size_t p = 0; p < arity; ++p, ++from, ++to) {
                                   const bool null = from->isNull();
                                   other |= !null && from->hierarchy != hierarchies[p];
                                   *to = null ? ResultMembers::nullId : from->id;
                               }
                           }
                           mixed[t] = other;
                       });
        // With no such member, the compact ids are kept and the function returns.
        if (std::find(mixed.begin(), mixed.end(), 1) == mixed.end())
            return;
        // A mixed set drops the ids and the table, and gets full member records instead, each read
        // from the member's own hierarchy.
        axis.table.reset();
        axis.memberIds = {};
        axis.members.reserve(set.members().size());
        for (const Mem &m : set.members()) {
            axis.members.push_back(m.isNull() ? CellsetData::Member()
                                              : table->member(m.hierarchy, m.id));
        }
    };
    data.axes.clear();
    for (std::size_t a = 0; a < m_axes.size(); ++a) {
        CellsetData::Axis axis;
        axis.name = QStringLiteral("Axis%1").arg(a);
        fill(m_axes[a], axis);
        data.axes.push_back(std::move(axis));
    }
    data.slicer = CellsetData::Axis();
    data.slicer.name = QStringLiteral("SlicerAxis");
    // Without a slicer the slicer axis still has one position, with no hierarchy.
    if (m_slicer.arity() == 0) {
        data.slicer.positionCount = 1;
    } else {
        fill(m_slicer, data.slicer);
    }
}

} // namespace platform::olap::local::engine
