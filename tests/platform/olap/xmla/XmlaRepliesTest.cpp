// Replies read directly: typed values, axis shapes, cell order, malformed replies, rowsets,
// and the speed of a large cell set.
#include "QtPrinters.h"

#include "platform/olap/xmla/XmlaMessages.h"
#include "tests/support/Timing.h"

#include <gtest/gtest.h>


#include <cmath>
#include <limits>

using namespace platform::olap::xmla;

namespace {

// Wraps the three parts of a cell set in a SOAP ExecuteResponse envelope whose root carries the
// mddataset namespace and declares the xsi and xsd prefixes, so cell values in the tests can use
// xsi:type and xsi:nil without declaring them again.
QByteArray executeReply(const QByteArray &olapInfo, const QByteArray &axes,
                        const QByteArray &cellData)
{
    return "<?xml version=\"1.0\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body><ExecuteResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\">"
           "<return><root xmlns=\"urn:schemas-microsoft-com:xml-analysis:mddataset\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><OlapInfo>"
           + olapInfo + "</OlapInfo><Axes>" + axes + "</Axes><CellData>" + cellData
           + "</CellData></root></return></ExecuteResponse></SOAP-ENV:Body>"
             "</SOAP-ENV:Envelope>";
}

QByteArray member(const QByteArray &hierarchy, const QByteArray &name)
{
    // The unique name is built as [hierarchy].[name], so member("B", "y") gives [B].[y] and
    // caption y; every member gets the same level name [hierarchy].[L] and level number 1.
    return "<Member Hierarchy=\"" + hierarchy + "\"><UName>[" + hierarchy + "].[" + name
           + "]</UName><Caption>" + name + "</Caption><LName>[" + hierarchy
           + "].[L]</LName><LNum>1</LNum></Member>";
}

// One axis of `tuples` members of [H].
QByteArray oneAxis(int tuples)
{
    QByteArray axis = "<Axis name=\"Axis0\"><Tuples>";
    // Members are named by their index, so oneAxis(3) gives [H].[0], [H].[1] and [H].[2], one
    // member per tuple to match the single hierarchy H declared in valueInfo.
    for (int i = 0; i < tuples; ++i)
        axis += "<Tuple>" + member("H", QByteArray::number(i)) + "</Tuple>";
    return axis + "</Tuples></Axis>";
}

#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 largeParseBoundMs = 30000; // instrumented builds run several times slower
#else
// Thread CPU milliseconds allowed for the best parse in LargeCellSetParsesQuickly; the timing loop
// also stops early once a run comes in under it.
constexpr qint64 largeParseBoundMs = 5000;
#endif

// One axis over hierarchy H plus two cell properties; the FmtValue element of a cell is what
// formattedValue reads back.
const QByteArray valueInfo =
    "<AxesInfo><AxisInfo name=\"Axis0\"><HierarchyInfo name=\"H\"/></AxisInfo></AxesInfo>"
    "<CellInfo><Value name=\"VALUE\"/><FmtValue name=\"FORMATTED_VALUE\"/></CellInfo>";

// Returns the description of a platform::Error thrown by the parse, or a marker text when nothing
// is thrown, so a reply that wrongly parses fails the contains check with a readable message;
// other exception types are not caught.
QString parseError(const QByteArray &reply)
{
    try {
        parseExecuteReply(reply);
    } catch (const platform::Error &error) {
        return error.description();
    }
    return QStringLiteral("(no error)");
}

// One Value element with the kind, variant and reported xsi:type it must produce; type is empty
// when the element has no xsi:type attribute.
struct ValueCase
{
    QByteArray value;
    CellValueKind kind;
    QVariant expected;
    QString type;
};

TEST(XmlaReplies, ValuesKeepTheirType)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The kind follows the content as well as the declared type: 7.0 under xsd:unsignedInt becomes
    // a Double, n/a under xsd:double falls back to a String yet keeps xsd:double as its type, a
    // dateTime stays text, and an Error gives its Description whether written as attributes or
    // child elements.
    const QList<ValueCase> cases = {
        {R"(<Value xsi:type="xsd:double">12.5</Value>)", CellValueKind::Double, 12.5, "xsd:double"},
        {R"(<Value xsi:type="xsd:double">-3E-2</Value>)", CellValueKind::Double, -0.03,
         "xsd:double"},
        {R"(<Value xsi:type="xsd:double">INF</Value>)", CellValueKind::Double, inf, "xsd:double"},
        {R"(<Value xsi:type="xsd:double">Infinity</Value>)", CellValueKind::Double, inf,
         "xsd:double"},
        {R"(<Value xsi:type="xsd:double">-Infinity</Value>)", CellValueKind::Double, -inf,
         "xsd:double"},
        {R"(<Value xsi:type="xsd:decimal">0.1</Value>)", CellValueKind::Double, 0.1, "xsd:decimal"},
        {R"(<Value xsi:type="xsd:int">42</Value>)", CellValueKind::Integer, qlonglong(42),
         "xsd:int"},
        // Beyond a double's 53 bits: kept exactly.
        {R"(<Value xsi:type="xsd:long">9007199254740993</Value>)", CellValueKind::Integer,
         qlonglong(9007199254740993LL), "xsd:long"},
        {R"(<Value xsi:type="xsd:unsignedInt">7.0</Value>)", CellValueKind::Double, 7.0,
         "xsd:unsignedInt"},
        {R"(<Value xsi:type="xsd:boolean">true</Value>)", CellValueKind::Boolean, true,
         "xsd:boolean"},
        {R"(<Value xsi:type="xsd:string">007</Value>)", CellValueKind::String, "007", "xsd:string"},
        {R"(<Value xsi:type="xsd:string"></Value>)", CellValueKind::String, "", "xsd:string"},
        {R"(<Value xsi:type="xsd:dateTime">2024-01-02T00:00:00</Value>)", CellValueKind::String,
         "2024-01-02T00:00:00", "xsd:dateTime"},
        {R"(<Value xsi:type="xsd:double">n/a</Value>)", CellValueKind::String, "n/a", "xsd:double"},
        {R"(<Value>a &lt; b</Value>)", CellValueKind::String, "a < b", ""},
        {R"(<Value/>)", CellValueKind::Empty, QVariant(), ""},
        {R"(<Value xsi:nil="true"/>)", CellValueKind::Empty, QVariant(), ""},
        {R"(<Value><Error ErrorCode="1" Description="bad"/></Value>)", CellValueKind::Error, "bad",
         ""},
        {R"(<Value><Error><ErrorCode>5</ErrorCode><Description>worse</Description></Error>
            </Value>)",
         CellValueKind::Error, "worse", ""},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        // A one-tuple axis makes exactly one cell, so each case lands at ordinal 0.
        const CellSetData cells = parseExecuteReply(
            executeReply(valueInfo, oneAxis(1), "<Cell CellOrdinal=\"0\">" + c.value + "</Cell>"));
        ASSERT_EQ(cells.cellCount(), 1);
        EXPECT_EQ(cells.valueKind(0), c.kind);
        EXPECT_EQ(cells.valueType(0), c.type);
        const QVariant value = cells.value(0);
        if (c.kind == CellValueKind::Double) {
            ASSERT_EQ(value.typeId(), QMetaType::Double);
            EXPECT_EQ(value.toDouble(), c.expected.toDouble());
        } else {
            EXPECT_EQ(value, c.expected);
        }
    }
}

TEST(XmlaReplies, AxisShapes)
{
    // No slicer axis: one empty tuple. An axis named in OlapInfo but not sent has no tuples.
    const QByteArray info =
        "<AxesInfo><AxisInfo name=\"Axis0\"><HierarchyInfo name=\"H\"/></AxisInfo>"
        "<AxisInfo name=\"Axis1\"><HierarchyInfo name=\"K\"/></AxisInfo>"
        "<AxisInfo name=\"SlicerAxis\"/></AxesInfo><CellInfo><Value name=\"VALUE\"/></CellInfo>";
    // Axis1 is declared but never sent, so it has 0 tuples and the cell count is 3 × 0 = 0. The
    // slicer is kept out of axes() and reported on its own as one tuple with no hierarchies,
    // because its AxisInfo lists none.
    CellSetData cells = parseExecuteReply(executeReply(info, oneAxis(3), ""));
    ASSERT_EQ(cells.axes().size(), 2u);
    EXPECT_EQ(cells.axes()[1].name, u"Axis1");
    EXPECT_EQ(cells.axes()[1].hierarchies, QStringList({"K"}));
    EXPECT_EQ(cells.axes()[1].tupleCount, 0);
    EXPECT_EQ(cells.cellCount(), 0);
    EXPECT_EQ(cells.slicer().tupleCount, 1);
    EXPECT_TRUE(cells.slicer().hierarchies.isEmpty());

    // Without AxisInfo, the hierarchies come from the members; axes are ordered by number.
    const QByteArray axes = "<Axis name=\"Axis1\"><Tuples><Tuple>" + member("A", "x")
                            + member("B", "y") + "</Tuple></Tuples></Axis>" + oneAxis(2);
    // Axis1 comes before Axis0 in the reply, yet axes()[0] is Axis0 with 2 tuples; the count is 2
    // × 1 = 2 cells, and member(0, 1) is the second member of tuple 0, [B].[y].
    cells = parseExecuteReply(
        executeReply("<CellInfo><Value name=\"VALUE\"/></CellInfo>", axes,
                     R"(<Cell CellOrdinal="1"><Value xsi:type="xsd:int">9</Value></Cell>)"));
    ASSERT_EQ(cells.axes().size(), 2u);
    EXPECT_EQ(cells.axes()[0].tupleCount, 2);
    EXPECT_EQ(cells.axes()[1].hierarchies, QStringList({"A", "B"}));
    EXPECT_EQ(cells.axes()[1].member(0, 1).uniqueName, u"[B].[y]");
    EXPECT_EQ(cells.cellCount(), 2);
    EXPECT_EQ(cells.value(1), QVariant(qlonglong(9)));

    // A statement without axes is one cell.
    cells = parseExecuteReply(
        executeReply("<CellInfo><Value name=\"VALUE\"/></CellInfo>", "",
                     R"(<Cell CellOrdinal="0"><Value xsi:type="xsd:int">24</Value></Cell>)"));
    EXPECT_TRUE(cells.axes().empty());
    EXPECT_EQ(cells.cellCount(), 1);
    EXPECT_EQ(cells.ordinal({}), 0);
    EXPECT_EQ(cells.value(0), QVariant(qlonglong(24)));
}

TEST(XmlaReplies, CellsMayComeInAnyOrder)
{
    // Ordinal 1 appears twice and the later cell (11, eleven) wins. Ordinals 0, 2 and 4 are never
    // sent, so they read as an invalid QVariant with hasCell false. Cell 3 has no FmtValue, so its
    // formatted value is an empty string.
    const QByteArray cellData = R"(
        <Cell CellOrdinal="5"><Value xsi:type="xsd:int">5</Value><FmtValue>five</FmtValue></Cell>
        <Cell CellOrdinal="1"><Value xsi:type="xsd:int">1</Value><FmtValue>one</FmtValue></Cell>
        <Cell CellOrdinal="3"><Value xsi:type="xsd:int">3</Value></Cell>
        <Cell CellOrdinal="1"><Value xsi:type="xsd:int">11</Value><FmtValue>eleven</FmtValue>
        </Cell>)";
    const CellSetData cells = parseExecuteReply(executeReply(valueInfo, oneAxis(6), cellData));
    EXPECT_EQ(cells.cellCount(), 6);
    // clang-format off
    const QList<QVariant> expected = {QVariant(),       qlonglong(11), QVariant(),
                                      qlonglong(3),     QVariant(),    qlonglong(5)};
    // clang-format on
    for (int ordinal = 0; ordinal < 6; ++ordinal) {
        SCOPED_TRACE(ordinal);
        EXPECT_EQ(cells.value(ordinal), expected[ordinal]);
        EXPECT_EQ(cells.hasCell(ordinal), expected[ordinal].isValid());
    }
    EXPECT_EQ(cells.formattedValue(1), u"eleven");
    EXPECT_EQ(cells.formattedValue(5), u"five");
    EXPECT_EQ(cells.formattedValue(3), u"");
}

TEST(XmlaReplies, MalformedCellSetsAreRefused)
{
    // Each case pairs a reply with a fragment that must appear in the error description.
    const struct
    {
        const char *name;
        QByteArray reply;
        const char *expected;
    } cases[] = {
        {"a cell outside the cell set",
         executeReply(valueInfo, oneAxis(2), R"(<Cell CellOrdinal="2"><Value>x</Value></Cell>)"),
         "cell 2 is outside the 2 cells"},
        {"a bad ordinal",
         executeReply(valueInfo, oneAxis(2), R"(<Cell CellOrdinal="-1"><Value>x</Value></Cell>)"),
         "ordinal \"-1\""},
        {"a tuple too short",
         executeReply(valueInfo, "<Axis name=\"Axis0\"><Tuples><Tuple/></Tuples></Axis>", ""),
         "tuple 1 of Axis0 has 0 members for 1 hierarchies"},
        {"an axis not in tuple format",
         executeReply(valueInfo, "<Axis name=\"Axis0\"><CrossProduct Size=\"1\"/></Axis>", ""),
         "axis Axis0 is not in tuple format"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = parseError(c.reply);
        // Only a fragment is matched, so wording around it can change; the full message is printed
        // on failure.
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected))) << message.toStdString();
    }
}

TEST(XmlaReplies, RowsetColumnsComeFromTheSchemaThenTheRows)
{
    // Of the two complexTypes only the one named row defines columns, so NOT_A_COLUMN is ignored.
    // Row elements appear in a different order from the schema and are placed by name; EXTRA,
    // which is not in the schema, is added after the schema columns, and its CDATA is read as
    // plain text.
    const QByteArray reply = R"(<?xml version="1.0"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>
<DiscoverResponse xmlns="urn:schemas-microsoft-com:xml-analysis"><return>
<root xmlns="urn:schemas-microsoft-com:xml-analysis:rowset"
      xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
      xmlns:xsd="http://www.w3.org/2001/XMLSchema">
 <xsd:schema>
  <xsd:complexType name="other"><xsd:sequence><xsd:element name="NOT_A_COLUMN"/></xsd:sequence>
  </xsd:complexType>
  <xsd:complexType name="row"><xsd:sequence>
   <xsd:element name="MEMBER_NAME" type="xsd:string"/>
   <xsd:element name="MEMBER_CAPTION" type="xsd:string"/>
   <xsd:element name="CHILDREN_CARDINALITY" type="xsd:unsignedInt"/>
  </xsd:sequence></xsd:complexType>
 </xsd:schema>
 <row><MEMBER_CAPTION>Beer &amp; Ale</MEMBER_CAPTION><MEMBER_NAME>Beer</MEMBER_NAME>
  <EXTRA><![CDATA[a<b]]></EXTRA></row>
 <row><MEMBER_NAME>Wine</MEMBER_NAME><MEMBER_CAPTION xsi:nil="true"/>
  <CHILDREN_CARDINALITY>0</CHILDREN_CARDINALITY></row>
</root></return></DiscoverResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>)";
    const Rowset rows = parseDiscoverReply(reply);
    EXPECT_EQ(rows.columns(),
              QStringList({"MEMBER_NAME", "MEMBER_CAPTION", "CHILDREN_CARDINALITY", "EXTRA"}));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.value(0, 0), u"Beer");
    EXPECT_EQ(rows.value(0, 1), u"Beer & Ale");
    // Row 0 has no CHILDREN_CARDINALITY element, so that column is null rather than empty.
    EXPECT_TRUE(rows.isNull(0, 2));
    // Looking up "extra" finds the column EXTRA, so name lookup ignores case.
    EXPECT_EQ(rows.value(0, u"extra"), u"a<b");
    EXPECT_EQ(rows.value(1, 0), u"Wine");
    // xsi:nil makes the value null; row 1 also lacks EXTRA, so column 3 is null there.
    EXPECT_TRUE(rows.isNull(1, 1));
    EXPECT_EQ(rows.value(1, 2), u"0");
    EXPECT_TRUE(rows.isNull(1, 3));
    EXPECT_EQ(rows.columnIndex(u"NOT_A_COLUMN"), -1);
}

TEST(XmlaReplies, LargeCellSetParsesQuickly)
{
    // 300 columns × 1000 rows gives 300 000 cells, each sent in ordinal order with value i.5,
    // formatted text i.50 and a format string.
    const int columns = 300;
    const int rows = 1000;
    QByteArray axes = "<Axis name=\"Axis0\"><Tuples>";
    for (int i = 0; i < columns; ++i)
        axes += "<Tuple>" + member("Measures", "M" + QByteArray::number(i)) + "</Tuple>";
    axes += "</Tuples></Axis><Axis name=\"Axis1\"><Tuples>";
    for (int i = 0; i < rows; ++i)
        axes += "<Tuple>" + member("Product", "P" + QByteArray::number(i)) + "</Tuple>";
    axes += "</Tuples></Axis>";
    QByteArray cellData;
    // About 140 bytes per cell is reserved up front so the reply text is not regrown 300 000 times
    // while it is built; building is outside the timed part.
    cellData.reserve(columns * rows * 140);
    for (int i = 0; i < columns * rows; ++i) {
        const QByteArray number = QByteArray::number(i);
        cellData += "<Cell CellOrdinal=\"" + number + "\"><Value xsi:type=\"xsd:double\">" + number
                    + ".5</Value><FmtValue>" + number
                    + ".50</FmtValue><FormatString>#,##0.00</FormatString></Cell>\n";
    }
    const QByteArray info =
        "<AxesInfo><AxisInfo name=\"Axis0\"><HierarchyInfo name=\"Measures\"/></AxisInfo>"
        "<AxisInfo name=\"Axis1\"><HierarchyInfo name=\"Product\"/></AxisInfo></AxesInfo>"
        "<CellInfo><Value name=\"VALUE\"/><FmtValue name=\"FORMATTED_VALUE\"/>"
        "<FormatString name=\"FORMAT_STRING\"/></CellInfo>";
    const QByteArray reply = executeReply(info, axes, cellData);

    // The best of three runs, in the processor time of this thread: a busy machine makes
    // neither a slow parse of one.
    CellSetData cells;
    qint64 elapsed = std::numeric_limits<qint64>::max();
    // elapsed starts at the maximum so the first run always happens; at most three runs are made,
    // the loop ends once one is under the bound, and cells keeps the last parse.
    for (int run = 0; run < 3 && elapsed >= largeParseBoundMs; ++run) {
        const long long start = testing_support::threadCpuMs();
        cells = parseExecuteReply(reply);
        elapsed = std::min<qint64>(elapsed, testing_support::threadCpuMs() - start);
    }
    // Records the best time as parse_ms in the test's XML report, whether or not the bound is met.
    RecordProperty("parse_ms", int(elapsed));
    EXPECT_LT(elapsed, largeParseBoundMs) << "parsing 300 000 cells took " << elapsed << " ms";

    ASSERT_EQ(cells.cellCount(), qint64(columns) * rows);
    // The last coordinate on both axes maps to the last ordinal, 300 × 1000 − 1 = 299999, whose
    // value is 299999.5.
    const qint64 last = cells.ordinal({columns - 1, rows - 1});
    EXPECT_EQ(last, 299999);
    EXPECT_EQ(cells.value(last).toDouble(), 299999.5);
    EXPECT_EQ(cells.formattedValue(last), u"299999.50");
    // The property index is looked up by the name given in CellInfo, then used to read the
    // FormatString of an arbitrary cell, here 123456.
    EXPECT_EQ(cells.property(123456, cells.cellPropertyIndex(u"FORMAT_STRING")).toString(),
              u"#,##0.00");
    // member(999, 0) is the only member of the last tuple on Axis1, product P999.
    EXPECT_EQ(cells.axes()[1].member(999, 0).caption, u"P999");
}

} // namespace
