#include "Control/core/MdxGen.h"

#include "platform/olap/Catalog.h"
#include "platform/olap/UniqueName.h"
#include "platform/runtime/Error.h"

#include <optional>

namespace pelmora {

namespace {

using platform::olap::Hierarchy;
using platform::olap::Levels;
using platform::olap::Member;

const QString crlf = QStringLiteral("\r\n");

using platform::olap::mdxUniqueName;

// Item 1 of the record's member list: the member its sets start from (as the statement writes
// it, startMember).
const QString &startKey(const OrderDim &record)
{
    if (record.padreLlave.isEmpty())
        throw platform::Error(QStringLiteral("Subscript out of range"));
    return record.padreLlave.first();
}

QString startMember(const OrderDim &record)
{
    return mdxUniqueName(startKey(record));
}

// Unique names as a statement lists them.
QString nameList(const QStringList &uniqueNames)
{
    QStringList written;
    for (const QString &name : uniqueNames)
        written.append(mdxUniqueName(name));
    return written.join(QStringLiteral(", "));
}

// The first level of the hierarchy, from the top, that holds a member whose unique name is
// exactly `uniqueName` (letter case included); 0 when none does. The hierarchy's index answers
// without reading every level's members; it ignores letter case, so a member it finds under
// another spelling sends the search through the levels one member at a time.
int levelHolding(const Hierarchy &hierarchy, const QString &uniqueName)
{
    const Levels levels = hierarchy.levels();
    const Member found = hierarchy.findMember(uniqueName);
    if (found.isNull())
        return 0;
    if (found.uniqueName() == uniqueName) {
        const int depth = found.levelDepth();
        for (int l = 0; l < levels.count(); ++l) {
            if (levels.item(l).depth() == depth)
                return l;
        }
    }
    for (int l = 0; l < levels.count(); ++l) {
        const platform::olap::Members members = levels.item(l).members();
        for (int m = 0; m < members.count(); ++m) {
            if (members.item(m).uniqueName() == uniqueName)
                return l;
        }
    }
    return 0;
}

// Whether `key` names a level of the cube's dimension d. Without a cube to read it names none:
// a set that needs no name of the cube is still written.
bool namesLevel(const CubeAccess &cube, int d, const QString &key)
{
    std::optional<platform::olap::Dimensions> dimensions;
    try {
        dimensions.emplace(cube().dimensions());
    } catch (const platform::Error &) {
        return false;
    }
    if (d < 0 || d >= dimensions->count())
        return false;
    const platform::olap::Hierarchies hierarchies = dimensions->item(d).hierarchies();
    for (int h = 0; h < hierarchies.count(); ++h) {
        const Levels levels = hierarchies.item(h).levels();
        for (int l = 0; l < levels.count(); ++l) {
            if (levels.item(l).uniqueName().compare(key, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// The top member of the cube's dimension d: the first member of its first hierarchy's top
// level.
Member topMember(const CubeAccess &cube, int d)
{
    return cube().dimensions().item(d).hierarchies().item(0).levels().item(0).members().item(0);
}

// The members of the level `level` under `under` (a member as a statement writes it).
QString levelMembers(const QString &under, const QString &level)
{
    return QStringLiteral("Descendants(") + under + QStringLiteral(", ") + mdxUniqueName(level)
           + QLatin1Char(')');
}

// The set that the record's element type stands for.
QString elementSet(const LayoutState &layout, const CubeAccess &cube, int d)
{
    const OrderDim &record = orderDimAt(layout, d);
    // A level held where a member is meant reads as that level's members: under the start
    // member, or under the top member when the start is a level.
    if (record.jerarquia >= 0 && record.jerarquia <= 5 && !record.padreLlave.isEmpty()) {
        const bool startIsLevel = namesLevel(cube, d, startKey(record));
        const QString under =
            startIsLevel ? mdxUniqueName(topMember(cube, d).uniqueName()) : startMember(record);
        if (record.jerarquia == 1) {
            QStringList items;
            for (const QString &key : record.padreLlave) {
                items.append(namesLevel(cube, d, key) ? levelMembers(under, key)
                                                      : mdxUniqueName(key));
            }
            return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
        }
        if (startIsLevel)
            return levelMembers(under, startKey(record));
    }
    const auto descendants = [&](int levels, const QString &flag) {
        QString text = QStringLiteral("Descendants(") + startMember(record) + QStringLiteral(", ")
                       + bringLevelName(layout, cube, d, levels);
        if (!flag.isEmpty())
            text += QStringLiteral(", ") + flag;
        return text + QLatin1Char(')');
    };
    switch (record.jerarquia) {
    case 0:
        return descendants(record.jerarquiaSalto, QStringLiteral("SELF_AND_BEFORE"));
    case 1:
        return QLatin1Char('{') + nameList(record.padreLlave) + QLatin1Char('}');
    case 2:
        return descendants(9999, QString());
    case 3:
        return descendants(9999, QStringLiteral("SELF_AND_BEFORE"));
    case 4:
        return QLatin1Char('{') + startMember(record) + QLatin1Char('}');
    case 5:
        return descendants(1, QStringLiteral("SELF"));
    case 6: {
        // The level of the records' own dimension, taken by its place in the cube.
        const platform::olap::Level top =
            cube().dimensions().item(d).hierarchies().item(0).levels().item(0);
        if (record.tipo == platform::olap::MeasuresDimension)
            return mdxUniqueName(top.uniqueName()) + QStringLiteral(".MEMBERS");
        return QStringLiteral("Descendants(") + mdxUniqueName(top.members().item(0).uniqueName())
               + QStringLiteral(", ") + startMember(record) + QLatin1Char(')');
    }
    default:
        return QString();
    }
}

} // namespace

DimensionLookup dimensionLookupOf(const CubeAccess &cube)
{
    DimensionLookup lookup;
    lookup.topMember = [cube](int i) {
        const Member top = topMember(cube, i);
        return std::pair(top.uniqueName(), top.name());
    };
    lookup.isLevel = [cube](int i, const QString &key) { return namesLevel(cube, i, key); };
    return lookup;
}

QString selectStatement(int columnCount, const QString &columnAxis, int rowCount,
                        const QString &rowAxis, const QString &cubeName, const QString &whereClause)
{
    QString s = QStringLiteral("SELECT ") + crlf;
    int nextAxis = 0;
    if (columnCount > 0) {
        s += columnAxis + QStringLiteral(" ON AXIS(0)");
        nextAxis = 1;
    }
    if (columnCount > 0 && rowCount > 0)
        s += QStringLiteral(", ") + crlf;
    if (rowCount > 0)
        s += rowAxis + QStringLiteral(" ON AXIS(") + QString::number(nextAxis) + QLatin1Char(')')
             + crlf;
    return s + QStringLiteral(" FROM ") + platform::olap::quoteName(cubeName) + crlf + whereClause;
}

QString genWhere(const LayoutState &layout)
{
    QString s;
    for (int i = 0; i < layout.NumDims; ++i) {
        const OrderDim &record = orderDimAt(layout, i);
        if (record.lugar != Slicer)
            continue;
        s +=
            (s.isEmpty() ? QStringLiteral(" WHERE (") : QStringLiteral(", ")) + startMember(record);
    }
    if (!s.isEmpty())
        s += QLatin1Char(')') + crlf;
    return s + crlf;
}

QString drillDown(const LayoutState &layout, int axis, const DimensionSet &dimensionSet)
{
    const int n = countOrderDims(layout, axis);
    QString s;
    if (!orderDimAt(layout, findOrderDim(layout, axis, 0)).vacio)
        s = QStringLiteral("NON EMPTY ");
    for (int k = 0; k < n; ++k) {
        const bool opener = k <= n - 2;
        if (opener)
            s += k == 0 ? QStringLiteral(" CROSSJOIN (") : QStringLiteral(", CROSSJOIN (");
        else if (k > 0)
            s += QStringLiteral(", ");
        s += dimensionSet(k);
    }
    if (n > 1)
        s += QString(n - 1, QLatin1Char(')'));
    return s;
}

QString drillDownDimension(const LayoutState &layout, const CubeAccess &cube, int axis,
                           int position)
{
    const int d = findOrderDim(layout, axis, position);
    const OrderDim &record = orderDimAt(layout, d);
    // An order without order fields would read "Order(set, ASC)", which no server accepts:
    // the set then keeps its own order.
    const bool ordered = record.ordenTipo != 0 && !record.ordenCampos.isEmpty();
    // Likewise a ranking that cannot run (from a view file: no field or one that names no
    // member of the cube, no known kind, a value of 0 or past its range, a percentage past 100)
    // would empty the axis or fail every query: the set then keeps all its elements.
    const bool ranked =
        rankingUsable(record.opcionTipo, record.opcionValor, record.opcionCampo)
        && !cube().findMember(record.opcionCampo).isNull();
    QString s;
    if (ordered)
        s += QStringLiteral("Order(");
    if (ranked) {
        static constexpr QLatin1StringView kinds[] = {QLatin1StringView("Count("),
                                                       QLatin1StringView("Sum("),
                                                       QLatin1StringView("Percent(")};
        s += record.opcionTipoReg != 0 ? QStringLiteral("Bottom") : QStringLiteral("Top");
        s += kinds[record.opcionTipo - 1];
    }
    s += elementSet(layout, cube, d);
    if (ranked) {
        s += QStringLiteral(", ") + QString::number(record.opcionValor) + QStringLiteral(", ")
             + mdxUniqueName(record.opcionCampo) + QLatin1Char(')');
    }
    if (ordered) {
        s += QStringLiteral(", (") + nameList(record.ordenCampos) + QLatin1Char(')');
        switch (record.ordenTipo) {
        case 1:
            s += QStringLiteral(", ASC)");
            break;
        case 2:
            s += QStringLiteral(", DESC)");
            break;
        case 3:
            s += QStringLiteral(", BASC)");
            break;
        case 4:
            s += QStringLiteral(", BDESC)");
            break;
        default:
            break;
        }
    }
    return s;
}

QString bringLevelName(const LayoutState &layout, const CubeAccess &cube, int d, int n)
{
    const OrderDim &record = orderDimAt(layout, d);
    const platform::olap::Dimensions dimensions = cube().dimensions();
    for (int i = 0; i < dimensions.count(); ++i) {
        const platform::olap::Dimension dimension = dimensions.item(i);
        if (dimension.name() != record.nombre)
            continue;
        const Hierarchy hierarchy = dimension.hierarchies().item(0);
        const Levels levels = hierarchy.levels();
        const int last = levels.count() - 1;
        const int t = std::min(levelHolding(hierarchy, startKey(record)) + n, last);
        return mdxUniqueName(levels.item(t).uniqueName());
    }
    return platform::olap::quoteName(record.nombre);
}

} // namespace pelmora
