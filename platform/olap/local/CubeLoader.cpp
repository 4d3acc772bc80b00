/*
 * Loads a cube file, an SQLite database that holds one schema XML and the cube's tables, into
 * in-memory cube stores. loadCubeFile opens the file read-only, checks its schema and meta tables
 * and parses the XML. Then, inside one read transaction, a Loader builds each cube: the Measures
 * hierarchy first, then one hierarchy store per XML hierarchy read from its dimension table, then
 * calculated members, then the fact columns. Each hierarchy leaves a KeyMap from its table's
 * primary key to a leaf index, and the fact scan looks every foreign key up in these maps, keeping
 * only rows where all of them match. Fact rows come from a stored column image when its signature
 * matches; otherwise they come from a table scan, split by rowid across threads and compacted
 * afterwards.
 */
#include "platform/olap/local/CubeLoader.h"

#include "platform/olap/UniqueName.h"
#include "platform/olap/local/ColumnImage.h"
#include "platform/olap/local/Sqlite.h"
#include "platform/runtime/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <new>
#include <thread>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::olap::local {

namespace {

// Every KeyMap lookup that misses returns this, and it fills the dense array's holes; the fact
// scan drops a row when any of its leaves equals it.
constexpr std::uint32_t missingLeaf = std::numeric_limits<std::uint32_t>::max();

// A value read from SQLite, compared as SQLite orders values: NULL, then numbers by value,
// then text byte by byte (blobs with text). Integral reals count as integers, as SQLite's
// comparisons do; wasReal keeps how the value was stored, for its name.
struct Value
{
    // The enumerators' order is the sort order, because compare ranks by cls before anything else:
    // NULL before numbers before text.
    enum Class : std::uint8_t { Null, Number, Text };
    Class cls = Null;
    // True for SQLite integers and for reals that have no fractional part and fit in int64; then i
    // holds the value, and equality, hashing and key maps all use i.
    bool isInt = false;
    bool wasReal = false;
    std::int64_t i = 0;
    // Filled for every number; i is meaningful only when isInt is set.
    double d = 0;
    QByteArray text;

    // Takes the storage class from sqlite3_column_type; anything other than NULL, integer or real,
    // blobs included, becomes Text holding its raw bytes.
    static Value read(sqlite3_stmt *stmt, int column)
    {
        Value v;
        switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            v.cls = Number;
            v.isInt = true;
            v.i = sqlite3_column_int64(stmt, column);
            v.d = double(v.i);
            break;
        case SQLITE_FLOAT:
            v.cls = Number;
            v.wasReal = true;
            v.d = sqlite3_column_double(stmt, column);
            // A real such as 3.0 becomes isInt with i = 3, so it equals the integer key 3 and
            // lands in the same map; 2.5 stays a real. The bound keeps the cast to int64 in range.
            if (std::trunc(v.d) == v.d && std::fabs(v.d) < 9.2e18) {
                v.isInt = true;
                v.i = std::int64_t(v.d);
            }
            break;
        default: {
            v.cls = Text;
            const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
            // A zero-length text or blob can come back as a null pointer, so an empty string
            // stands in for the data then.
            v.text = QByteArray(data ? data : "", sqlite3_column_bytes(stmt, column));
            break;
        }
        }
        return v;
    }

    // Used by NodeKey, so 3 and 3.0 are one level key, which agrees with NodeKeyHash hashing i for
    // both; two non-integral reals compare by d.
    bool operator==(const Value &o) const
    {
        if (cls != o.cls)
            return false;
        if (cls == Number)
            return isInt == o.isInt && (isInt ? i == o.i : d == o.d);
        return cls == Null || text == o.text;
    }
};

// Three-way comparison returning -1, 0 or 1, used to sort level members. Two integers compare
// exactly as int64; any other pair of numbers goes through long double, so 2 against 2.5 gives -1.
// Text compares its common prefix with memcmp and then puts the shorter string first, so "ab" <
// "abc". Two NULLs are equal.
int compare(const Value &a, const Value &b)
{
    if (a.cls != b.cls)
        return a.cls < b.cls ? -1 : 1;
    if (a.cls == Value::Number) {
        if (a.isInt && b.isInt)
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        const long double x = a.isInt ? (long double)a.i : (long double)a.d;
        const long double y = b.isInt ? (long double)b.i : (long double)b.d;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.cls == Value::Text) {
        const int c = std::memcmp(a.text.constData(), b.text.constData(),
                                  std::size_t(std::min(a.text.size(), b.text.size())));
        if (c != 0)
            return c < 0 ? -1 : 1;
        return a.text.size() < b.text.size() ? -1 : (a.text.size() > b.text.size() ? 1 : 0);
    }
    return 0;
}

// How Mondrian names a member from its key over the JDBC driver: integers in decimal, reals
// as Java prints doubles ("2.5", "3.0", "1.0E10"), text as it is.
QString keyName(const Value &v)
{
    // Callers never pass NULL here: level keys and name columns are checked for NULL first,
    // captions skip NULL, and valueText handles NULL itself. Text is decoded as UTF-8.
    if (v.cls == Value::Text)
        return QString::fromUtf8(v.text);
    // wasReal false means the value was stored as an SQLite integer, so i holds it exactly: 42
    // gives "42".
    if (!v.wasReal)
        return QString::number(v.i);
    const double a = std::fabs(v.d);
    // Plain notation is used for 0 and for magnitudes in [0.001, 10^7). 2.5 prints as "2.5"; 3.0
    // prints as "3" and gains ".0", giving "3.0".
    if (a == 0 || (a >= 1e-3 && a < 1e7)) {
        QString s = QString::number(v.d, 'f', QLocale::FloatingPointShortest);
        if (!s.contains(QLatin1Char('.')))
            s += QStringLiteral(".0");
        return s;
    }
    // Otherwise the value goes to scientific form. 1e10 prints as "1e+10"; the mantissa "1" gains
    // ".0", and the exponent is reparsed as an int to drop its sign and padding, giving "1.0E10".
    // Likewise 1.5e-5 gives "1.5E-5".
    const QString s = QString::number(v.d, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    QString mantissa = s.left(e);
    if (!mantissa.contains(QLatin1Char('.')))
        mantissa += QStringLiteral(".0");
    return mantissa + QLatin1Char('E') + QString::number(s.mid(e + 1).toInt());
}

// Spells a value for error messages: NULL as the word, text in double quotes, numbers as keyName
// names them.
QString valueText(const Value &v)
{
    if (v.cls == Value::Null)
        return QStringLiteral("NULL");
    if (v.cls == Value::Text)
        return QLatin1Char('"') + QString::fromUtf8(v.text) + QLatin1Char('"');
    return keyName(v);
}

// A transparent hash, so the text map can be searched by string_view from the fact scan without
// building a std::string per row; it must hash exactly as std::hash<std::string_view>, which is
// what it calls.
struct StringHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// From a dimension table's primary key to the leaf of its row.
class KeyMap
{
public:
    // Routes a key by kind: text by its bytes, whole numbers (integers and integral reals) by i,
    // other reals by d. Returns false when the key is already present, which leafKeys reports as a
    // duplicate primary key, so 3 and 3.0 collide.
    bool insert(const Value &key, std::uint32_t leaf)
    {
        if (key.cls == Value::Text)
            return m_text.emplace(std::string(key.text.constData(), key.text.size()), leaf).second;
        if (key.isInt)
            return m_ints.emplace(key.i, leaf).second;
        return m_reals.emplace(key.d, leaf).second;
    }

    // Integer keys over a range not much wider than their number go into a dense array.
    void finish()
    {
        if (m_ints.empty())
            return;
        std::int64_t lo = std::numeric_limits<std::int64_t>::max();
        std::int64_t hi = std::numeric_limits<std::int64_t>::min();
        for (const auto &[key, leaf] : m_ints) {
            lo = std::min(lo, key);
            hi = std::max(hi, key);
        }
        // hi - lo is computed unsigned, so a range from the smallest to the largest int64 does not
        // overflow.
        const auto span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
        // Goes dense only while the span stays under four slots per key plus 4096. 1000 keys
        // between 1 and 3000 give a span of 2999 < 8096 and go dense; the keys 0 and 10^9 stay
        // hashed.
        if (span >= 4 * m_ints.size() + 4096)
            return;
        m_denseBase = lo;
        // Slots of absent keys hold missingLeaf, so findInt needs no separate presence check.
        m_dense.assign(std::size_t(span + 1), missingLeaf);
        for (const auto &[key, leaf] : m_ints)
            m_dense[std::size_t(key - lo)] = leaf;
        // From here on m_ints is empty and findInt reads only the array.
        m_ints.clear();
        m_isDense = true;
    }

    std::uint32_t findInt(std::int64_t key) const
    {
        if (m_isDense) {
            // The unsigned subtraction wraps keys below the base to huge offsets, so one bounds
            // check covers both sides: with base 100, key 99 gives 2^64-1 and misses.
            const auto offset =
                static_cast<std::uint64_t>(key) - static_cast<std::uint64_t>(m_denseBase);
            return offset < m_dense.size() ? m_dense[std::size_t(offset)] : missingLeaf;
        }
        const auto it = m_ints.find(key);
        return it == m_ints.end() ? missingLeaf : it->second;
    }

    std::uint32_t findReal(double key) const
    {
        // Whole-valued reals look in the integer keys, matching insert's routing: a fact key of
        // 7.0 finds the dimension key 7, even after finish made the keys dense.
        if (std::trunc(key) == key && std::fabs(key) < 9.2e18)
            return findInt(std::int64_t(key));
        const auto it = m_reals.find(key);
        return it == m_reals.end() ? missingLeaf : it->second;
    }

    std::uint32_t findText(std::string_view key) const
    {
        // Looking up a string_view works because StringHash and equal_to<> are both transparent.
        const auto it = m_text.find(key);
        return it == m_text.end() ? missingLeaf : it->second;
    }

private:
    bool m_isDense = false;
    std::int64_t m_denseBase = 0;
    std::vector<std::uint32_t> m_dense;
    // Holds the integer keys until finish moves them into m_dense, when the range is narrow
    // enough.
    std::unordered_map<std::int64_t, std::uint32_t> m_ints;
    std::unordered_map<double, std::uint32_t> m_reals;
    std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>> m_text;
};

// Builds one CubeStore per call to cube from the parsed XML and the open database. The table
// column lists are cached across cubes; the key maps and key hash are reset per cube, because they
// describe that cube's hierarchies in order.
class Loader
{
public:
    Loader(const QString &file, const QString &path, SqliteDb &db, const LoadOptions &options)
        : m_file(file), m_path(path), m_db(db), m_options(options)
    {}

    // The steps run in a fixed order. Measures come first, so the Measures hierarchy is hierarchy
    // 0 and the measures' value columns are registered. The dimensions then append hierarchies and
    // push key maps in the same order as facts.leaves. Facts come last, because they need every
    // key map and every value column.
    CubeStore cube(const XmlCube &xml)
    {
        CubeStore cube;
        cube.name = xml.name;
        m_keyMaps.clear();
        m_keyHash = Hash64();
        // Makes sure the fact table exists before anything is built from it.
        columns(xml.table, xml.tableLine);
        measuresDimension(cube, xml);
        for (const XmlDimension &dimension : xml.dimensions)
            this->dimension(cube, dimension);
        calculatedMembers(cube, xml);
        facts(cube, xml);
        return cube;
    }

private:
    // Throws an Error prefixed with the file's display name and the schema line the problem comes
    // from.
    [[noreturn]] void fail(int line, const QString &message) const
    {
        throw Error(QStringLiteral("%1: schema line %2: %3").arg(m_path).arg(line).arg(message));
    }

    // The table's columns, as SQLite spells them; fails when the table does not exist.
    const QStringList &columns(const QString &table, int line)
    {
        // The cache key is case-folded, because SQLite table names are case-insensitive; the
        // cached list keeps SQLite's own spelling of the columns.
        const QString key = table.toCaseFolded();
        auto it = m_columns.find(key);
        if (it == m_columns.end()) {
            SqliteStmt stmt(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
            const QByteArray name = table.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on how
            // long name lives.
            sqlite3_bind_text(stmt.handle(), 1, name.constData(), int(name.size()),
                              SQLITE_TRANSIENT);
            QStringList names;
            while (stmt.step())
                names << stmt.text(0);
            if (names.isEmpty())
                fail(line, QStringLiteral("table \"%1\" does not exist in the file").arg(table));
            it = m_columns.insert(key, names);
        }
        return *it;
    }

    // Column names match case-insensitively, as SQLite's do; on a miss the error lists the table's
    // real columns to help correct the schema.
    void checkColumn(const QString &table, const QString &column, int line)
    {
        const QStringList &names = columns(table, line);
        if (!names.contains(column, Qt::CaseInsensitive)) {
            fail(line, QStringLiteral("table \"%1\" has no column \"%2\" (its columns: %3)")
                           .arg(table, column, names.join(QStringLiteral(", "))));
        }
    }

    // Appends the Measures dimension and hierarchy with one member per XML measure, each its own
    // leaf: measure i covers the leaf range [i, i+1). Each measure's column is checked against the
    // fact table and registered as a value column.
    void measuresDimension(CubeStore &cube, const XmlCube &xml)
    {
        DimensionStore dimension;
        dimension.name = QStringLiteral("Measures");
        dimension.uniqueName = QStringLiteral("[Measures]");
        dimension.dimensionType = 2;
        dimension.firstHierarchy = 0;
        dimension.hierarchyCount = 1;
        cube.dimensions.push_back(dimension);

        HierarchyStore h;
        h.name = dimension.name;
        h.uniqueName = dimension.uniqueName;
        h.isMeasures = true;
        LevelStore level;
        level.name = QStringLiteral("MeasuresLevel");
        level.uniqueName = QStringLiteral("[Measures].[MeasuresLevel]");
        level.memberCount = std::int32_t(xml.measures.size());
        h.levels.push_back(level);
        for (const XmlMeasure &m : xml.measures) {
            checkColumn(xml.table, m.column, m.line);
            MeasureStore measure;
            measure.name = m.name;
            measure.uniqueName = QStringLiteral("[Measures].") + quoteName(m.name);
            measure.formatString = m.formatString;
            measure.aggregator = m.aggregator;
            // Count needs only to know which cells are NULL, so its column is registered without
            // values; another aggregator on the same column later turns the values on.
            measure.valueColumn = valueColumn(cube, m.column, m.aggregator != Aggregator::Count);
            cube.measures.push_back(measure);

            MemberNode node;
            node.leafLo = std::uint32_t(h.members.size());
            node.leafHi = node.leafLo + 1;
            h.members.push_back(node);
            h.names.push_back(m.name);
            h.captions.push_back(m.name);
            h.uniqueNames.push_back(measure.uniqueName);
        }
        h.index.build(h.uniqueNames);
        cube.hierarchies.push_back(std::move(h));
    }

    // Returns the index of the fact value column with this name, compared case-insensitively, and
    // adds the column when it is new. Measures on one column share it, and hasValues becomes true
    // as soon as any of them needs values.
    int valueColumn(CubeStore &cube, const QString &column, bool needsValues)
    {
        std::vector<ValueColumn> &values = cube.facts.values;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i].column.compare(column, Qt::CaseInsensitive) == 0) {
                values[i].hasValues = values[i].hasValues || needsValues;
                return int(i);
            }
        }
        ValueColumn value;
        value.column = column;
        value.hasValues = needsValues;
        values.push_back(std::move(value));
        return int(values.size() - 1);
    }

    // Appends a dimension and its hierarchies. Each hierarchy gets its own leaf column in the
    // facts, and factColumn records that column's index. The index lines up with m_keyMaps,
    // because hierarchy pushes one map per call in the same order.
    void dimension(CubeStore &cube, const XmlDimension &xml)
    {
        DimensionStore dimension;
        dimension.name = xml.name;
        dimension.uniqueName = quoteName(xml.name);
        dimension.dimensionType = xml.isTime ? 1 : 3;
        dimension.firstHierarchy = int(cube.hierarchies.size());
        dimension.hierarchyCount = int(xml.hierarchies.size());
        const int index = int(cube.dimensions.size());
        cube.dimensions.push_back(dimension);
        for (const XmlHierarchy &h : xml.hierarchies) {
            HierarchyStore store = hierarchy(xml, h);
            store.dimension = index;
            store.factColumn = int(cube.facts.leaves.size());
            cube.facts.leaves.emplace_back();
            // More than 65536 leaves do not fit uint16 leaf indices, so the column stores uint32.
            // With exactly 65536 leaves the largest index, 65535, still fits a narrow column.
            cube.facts.leaves.back().setWide(store.leafCount() > 0x10000);
            cube.hierarchies.push_back(std::move(store));
        }
    }

    // One distinct key of a level under one parent, before sorting; parent indexes the previous
    // level's deque, and -1 marks the top level.
    struct TempNode
    {
        std::int32_t parent;
        Value key;
        Value ordinal;
        QString name;
        QString caption;
        std::int32_t final = -1; // index in the hierarchy's member array
    };

    // Lookup key for a level: the parent node plus the key value, held by pointer rather than
    // copied. Stored entries point into the level's deque, whose elements keep their addresses as
    // it grows.
    struct NodeKey
    {
        std::int32_t parent;
        const Value *value;
        bool operator==(const NodeKey &o) const { return parent == o.parent && *value == *o.value; }
    };

    struct NodeKeyHash
    {
        // Mixes the parent's hash with the value's. Integral reals hash by i, so they agree with
        // Value's equality, and NULL adds nothing.
        std::size_t operator()(const NodeKey &k) const
        {
            const Value &v = *k.value;
            std::size_t h = std::hash<std::int32_t>()(k.parent) * 0x9E3779B97F4A7C15ull;
            if (v.cls == Value::Text)
                h ^= std::hash<std::string_view>()(
                    std::string_view(v.text.constData(), std::size_t(v.text.size())));
            else if (v.cls == Value::Number)
                h ^= v.isInt ? std::hash<std::int64_t>()(v.i) : std::hash<double>()(v.d);
            return h;
        }
    };

    // The columns a level reads, as indices into the hierarchy's SELECT; -1: none.
    struct LevelColumns
    {
        int key, name = -1, caption = -1, ordinal = -1;
    };

    // The hierarchy table's rows as a tree of distinct keys per level.
    struct HierarchyRows
    {
        std::vector<std::deque<TempNode>> nodes; // per level; stable addresses
        std::vector<Value> primaryKeys;          // per row
        std::vector<std::int32_t> rowLeaf;       // per row: its node in the last level
    };

    // A hierarchy that is unnamed, or named like its dimension, takes the dimension's name; any
    // other is named "Dimension.Hierarchy". The rows are read once. Members are built level by
    // level, so each level sees its parents' final indices; then links, the name index and the key
    // map are made.
    HierarchyStore hierarchy(const XmlDimension &dim, const XmlHierarchy &xml)
    {
        HierarchyStore h;
        const bool named = !xml.name.isEmpty() && xml.name != dim.name;
        h.name = named ? dim.name + QLatin1Char('.') + xml.name : dim.name;
        h.uniqueName = quoteName(h.name);
        h.hasAll = xml.hasAll;

        HierarchyRows rows = hierarchyRows(dim, xml);
        // Members level by level, each in hierarchical order.
        if (xml.hasAll)
            addAllLevel(h, xml);
        for (std::size_t l = 0; l < xml.levels.size(); ++l)
            addLevel(h, xml, rows.nodes, l);
        linkMembers(h);
        h.index.build(h.uniqueNames);
        // h.levels.back() is the leaf level. The map goes in at the position matching this
        // hierarchy's leaf column.
        m_keyMaps.push_back(leafKeys(xml, rows, h.levels.back()));
        return h;
    }

    // One SELECT of the primary key and every level's columns.
    HierarchyRows hierarchyRows(const XmlDimension &dim, const XmlHierarchy &xml)
    {
        // Fails on a missing table before any of its columns are checked.
        columns(xml.table, xml.tableLine);
        checkColumn(xml.table, xml.primaryKey, xml.line);
        // Column 0 of the SELECT is always the primary key, and each level's columns follow in
        // order; a column used twice is selected twice.
        QStringList select{sqlIdentifier(xml.primaryKey)};
        std::vector<LevelColumns> cols;
        // Appends a checked column to the SELECT and returns its position, or -1 for an empty
        // name, meaning the level has no such column.
        auto add = [&](const QString &column, int line) {
            if (column.isEmpty())
                return -1;
            checkColumn(xml.table, column, line);
            select << sqlIdentifier(column);
            return int(select.size() - 1);
        };
        for (const XmlLevel &level : xml.levels) {
            LevelColumns c;
            c.key = add(level.column, level.line);
            c.name = add(level.nameColumn, level.line);
            c.caption = add(level.captionColumn, level.line);
            c.ordinal = add(level.ordinalColumn, level.line);
            cols.push_back(c);
        }
        // Names are quoted by sqlIdentifier. There is no ORDER BY, so member order comes from the
        // later sort and not from row order.
        SqliteStmt stmt(m_db,
                        QStringLiteral("SELECT %1 FROM %2")
                            .arg(select.join(QStringLiteral(", ")), sqlIdentifier(xml.table)));

        const std::size_t levelCount = xml.levels.size();
        HierarchyRows rows;
        rows.nodes.resize(levelCount);
        // One map per level from (parent, key) to node id, giving each distinct key path exactly
        // one node: the rows (A, x) and (B, x) make two nodes x under different parents.
        std::vector<std::unordered_map<NodeKey, std::int32_t, NodeKeyHash>> lookup(levelCount);
        while (stmt.step()) {
            sqlite3_stmt *s = stmt.handle();
            rows.primaryKeys.push_back(Value::read(s, 0));
            // parent walks down the levels of the current row: after level l it is the row's node
            // in level l.
            std::int32_t parent = -1;
            for (std::size_t l = 0; l < levelCount; ++l) {
                const XmlLevel &level = xml.levels[l];
                Value key = Value::read(s, cols[l].key);
                if (key.cls == Value::Null) {
                    fail(level.line, QStringLiteral("level \"%1\": column \"%2\" of table \"%3\" "
                                                    "is NULL in the row with %4 = %5; a level's "
                                                    "key must have a value")
                                         .arg(level.name, level.column, xml.table, xml.primaryKey,
                                              valueText(rows.primaryKeys.back())));
                }
                auto &map = lookup[l];
                // The lookup points at the local key, which is enough for a search; only inserted
                // entries must point at lasting storage.
                const auto found = map.find(NodeKey{parent, &key});
                if (found != map.end()) {
                    parent = found->second;
                    // A node already seen keeps the name, caption and ordinal of the row that
                    // first created it; later rows' values for those columns are ignored.
                    continue;
                }
                std::deque<TempNode> &nodes = rows.nodes[l];
                nodes.push_back(tempNode(xml, level, cols[l], s, parent, std::move(key),
                                         rows.primaryKeys.back()));
                const auto id = std::int32_t(nodes.size() - 1);
                // The map's key points at the deque's copy, not at the moved-from local.
                map.emplace(NodeKey{parent, &nodes.back().key}, id);
                parent = id;
            }
            // The row's last-level node; rows sharing a full key path share a leaf.
            rows.rowLeaf.push_back(parent);
        }
        // Checked after the loop, so an empty table fails with its own message rather than later
        // on an empty deque.
        if (rows.primaryKeys.empty()) {
            fail(xml.line, QStringLiteral("table \"%1\" of dimension \"%2\" has no rows")
                               .arg(xml.table, dim.name));
        }
        return rows;
    }

    // The node a row's key opens in its level, with the row's name, caption and ordinal.
    TempNode tempNode(const XmlHierarchy &xml, const XmlLevel &level, const LevelColumns &cols,
                      sqlite3_stmt *s, std::int32_t parent, Value key, const Value &primaryKey)
    {
        // The name comes from the name column when there is one, else from the key, and a NULL
        // name fails. A NULL caption falls back to the name. The ordinal stays NULL when the level
        // has no ordinal column.
        TempNode node{parent, std::move(key), Value(), QString(), QString()};
        if (cols.name >= 0) {
            const Value name = Value::read(s, cols.name);
            if (name.cls == Value::Null) {
                fail(level.line, QStringLiteral("level \"%1\": name column \"%2\" of table \"%3\" "
                                                "is NULL in the row with %4 = %5")
                                     .arg(level.name, level.nameColumn, xml.table, xml.primaryKey,
                                          valueText(primaryKey)));
            }
            node.name = keyName(name);
        } else {
            node.name = keyName(node.key);
        }
        node.caption = node.name;
        if (cols.caption >= 0) {
            const Value caption = Value::read(s, cols.caption);
            if (caption.cls != Value::Null)
                node.caption = keyName(caption);
        }
        if (cols.ordinal >= 0)
            node.ordinal = Value::read(s, cols.ordinal);
        return node;
    }

    // Adds level 0 with the single All member at index 0; addLevel makes top-level members its
    // children by giving them parent 0. The defaults are the level "(All)" and the member "All " +
    // hierarchy name + "s", so a hierarchy named Product gets "All Products".
    static void addAllLevel(HierarchyStore &h, const XmlHierarchy &xml)
    {
        LevelStore all;
        all.name = xml.allLevelName.isEmpty() ? QStringLiteral("(All)") : xml.allLevelName;
        all.uniqueName = h.uniqueName + QLatin1Char('.') + quoteName(all.name);
        all.isAll = true;
        all.memberCount = 1;
        h.levels.push_back(all);
        const QString allName = xml.allMemberName.isEmpty()
                                    ? QStringLiteral("All ") + h.name + QLatin1Char('s')
                                    : xml.allMemberName;
        h.members.push_back(MemberNode());
        h.names.push_back(allName);
        h.captions.push_back(allName);
        h.uniqueNames.push_back(h.uniqueName + QLatin1Char('.') + quoteName(allName));
    }

    // The members of level `l` in hierarchical order: by parent, then ordinal, then key.
    static void addLevel(HierarchyStore &h, const XmlHierarchy &xml,
                         std::vector<std::deque<TempNode>> &nodes, std::size_t l)
    {
        // Requires every level before l to be added already, so each parent's final index is set.
        const XmlLevel &xl = xml.levels[l];
        std::deque<TempNode> &level = nodes[l];
        std::vector<std::int32_t> order(level.size());
        std::iota(order.begin(), order.end(), 0);
        const bool byOrdinal = !xl.ordinalColumn.isEmpty();
        // Gives the parent's index in h.members. Sorting by it first keeps siblings together and
        // puts sibling groups in their parents' order.
        auto parentFinal = [&](const TempNode &n) {
            return n.parent < 0 ? -1 : nodes[l - 1][std::size_t(n.parent)].final;
        };
        // Sorts ids instead of moving nodes, because children's parent fields and rowLeaf refer to
        // positions in the deque.
        std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
            const TempNode &x = level[std::size_t(a)];
            const TempNode &y = level[std::size_t(b)];
            const std::int32_t px = parentFinal(x);
            const std::int32_t py = parentFinal(y);
            // Example: a parent at member 2 with children keyed b and a, and a parent at member 1
            // with a child c, come out in the order c, a, b.
            if (px != py)
                return px < py;
            // Equal ordinals, NULL ordinals among them, fall back to comparing the key.
            if (byOrdinal) {
                const int c = compare(x.ordinal, y.ordinal);
                if (c != 0)
                    return c < 0;
            }
            return compare(x.key, y.key) < 0;
        });

        LevelStore store;
        store.name = xl.name;
        store.uniqueName = h.uniqueName + QLatin1Char('.') + quoteName(xl.name);
        // depth counts the All level when there is one.
        store.depth = int(h.levels.size());
        store.levelType = xl.levelType;
        store.keyType = xl.type;
        store.firstMember = std::int32_t(h.members.size());
        store.memberCount = std::int32_t(level.size());
        const std::int32_t levelIndex = std::int32_t(h.levels.size());
        h.levels.push_back(store);
        for (std::int32_t id : order) {
            TempNode &n = level[std::size_t(id)];
            // Recorded for the next level's parentFinal and for leafKeys, which turns it into a
            // leaf index.
            n.final = std::int32_t(h.members.size());
            MemberNode node;
            node.level = levelIndex;
            // Top-level members hang under the All member at index 0 when the hierarchy has one;
            // otherwise they have no parent.
            node.parent = n.parent >= 0 ? parentFinal(n) : (xml.hasAll ? 0 : -1);
            // A unique name extends its parent's, e.g. [Geo].[A] under [Geo] gives [Geo].[A].[B]
            // for member B; top-level members without an All member extend the hierarchy's name.
            const QString prefix =
                (n.parent >= 0) ? h.uniqueNames[std::size_t(node.parent)] : h.uniqueName;
            h.uniqueNames.push_back(prefix + QLatin1Char('.') + quoteName(n.name));
            h.names.push_back(std::move(n.name));
            h.captions.push_back(std::move(n.caption));
            h.members.push_back(node);
        }
    }

    // Children ranges (children of one parent are contiguous), then leaf ranges upwards.
    static void linkMembers(HierarchyStore &h)
    {
        // Members are stored level by level with siblings contiguous, so the first child seen sets
        // firstChild and counting the rest gives childCount.
        for (std::size_t m = 0; m < h.members.size(); ++m) {
            const std::int32_t p = h.members[m].parent;
            if (p < 0)
                continue;
            MemberNode &parent = h.members[std::size_t(p)];
            if (parent.childCount == 0)
                parent.firstChild = std::int32_t(m);
            ++parent.childCount;
        }
        const LevelStore &leaves = h.levels.back();
        // Leaves are numbered from 0 in their member order within the last level; these numbers
        // are the values stored in the fact leaf columns.
        for (std::int32_t m = leaves.firstMember; m < leaves.firstMember + leaves.memberCount;
             ++m) {
            h.members[std::size_t(m)].leafLo = std::uint32_t(m - leaves.firstMember);
            h.members[std::size_t(m)].leafHi = std::uint32_t(m - leaves.firstMember + 1);
        }
        // Walks backwards from the member just before the first leaf, so every child's range is
        // set before its parent's. A parent spans from its first child's leafLo to its last
        // child's leafHi. Every member above the leaf level has a child, because each node was
        // created on some row's way down to a leaf.
        for (std::size_t m = std::size_t(leaves.firstMember); m-- > 0;) {
            MemberNode &node = h.members[m];
            node.leafLo = h.members[std::size_t(node.firstChild)].leafLo;
            node.leafHi = h.members[std::size_t(node.firstChild + node.childCount - 1)].leafHi;
        }
    }

    // Primary key to leaf, for the facts.
    KeyMap leafKeys(const XmlHierarchy &xml, const HierarchyRows &rows, const LevelStore &leaves)
    {
        // A row with a NULL primary key still has its members, but it gets no map entry.
        KeyMap keys;
        const std::deque<TempNode> &last = rows.nodes.back();
        const std::vector<Value> &primaryKeys = rows.primaryKeys;
        for (std::size_t r = 0; r < primaryKeys.size(); ++r) {
            if (primaryKeys[r].cls == Value::Null)
                continue; // no fact can join it; its members still exist
            // rowLeaf gives the row's last-level node; its final member index minus the level's
            // first member gives the leaf index used in the fact columns.
            const auto leaf =
                std::uint32_t(last[std::size_t(rows.rowLeaf[r])].final - leaves.firstMember);
            const Value &key = primaryKeys[r];
            // Feeds each key's class, integer flag, number bits, text and leaf into the cube's key
            // hash, in row order, so the column image signature follows the maps' content.
            m_keyHash.add(std::uint64_t(key.cls) << 1 | std::uint64_t(key.isInt));
            m_keyHash.add(key.isInt ? std::uint64_t(key.i) : std::bit_cast<std::uint64_t>(key.d));
            m_keyHash.add(key.text.constData(), std::size_t(key.text.size()));
            m_keyHash.add(leaf);
            if (!keys.insert(primaryKeys[r], leaf)) {
                fail(xml.line, QStringLiteral("the primary key \"%1\" of table \"%2\" has the "
                                              "value %3 in more than one row")
                                   .arg(xml.primaryKey, xml.table, valueText(primaryKeys[r])));
            }
        }
        // Called only once all keys are in, because it may move integer keys into the dense array.
        keys.finish();
        return keys;
    }

    // Resolves each calculated member's dimension by case-insensitive name, Measures included, and
    // stores that dimension's own spelling plus a unique name under it. The formula is kept as
    // text.
    void calculatedMembers(CubeStore &cube, const XmlCube &xml)
    {
        for (const XmlCalculatedMember &m : xml.calculatedMembers) {
            const auto dimension = std::find_if(
                cube.dimensions.begin(), cube.dimensions.end(), [&](const DimensionStore &d) {
                    return d.name.compare(m.dimension, Qt::CaseInsensitive) == 0;
                });
            if (dimension == cube.dimensions.end()) {
                fail(m.line, QStringLiteral("calculated member \"%1\" names the dimension \"%2\", "
                                            "which cube \"%3\" does not have")
                                 .arg(m.name, m.dimension, cube.name));
            }
            CalculatedMemberStore store;
            store.name = m.name;
            store.dimension = dimension->name;
            store.uniqueName = dimension->uniqueName + QLatin1Char('.') + quoteName(m.name);
            store.formula = m.formula;
            store.properties = m.properties;
            cube.calculatedMembers.push_back(std::move(store));
        }
    }

    // One dimension's key maps: the indices firstMap to firstMap + mapCount - 1, one per
    // hierarchy, all looked up with the dimension's single foreign key.
    struct DimensionPlan
    {
        int firstMap;
        int mapCount;
    };

    // What every scanning thread reads.
    struct FactPlan
    {
        QString select; // the columns and the table, without a WHERE
        QString table;
        QString rowid; // the table's rowid by a name no column hides; empty when none
        // One entry per XML dimension, in order; entry d reads column d of the SELECT.
        std::vector<DimensionPlan> dimensions;
        std::vector<bool> hasValues;
        std::vector<int> valueSelect; // per value column: its column in the SELECT, -1: none
        // Points at m_keyMaps; every thread reads it and none writes it.
        const std::vector<KeyMap> *maps;
    };

    // A range of the fact table's rows and where the rows it keeps are written.
    struct Chunk
    {
        bool ranged = false; // else the whole table, the columns growing as needed
        // lo and hi are the inclusive rowid bounds of a ranged chunk.
        std::int64_t lo = 0;
        std::int64_t hi = 0;
        // The chunk's first row slot in the columns; count is how many of its rows it kept.
        std::size_t offset = 0;
        std::size_t count = 0;
        // The chunk's rows dropped for a NULL or unmatched foreign key.
        std::int64_t leftOut = 0;
        std::vector<std::vector<std::uint64_t>> nulls; // per value column, bit = row - offset
        // An exception caught in the chunk's thread, rethrown once all threads have joined.
        std::exception_ptr error;
    };

    // Plans the fact SELECT and tries the column image. Failing that, it scans the table, in one
    // chunk or in ranged chunks on threads, then compacts the rows and finds the value columns'
    // scales.
    void facts(CubeStore &cube, const XmlCube &xml)
    {
        FactStore &facts = cube.facts;
        FactPlan plan;
        plan.table = xml.table;
        plan.maps = &m_keyMaps;
        QStringList select;
        int map = 0;
        for (const XmlDimension &d : xml.dimensions) {
            checkColumn(xml.table, d.foreignKey, d.line);
            // The foreign keys take the first SELECT columns, one per dimension in order, so scan
            // reads dimension d from column d.
            select << sqlIdentifier(d.foreignKey);
            plan.dimensions.push_back({map, int(d.hierarchies.size())});
            map += int(d.hierarchies.size());
        }
        for (const ValueColumn &v : facts.values) {
            plan.hasValues.push_back(v.hasValues);
            // A column only counted that is also a foreign key needs no reading: a kept row's
            // foreign keys are never NULL.
            const auto key = std::find_if(
                xml.dimensions.begin(), xml.dimensions.end(), [&](const XmlDimension &d) {
                    return d.foreignKey.compare(v.column, Qt::CaseInsensitive) == 0;
                });
            // A counted column that is not a foreign key is still read, because its NULLs are what
            // a count needs.
            if (!v.hasValues && key != xml.dimensions.end()) {
                plan.valueSelect.push_back(-1);
                continue;
            }
            plan.valueSelect.push_back(int(select.size()));
            select << sqlIdentifier(v.column);
        }
        plan.select = QStringLiteral("SELECT %1 FROM %2")
                          .arg(select.join(QStringLiteral(", ")), sqlIdentifier(xml.table));

        // The column image, when it was made from these maps, this plan and these facts.
        facts.table = xml.table;
        // The signature covers the key hash, the SELECT text, each value column's flags and select
        // position, and each leaf column's width; any change in these means the image is not used.
        Hash64 signature;
        signature.add(m_keyHash.value());
        signature.add(plan.select);
        for (std::size_t v = 0; v < plan.hasValues.size(); ++v)
            signature.add(std::uint64_t(plan.hasValues[v]) << 32
                          ^ std::uint32_t(plan.valueSelect[v]));
        for (const LeafColumn &column : facts.leaves)
            signature.add(std::uint64_t(column.isWide()));
        std::uint64_t checksum = 0;
        QString passedOver;
        // On a match the image fills facts and no row is read. Otherwise it may still hand back a
        // checksum, and in passedOver why it was not used.
        if (readColumnImage(m_db, cube.name, xml.table, signature.value(), facts, checksum,
                            passedOver))
            return; // the image knows the columns' whole scales
        facts.imagePassedOver = passedOver;
        // Without a checksum from the image, one is computed from the table's pages; 0 when that
        // gives none.
        if (checksum == 0)
            checksum = tablePageChecksum(m_db, xml.table).value_or(0);
        facts.imageKey = {signature.value(), checksum};

        // Split by rowid when the table has one and its range is not absurdly sparse.
        std::vector<Chunk> chunks(1);
        plan.rowid = rowidName(xml.table, xml.tableLine);
        std::int64_t lo = 0;
        std::int64_t hi = -1;
        // rowidRange leaves hi < lo for an empty table, which gives a span of 0 below.
        const bool haveRange = !plan.rowid.isEmpty() && rowidRange(xml.table, plan.rowid, lo, hi);
        // The span counts the rowids in [lo, hi], computed unsigned so it cannot overflow: lo 1
        // and hi 1000 give 1000.
        const std::uint64_t span = haveRange && hi >= lo ? static_cast<std::uint64_t>(hi)
                                                               - static_cast<std::uint64_t>(lo) + 1
                                                         : 0;
        constexpr std::uint64_t maxRangedRows = std::uint64_t(1) << 28;
        // Without a usable range, the single chunk starts with at most 2^20 slots and grows as
        // needed.
        std::size_t capacity = std::size_t(std::min<std::uint64_t>(span, 1 << 20));
        // Ranges over 2^28 rowids are left to the growing whole-table scan, because ranged chunks
        // reserve one slot per rowid.
        if (haveRange && span <= maxRangedRows) {
            const int cores = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
            const int threads = m_options.threads > 0 ? m_options.threads : cores;
            const std::uint64_t perThread = std::max<std::uint64_t>(1, m_options.rowsPerThread);
            // The chunk count is span / rowsPerThread, clamped to [1, threads]. A span of 1000000
            // with rowsPerThread 100000 and 8 threads gives 8 chunks; a span of 150000 gives 1.
            const auto count =
                std::size_t(std::clamp<std::uint64_t>(span / perThread, 1, std::uint64_t(threads)));
            // Every rowid gets a slot, so the table's rows always fit; gaps in the rowids leave
            // unused slots that compact squeezes out.
            capacity = std::size_t(span);
            if (count > 1) {
                chunks.assign(count, Chunk());
                for (std::size_t c = 0; c < count; ++c) {
                    Chunk &chunk = chunks[c];
                    chunk.ranged = true;
                    // Chunk c takes the slots [span*c/count, span*(c+1)/count) and the rowids lo
                    // plus those. A span of 10 split 3 ways gives slots 0-2, 3-5 and 6-9.
                    chunk.offset = std::size_t(span * c / count);
                    const std::size_t end = std::size_t(span * (c + 1) / count);
                    chunk.lo = std::int64_t(static_cast<std::uint64_t>(lo) + chunk.offset);
                    chunk.hi = std::int64_t(static_cast<std::uint64_t>(lo) + end - 1);
                }
            }
        }
        // The columns are sized before any thread starts, so a ranged scan never resizes them
        // while others write.
        for (LeafColumn &leaves : facts.leaves)
            leaves.resize(capacity);
        for (ValueColumn &v : facts.values) {
            if (v.hasValues)
                v.values.resize(capacity);
        }

        if (chunks.size() == 1) {
            // The single chunk reads through the loader's own connection, inside the read
            // transaction.
            scan(m_db, plan, facts, chunks.front());
        } else {
            std::atomic<bool> stop{false};
            std::vector<std::thread> threads;
            for (Chunk &chunk : chunks) {
                // Each thread opens its own read-only connection to the file and writes only its
                // own chunk's slots and fields.
                threads.emplace_back([&, chunkPtr = &chunk] {
                    try {
                        SqliteDb db(m_file, SqliteDb::Mode::ReadOnly);
                        db.setName(m_path);
                        scan(db, plan, facts, *chunkPtr, &stop);
                    } catch (...) {
                        chunkPtr->error = std::current_exception();
                        // Tells the other threads to stop early; they check the flag every 65536
                        // kept rows.
                        stop = true;
                    }
                });
            }
            for (std::thread &thread : threads)
                thread.join();
            // Every thread has finished by now; the error of the first failing chunk, in chunk
            // order, is rethrown.
            for (const Chunk &chunk : chunks) {
                if (chunk.error)
                    std::rethrow_exception(chunk.error);
            }
        }
        // Compaction runs first, so findWholeScales sees only the kept rows.
        compact(facts, chunks);
        findWholeScales(facts);
    }

    // The whole scales of the columns read from the rows.
    static void findWholeScales(FactStore &facts)
    {
        // One thread per value column, each touching only its own column.
        std::vector<std::thread> threads;
        for (ValueColumn &column : facts.values)
            threads.emplace_back([&column] { findWholeScale(column); });
        for (std::thread &thread : threads)
            thread.join();
    }

    // Reads the chunk's rows into the columns from chunk.offset on. Runs in its own thread when
    // there are several chunks: then it reads only what all threads share (plan, key maps) and
    // writes only its own rows.
    void scan(SqliteDb &db, const FactPlan &plan, FactStore &facts, Chunk &chunk,
              const std::atomic<bool> *stop = nullptr) const
    {
        // A ranged chunk's bounds are written into the SQL as integers, and the rowid name is one
        // of rowidName's fixed spellings.
        QString sql = plan.select;
        if (chunk.ranged) {
            sql += QStringLiteral(" WHERE %1 BETWEEN %2 AND %3")
                       .arg(plan.rowid)
                       .arg(chunk.lo)
                       .arg(chunk.hi);
        }
        SqliteStmt stmt(db, sql);
        sqlite3_stmt *s = stmt.handle();
        const std::vector<KeyMap> &maps = *plan.maps;
        const int dimensionCount = int(plan.dimensions.size());
        const int valueCount = int(plan.hasValues.size());
        // One NULL bitmap per value column, grown only when a NULL is seen.
        chunk.nulls.assign(std::size_t(valueCount), {});

        // Where the rows go; re-read when a growing column moves.
        struct LeafOut
        {
            // Exactly one of the two pointers is set, chosen by the column's width.
            std::uint16_t *narrow;
            std::uint32_t *wide;
        };
        std::vector<LeafOut> leafOut(facts.leaves.size());
        std::vector<double *> valueOut(static_cast<std::size_t>(valueCount));
        // With no column to fill (only counted measures, no dimension) nothing grows.
        bool stored = !facts.leaves.empty();
        for (const ValueColumn &column : facts.values)
            stored = stored || column.hasValues;
        // With no column to fill, capacity stays at the maximum, so the growth branch is never
        // taken.
        std::size_t capacity = std::numeric_limits<std::size_t>::max();
        // Refreshes the raw pointers and the capacity from the columns. All columns share one
        // size, so whichever is read last sets capacity.
        auto bind = [&] {
            for (std::size_t k = 0; k < facts.leaves.size(); ++k) {
                LeafColumn &column = facts.leaves[k];
                leafOut[k] = {column.isWide() ? nullptr : column.narrowData(),
                              column.isWide() ? column.wideData() : nullptr};
                capacity = column.size();
            }
            for (int v = 0; v < valueCount; ++v) {
                ValueColumn &column = facts.values[std::size_t(v)];
                valueOut[std::size_t(v)] = column.hasValues ? column.values.data() : nullptr;
                if (column.hasValues)
                    capacity = column.values.size();
            }
        };
        if (stored)
            bind();

        // One leaf per key map, overwritten for each row.
        std::vector<std::uint32_t> leaf(maps.size());
        std::size_t row = chunk.offset;
        while (true) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                throw Error(QStringLiteral("%1: reading table \"%2\": %3")
                                .arg(m_path, plan.table, db.lastError()));
            }
            bool keep = true;
            // Stops at the first dimension that drops the row.
            for (int d = 0; d < dimensionCount && keep; ++d) {
                const DimensionPlan &dim = plan.dimensions[std::size_t(d)];
                // One column access per value, type and value from it. The connection is
                // opened without a mutex and used by one thread, so the value need not be
                // "protected" (SQLite makes no difference then).
                sqlite3_value *value = sqlite3_column_value(s, d);
                switch (sqlite3_value_type(value)) {
                case SQLITE_INTEGER: {
                    const std::int64_t key = sqlite3_value_int64(value);
                    for (int k = dim.firstMap; k < dim.firstMap + dim.mapCount; ++k)
                        leaf[std::size_t(k)] = maps[std::size_t(k)].findInt(key);
                    break;
                }
                case SQLITE_FLOAT: {
                    const double key = sqlite3_value_double(value);
                    for (int k = dim.firstMap; k < dim.firstMap + dim.mapCount; ++k)
                        leaf[std::size_t(k)] = maps[std::size_t(k)].findReal(key);
                    break;
                }
                // A NULL foreign key joins nothing, so the row is dropped and counted in leftOut.
                case SQLITE_NULL:
                    keep = false;
                    break;
                // Text and blobs look up text keys by their bytes.
                default: {
                    const auto *data = static_cast<const char *>(sqlite3_value_blob(value));
                    const std::string_view key(data ? data : "",
                                               std::size_t(sqlite3_value_bytes(value)));
                    for (int k = dim.firstMap; k < dim.firstMap + dim.mapCount; ++k)
                        leaf[std::size_t(k)] = maps[std::size_t(k)].findText(key);
                    break;
                }
                }
                // Every hierarchy of the dimension must know the key; one miss drops the row.
                for (int k = dim.firstMap; keep && k < dim.firstMap + dim.mapCount; ++k)
                    keep = leaf[std::size_t(k)] != missingLeaf;
            }
            if (!keep) {
                ++chunk.leftOut;
                continue;
            }
            // Reached only by the unranged chunk. It doubles the columns, starting from at least
            // 65536 slots, and then re-binds the moved pointers.
            if (row >= capacity) {
                // Only the single whole-table chunk grows; ranged chunks fit by construction.
                const std::size_t grown = std::max<std::size_t>(capacity * 2, 1 << 16);
                for (LeafColumn &column : facts.leaves)
                    column.resize(grown);
                for (ValueColumn &column : facts.values) {
                    if (column.hasValues)
                        column.values.resize(grown);
                }
                bind();
            }
            // The cast to uint16 keeps every leaf of a narrow column, because narrow columns have
            // at most 65536 leaves.
            for (std::size_t k = 0; k < leaf.size(); ++k) {
                if (leafOut[k].narrow)
                    leafOut[k].narrow[row] = std::uint16_t(leaf[k]);
                else
                    leafOut[k].wide[row] = leaf[k];
            }
            for (int v = 0; v < valueCount; ++v) {
                const int c = plan.valueSelect[std::size_t(v)];
                // A value column with no SELECT column has nothing to read.
                if (c < 0)
                    continue;
                sqlite3_value *value = sqlite3_column_value(s, c);
                const int type = sqlite3_value_type(value);
                double *out = valueOut[std::size_t(v)];
                // A NULL sets the row's bit, counted from the chunk's first slot, and stores 0 in
                // the value slot when values are kept.
                if (type == SQLITE_NULL) {
                    std::vector<std::uint64_t> &bits = chunk.nulls[std::size_t(v)];
                    const std::size_t bit = row - chunk.offset;
                    if (bits.size() <= bit >> 6)
                        bits.resize((bit >> 6) + 1);
                    bits[bit >> 6] |= std::uint64_t(1) << (bit & 63);
                    if (out)
                        out[row] = 0;
                } else if (out) {
                    // Text or a blob in a measure column fails, quoting the start of the value.
                    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
                        notANumber(plan.table, facts.values[std::size_t(v)].column, s, c);
                    // Integers are stored as doubles too.
                    out[row] = sqlite3_value_double(value);
                }
            }
            ++row;
            // Checks the stop flag only when the row's low 16 bits are zero. An early return
            // leaves count at 0, and the caller rethrows the failing chunk's error before any
            // compaction.
            if (stop && (row & 0xFFFF) == 0 && stop->load(std::memory_order_relaxed))
                return;
        }
        chunk.count = row - chunk.offset;
    }

    // Moves the chunks' rows together, in rowid order, and gathers the NULL bitmaps.
    static void compact(FactStore &facts, const std::vector<Chunk> &chunks)
    {
        // The chunks run in rowid order with rising offsets, and each keeps at most its own slots.
        // Moving each chunk down to the running total therefore never overwrites rows that have
        // not moved yet, and memmove handles overlap.
        std::size_t rows = 0;
        std::vector<std::size_t> destination;
        for (const Chunk &chunk : chunks) {
            // destination[c] is where chunk c's rows begin after compaction; it is used below to
            // remap the chunk's NULL bits.
            destination.push_back(rows);
            if (chunk.offset != rows) {
                for (LeafColumn &column : facts.leaves) {
                    if (column.isWide()) {
                        std::memmove(column.wideData() + rows, column.wideData() + chunk.offset,
                                     chunk.count * sizeof(std::uint32_t));
                    } else {
                        std::memmove(column.narrowData() + rows, column.narrowData() + chunk.offset,
                                     chunk.count * sizeof(std::uint16_t));
                    }
                }
                for (ValueColumn &column : facts.values) {
                    if (column.hasValues) {
                        std::memmove(column.values.data() + rows,
                                     column.values.data() + chunk.offset,
                                     chunk.count * sizeof(double));
                    }
                }
            }
            rows += chunk.count;
            facts.leftOut += chunk.leftOut;
        }
        facts.rowCount = rows;
        // Shrinks the storage only when it exceeds the kept rows by more than a quarter plus 4096:
        // with 100000 rows, a capacity up to 129096 is kept.
        auto fit = [rows](auto &column) {
            const std::size_t capacity = column.capacity();
            column.resize(rows);
            if (capacity > rows + rows / 4 + 4096)
                column.shrink_to_fit();
        };
        for (LeafColumn &column : facts.leaves) {
            const std::size_t size = column.size();
            column.resize(rows);
            if (size > rows + rows / 4 + 4096)
                column.shrinkToFit();
        }
        for (std::size_t v = 0; v < facts.values.size(); ++v) {
            ValueColumn &column = facts.values[v];
            if (column.hasValues)
                fit(column.values);
            for (std::size_t c = 0; c < chunks.size(); ++c) {
                const std::vector<std::uint64_t> &bits = chunks[c].nulls[v];
                for (std::size_t w = 0; w < bits.size(); ++w) {
                    // Visits each set bit: countr_zero finds the lowest one, and word &= word - 1
                    // clears it.
                    for (std::uint64_t word = bits[w]; word != 0; word &= word - 1) {
                        const std::size_t row =
                            destination[c] + w * 64 + std::size_t(std::countr_zero(word));
                        // The bitmap is allocated at the first NULL, so a column without NULLs
                        // keeps it empty.
                        if (column.nullBits.empty())
                            column.nullBits.assign((rows + 63) / 64, 0);
                        column.nullBits[row >> 6] |= std::uint64_t(1) << (row & 63);
                        ++column.nullCount;
                    }
                }
            }
        }
    }

    // Reports up to 40 characters of the cell's text in the error.
    [[noreturn]] void notANumber(const QString &table, const QString &column, sqlite3_stmt *s,
                                 int c) const
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
        throw Error(QStringLiteral("%1: column \"%2\" of the fact table \"%3\" holds \"%4\"; "
                                   "measures need numbers")
                        .arg(m_path, column, table, QString::fromUtf8(text ? text : "").left(40)));
    }

    // A name of the table's rowid that no column of the table hides, or empty.
    QString rowidName(const QString &table, int line)
    {
        // A column named rowid, _rowid_ or oid hides that alias. The first name no column takes is
        // used, and the result is empty when all three are taken.
        const QStringList &names = columns(table, line);
        for (const char *name : {"rowid", "_rowid_", "oid"}) {
            if (!names.contains(QLatin1String(name), Qt::CaseInsensitive))
                return QLatin1String(name);
        }
        return QString();
    }

    // The table's smallest and largest rowid; false when it has none (a view, WITHOUT ROWID).
    // Two statements, because SQLite answers a lone min() or max() from the b-tree's ends but
    // scans the table for both together.
    bool rowidRange(const QString &table, const QString &rowid, std::int64_t &lo,
                    std::int64_t &hi) const
    {
        // Runs SELECT min or max of the rowid. The result is valid only for an integer or NULL
        // answer; a failed prepare, as for a table without a rowid, gives false.
        auto end = [&](const char *function, std::int64_t &value, bool &empty) {
            sqlite3_stmt *s = nullptr;
            const QByteArray sql = QStringLiteral("SELECT %1(%2) FROM %3")
                                       .arg(QLatin1String(function), rowid, sqlIdentifier(table))
                                       .toUtf8();
            bool ok = false;
            if (sqlite3_prepare_v2(m_db.handle(), sql.constData(), -1, &s, nullptr) == SQLITE_OK
                && sqlite3_step(s) == SQLITE_ROW) {
                const int type = sqlite3_column_type(s, 0);
                ok = type == SQLITE_INTEGER || type == SQLITE_NULL;
                empty = type == SQLITE_NULL;
                // For a NULL result this reads 0, which the emptiness check below overrides.
                value = sqlite3_column_int64(s, 0);
            }
            sqlite3_finalize(s);
            return ok;
        };
        bool emptyLo = false;
        bool emptyHi = false;
        if (!end("min", lo, emptyLo) || !end("max", hi, emptyHi))
            return false;
        if (emptyLo || emptyHi) {
            lo = 0; // an empty table
            hi = -1;
        }
        return true;
    }

    QString m_file; // what to open
    QString m_path; // how errors name it
    SqliteDb &m_db;
    LoadOptions m_options;
    QHash<QString, QStringList> m_columns;
    std::vector<KeyMap> m_keyMaps; // one per hierarchy with facts, in hierarchy order
    Hash64 m_keyHash;              // of every key-to-leaf map, for the column image
};

// Matches the name case-insensitively among tables only. The name is pasted into the SQL, so
// callers pass fixed names.
bool tableExists(const SqliteDb &db, const char *name)
{
    SqliteStmt stmt(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                       "name = '%1' COLLATE NOCASE")
                            .arg(QLatin1String(name)));
    return stmt.step();
}

SqliteDb openCubeDb(const QString &file, const QString &path)
{
    // Refuses directories, FIFOs, sockets and devices before SQLite is asked to open them.
    checkRegularFile(file, path, QStringLiteral("a cube file"));
    SqliteDb db(file, SqliteDb::Mode::ReadOnly);
    db.setName(path);
    // The first read tells whether this is an SQLite database at all.
    sqlite3_stmt *s = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), "SELECT count(*) FROM sqlite_master", -1, &s, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(s);
    sqlite3_finalize(s);
    if (rc != SQLITE_OK && rc != SQLITE_ROW) {
        // An extended error code keeps its primary code in the low byte, so the mask lets NOTADB
        // variants match.
        const int code = db.lastErrorCode() & 0xFF;
        if (code == SQLITE_NOTADB) {
            throw Error(
                QStringLiteral("%1 is not a cube file: it is not an SQLite database").arg(path));
        }
        throw Error(QStringLiteral("%1: %2").arg(path, db.lastError()));
    }
    return db;
}

// Checks the file's layout and returns the schema XML: both tables present, the format_version
// equal to cubeFormatVersion after trimming, and exactly one non-empty schema row.
QString schemaXml(const SqliteDb &db)
{
    const QString &path = db.path();
    if (!tableExists(db, "pelmora_schema")) {
        throw Error(
            QStringLiteral("%1 is not a cube file: it has no pelmora_schema table").arg(path));
    }
    if (!tableExists(db, "pelmora_meta")) {
        throw Error(QStringLiteral("%1 is not a cube file: it has no pelmora_meta table with "
                                   "the format_version")
                        .arg(path));
    }
    {
        SqliteStmt stmt(db, QStringLiteral("SELECT value FROM pelmora_meta WHERE key = "
                                           "'format_version'"));
        if (!stmt.step() || stmt.isNull(0)) {
            throw Error(QStringLiteral("%1: the cube file has no format_version in pelmora_meta")
                            .arg(path));
        }
        const QString version = stmt.text(0).trimmed();
        if (version != QString::number(cubeFormatVersion)) {
            throw Error(QStringLiteral("%1: unsupported cube file format_version \"%2\" (this "
                                       "program reads version %3)")
                            .arg(path, version)
                            .arg(cubeFormatVersion));
        }
    }
    SqliteStmt stmt(db, QStringLiteral("SELECT xml FROM pelmora_schema"));
    QString xml;
    int rows = 0;
    while (stmt.step()) {
        // Counts every row but keeps only the first, so a second row can be reported together with
        // the total.
        if (++rows == 1)
            xml = stmt.isNull(0) ? QString() : stmt.text(0);
    }
    if (rows == 0)
        throw Error(QStringLiteral("%1: the pelmora_schema table has no row").arg(path));
    if (rows > 1) {
        throw Error(QStringLiteral("%1: the pelmora_schema table has %2 rows; a cube file holds "
                                   "one schema")
                        .arg(path)
                        .arg(rows));
    }
    if (xml.trimmed().isEmpty())
        throw Error(QStringLiteral("%1: the schema in pelmora_schema is empty").arg(path));
    return xml;
}

} // namespace

// stat follows symlinks, so a link to a regular file passes. ENOENT or ENOTDIR read as not found;
// any other error reports strerror's text.
void checkRegularFile(const QString &file, const QString &path, const QString &what)
{
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw Error(QStringLiteral("File not found: %1").arg(path));
        throw Error(QStringLiteral("Cannot open %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (S_ISREG(st.st_mode))
        return;
    // Opening a FIFO or a device would block or read what is no file's content.
    // clang-format off
    const char *kind = S_ISDIR(st.st_mode) ? "a directory"
        : S_ISFIFO(st.st_mode)              ? "a FIFO (named pipe)"
        : S_ISSOCK(st.st_mode)              ? "a socket"
        : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                     : "not a regular file";
    // clang-format on
    throw Error(QStringLiteral("%1 is %2, not %3").arg(path, QLatin1String(kind), what));
}

std::shared_ptr<const CubeFile> loadCubeFile(const QString &filePath, const QString &displayName,
                                             const LoadOptions &options)
{
    // path is the name every message uses; filePath is what gets opened, by the scan threads too.
    const QString path = displayName.isEmpty() ? filePath : displayName;
    SqliteDb db = openCubeDb(filePath, path);
    auto file = std::make_shared<CubeFile>();
    file->path = path;
    file->schemaXml = schemaXml(db);
    XmlSchema schema;
    try {
        schema = parseSchemaXml(file->schemaXml);
    } catch (const Error &e) {
        // Parse errors gain the file's name in front.
        throw Error(QStringLiteral("%1: %2").arg(path, e.description()));
    }
    file->schemaName = schema.name;
    Loader loader(filePath, path, db, options);
    try {
        // One read transaction keeps writers out, so that the column image's checks and the
        // rows read see the same file.
        db.exec(QStringLiteral("BEGIN"));
        for (const XmlCube &cube : schema.cubes) {
            // Cube names must be unique regardless of case; the check runs before the cube is
            // built.
            for (const CubeStore &other : file->cubes) {
                if (other.name.compare(cube.name, Qt::CaseInsensitive) == 0) {
                    throw Error(QStringLiteral("%1: schema line %2: two cubes are named \"%3\"")
                                    .arg(path)
                                    .arg(cube.line)
                                    .arg(cube.name));
                }
            }
            file->cubes.push_back(loader.cube(cube));
        }
        db.exec(QStringLiteral("COMMIT"));
    } catch (const std::bad_alloc &) {
        throw Error(QStringLiteral("%1: %2").arg(path, outOfMemoryDescription()));
    }
    return file;
}

QString readSchemaXml(const QString &path)
{
    // Opens the file and returns its checked schema XML without loading any cube.
    return schemaXml(openCubeDb(path, path));
}

} // namespace platform::olap::local
