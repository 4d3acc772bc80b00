/*
 * Builds the SOAP bodies of XMLA Discover and Execute requests and reads their replies in a single
 * streaming pass. ReplyBody holds a reply as pieces of up to 64 MB; ReplyParser takes it over as a
 * device that frees each piece once read. The parser fills the storage of a Rowset or CellSetData
 * directly, keeping values as offset and length into one shared text buffer. SOAP faults and
 * Messages errors found anywhere in the reply become a ServerError after the pass. AxisCounter
 * runs beside the download, counting tuples per axis so that a result past a cell limit is refused
 * before its cells arrive.
 */
#include "platform/olap/xmla/XmlaMessages.h"

#include <QIODevice>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace platform::olap::xmla {

namespace {

const QString &soapNamespace()
{
    static const QString ns = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    return ns;
}

const QString &xmlaNamespace()
{
    static const QString ns = QStringLiteral("urn:schemas-microsoft-com:xml-analysis");
    return ns;
}

const QString &xsiNamespace()
{
    static const QString ns = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    return ns;
}

// An element name of a restriction or property: written as an element, so it must be a name.
bool isXmlName(const QString &name)
{
    // A letter or underscore first, then letters, digits, '_', '-' or '.', so "Catalog" passes
    // while "2x", "a b" and "x:y" do not; a colon never passes, so a key cannot bring a namespace
    // prefix.
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_'))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
    });
}

// An element of text. XML readers turn a raw carriage return (and CR LF) into a line feed, so
// a carriage return goes as a character reference: the server reads the text as it was given.
void writeTextElement(QXmlStreamWriter &writer, const QString &name, const QString &text)
{
    writer.writeStartElement(xmlaNamespace(), name);
    qsizetype from = 0;
    // Each carriage return splits the text: "a\r\nb" goes out as "a", &#13;, then "\nb".
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', from)) {
        if (cr > from)
            writer.writeCharacters(text.mid(from, cr - from));
        writer.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    if (from < text.size())
        writer.writeCharacters(text.mid(from));
    writer.writeEndElement();
}

// XMLA wraps the list twice (e.g. Properties/PropertyList); the entries go in QMap key order, and
// a bad key throws before any body is returned.
void writeList(QXmlStreamWriter &writer, const QString &outer, const QString &inner,
               const QMap<QString, QString> &values)
{
    writer.writeStartElement(xmlaNamespace(), outer);
    writer.writeStartElement(xmlaNamespace(), inner);
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!isXmlName(it.key()))
            throw platform::Error(
                QStringLiteral("\"%1\" cannot be sent as an XMLA %2 name.").arg(it.key(), inner));
        writeTextElement(writer, it.key(), it.value());
    }
    writer.writeEndElement();
    writer.writeEndElement();
}

template <typename WriteMethod>
QByteArray envelope(const QString &method, WriteMethod writeMethod)
{
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.writeStartDocument();
    writer.writeNamespace(soapNamespace(), QStringLiteral("SOAP-ENV"));
    writer.writeStartElement(soapNamespace(), QStringLiteral("Envelope"));
    writer.writeStartElement(soapNamespace(), QStringLiteral("Body"));
    writer.writeDefaultNamespace(xmlaNamespace());
    // The method element is left open for writeMethod; writeEndDocument closes it, Body and
    // Envelope.
    writer.writeStartElement(xmlaNamespace(), method);
    writeMethod(writer);
    writer.writeEndDocument();
    // Any error the writer reports is turned into this one message; nothing is sent.
    if (writer.hasError())
        throw platform::Error(QStringLiteral(
            "The request cannot be sent: it holds a character that XML cannot carry."));
    return body;
}

enum class TypeClass { None, Double, Integer, Boolean, String };

// Classes an xsi:type by its local name, e.g. "xsd:double" gives Double; an empty type is None,
// and any unknown non-empty type (dateTime, say) is String.
TypeClass classifyType(QStringView type)
{
    if (type.isEmpty())
        return TypeClass::None;
    const QStringView local = type.mid(type.lastIndexOf(u':') + 1);
    if (local == u"double" || local == u"float" || local == u"decimal")
        return TypeClass::Double;
    // clang-format off
    static const char16_t *const integers[] = {
        u"int",          u"integer",       u"long",          u"short",
        u"byte",         u"unsignedInt",   u"unsignedLong",  u"unsignedShort",
        u"unsignedByte", u"positiveInteger", u"negativeInteger", u"nonNegativeInteger",
        u"nonPositiveInteger"};
    // clang-format on
    for (const char16_t *name : integers) {
        if (local == QStringView(name))
            return TypeClass::Integer;
    }
    if (local == u"boolean")
        return TypeClass::Boolean;
    return TypeClass::String;
}

// XML Schema spells infinity INF; Java servers write Infinity.
bool parseDouble(QStringView text, double &value)
{
    text = text.trimmed();
    bool ok = false;
    // Qt's parse is tried first; only text it refuses is checked for the infinity spellings.
    value = text.toDouble(&ok);
    if (ok)
        return true;
    QStringView unsignedText = text;
    // An optional sign, then INF or Infinity in any case, e.g. "-Infinity" gives minus infinity;
    // any other text fails.
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        unsignedText = text.mid(1);
    if (unsignedText.compare(u"INF", Qt::CaseInsensitive) == 0
        || unsignedText.compare(u"Infinity", Qt::CaseInsensitive) == 0) {
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
        return true;
    }
    return false;
}

// Whitespace collapsed, control characters shown as '?', and cut to 80 characters plus an
// ellipsis, for quoting a reply that is not XML.
QString replySnippet(const QByteArray &reply)
{
    QString text = QString::fromUtf8(reply).simplified();
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    if (text.size() > 80)
        text = text.left(80) + QChar(0x2026);
    return text;
}

QString malformed(const QString &what)
{
    return QStringLiteral("The server's reply is malformed: %1.").arg(what);
}

} // namespace

// Reads a reply in one pass. Rowset and CellSetData let it fill their storage directly.
class ReplyParser
{
public:
    // FaultOnly collects faults and messages and never throws: run returns before any check.
    enum class Mode { Rowset, CellSet, FaultOnly };

    // Reads the body through a device, which frees what it has read.
    explicit ReplyParser(ReplyBody &reply)
        : m_head(reply.head(replyHead)), m_blank(reply.isBlank()), m_device(reply.takeDevice())
    {
        m_reader.setDevice(m_device.get());
    }

    // Negative means no limit; it must be set before run, as readCellData checks it.
    qint64 cellLimit = -1;

    void run(Mode mode);
    Rowset takeRowset();
    CellSetData takeCellSet();
    QString serverText() const;

private:
    // One non-nil row value as read; takeRowset places it in the row by column grid once every
    // column is known.
    struct Entry
    {
        qint32 row;
        qint32 column;
        Rowset::Span span;
    };

    struct AxisInfo
    {
        QString name;
        QStringList hierarchies;
    };

    void readFault();
    void readMessages();
    void collectDescriptions(QStringList &out);
    QString readErrorElement();
    void readTextInto(QString &out);

    void readRowsetRoot();
    void readRowSchema();
    void readRow();
    int rowColumn(QStringView name);

    void readCellSetRoot();
    void readOlapInfo();
    void readAxes();
    void readTuples(Axis &axis, bool hierarchiesKnown);
    void readCellData();
    void readCellProperty(size_t at, int property);
    void setCellText(size_t at, QStringView text);
    quint16 typeIndex(QStringView type);

    // Bytes kept from the reply's start, quoted when the reply is not XML.
    static constexpr qsizetype replyHead = 240;
    QXmlStreamReader m_reader;
    QByteArray m_head; // the reply's first bytes, for a message
    bool m_blank = false;
    std::unique_ptr<QIODevice> m_device;
    // Tells a reply that is not XML at all from XML that breaks later.
    bool m_sawElement = false;
    // Set only by a root in Rowset mode, or by OlapInfo, Axes or CellData in CellSet mode, so an
    // empty cell-set root is no result.
    bool m_sawResult = false;
    QStringList m_faults;
    QStringList m_messages;
    QString m_scratch;

    // Rowset
    Rowset m_rowset;
    std::vector<Entry> m_entries;
    qint32 m_rowCount = 0;
    // The column after the last one matched, where rowColumn starts its search.
    int m_columnHint = 0;

    // Cell set
    CellSetData m_cells;
    std::vector<AxisInfo> m_axisInfo;
    std::vector<std::pair<int, Axis>> m_axisList;
    bool m_hasSlicer = false;
    std::vector<bool> m_numericProperty;
    // Cleared when an ordinal does not rise; takeCellSet then sorts.
    bool m_cellsSorted = true;
    QString m_uniqueName;
    QString m_caption;
    QString m_levelName;
};

void ReplyParser::run(Mode mode)
{
    // Elements are matched by local name at any depth, so Fault and Messages are found whatever
    // wraps them.
    while (!m_reader.atEnd()) {
        if (m_reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        m_sawElement = true;
        const QStringView name = m_reader.name();
        if (name == u"Fault") {
            readFault();
        } else if (name == u"Messages") {
            readMessages();
        } else if (name == u"root" && mode == Mode::Rowset) {
            m_sawResult = true;
            readRowsetRoot();
        } else if (name == u"root" && mode == Mode::CellSet) {
            readCellSetRoot();
        }
    }
    if (mode == Mode::FaultOnly)
        return;
    // Reported before any XML error, so a fault is named even when the rest of the reply is
    // broken.
    if (!m_faults.isEmpty() || !m_messages.isEmpty())
        throw ServerError(QStringLiteral("The server reported: %1").arg(serverText()));
    if (m_reader.hasError()) {
        // A body of only whitespace, or none, fails as "empty".
        if (m_blank)
            throw platform::Error(QStringLiteral("The server sent an empty reply."));
        if (!m_sawElement)
            throw platform::Error(
                QStringLiteral("The server's reply is not XML: \"%1\"").arg(replySnippet(m_head)));
        throw platform::Error(
            QStringLiteral("The server's reply is not well-formed XML (line %1, column %2: %3)")
                .arg(m_reader.lineNumber())
                .arg(m_reader.columnNumber())
                .arg(m_reader.errorString()));
    }
    if (!m_sawResult)
        throw platform::Error(
            mode == Mode::Rowset
                ? QStringLiteral("The server's reply holds neither a rowset nor a fault.")
                : QStringLiteral("The server's reply holds neither a cell set nor a fault."));
}

QString ReplyParser::serverText() const
{
    QStringList all = m_faults;
    all.append(m_messages);
    return all.join(QStringLiteral("; "));
}

// Reads SOAP 1.1 (faultstring, faultcode, detail) and SOAP 1.2 (Reason, Code, Detail) alike. The
// fault string comes first, then detail descriptions that differ from it: "Bad query" with details
// "Bad query" and "No cube X" gives "Bad query: No cube X". With neither, the fault code or a
// fixed text stands.
void ReplyParser::readFault()
{
    QString faultString;
    QString faultCode;
    QStringList details;
    while (m_reader.readNextStartElement()) {
        const QStringView name = m_reader.name();
        if (name == u"faultstring" || name == u"Reason") {
            faultString =
                m_reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"faultcode" || name == u"Code") {
            faultCode = m_reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"detail" || name == u"Detail") {
            collectDescriptions(details);
        } else {
            m_reader.skipCurrentElement();
        }
    }
    details.removeAll(QString());
    details.removeAll(faultString);
    details.removeDuplicates();
    QString text = faultString;
    if (!details.isEmpty())
        text = text.isEmpty() ? details.join(QStringLiteral("; "))
                              : text + QStringLiteral(": ") + details.join(QStringLiteral("; "));
    if (text.isEmpty())
        text = faultCode.isEmpty() ? QStringLiteral("a SOAP fault without a description")
                                   : QStringLiteral("SOAP fault %1").arg(faultCode);
    m_faults.append(text);
}

// Messages/Error@Description; warnings are not failures.
void ReplyParser::readMessages()
{
    // Only Error children count; Warning and any other element are skipped, and a repeated error
    // text is kept once.
    while (m_reader.readNextStartElement()) {
        if (m_reader.name() == u"Error") {
            const QString text = readErrorElement();
            if (!m_messages.contains(text))
                m_messages.append(text);
        } else {
            m_reader.skipCurrentElement();
        }
    }
}

// Descriptions in both fault forms: an Error element's Description attribute, and the text of
// Mondrian's desc element (or a Description element).
void ReplyParser::collectDescriptions(QStringList &out)
{
    // Recurses through every descendant; the text of a desc or Description element is taken whole,
    // and its children are not searched further.
    while (m_reader.readNextStartElement()) {
        const QStringView description =
            m_reader.attributes().value(QLatin1StringView("Description"));
        if (!description.isEmpty())
            out.append(description.trimmed().toString());
        const QStringView name = m_reader.name();
        if (name == u"desc" || name == u"Description") {
            out.append(m_reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
            continue;
        }
        collectDescriptions(out);
    }
}

QString ReplyParser::readErrorElement()
{
    // The element's own Description comes first, then its descendants'; empty and repeated texts
    // are dropped, and with none left the text is "error <code>", or "error" when there is no
    // code.
    const QXmlStreamAttributes attributes = m_reader.attributes();
    const QString code = attributes.value(QLatin1StringView("ErrorCode")).toString();
    QStringList texts;
    const QStringView description = attributes.value(QLatin1StringView("Description"));
    if (!description.isEmpty())
        texts.append(description.trimmed().toString());
    collectDescriptions(texts);
    texts.removeAll(QString());
    texts.removeDuplicates();
    if (texts.isEmpty())
        return code.isEmpty() ? QStringLiteral("error") : QStringLiteral("error %1").arg(code);
    return texts.join(QStringLiteral("; "));
}

// The text of the current element and its descendants; leaves the reader at its end element.
void ReplyParser::readTextInto(QString &out)
{
    out.clear();
    int depth = 1;
    // Depth counts nested elements, so "<a>x<b>y</b></a>" gives "xy". On Invalid it returns what
    // it has and leaves the error for run to report.
    while (depth > 0) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::Characters:
            out.append(m_reader.text());
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Invalid:
            return;
        default:
            break;
        }
    }
}

// ----- Discover

void ReplyParser::readRowsetRoot()
{
    while (m_reader.readNextStartElement()) {
        const QStringView name = m_reader.name();
        if (name == u"schema")
            readRowSchema();
        else if (name == u"row")
            readRow();
        else if (name == u"Messages")
            readMessages();
        else
            m_reader.skipCurrentElement();
    }
}

// The columns: the elements of the complex type "row", in their order.
void ReplyParser::readRowSchema()
{
    // Only a complexType named "row" counts, and within it the elements of sequence, all or choice
    // groups; registering them here gives the columns the schema's order even when a row omits
    // one.
    while (m_reader.readNextStartElement()) {
        if (m_reader.name() != u"complexType"
            || m_reader.attributes().value(QLatin1StringView("name")) != u"row") {
            m_reader.skipCurrentElement();
            continue;
        }
        while (m_reader.readNextStartElement()) {
            const QStringView group = m_reader.name();
            if (group != u"sequence" && group != u"all" && group != u"choice") {
                m_reader.skipCurrentElement();
                continue;
            }
            while (m_reader.readNextStartElement()) {
                if (m_reader.name() == u"element") {
                    const QStringView column =
                        m_reader.attributes().value(QLatin1StringView("name"));
                    if (!column.isEmpty())
                        rowColumn(column);
                }
                m_reader.skipCurrentElement();
            }
        }
    }
}

// The search starts at the hint and wraps, so values in schema order cost one comparison each:
// with columns A, B, C, after A the hint is 1 and B matches at once. An unknown name is appended
// as a new column.
int ReplyParser::rowColumn(QStringView name)
{
    QStringList &columns = m_rowset.m_columns;
    const int count = int(columns.size());
    for (int i = 0; i < count; ++i) {
        const int candidate = (m_columnHint + i) % count;
        if (columns.at(candidate) == name) {
            m_columnHint = candidate + 1;
            return candidate;
        }
    }
    columns.append(name.toString());
    m_columnHint = count + 1;
    return count;
}

void ReplyParser::readRow()
{
    // Row and column indices are stored as qint32.
    if (m_rowCount == std::numeric_limits<qint32>::max())
        throw platform::Error(QStringLiteral("The server's reply holds too many rows."));
    // The row is counted before its values, so a row of nil values still counts as a row.
    const qint32 row = m_rowCount++;
    m_columnHint = 0;
    while (m_reader.readNextStartElement()) {
        const int column = rowColumn(m_reader.name());
        const QStringView nil =
            m_reader.attributes().value(xsiNamespace(), QLatin1StringView("nil"));
        const bool isNil = nil == u"true" || nil == u"1";
        readTextInto(m_scratch);
        // A nil value leaves no entry, so its cell keeps the default span.
        if (isNil)
            continue;
        QString &text = m_rowset.m_text;
        // Offsets and lengths are qint32, so the shared text must stay within that range.
        if (text.size() + m_scratch.size() > std::numeric_limits<qint32>::max())
            throw platform::Error(QStringLiteral("The server's reply is too large."));
        m_entries.push_back(
            {row, qint32(column), Rowset::Span{qint32(text.size()), qint32(m_scratch.size())}});
        text.append(m_scratch);
    }
}

Rowset ReplyParser::takeRowset()
{
    const size_t width = size_t(m_rowset.m_columns.size());
    // The width is the column count at the end, so a column first seen in a later row still has a
    // slot in earlier rows; with no columns there are no spans.
    m_rowset.m_spans.assign(width == 0 ? 0 : size_t(m_rowCount) * width, Rowset::Span{});
    for (const Entry &entry : m_entries) {
        Rowset::Span &span = m_rowset.m_spans[size_t(entry.row) * width + size_t(entry.column)];
        if (span.length < 0) // a column repeated in one row keeps its first value
            span = entry.span;
    }
    m_entries.clear();
    return std::move(m_rowset);
}

// ----- Execute

void ReplyParser::readCellSetRoot()
{
    while (m_reader.readNextStartElement()) {
        const QStringView name = m_reader.name();
        if (name == u"OlapInfo") {
            m_sawResult = true;
            readOlapInfo();
        } else if (name == u"Axes") {
            m_sawResult = true;
            readAxes();
        } else if (name == u"CellData") {
            m_sawResult = true;
            readCellData();
        } else if (name == u"Messages") {
            readMessages();
        } else {
            m_reader.skipCurrentElement();
        }
    }
}

// AxisInfo gives each axis's hierarchy names in order. CellInfo declares the cell properties by
// tag, e.g. FmtValue, with the name attribute falling back to the tag. A repeated tag is kept
// once.
void ReplyParser::readOlapInfo()
{
    while (m_reader.readNextStartElement()) {
        const QStringView section = m_reader.name();
        if (section == u"AxesInfo") {
            while (m_reader.readNextStartElement()) {
                if (m_reader.name() != u"AxisInfo") {
                    m_reader.skipCurrentElement();
                    continue;
                }
                AxisInfo info;
                info.name = m_reader.attributes().value(QLatin1StringView("name")).toString();
                while (m_reader.readNextStartElement()) {
                    if (m_reader.name() == u"HierarchyInfo")
                        info.hierarchies.append(
                            m_reader.attributes().value(QLatin1StringView("name")).toString());
                    m_reader.skipCurrentElement();
                }
                m_axisInfo.push_back(std::move(info));
            }
        } else if (section == u"CellInfo") {
            while (m_reader.readNextStartElement()) {
                const QString tag = m_reader.name().toString();
                QString name = m_reader.attributes().value(QLatin1StringView("name")).toString();
                if (name.isEmpty())
                    name = tag;
                m_reader.skipCurrentElement();
                if (m_cells.m_propertyTags.contains(tag))
                    continue;
                m_cells.m_propertyTags.append(tag);
                m_cells.m_propertyNames.append(name);
            }
        } else {
            m_reader.skipCurrentElement();
        }
    }
    const QStringList &tags = m_cells.m_propertyTags;
    // -1 when CellInfo declares no Value or FmtValue.
    m_cells.m_valueIndex = int(tags.indexOf(QStringLiteral("Value")));
    m_cells.m_formattedIndex = int(tags.indexOf(QStringLiteral("FmtValue")));
    m_numericProperty.assign(size_t(tags.size()), false);
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QString &tag = tags.at(i);
        // These four tags are parsed as integers in readCellProperty; every other property except
        // Value is kept as text.
        m_numericProperty[size_t(i)] =
            tag == u"ForeColor" || tag == u"BackColor" || tag == u"FontSize" || tag == u"FontFlags";
    }
}

void ReplyParser::readAxes()
{
    while (m_reader.readNextStartElement()) {
        if (m_reader.name() != u"Axis") {
            m_reader.skipCurrentElement();
            continue;
        }
        Axis axis;
        axis.name = m_reader.attributes().value(QLatin1StringView("name")).toString();
        // Hierarchies come from the matching AxisInfo; when there is none, readTuples takes them
        // from the first tuple's members.
        bool known = false;
        for (const AxisInfo &info : m_axisInfo) {
            if (info.name == axis.name) {
                axis.hierarchies = info.hierarchies;
                known = true;
            }
        }
        while (m_reader.readNextStartElement()) {
            const QStringView format = m_reader.name();
            if (format == u"Tuples") {
                readTuples(axis, known);
                known = true;
            } else if (format == u"CrossProduct" || format == u"Members") {
                throw platform::Error(
                    malformed(QStringLiteral("axis %1 is not in tuple format").arg(axis.name)));
            } else {
                m_reader.skipCurrentElement();
            }
        }
        // SlicerAxis gets -1 and "Axis2" gets 2; any other name gets 1000000 plus its position, so
        // it sorts after the numbered axes in arrival order.
        int number = 1000000 + int(m_axisList.size());
        if (axis.name == u"SlicerAxis") {
            number = -1;
        } else if (axis.name.startsWith(u"Axis")) {
            bool ok = false;
            const int parsed = QStringView(axis.name).mid(4).toInt(&ok);
            if (ok && parsed >= 0)
                number = parsed;
        }
        m_axisList.emplace_back(number, std::move(axis));
    }
}

void ReplyParser::readTuples(Axis &axis, bool hierarchiesKnown)
{
    while (m_reader.readNextStartElement()) {
        if (m_reader.name() != u"Tuple") {
            m_reader.skipCurrentElement();
            continue;
        }
        const size_t start = axis.members.size();
        const size_t width = size_t(axis.hierarchies.size());
        QStringList memberHierarchies;
        size_t position = 0;
        while (m_reader.readNextStartElement()) {
            if (m_reader.name() != u"Member") {
                m_reader.skipCurrentElement();
                continue;
            }
            if (!hierarchiesKnown)
                memberHierarchies.append(
                    m_reader.attributes().value(QLatin1StringView("Hierarchy")).toString());
            m_uniqueName.clear();
            m_caption.clear();
            m_levelName.clear();
            int levelNumber = 0;
            while (m_reader.readNextStartElement()) {
                const QStringView field = m_reader.name();
                if (field == u"UName") {
                    readTextInto(m_uniqueName);
                } else if (field == u"Caption") {
                    readTextInto(m_caption);
                } else if (field == u"LName") {
                    readTextInto(m_levelName);
                } else if (field == u"LNum") {
                    readTextInto(m_scratch);
                    levelNumber = QStringView(m_scratch).trimmed().toInt();
                } else {
                    m_reader.skipCurrentElement();
                }
            }
            // Cross joins repeat the outer members tuple after tuple: share their strings.
            if (axis.tupleCount > 0 && position < width) {
                const AxisMember &previous = axis.members[start - width + position];
                if (previous.uniqueName == m_uniqueName && previous.caption == m_caption
                    && previous.levelUniqueName == m_levelName
                    && previous.levelNumber == levelNumber) {
                    axis.members.push_back(previous);
                    ++position;
                    continue;
                }
            }
            axis.members.push_back({m_uniqueName, m_caption, m_levelName, levelNumber});
            ++position;
        }
        // When the axis had no AxisInfo, the first tuple's Hierarchy attributes fix the axis's
        // hierarchies for the rest of it.
        if (!hierarchiesKnown) {
            axis.hierarchies = memberHierarchies;
            hierarchiesKnown = true;
        }
        // Every tuple needs one member per hierarchy, e.g. "tuple 3 of Axis1 has 1 members for 2
        // hierarchies".
        if (position != size_t(axis.hierarchies.size()))
            throw platform::Error(
                malformed(QStringLiteral("tuple %1 of %2 has %3 members for %4 hierarchies")
                              .arg(axis.tupleCount + 1)
                              .arg(axis.name)
                              .arg(position)
                              .arg(axis.hierarchies.size())));
        if (axis.tupleCount == std::numeric_limits<int>::max())
            throw platform::Error(malformed(QStringLiteral("too many tuples")));
        ++axis.tupleCount;
    }
}

void ReplyParser::readCellData()
{
    const size_t width = size_t(m_cells.m_propertyTags.size());
    std::vector<qint64> &ordinals = m_cells.m_ordinals;
    // A second CellData goes on after the ordinals already read.
    qint64 next = ordinals.empty() ? 0 : ordinals.back() + 1;
    if (ordinals.empty()) {
        // The axes usually come first: a result past the limit is refused before its cells are
        // read, and one within it gets room for all its cells at once.
        qint64 expected = 1;
        bool overflow = false;
        for (const auto &[number, axis] : m_axisList) {
            if (number < 0)
                continue;
            if (axis.tupleCount > 0 && expected > std::numeric_limits<qint64>::max() / axis.tupleCount)
                overflow = true;
            else
                expected *= axis.tupleCount;
        }
        if (cellLimit >= 0 && (overflow || expected > cellLimit)) {
            // The count for the message is a double product, capped at 9e18 to fit a qint64.
            double total = 1;
            for (const auto &[number, axis] : m_axisList)
                total *= number >= 0 ? double(axis.tupleCount) : 1.0;
            throw TooManyCells(tooManyCellsMessage(qint64(std::min(total, 9e18)), cellLimit));
        }
        if (cellLimit < 0)
            expected = std::min<qint64>(expected, 1 << 22);
        ordinals.reserve(size_t(expected));
        m_cells.m_slots.reserve(size_t(expected) * width);
    }
    while (m_reader.readNextStartElement()) {
        if (m_reader.name() != u"Cell") {
            m_reader.skipCurrentElement();
            continue;
        }
        // A cell without CellOrdinal takes the one after the previous cell.
        qint64 ordinal = next;
        const QStringView ordinalText =
            m_reader.attributes().value(QLatin1StringView("CellOrdinal"));
        if (!ordinalText.isNull()) {
            bool ok = false;
            ordinal = ordinalText.trimmed().toLongLong(&ok);
            if (!ok || ordinal < 0)
                throw platform::Error(malformed(
                    QStringLiteral("a cell has the ordinal \"%1\"").arg(ordinalText.toString())));
        }
        // An ordinal that does not rise, out of order or repeated, defers to the sort in
        // takeCellSet.
        if (!ordinals.empty() && ordinal <= ordinals.back())
            m_cellsSorted = false;
        next = ordinal + 1;
        ordinals.push_back(ordinal);
        const size_t base = m_cells.m_slots.size();
        m_cells.m_slots.resize(base + width);
        // Properties usually come in CellInfo order, so each search starts after the last one
        // found.
        size_t hint = 0;
        while (m_reader.readNextStartElement()) {
            const QStringView tag = m_reader.name();
            int property = -1;
            for (size_t i = 0; i < width; ++i) {
                const size_t candidate = (hint + i) % width;
                if (m_cells.m_propertyTags.at(qsizetype(candidate)) == tag) {
                    property = int(candidate);
                    break;
                }
            }
            if (property < 0) { // not declared in CellInfo
                m_reader.skipCurrentElement();
                continue;
            }
            hint = size_t(property) + 1;
            readCellProperty(base + size_t(property), property);
        }
    }
}

// Collects the element's text, skipping child elements except the first Error, which makes the
// cell an error with that error's text. The Value property is then typed by its xsi:type: under
// xsd:int, "42" is an integer, "4.2" falls back to a double and "n/a" to text.
void ReplyParser::readCellProperty(size_t at, int property)
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    const QStringView type = attributes.value(xsiNamespace(), QLatin1StringView("type"));
    const QStringView nil = attributes.value(xsiNamespace(), QLatin1StringView("nil"));
    const bool isNil = nil == u"true" || nil == u"1";
    const quint16 typeId = typeIndex(type);
    const TypeClass typeClass = classifyType(type);

    m_scratch.clear();
    QString errorText;
    bool isError = false;
    int depth = 1;
    while (depth > 0) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token == QXmlStreamReader::Characters) {
            m_scratch.append(m_reader.text());
        } else if (token == QXmlStreamReader::StartElement) {
            if (m_reader.name() == u"Error" && !isError) {
                isError = true;
                errorText = readErrorElement();
            } else {
                m_reader.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Invalid) {
            // A broken reply leaves the slot untouched; run reports the XML error.
            return;
        }
    }

    CellSetData::Slot &slot = m_cells.m_slots[at];
    slot.type = typeId;
    if (isError) {
        setCellText(at, errorText);
        slot.kind = CellValueKind::Error;
        return;
    }
    // A nil value keeps only its type.
    if (isNil)
        return;

    double number = 0;
    auto setDouble = [&](double value) {
        slot.kind = CellValueKind::Double;
        slot.bits = std::bit_cast<qint64>(value);
    };
    auto setText = [&] {
        setCellText(at, m_scratch);
        slot.kind = CellValueKind::String;
    };
    auto setInteger = [&]() {
        bool ok = false;
        const qint64 integer = QStringView(m_scratch).trimmed().toLongLong(&ok);
        if (ok) {
            slot.kind = CellValueKind::Integer;
            slot.bits = integer;
        } else if (parseDouble(m_scratch, number)) {
            setDouble(number);
        } else {
            setText();
        }
    };

    if (property == m_cells.m_valueIndex) {
        switch (typeClass) {
        case TypeClass::None:
            // An untyped Value that is empty stays unset; any other untyped text is a string.
            if (!m_scratch.isEmpty())
                setText();
            break;
        case TypeClass::Double:
            if (parseDouble(m_scratch, number))
                setDouble(number);
            else
                setText();
            break;
        case TypeClass::Integer:
            setInteger();
            break;
        case TypeClass::Boolean: {
            const QStringView text = QStringView(m_scratch).trimmed();
            // Only these four spellings are booleans, so "True" is kept as text.
            if (text == u"true" || text == u"1" || text == u"false" || text == u"0") {
                slot.kind = CellValueKind::Boolean;
                slot.bits = text == u"true" || text == u"1";
            } else {
                setText();
            }
            break;
        }
        case TypeClass::String:
            setText();
            break;
        }
    } else if (m_numericProperty[size_t(property)]) {
        // Blank text leaves a numeric property unset.
        if (!QStringView(m_scratch).trimmed().isEmpty())
            setInteger();
    } else {
        setText();
    }
}

// Appends a cell's text to the shared buffer, or reuses the previous cell's text for the same
// property when it is equal.
void ReplyParser::setCellText(size_t at, QStringView text)
{
    // at - width is the same property of the previous cell in storage, e.g. a FmtValue of "#,##0"
    // repeated down a column is stored once.
    const size_t width = size_t(m_cells.m_propertyTags.size());
    CellSetData::Slot &slot = m_cells.m_slots[at];
    QString &buffer = m_cells.m_text;
    if (at >= width) {
        const CellSetData::Slot &previous = m_cells.m_slots[at - width];
        if ((previous.kind == CellValueKind::String || previous.kind == CellValueKind::Error)
            && previous.length == text.size()
            && QStringView(buffer).mid(qsizetype(previous.bits), previous.length) == text) {
            slot.bits = previous.bits;
            slot.length = previous.length;
            return;
        }
    }
    if (text.size() > std::numeric_limits<qint32>::max())
        throw platform::Error(QStringLiteral("The server's reply is too large."));
    // bits holds the offset into the shared buffer, and length the text's size.
    slot.bits = buffer.size();
    slot.length = qint32(text.size());
    buffer.append(text);
}

// Gives each distinct xsi:type a 16-bit number stored in the slot instead of the string. 0 stands
// for no type, and is also given once the table reaches the quint16 limit.
quint16 ReplyParser::typeIndex(QStringView type)
{
    if (type.isEmpty())
        return 0;
    QStringList &names = m_cells.m_typeNames;
    for (qsizetype i = 1; i < names.size(); ++i) {
        if (names.at(i) == type)
            return quint16(i);
    }
    if (names.size() >= std::numeric_limits<quint16>::max())
        return 0;
    names.append(type.toString());
    return quint16(names.size() - 1);
}

CellSetData ReplyParser::takeCellSet()
{
    // Axes the OlapInfo names but Axes leaves out have no tuples.
    for (const AxisInfo &info : m_axisInfo) {
        const bool present =
            std::any_of(m_axisList.begin(), m_axisList.end(),
                        [&](const auto &axis) { return axis.second.name == info.name; });
        if (present)
            continue;
        // An AxisInfo alone does not make a slicer: an absent slicer is one empty tuple.
        if (info.name == u"SlicerAxis")
            continue;
        Axis axis;
        axis.name = info.name;
        axis.hierarchies = info.hierarchies;
        int number = 1000000 + int(m_axisList.size());
        bool ok = false;
        const int parsed = QStringView(info.name).mid(4).toInt(&ok);
        if (info.name.startsWith(u"Axis") && ok && parsed >= 0)
            number = parsed;
        m_axisList.emplace_back(number, std::move(axis));
    }
    // Stable by number: the slicer (-1) first, then Axis0, Axis1 and so on, then the unnumbered
    // axes in arrival order.
    std::stable_sort(m_axisList.begin(), m_axisList.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    qint64 cellCount = 1;
    // The slicer is moved out and never enters the product, e.g. 3 columns by 4 rows give 12
    // cells.
    for (auto &[number, axis] : m_axisList) {
        if (number < 0) {
            m_cells.m_slicer = std::move(axis);
            continue;
        }
        if (axis.tupleCount > 0 && cellCount > std::numeric_limits<qint64>::max() / axis.tupleCount)
            throw platform::Error(QStringLiteral("The result has too many cells."));
        cellCount *= axis.tupleCount;
        m_cells.m_axes.push_back(std::move(axis));
    }
    m_cells.m_cellCount = cellCount;

    std::vector<qint64> &ordinals = m_cells.m_ordinals;
    const size_t width = size_t(m_cells.m_propertyTags.size());
    if (!m_cellsSorted) {
        // Order the cells by ordinal; of cells sent twice, the later one stands.
        std::vector<size_t> order(ordinals.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return ordinals[a] < ordinals[b]; });
        std::vector<qint64> sortedOrdinals;
        std::vector<CellSetData::Slot> sortedSlots;
        sortedOrdinals.reserve(ordinals.size());
        sortedSlots.reserve(m_cells.m_slots.size());
        for (size_t i = 0; i < order.size(); ++i) {
            const size_t from = order[i];
            const auto first = m_cells.m_slots.begin() + std::ptrdiff_t(from * width);
            if (!sortedOrdinals.empty() && sortedOrdinals.back() == ordinals[from]) {
                std::copy(first, first + std::ptrdiff_t(width),
                          sortedSlots.end() - std::ptrdiff_t(width));
                continue;
            }
            sortedOrdinals.push_back(ordinals[from]);
            sortedSlots.insert(sortedSlots.end(), first, first + std::ptrdiff_t(width));
        }
        ordinals = std::move(sortedOrdinals);
        m_cells.m_slots = std::move(sortedSlots);
    }
    // Once sorted, the last ordinal is the largest, so one check covers them all.
    if (!ordinals.empty() && ordinals.back() >= cellCount)
        throw platform::Error(malformed(QStringLiteral("cell %1 is outside the %2 cells of the "
                                                       "result")
                                            .arg(ordinals.back())
                                            .arg(cellCount)));
    // Dense when every ordinal from 0 to n-1 is present once: 0, 1, 2 is dense, while 0, 2 is not.
    m_cells.m_dense = !ordinals.empty() && ordinals.back() == qint64(ordinals.size()) - 1;
    return std::move(m_cells);
}

// ----- Entry points

QByteArray discoverRequest(QStringView requestType, const Restrictions &restrictions,
                           const Properties &properties)
{
    return envelope(QStringLiteral("Discover"), [&](QXmlStreamWriter &writer) {
        writer.writeTextElement(xmlaNamespace(), QStringLiteral("RequestType"),
                                requestType.toString());
        writeList(writer, QStringLiteral("Restrictions"), QStringLiteral("RestrictionList"),
                  restrictions);
        writeList(writer, QStringLiteral("Properties"), QStringLiteral("PropertyList"), properties);
    });
}

QByteArray executeRequest(const QString &statement, const Properties &properties)
{
    return envelope(QStringLiteral("Execute"), [&](QXmlStreamWriter &writer) {
        writer.writeStartElement(xmlaNamespace(), QStringLiteral("Command"));
        // Through writeTextElement so that carriage returns in the statement reach the server.
        writeTextElement(writer, QStringLiteral("Statement"), statement);
        writer.writeEndElement();
        writeList(writer, QStringLiteral("Properties"), QStringLiteral("PropertyList"), properties);
    });
}

// Wraps the bytes as a one-piece body.
Rowset parseDiscoverReply(const QByteArray &reply)
{
    return parseDiscoverReply(ReplyBody(reply));
}

Rowset parseDiscoverReply(ReplyBody reply)
{
    ReplyParser parser(reply);
    parser.run(ReplyParser::Mode::Rowset);
    return parser.takeRowset();
}

CellSetData parseExecuteReply(const QByteArray &reply, qint64 cellLimit)
{
    return parseExecuteReply(ReplyBody(reply), cellLimit);
}

CellSetData parseExecuteReply(ReplyBody reply, qint64 cellLimit)
{
    ReplyParser parser(reply);
    parser.cellLimit = cellLimit;
    parser.run(ReplyParser::Mode::CellSet);
    return parser.takeCellSet();
}

// Numbers are formatted in the C locale, so the message does not change with the user's locale.
QString tooManyCellsMessage(qint64 cells, qint64 limit)
{
    return QStringLiteral("The result has %1 cells, more than the %2 a cell set may hold; ask "
                          "for fewer members on the axes")
        .arg(QLocale::c().toString(cells), QLocale::c().toString(limit));
}

AxisCounter::AxisCounter(qint64 cellLimit)
    : m_limit(cellLimit), m_reader(std::make_unique<QXmlStreamReader>())
{}

AxisCounter::~AxisCounter() = default;

// Fed each chunk of a 2xx reply as it arrives. The first Axes element fixes the depth of its axes,
// each non-slicer Axis opens a count, and each Tuple at Axes/Axis/Tuples/Tuple adds one. A
// CellData before any Axes ends counting with no refusal.
void AxisCounter::take(const QByteArray &bytes)
{
    if (m_done || m_limit < 0)
        return;
    m_reader->addData(bytes);
    while (!m_done) {
        const QXmlStreamReader::TokenType token = m_reader->readNext();
        // A premature end only means more bytes are needed: the reader goes on from here with the
        // next chunk.
        if (token == QXmlStreamReader::Invalid) {
            // Past what has arrived: the next bytes go on from here; any other error is the
            // full parse's to tell.
            if (m_reader->error() != QXmlStreamReader::PrematureEndOfDocumentError)
                m_done = true;
            return;
        }
        if (token == QXmlStreamReader::StartElement) {
            ++m_depth;
            const QStringView name = m_reader->name();
            if (m_axesDepth < 0) {
                if (name == u"Axes")
                    m_axesDepth = m_depth;
                else if (name == u"CellData")
                    m_done = true;
            } else if (m_depth == m_axesDepth + 1 && name == u"Axis") {
                m_slicer = m_reader->attributes().value(QLatin1StringView("name")) == u"SlicerAxis";
                if (!m_slicer)
                    m_tuples.push_back(0);
            } else if (m_depth == m_axesDepth + 3 && name == u"Tuple" && !m_slicer
                       && !m_tuples.empty()) {
                ++m_tuples.back();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The end of Axes: finish judges the product.
            if (m_depth == m_axesDepth)
                finish();
            --m_depth;
        } else if (token == QXmlStreamReader::EndDocument) {
            m_done = true;
        }
    }
}

// The product is taken in doubles, e.g. 200,000 by 300 gives 6e7, which a limit of 1e7 refuses.
// Counting stops either way.
void AxisCounter::finish()
{
    m_done = true;
    double cells = 1;
    for (const qint64 count : m_tuples)
        cells *= double(count);
    if (cells > double(m_limit))
        m_refusal = tooManyCellsMessage(qint64(std::min(cells, 9e18)), m_limit);
    // What it held goes now: the cells may be many.
    m_reader.reset();
}

// ----- Reply bodies

namespace {

// Pieces of 64 MB, so no single array has to hold a large reply and each can be freed once read.
constexpr qint64 pieceSize = 64LL * 1024 * 1024;

// Reads the pieces from the front and lets each go once it has been read.
class PieceReader : public QIODevice
{
public:
    explicit PieceReader(std::deque<QByteArray> pieces) : m_pieces(std::move(pieces))
    {
        // Unbuffered, so QIODevice keeps no second copy of what is read.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        // The unread part: the pieces' total less what has been read from the front one.
        qint64 total = -m_offset;
        for (const QByteArray &piece : m_pieces)
            total += piece.size();
        return total + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return m_pieces.empty(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 done = 0;
        while (done < maxSize && !m_pieces.empty()) {
            const QByteArray &piece = m_pieces.front();
            const qint64 n = std::min<qint64>(maxSize - done, piece.size() - m_offset);
            std::memcpy(data + done, piece.constData() + m_offset, size_t(n));
            done += n;
            m_offset += n;
            // A piece is released as soon as its last byte is read.
            if (m_offset == piece.size()) {
                m_pieces.pop_front();
                m_offset = 0;
            }
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::deque<QByteArray> m_pieces;
    qint64 m_offset = 0;
};

} // namespace

ReplyBody::ReplyBody(const QByteArray &whole)
{
    // An empty array gives a body with no pieces.
    if (!whole.isEmpty()) {
        m_pieces.push_back(whole);
        m_size = whole.size();
    }
}

qint64 ReplyBody::readFrom(QIODevice &device, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        // The back piece fills up to 64 MB before a new one opens, e.g. 100 MB read in one go ends
        // as 64 MB and 36 MB.
        if (m_pieces.empty() || m_pieces.back().size() >= pieceSize)
            m_pieces.emplace_back();
        QByteArray &piece = m_pieces.back();
        const qint64 before = piece.size();
        const qint64 want = std::min(size - done, pieceSize - before);
        piece.resize(before + want);
        const qint64 read = device.read(piece.data() + before, want);
        // The piece is trimmed back to what was read; reading stops when the device gives nothing
        // or fails, and the return is the bytes read.
        piece.resize(before + std::max<qint64>(read, 0));
        if (read <= 0)
            break;
        done += read;
        m_size += read;
    }
    return done;
}

bool ReplyBody::isBlank() const
{
    for (const QByteArray &piece : m_pieces) {
        if (!std::all_of(piece.begin(), piece.end(), [](char c) {
                // ASCII space and tab through carriage return; a body with no pieces is blank too.
                return c == ' ' || (c >= '\t' && c <= '\r');
            }))
            return false;
    }
    return true;
}

QByteArray ReplyBody::head(qsizetype bytes) const
{
    QByteArray out;
    for (const QByteArray &piece : m_pieces) {
        if (out.size() >= bytes)
            break;
        out += piece.left(bytes - out.size());
    }
    return out;
}

QByteArray ReplyBody::joined() const
{
    // A single piece is returned as it is, with no copy into a new array.
    if (m_pieces.size() == 1)
        return m_pieces.front();
    QByteArray out;
    out.reserve(m_size);
    for (const QByteArray &piece : m_pieces)
        out += piece;
    return out;
}

void ReplyBody::clear()
{
    m_pieces.clear();
    m_size = 0;
}

std::unique_ptr<QIODevice> ReplyBody::takeDevice()
{
    // The pieces move to the reader; the body is left empty with size 0.
    auto device = std::make_unique<PieceReader>(std::move(m_pieces));
    clear();
    return device;
}

QString replyFault(const QByteArray &reply)
{
    ReplyBody body(reply);
    ReplyParser parser(body);
    // Never throws for broken XML; the text is empty when the reply holds neither a fault nor a
    // Messages error.
    parser.run(ReplyParser::Mode::FaultOnly);
    return parser.serverText();
}

} // namespace platform::olap::xmla
