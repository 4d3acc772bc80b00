/*
 * Turns a parsed XMLA cellset reply into CellsetData. It refuses replies with more cells than
 * maxCells before allocating anything. Each axis and the slicer are mapped with hierarchy names
 * turned into unique names, and cell property names are upper-cased. It then fills the value,
 * error, formatted value and style of each cell the reply holds. Styles are compared only with the
 * style of the previous held cell, so runs of equal styles share one added style.
 */
#include "platform/olap/xmla/CellsetMapping.h"

#include "platform/olap/UniqueName.h"
#include "platform/olap/xmla/XmlaMessages.h"
#include "platform/runtime/Error.h"

namespace platform::olap::xmla {

namespace {

// Servers name the hierarchies of OlapInfo by name ("Product") or by unique name.
QString hierarchyUniqueName(const QString &name)
{
    // A name that does not start with "[" is passed through quoteName.
    return name.startsWith(u'[') ? name : quoteName(name);
}

QString memberName(const AxisMember &member)
{
    QStringList names;
    // Uses the last part when the unique name splits into more than one part; a failed split or a
    // single part falls back to the caption.
    if (splitUniqueName(member.uniqueName, names) && names.size() > 1)
        return names.last();
    return member.caption;
}

CellsetData::Axis mapAxis(const Axis &axis)
{
    CellsetData::Axis out;
    out.name = axis.name;
    for (const QString &hierarchy : axis.hierarchies)
        out.hierarchies << hierarchyUniqueName(hierarchy);
    out.positionCount = axis.tupleCount;
    // Members are stored flat, tuple after tuple, so i - width is the same hierarchy in the
    // previous tuple: with width 2, member 3 is compared with member 1.
    const std::size_t width = std::size_t(axis.hierarchies.size());
    out.members.reserve(axis.members.size());
    for (std::size_t i = 0; i < axis.members.size(); ++i) {
        const AxisMember &member = axis.members[i];
        // Cross joins repeat the outer members: share what the previous tuple made.
        if (i >= width && axis.members[i - width].uniqueName == member.uniqueName
            && axis.members[i - width].caption == member.caption) {
            // Only unique name and caption were compared, so the level fields are taken from the
            // current member.
            CellsetData::Member repeated = out.members[i - width];
            repeated.levelUniqueName = member.levelUniqueName;
            repeated.levelDepth = member.levelNumber;
            out.members.push_back(std::move(repeated));
            continue;
        }
        out.members.push_back({member.uniqueName, memberName(member), member.caption,
                               member.levelUniqueName, member.levelNumber});
    }
    return out;
}

// The reply's value as the object model holds it: numbers as double, errors as text.
void setValue(CellsetData &cells, qint64 ordinal, CellValueKind kind, const QVariant &value)
{
    switch (kind) {
    case CellValueKind::Empty:
        break;
    case CellValueKind::Double:
    case CellValueKind::Integer:
        cells.setNumber(ordinal, value.toDouble());
        break;
    case CellValueKind::Boolean:
        cells.setBoolean(ordinal, value.toBool());
        break;
    case CellValueKind::String:
        cells.setString(ordinal, value.toString());
        break;
    case CellValueKind::Error:
        cells.setError(ordinal, value.toString());
        break;
    }
}

} // namespace

CellsetData cellsetFromReply(const CellSetData &reply, qint64 maxCells)
{
    if (reply.cellCount() > maxCells) {
        throw Error(tooManyCellsMessage(reply.cellCount(), maxCells));
    }
    CellsetData cells;
    for (const Axis &axis : reply.axes())
        cells.axes.push_back(mapAxis(axis));
    // The slicer is mapped like any axis and then given its fixed name.
    cells.slicer = mapAxis(reply.slicer());
    cells.slicer.name = QStringLiteral("SlicerAxis");
    // Starts from an empty list so that it holds exactly the reply's property names.
    cells.cellProperties.clear();
    for (const QString &name : reply.cellProperties())
        cells.cellProperties << name.toUpper();
    cells.resizeCells(reply.cellCount());

    const int value = reply.cellPropertyIndex(u"VALUE");
    const int formatted = reply.cellPropertyIndex(u"FORMATTED_VALUE");
    const int styleProperties[] = {
        reply.cellPropertyIndex(u"FORMAT_STRING"), reply.cellPropertyIndex(u"FORE_COLOR"),
        reply.cellPropertyIndex(u"BACK_COLOR"),    reply.cellPropertyIndex(u"FONT_NAME"),
        reply.cellPropertyIndex(u"FONT_SIZE"),     reply.cellPropertyIndex(u"FONT_FLAGS"),
    };
    // The styled test treats an index below 0 as a property the reply lacks. With none of the six
    // present, the style step is skipped for every cell.
    bool styled = false;
    for (int property : styleProperties)
        styled = styled || property >= 0;

    CellsetData::Style previous;
    std::uint32_t previousIndex = 0;
    // Only held cells are visited; the others keep what resizeCells gave them.
    for (const qint64 ordinal : reply.heldCells()) {
        const QString error = reply.error(ordinal);
        // A cell error replaces both the value and the formatted value.
        if (!error.isEmpty()) {
            cells.setError(ordinal, error);
        } else {
            setValue(cells, ordinal, reply.propertyKind(ordinal, value),
                     reply.property(ordinal, value));
            if (reply.propertyKind(ordinal, formatted) != CellValueKind::Empty)
                cells.setFormattedValue(ordinal, reply.formattedValue(ordinal));
        }
        if (!styled)
            continue;
        CellsetData::Style style;
        // The field order matches styleProperties, so index i pairs each field with its property.
        QVariant *fields[] = {&style.formatString, &style.foreColor, &style.backColor,
                              &style.fontName,     &style.fontSize,  &style.fontFlags};
        for (std::size_t i = 0; i < std::size(fields); ++i)
            *fields[i] = reply.property(ordinal, styleProperties[i]);
        // Only the previous cell's style is compared: the styles a, b, a give three addStyle
        // calls.
        if (!(style == previous)) {
            previous = style;
            previousIndex = cells.addStyle(style);
        }
        cells.setStyle(ordinal, previousIndex);
    }
    return cells;
}

} // namespace platform::olap::xmla
