// The XMLA client against a loopback server answering canned replies: what goes on the wire,
// how replies are read, and every way a call can fail.
#include "FakeXmlaServer.h"
#include "QtPrinters.h"

#include "platform/olap/xmla/XmlaClient.h"
#include "tests/support/EnvironmentGuard.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <optional>

using namespace platform::olap::xmla;
using namespace xmlatest;
using testing_support::EnvironmentGuard;

namespace {

// Status 200 OK with the given body and no hostile fields, so the reply goes out through
// FakeXmlaServer's plain path.
FakeReply ok(const QByteArray &body)
{
    FakeReply reply;
    reply.body = body;
    return reply;
}

// Returns the description of what the call threw, or the literal "(no error)" when it returned
// normally. A ServerError sets *serverError to true and any other platform::Error sets it to
// false; on success it is left untouched. Any other exception propagates to the test.
QString errorOf(const std::function<void()> &call, bool *serverError = nullptr)
{
    try {
        call();
    } catch (const ServerError &error) {
        if (serverError)
            *serverError = true;
        return error.description();
    } catch (const platform::Error &error) {
        if (serverError)
            *serverError = false;
        return error.description();
    }
    return QStringLiteral("(no error)");
}

// Two axes (a cross join on rows), a slicer, the colour and font properties, a property the
// CellInfo does not declare, two missing cells and an error inside a cell.
const QByteArray executeBody = R"(
<cxmla:ExecuteResponse xmlns:cxmla="urn:schemas-microsoft-com:xml-analysis"><cxmla:return>
<root xmlns="urn:schemas-microsoft-com:xml-analysis:mddataset"
      xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
      xmlns:xsd="http://www.w3.org/2001/XMLSchema">
 <OlapInfo>
  <CubeInfo><Cube><CubeName>Sales</CubeName></Cube></CubeInfo>
  <AxesInfo>
   <AxisInfo name="Axis0"><HierarchyInfo name="Measures"/></AxisInfo>
   <AxisInfo name="Axis1"><HierarchyInfo name="Product"/><HierarchyInfo name="Time"/></AxisInfo>
   <AxisInfo name="SlicerAxis"><HierarchyInfo name="Store"/></AxisInfo>
  </AxesInfo>
  <CellInfo>
   <Value name="VALUE"/><FmtValue name="FORMATTED_VALUE"/><FormatString name="FORMAT_STRING"/>
   <ForeColor name="FORE_COLOR"/><BackColor name="BACK_COLOR"/><FontName name="FONT_NAME"/>
   <FontSize name="FONT_SIZE"/><FontFlags name="FONT_FLAGS"/>
  </CellInfo>
 </OlapInfo>
 <Axes>
  <Axis name="Axis0"><Tuples>
   <Tuple><Member Hierarchy="Measures"><UName>[Measures].[Units]</UName><Caption>Units</Caption>
    <LName>[Measures].[MeasuresLevel]</LName><LNum>0</LNum><DisplayInfo>0</DisplayInfo></Member>
   </Tuple>
   <Tuple><Member Hierarchy="Measures"><UName>[Measures].[Price]</UName><Caption>Price</Caption>
    <LName>[Measures].[MeasuresLevel]</LName><LNum>0</LNum></Member></Tuple>
  </Tuples></Axis>
  <Axis name="Axis1"><Tuples>
   <Tuple>
    <Member Hierarchy="Product"><UName>[Product].[Drink]</UName><Caption>Drink</Caption>
     <LName>[Product].[Family]</LName><LNum>1</LNum></Member>
    <Member Hierarchy="Time"><UName>[Time].[2023]</UName><Caption>2023</Caption>
     <LName>[Time].[Year]</LName><LNum>1</LNum></Member>
   </Tuple>
   <Tuple>
    <Member Hierarchy="Product"><UName>[Product].[Drink]</UName><Caption>Drink</Caption>
     <LName>[Product].[Family]</LName><LNum>1</LNum></Member>
    <Member Hierarchy="Time"><UName>[Time].[2024]</UName><Caption>2024 &amp; after</Caption>
     <LName>[Time].[Year]</LName><LNum>1</LNum></Member>
   </Tuple>
   <Tuple>
    <Member Hierarchy="Product"><UName>[Product].[Food]</UName><Caption>Food</Caption>
     <LName>[Product].[Family]</LName><LNum>1</LNum></Member>
    <Member Hierarchy="Time"><UName>[Time].[2023]</UName><Caption>2023</Caption>
     <LName>[Time].[Year]</LName><LNum>1</LNum></Member>
   </Tuple>
  </Tuples></Axis>
  <Axis name="SlicerAxis"><Tuples><Tuple>
   <Member Hierarchy="Store"><UName>[Store].[North]</UName><Caption>North</Caption>
    <LName>[Store].[Region]</LName><LNum>1</LNum></Member>
  </Tuple></Tuples></Axis>
 </Axes>
 <CellData>
  <Cell CellOrdinal="0"><Value xsi:type="xsd:double">1234.5</Value><FmtValue>1,234.5</FmtValue>
   <FormatString>#,##0.0</FormatString><ForeColor>255</ForeColor><BackColor>16777215</BackColor>
   <FontName>Arial</FontName><FontSize>10</FontSize><FontFlags>1</FontFlags>
   <Language>1033</Language></Cell>
  <Cell CellOrdinal="1"><Value xsi:type="xsd:int">5</Value><FmtValue>5.0</FmtValue>
   <FormatString>#,##0.0</FormatString></Cell>
  <Cell CellOrdinal="3"><Value xsi:type="xsd:string">n/a</Value><FmtValue>n/a</FmtValue></Cell>
  <Cell CellOrdinal="4"><Value><Error ErrorCode="3238658121" Description="Division by zero."/>
   </Value></Cell>
 </CellData>
</root></cxmla:return></cxmla:ExecuteResponse>)";

// The client asks DISCOVER_DATASOURCES on its own first, then sends the requested Discover
// carrying the DataSourceInfo that the first reply gave.
TEST(XmlaClient, DiscoverSendsRestrictionsAndEchoesTheDataSourceInfo)
{
    FakeXmlaServer server([](const FakeRequest &request) {
        if (request.requestType() == u"DISCOVER_DATASOURCES")
            return ok(dataSourcesReply(QStringLiteral("Fake"),
                                       QStringLiteral("Provider=Fake;Data Source=a&b")));
        // Row 0 has a null DESCRIPTION, which is left out of the XML, and row 1 has an empty one,
        // which is written as an empty element; the checks below tell the two apart.
        return ok(rowsetReply(
            {QStringLiteral("CATALOG_NAME"), QStringLiteral("CUBE_NAME"),
             QStringLiteral("DESCRIPTION")},
            {{QStringLiteral("T"), QStringLiteral("Sales"), QString()},
             {QStringLiteral("T"), QStringLiteral("Stock <old>"), QStringLiteral("")}}));
    });
    XmlaClient client(server.url());
    const Rowset cubes =
        client.discover(MdSchemaCubes, {{QStringLiteral("CATALOG_NAME"), QStringLiteral("T")}});

    // Two requests: the automatic DISCOVER_DATASOURCES, then MDSCHEMA_CUBES.
    ASSERT_EQ(server.requests().size(), 2);
    const FakeRequest &first = server.requests()[0];
    EXPECT_EQ(first.requestType(), u"DISCOVER_DATASOURCES");
    // The first request has no DataSourceInfo yet to send.
    EXPECT_TRUE(first.element(QStringLiteral("DataSourceInfo")).isNull());
    const FakeRequest &second = server.requests()[1];
    EXPECT_EQ(second.method, "POST");
    EXPECT_EQ(second.path, "/xmla");
    EXPECT_EQ(second.headers.value("soapaction"),
              "\"urn:schemas-microsoft-com:xml-analysis:Discover\"");
    EXPECT_TRUE(second.headers.value("content-type").startsWith("text/xml"));
    // The first attempt goes without an Authorization header, since no server has asked for one.
    EXPECT_FALSE(second.headers.contains("authorization"));
    EXPECT_EQ(second.requestType(), u"MDSCHEMA_CUBES");
    EXPECT_EQ(second.element(QStringLiteral("CATALOG_NAME")), u"T");
    EXPECT_EQ(second.element(QStringLiteral("DataSourceInfo")), u"Provider=Fake;Data Source=a&b");
    EXPECT_EQ(second.element(QStringLiteral("Format")), u"Tabular");
    EXPECT_EQ(client.dataSourceInfo(), u"Provider=Fake;Data Source=a&b");

    EXPECT_EQ(cubes.columns(),
              QStringList({QStringLiteral("CATALOG_NAME"), QStringLiteral("CUBE_NAME"),
                           QStringLiteral("DESCRIPTION")}));
    ASSERT_EQ(cubes.rowCount(), 2);
    // Lookup by column name ignores case: cube_name finds CUBE_NAME.
    EXPECT_EQ(cubes.value(1, u"cube_name"), u"Stock <old>");
    // Row 0's left-out value is null, while row 1's empty element reads as "" and is not null.
    EXPECT_TRUE(cubes.isNull(0, 2));
    EXPECT_FALSE(cubes.isNull(1, 2));
    EXPECT_EQ(cubes.value(1, 2), u"");

    // The data source is asked once per client.
    client.discover(DbSchemaCatalogs);
    EXPECT_EQ(server.requests().size(), 3);
}

// The rows arrive out of order and must come back sorted by DIMENSION_ORDINAL as a number: 0, 1,
// 2, 10. A text sort would put 10 before 2, so Store at the end shows the sort is numeric.
TEST(XmlaClient, DimensionsComeInOrdinalOrder)
{
    FakeXmlaServer server([](const FakeRequest &) {
        const QStringList columns{QStringLiteral("DIMENSION_NAME"),
                                  QStringLiteral("DIMENSION_ORDINAL"),
                                  QStringLiteral("DIMENSION_TYPE")};
        return ok(rowsetReply(columns, {{"Time", "2", "1"},
                                        {"Measures", "0", "2"},
                                        {"Store", "10", "3"},
                                        {"Product", "1", "3"}}));
    });
    XmlaClient client(server.url());
    // With the data source info set, the automatic DISCOVER_DATASOURCES is not sent, so the
    // handler sees only the Discover itself.
    client.setDataSourceInfo(QStringLiteral("Fake"));
    const Rowset dimensions = client.discover(MdSchemaDimensions);
    QStringList names;
    for (qsizetype row = 0; row < dimensions.rowCount(); ++row)
        names << dimensions.value(row, 0);
    EXPECT_EQ(names, QStringList({"Measures", "Product", "Time", "Store"}));
    // Whole rows move in the sort: Measures keeps its type 2.
    EXPECT_EQ(dimensions.value(0, u"DIMENSION_TYPE"), u"2");
}

TEST(XmlaClient, ExecuteSendsTheStatementAsTextAndReadsTheCellSet)
{
    FakeXmlaServer server([](const FakeRequest &) { return ok(soapEnvelope(executeBody)); });
    XmlaClient client(server.url());
    client.setDataSourceInfo(QStringLiteral("Fake"));
    // The statement holds ]]> and the characters <, & and ", which would end a CDATA section or
    // break unescaped XML; the checks below show it travels as escaped text and reads back
    // unchanged.
    const QString statement = QStringLiteral(
        "WITH MEMBER [Measures].[X]]]]>Y] AS '\"<a & b>\"' SELECT {} ON 0 FROM [Sales]");
    const CellSetData cells = client.execute(statement, QStringLiteral("T"));

    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest &request = server.requests()[0];
    EXPECT_EQ(request.headers.value("soapaction"),
              "\"urn:schemas-microsoft-com:xml-analysis:Execute\"");
    EXPECT_EQ(request.element(QStringLiteral("Statement")), statement);
    EXPECT_FALSE(request.body.contains("CDATA"));
    EXPECT_FALSE(request.body.contains("]]>"));
    EXPECT_EQ(request.element(QStringLiteral("Catalog")), u"T");
    EXPECT_EQ(request.element(QStringLiteral("DataSourceInfo")), u"Fake");
    EXPECT_EQ(request.element(QStringLiteral("Format")), u"Multidimensional");
    EXPECT_EQ(request.element(QStringLiteral("AxisFormat")), u"TupleFormat");

    // The slicer is kept apart from the axes, so two come back although the reply names three.
    ASSERT_EQ(cells.axes().size(), 2u);
    const Axis &columns = cells.axes()[0];
    EXPECT_EQ(columns.hierarchies, QStringList({"Measures"}));
    ASSERT_EQ(columns.tupleCount, 2);
    EXPECT_EQ(columns.member(1, 0).uniqueName, u"[Measures].[Price]");
    const Axis &rows = cells.axes()[1];
    EXPECT_EQ(rows.hierarchies, QStringList({"Product", "Time"}));
    ASSERT_EQ(rows.tupleCount, 3);
    // Tuple 1 of the rows, member 1 (Time); its caption's &amp; must come back decoded.
    const AxisMember &year = rows.member(1, 1);
    EXPECT_EQ(year.uniqueName, u"[Time].[2024]");
    EXPECT_EQ(year.caption, u"2024 & after");
    EXPECT_EQ(year.levelUniqueName, u"[Time].[Year]");
    EXPECT_EQ(year.levelNumber, 1);
    EXPECT_EQ(rows.member(2, 0).caption, u"Food");
    EXPECT_EQ(rows.member(2, 1).uniqueName, u"[Time].[2023]");
    EXPECT_EQ(cells.slicer().hierarchies, QStringList({"Store"}));
    ASSERT_EQ(cells.slicer().tupleCount, 1);
    EXPECT_EQ(cells.slicer().member(0, 0).caption, u"North");

    EXPECT_EQ(cells.cellProperties(),
              QStringList({"VALUE", "FORMATTED_VALUE", "FORMAT_STRING", "FORE_COLOR", "BACK_COLOR",
                           "FONT_NAME", "FONT_SIZE", "FONT_FLAGS"}));
    // LANGUAGE appears in a cell but is not declared in CellInfo, so it has no index.
    EXPECT_EQ(cells.cellPropertyIndex(u"LANGUAGE"), -1);
    // Six cells: 2 columns times 3 rows.
    EXPECT_EQ(cells.cellCount(), 6);
    // Row 1, column 0 is ordinal 2: axis 0 varies fastest.
    EXPECT_EQ(cells.ordinal({0, 1}), 2);
    // Row 3 does not exist on a 3-tuple axis, so the ordinal is -1.
    EXPECT_EQ(cells.ordinal({0, 3}), -1);

    EXPECT_EQ(cells.valueKind(0), CellValueKind::Double);
    EXPECT_EQ(cells.value(0).toDouble(), 1234.5);
    EXPECT_EQ(cells.valueType(0), u"xsd:double");
    EXPECT_EQ(cells.formattedValue(0), u"1,234.5");
    auto property = [&](qint64 ordinal, const char16_t *name) {
        return cells.property(ordinal, cells.cellPropertyIndex(name));
    };
    EXPECT_EQ(property(0, u"FORMAT_STRING").toString(), u"#,##0.0");
    // Colours, font size and font flags come back as 64-bit integers.
    EXPECT_EQ(property(0, u"FORE_COLOR"), QVariant(qlonglong(255)));
    EXPECT_EQ(property(0, u"BACK_COLOR"), QVariant(qlonglong(16777215)));
    EXPECT_EQ(property(0, u"FONT_NAME").toString(), u"Arial");
    EXPECT_EQ(property(0, u"FONT_SIZE"), QVariant(qlonglong(10)));
    EXPECT_EQ(property(0, u"FONT_FLAGS"), QVariant(qlonglong(1)));

    // An xsd:int value also becomes a qlonglong.
    EXPECT_EQ(cells.value(1), QVariant(qlonglong(5)));
    // The element name FormatString finds the same property as the declared name FORMAT_STRING.
    EXPECT_EQ(property(1, u"FormatString").toString(), u"#,##0.0");
    // Cell 1 sends no FORE_COLOR, so the property is invalid rather than 0.
    EXPECT_FALSE(property(1, u"FORE_COLOR").isValid());

    // Ordinals 2 and 5 have no Cell element; 5 is the last of the 6 cells, so a gap at the end
    // counts as well.
    for (qint64 missing : {2, 5}) {
        EXPECT_FALSE(cells.hasCell(missing));
        EXPECT_EQ(cells.valueKind(missing), CellValueKind::Empty);
        EXPECT_FALSE(cells.value(missing).isValid());
        EXPECT_EQ(cells.formattedValue(missing), u"");
    }
    EXPECT_EQ(cells.value(3).toString(), u"n/a");
    EXPECT_EQ(cells.valueKind(3), CellValueKind::String);
    // A string value is not an error, even one that reads "n/a".
    EXPECT_EQ(cells.error(3), u"");

    // The Error element inside Value makes the cell an error, and its description also serves as
    // the formatted value.
    EXPECT_EQ(cells.valueKind(4), CellValueKind::Error);
    EXPECT_EQ(cells.error(4), u"Division by zero.");
    EXPECT_EQ(cells.formattedValue(4), u"Division by zero.");
}

// A control character such as 0x01 cannot appear in XML 1.0, so the call must fail before anything
// goes on the wire.
TEST(XmlaClient, StatementWithACharacterXmlCannotCarryIsNotSent)
{
    FakeXmlaServer server([](const FakeRequest &) { return ok(soapEnvelope(executeBody)); });
    XmlaClient client(server.url());
    client.setDataSourceInfo(QStringLiteral("Fake"));
    const QString message =
        errorOf([&] { client.execute(QStringLiteral("SELECT \x01 FROM [Sales]"), QString()); });
    EXPECT_TRUE(message.contains(u"cannot carry")) << message.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

// One canned failure: the HTTP status and reason, the body, the parts the message must contain,
// and whether the client must throw ServerError rather than another platform::Error.
struct FailureCase
{
    const char *name;
    int status;
    QByteArray reason;
    QByteArray body;
    QStringList expected;
    bool serverError;
};

// A SOAP Fault whose detail holds its own error element with a desc; the &#39; references must
// come out as quotes in the message.
const QByteArray mondrianFault = soapEnvelope(R"(<SOAP-ENV:Fault>
  <faultcode>SOAP-ENV:Client.00HSBD01</faultcode>
  <faultstring>XMLA MDX parse failed</faultstring>
  <faultactor>Mondrian</faultactor>
  <detail><XA:error xmlns:XA="http://mondrian.sourceforge.net"><code>00HSBD01</code>
   <desc>Mondrian Error:MDX object &#39;[Product].[Nope]&#39; not found in cube &#39;Sales&#39;
   </desc>
  </XA:error></detail></SOAP-ENV:Fault>)");

// A Fault with an empty faultstring, whose text lies only in the Description attribute of an Error
// inside detail.
const QByteArray descriptionFault = soapEnvelope(R"(<soap:Fault
  xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">
  <faultcode>XMLAnalysisError.0xc10a0004</faultcode><faultstring/>
  <detail><Error ErrorCode="3238658052" Description="The 'Nope' cube does not exist."
   Source="Analysis Server" HelpFile=""/></detail></soap:Fault>)");

// Not a Fault but a response whose Messages block holds a Warning and an Error; only the Error's
// description is expected.
const QByteArray messagesError = soapEnvelope(R"(
  <ExecuteResponse xmlns="urn:schemas-microsoft-com:xml-analysis"><return>
  <root xmlns="urn:schemas-microsoft-com:xml-analysis:mddataset"><Exception/>
  <Messages><Warning Description="only a warning"/>
  <Error ErrorCode="3238658052" Description="Query (1, 8) Parser: syntax error near 'FROM'."/>
  </Messages></root></return></ExecuteResponse>)");

TEST(XmlaClient, FailuresSayWhatTheServerSaid)
{
    // The first four carry the server's own error in one of its forms. The rest are replies the
    // client cannot use: not XML, cut at 900 bytes, empty, XML with neither a result nor a fault,
    // and HTTP errors whose body is not SOAP.
    const QList<FailureCase> cases = {
        {"Mondrian's fault form",
         200,
         "OK",
         mondrianFault,
         {"XMLA MDX parse failed", "MDX object '[Product].[Nope]' not found in cube 'Sales'"},
         true},
        // clang-format off
        {"a fault sent with status 500", 500, "Internal Server Error", mondrianFault,
         {"MDX object '[Product].[Nope]' not found"}, true},
        {"the Description form", 500, "Internal Server Error", descriptionFault,
         {"The 'Nope' cube does not exist."}, true},
        {"a Messages/Error block", 200, "OK", messagesError,
         {"Query (1, 8) Parser: syntax error near 'FROM'."}, true},
        {"garbage", 200, "OK", "Service temporarily overloaded, try later",
         {"not XML", "Service temporarily overloaded"}, false},
        {"a truncated reply", 200, "OK", soapEnvelope(executeBody).left(900),
         {"not well-formed"}, false},
        // clang-format on
        {"an empty reply", 200, "OK", "", {"empty reply"}, false},
        {"XML without a result", 200, "OK", soapEnvelope("<Nothing/>"), {"neither a"}, false},
        // clang-format off
        {"HTTP 500", 500, "Internal Server Error", "", {"HTTP 500 Internal Server Error"},
         // clang-format on
         false},
        {"HTTP 404 with a page",
         404,
         "Not Found",
         "<html><body>Gone</body></html>",
         {"HTTP 404 Not Found", "127.0.0.1"},
         false},
    };
    // Each case gets its own server and client, so nothing carries over from one case to the next.
    for (const FailureCase &failure : cases) {
        SCOPED_TRACE(failure.name);
        FakeXmlaServer server([&](const FakeRequest &) {
            FakeReply reply;
            reply.status = failure.status;
            reply.reason = failure.reason;
            reply.body = failure.body;
            return reply;
        });
        XmlaClient client(server.url());
        client.setDataSourceInfo(QStringLiteral("Fake"));
        // Each reply is tried through both execute and discover, so both paths must report it the
        // same way.
        for (bool execute : {true, false}) {
            bool serverError = false;
            const QString message = errorOf(
                [&] {
                    if (execute)
                        client.execute(QStringLiteral("SELECT FROM [Sales]"), QString());
                    else
                        client.discover(MdSchemaCubes);
                },
                &serverError);
            for (const QString &expected : failure.expected)
                EXPECT_TRUE(message.contains(expected)) << message.toStdString();
            // Only an error the server itself stated counts as ServerError; a 500 with an empty
            // body does not.
            EXPECT_EQ(serverError, failure.serverError) << message.toStdString();
        }
    }
}

TEST(XmlaClient, ServerThatNeverAnswersTimesOut)
{
    FakeXmlaServer server([](const FakeRequest &) {
        FakeReply reply;
        reply.silent = true;
        return reply;
    });
    XmlaClient client(server.url());
    // The default timeout is 60000 ms.
    EXPECT_EQ(client.timeout(), 60000);
    // At 300 ms, the message must say 0.3 seconds.
    client.setTimeout(300);
    QElapsedTimer clock;
    clock.start();
    // The first call is the automatic DISCOVER_DATASOURCES: the timeout applies to it too.
    const QString message = errorOf([&] { client.discover(DbSchemaCatalogs); });
    // The 20 ms margin allows for coarse timers; the 5 s ceiling catches a timeout that was never
    // applied.
    EXPECT_GE(clock.elapsed(), 280);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(message.contains(u"did not answer within 0.3 seconds")) << message.toStdString();
    // Only the first request went out, because the call behind it never started.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(XmlaClient, ClosedPortIsConnectionRefused)
{
    quint16 port = 0;
    {
        // Binds a free port and releases it when probe leaves scope, so the client most likely
        // meets a closed port.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    XmlaClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/xmla").arg(port)));
    const QString message = errorOf([&] { client.discover(DbSchemaCatalogs); });
    EXPECT_TRUE(message.contains(u"Could not reach the XMLA server at http://127.0.0.1:"))
        << message.toStdString();
    // The system's own wording is matched without regard to case.
    EXPECT_TRUE(message.contains(u"refused", Qt::CaseInsensitive)) << message.toStdString();
}

// The server dies after part of its reply: the call ends in a message, and the client serves
// the next call as before.
TEST(XmlaClient, ServerKilledMidReplyIsReportedAndTheClientGoesOn)
{
    int calls = 0;
    FakeXmlaServer server([&](const FakeRequest &) {
        FakeReply reply = ok(soapEnvelope(executeBody));
        // Only the first reply is cut, after 600 body bytes, and ends with a reset; the second
        // goes out whole.
        if (++calls == 1)
            reply.killAfter = 600;
        return reply;
    });
    XmlaClient client(server.url());
    client.setDataSourceInfo(QStringLiteral("Fake"));
    const QString message =
        errorOf([&] { client.execute(QStringLiteral("SELECT FROM [Sales]"), QString()); });
    EXPECT_TRUE(message.contains(u"The connection to the XMLA server at http://127.0.0.1:"))
        << message.toStdString();
    EXPECT_TRUE(message.contains(u"broke off before the end of its reply"))
        << message.toStdString();
    // The same client must succeed after the reset.
    EXPECT_EQ(errorOf([&] { client.execute(QStringLiteral("SELECT FROM [Sales]"), QString()); }),
              QStringLiteral("(no error)"));
}

// Hostile servers: each call ends within its bound with a message naming the server and the
// bound, the reply is never held past the size limit, and the client serves the next call.
TEST(XmlaClient, HostileRepliesEndWithinTheirBounds)
{
    // A named way of spoiling the sound reply, and the part of the message it must produce.
    struct Case
    {
        const char *name;
        std::function<void(FakeReply &)> hostile;
        const char *expected;
    };
    const QByteArray body = soapEnvelope(executeBody);
    // The cases: endless filler with no length; a length of ten gigabytes announced; a byte every
    // 20 ms, with or without filler after it; a stop after 300 bytes; a length 1000 bytes past the
    // body, with the connection closed or held open; and a length of half the body.
    const Case cases[] = {
        {"endless reply",
         [](FakeReply &r) {
             r.endless = true;
             r.contentLength = -2;
             r.endlessLimit = 64 * 1024 * 1024; // far past the client's bound of 1 MB
         },
         "sent a reply larger than the limit of 1 MB"},
        {"announced as too large", [](FakeReply &r) { r.contentLength = 10'000'000'000; },
         "sent a reply larger than the limit of 1 MB"},
        {"drip", [](FakeReply &r) { r.dripMs = 20; }, "stalled in its reply: only "},
        {"endless drip",
         [](FakeReply &r) {
             r.dripMs = 20;
             r.endless = true;
         },
         "stalled in its reply: only "},
        {"stall", [](FakeReply &r) { r.stallAfter = 300; }, "stalled in its reply: only 300 bytes"},
        {"longer than the body, then closed",
         [&](FakeReply &r) { r.contentLength = body.size() + 1000; },
         "broke off before the end of its reply"},
        {"longer than the body, held open",
         [&](FakeReply &r) {
             r.contentLength = body.size() + 1000;
             r.stallAfter = body.size();
         },
         "stalled in its reply"},
        {"shorter than the body", [&](FakeReply &r) { r.contentLength = body.size() / 2; },
         "not well-formed XML"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The handler reads hostile by reference, so clearing it below makes the next reply plain.
        bool hostile = true;
        FakeXmlaServer server([&](const FakeRequest &) {
            FakeReply reply = ok(body);
            if (hostile)
                c.hostile(reply);
            return reply;
        });
        XmlaClient client(server.url());
        client.setDataSourceInfo(QStringLiteral("Fake"));
        // A 1 MB reply limit and a 400 ms stall timeout keep each case short.
        client.setMaximumReply(1024 * 1024);
        client.setStallTimeout(400);
        QElapsedTimer clock;
        clock.start();
        const QString message =
            errorOf([&] { client.execute(QStringLiteral("SELECT FROM [Sales]"), QString()); });
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(message.contains(c.expected)) << message.toStdString();
        // Messages about bad XML come from parsing and need not name the server; all the others
        // must name it.
        if (!QByteArray(c.expected).contains("XML")) {
            EXPECT_TRUE(message.contains(server.url().toString())) << message.toStdString();
        }
        // The client stopped taking the reply at the bound.
        EXPECT_LT(server.bytesSent(), 16 * 1024 * 1024);
        // The follow-up call on the same client must go through unharmed.
        hostile = false;
        EXPECT_EQ(
            errorOf([&] { client.execute(QStringLiteral("SELECT FROM [Sales]"), QString()); }),
            QStringLiteral("(no error)"));
    }
}

#ifdef PELMORA_MDX_TOOL
// The tool against a server that answers its statement without end: it ends with the message,
// in the form its output has, instead of running out of memory.
TEST(XmlaClient, PelmoraMdxEndsAnEndlessReplyWithTheMessage)
{
    // Canned rows answer DISCOVER_DATASOURCES and DBSCHEMA_CATALOGS; any other request gets
    // endless filler with no Content-Length and no endlessLimit.
    FakeXmlaServer server([](const FakeRequest &request) {
        const QString type = request.requestType();
        if (type == u"DISCOVER_DATASOURCES")
            return ok(dataSourcesReply(QStringLiteral("Fake"), QStringLiteral("Provider=Fake")));
        if (type == u"DBSCHEMA_CATALOGS")
            return ok(rowsetReply({QStringLiteral("CATALOG_NAME")}, {{"FoodMart"}}));
        FakeReply reply;
        reply.endless = true;
        reply.contentLength = -2;
        return reply;
    });
    const QString limit = QStringLiteral("sent a reply larger than the limit of 1 MB");
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "table");
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The tool's reply limit is set through the environment, in megabytes.
        environment.insert(QStringLiteral("PELMORA_XMLA_MAX_REPLY_MB"), QStringLiteral("1"));
        tool.setProcessEnvironment(environment);
        QStringList arguments{server.url().toString(), QStringLiteral("SELECT FROM [Sales]")};
        if (json)
            arguments.prepend(QStringLiteral("--json"));
        // The server runs on this thread: the wait lets it serve.
        QEventLoop loop;
        QObject::connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
        // The loop ends when the tool finishes, or after 30 s at most; the state check below tells
        // the two apart.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        tool.start(QStringLiteral(PELMORA_MDX_TOOL), arguments);
        ASSERT_TRUE(tool.waitForStarted());
        loop.exec();
        ASSERT_EQ(tool.state(), QProcess::NotRunning);
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        // A normal exit with code 1: the tool reported the error instead of crashing.
        EXPECT_EQ(tool.exitCode(), 1);
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        // With --json the error goes to standard output as an object; otherwise it goes to
        // standard error behind the tool's name.
        const QString text = json ? out : err;
        EXPECT_TRUE(text.startsWith(json ? "{\"error\": \"The XMLA server at "
                                         : "pelmora-mdx: The XMLA server at "))
            << text.toStdString();
        EXPECT_TRUE(text.contains(limit)) << text.toStdString();
    }
}
#endif

TEST(XmlaClient, BoundsHaveDefaultsAndTheReplyLimitComesFromTheEnvironment)
{
    XmlaClient client(QUrl(QStringLiteral("http://127.0.0.1:1/xmla")));
    // Defaults: a 512 MiB reply limit, a 30 s stall timeout and a stall minimum of 1024.
    EXPECT_EQ(client.maximumReply(), 512LL * 1024 * 1024);
    EXPECT_EQ(client.stallTimeout(), 30000);
    EXPECT_EQ(client.stallMinimum(), 1024);
    // The variable is read in megabytes, so 2048 gives 2048 MiB; 0 and text that is not a number
    // fall back to the 512 MiB default.
    const struct
    {
        const char *value;
        qint64 bytes;
    } cases[] = {{"2048", 2048LL * 1024 * 1024},
                 {"1", 1024 * 1024},
                 {"0", 512LL * 1024 * 1024},
                 {"lots", 512LL * 1024 * 1024}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // Each case builds a new client while the guard is in scope, so the value is read at
        // construction.
        EnvironmentGuard limit("PELMORA_XMLA_MAX_REPLY_MB", c.value);
        EXPECT_EQ(XmlaClient(QUrl(QStringLiteral("http://127.0.0.1:1/xmla"))).maximumReply(),
                  c.bytes);
    }
}

TEST(XmlaClient, CallKeepsTheEventLoopRunning)
{
    FakeXmlaServer server([](const FakeRequest &) {
        FakeReply reply = ok(rowsetReply({QStringLiteral("CATALOG_NAME")}, {{"T"}}));
        // The reply waits 300 ms, so the 50 ms timer set before the call can only fire if the call
        // runs the event loop while it waits.
        reply.delayMs = 300;
        return reply;
    });
    XmlaClient client(server.url());
    client.setDataSourceInfo(QStringLiteral("Fake"));
    bool timerRan = false;
    QTimer::singleShot(50, [&] { timerRan = true; });
    EXPECT_EQ(client.discover(DbSchemaCatalogs).rowCount(), 1);
    EXPECT_TRUE(timerRan);
}

class XmlaAuthentication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_netrc = m_dir.filePath(QStringLiteral("netrc"));
        QFile file(m_netrc);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("machine olap.example.com login bob password other\n"
                   "machine 127.0.0.1\n  login alice\n  password \"s3cr3t Pw\"\n");
        file.close();
        // Emplaced only after the file is written and closed.
        m_guard.emplace("NETRC", m_netrc.toLocal8Bit());
    }

    static FakeReply unauthorized()
    {
        FakeReply reply;
        reply.status = 401;
        reply.reason = "Unauthorized";
        reply.headers = {{"WWW-Authenticate", "Basic realm=\"olap\""}};
        reply.body = "<html>401</html>";
        return reply;
    }

    static QByteArray expectedAuthorization()
    {
        return "Basic " + QByteArray("alice:s3cr3t Pw").toBase64();
    }

    QTemporaryDir m_dir;
    QString m_netrc;
    std::optional<EnvironmentGuard> m_guard;
};

TEST_F(XmlaAuthentication, UnauthorizedIsRetriedOnceWithTheNetrcEntry)
{
    FakeXmlaServer server([](const FakeRequest &request) {
        // Anything but this exact header gets a 401, no header included.
        if (request.headers.value("authorization") != expectedAuthorization())
            return unauthorized();
        return ok(rowsetReply({QStringLiteral("CATALOG_NAME")}, {{"T"}}));
    });
    XmlaClient client(server.url());
    client.setDataSourceInfo(QStringLiteral("Fake"));
    EXPECT_EQ(client.discover(DbSchemaCatalogs).value(0, 0), u"T");
    // Two requests: the first without credentials, the retry with them.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests()[0].headers.contains("authorization"));
    EXPECT_EQ(server.requests()[1].headers.value("authorization"), expectedAuthorization());

    // Accepted credentials are kept: the next call does not start with a 401.
    client.discover(DbSchemaCatalogs);
    // The third request carries the credentials from the start.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[2].headers.value("authorization"), expectedAuthorization());
}

TEST_F(XmlaAuthentication, RefusedCredentialsAreNeverShown)
{
    // Every request is refused, so the retry with credentials fails too.
    FakeXmlaServer server([](const FakeRequest &) { return unauthorized(); });
    XmlaClient client(server.url());
    client.setDataSourceInfo(QStringLiteral("Fake"));
    const QString message = errorOf([&] { client.discover(DbSchemaCatalogs); });
    EXPECT_TRUE(message.contains(u"did not accept")) << message.toStdString();
    // The message names the netrc file the credentials came from.
    EXPECT_TRUE(message.contains(m_netrc)) << message.toStdString();
    EXPECT_FALSE(message.contains(u"s3cr3t")) << message.toStdString();
    // The credentials must not appear in Base64 form either.
    EXPECT_FALSE(message.contains(QString::fromLatin1(QByteArray("alice:s3cr3t Pw").toBase64())));
    // Only one retry: two requests in all.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(XmlaAuthentication, HostWithoutAnEntryIsReported)
{
    // Truncating leaves only an entry for another host.
    QFile file(m_netrc);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("machine olap.example.com login bob password other\n");
    file.close();
    FakeXmlaServer server([](const FakeRequest &) { return unauthorized(); });
    XmlaClient client(server.url());
    client.setDataSourceInfo(QStringLiteral("Fake"));
    const QString message = errorOf([&] { client.discover(DbSchemaCatalogs); });
    EXPECT_TRUE(message.contains(u"holds none for the host 127.0.0.1")) << message.toStdString();
    EXPECT_TRUE(message.contains(m_netrc)) << message.toStdString();
    // With no entry there is nothing to retry with, so only one request goes out.
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace

namespace {

// Replies that break the rules of HTTP or of their encoding: each says what is wrong with the
// reply and names the server, and the client serves the next call.
TEST(XmlaClient, MalformedRepliesSaySoAndNameTheServer)
{
    const QByteArray body = soapEnvelope(executeBody);
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n";
    // A chunked reply built from the given chunk text, with no Content-Length.
    auto chunked = [&](const QByteArray &chunks) {
        return head + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunks;
    };
    // A well-formed chunk: its size in hex, CRLF, the data, CRLF; no zero-size last chunk follows
    // it.
    const QByteArray firstChunk = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n";
    QByteArray badUtf8 = body;
    // Bytes that do not form UTF-8 go inside a caption, and the XML is otherwise left intact.
    badUtf8.replace("Drink", "Dr\xff\xfek");
    // expected is a regular expression; the | alternatives cover cases whose outcome depends on
    // timing.
    const struct
    {
        const char *name;
        QByteArray raw;
        const char *expected;
    } cases[] = {
        {"chunk size past any length", chunked("fffffffffffffff0\r\n" + body), "malformed"},
        // Qt waits on such a chunk as for one yet to come, unless the server's close reaches
        // it first (on a loaded machine it may).
        {"negative chunk size", chunked("-5\r\n" + body), "stalled in its reply|broke off"},
        {"chunk size that is no number", chunked("zz\r\n" + body), "malformed"},
        // Qt sees the close as a break or as the end of the body, which is then cut short.
        {"chunks that stop before the last", chunked(firstChunk.left(firstChunk.size() / 2)),
         "broke off|not well-formed XML"},
        {"compressed body that does not inflate",
         head + "Content-Encoding: gzip\r\nContent-Length: 64\r\nConnection: close\r\n\r\n"
             + QByteArray(64, 'x'),
         "malformed"},
        {"bytes that are not UTF-8",
         head + "Content-Length: " + QByteArray::number(badUtf8.size()) + "\r\n\r\n" + badUtf8,
         "cannot be read"},
        {"body cut short by its length",
         head + "Content-Length: 400\r\nConnection: close\r\n\r\n" + body.left(400),
         "not well-formed XML"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool hostile = true;
        FakeXmlaServer server([&](const FakeRequest &) {
            FakeReply reply = ok(body);
            if (hostile)
                reply.raw = c.raw;
            return reply;
        });
        XmlaClient client(server.url());
        client.setDataSourceInfo(QStringLiteral("Fake"));
        // The 500 ms stall timeout bounds the cases where the client waits for a chunk that never
        // comes.
        client.setStallTimeout(500);
        const QString message =
            errorOf([&] { client.execute(QStringLiteral("SELECT FROM [Sales]"), QString()); });
        EXPECT_TRUE(message.contains(QRegularExpression(QString::fromLatin1(c.expected))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(server.url().toString())) << message.toStdString();
        // None of these may be mistaken for an empty reply.
        EXPECT_FALSE(message.contains(u"empty reply")) << message.toStdString();
        hostile = false;
        EXPECT_EQ(
            errorOf([&] { client.execute(QStringLiteral("SELECT FROM [Sales]"), QString()); }),
            QStringLiteral("(no error)"));
    }
}

// A result past the cell limit is refused once its axes are read, naming the count and the
// limit (the reply itself is sound); one at the limit is read.
TEST(XmlaClient, ResultPastTheCellLimitIsRefused)
{
    FakeXmlaServer server([](const FakeRequest &) { return ok(soapEnvelope(executeBody)); });
    XmlaClient client(server.url());
    client.setDataSourceInfo(QStringLiteral("Fake"));
    const QString message =
        errorOf([&] { client.execute(QStringLiteral("SELECT FROM [Sales]"), QString(), 5); });
    EXPECT_TRUE(message.startsWith(u"The result has 6 cells, more than the 5"))
        << message.toStdString();
    // At exactly 6 the result is read, so the limit itself is allowed.
    EXPECT_EQ(client.execute(QStringLiteral("SELECT FROM [Sales]"), QString(), 6).cellCount(), 6);
}

// Netrc credentials go only to the origin they are kept for. The first server asks for them,
// and sends the retry that carries them on with a redirect; a redirect elsewhere goes without
// them, one on the same origin with them.
class XmlaRedirects : public ::testing::Test
{
protected:
    // HOME points at a temporary directory holding .netrc, and NETRC has a guard of its own as
    // well.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        QFile file(m_home.filePath(QStringLiteral(".netrc")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("machine 127.0.0.1 login alice password s3cret\n");
        file.close();
        m_homeGuard.emplace("HOME", m_home.path().toLocal8Bit());
        m_netrcGuard.emplace("NETRC", QByteArray());
    }

    QTemporaryDir m_home;
    std::optional<EnvironmentGuard> m_homeGuard;
    std::optional<EnvironmentGuard> m_netrcGuard;
};

TEST_F(XmlaRedirects, CredentialsStayWithTheirOrigin)
{
    const QByteArray credentials = "Basic " + QByteArray("alice:s3cret").toBase64();
    const QByteArray rows = rowsetReply({QStringLiteral("CATALOG_NAME")}, {{"T"}});
    struct Case
    {
        const char *name;
        // Where the first server sends the request on, from the second server's address.
        std::function<QByteArray(const QUrl &second, const QUrl &first)> location;
        std::function<FakeReply()> secondReply;
        bool secondSeesCredentials;
        QStringList expected; // parts of the message; empty: the call succeeds
    };
    auto okRows = [&] { return ok(rows); };
    // A 401 with a Basic challenge and no body.
    auto unauthorized = [] {
        FakeReply reply;
        reply.status = 401;
        reply.reason = "Unauthorized";
        reply.headers = {{"WWW-Authenticate", "Basic realm=\"olap\""}};
        return reply;
    };
    // The second server's address with its host written as localhost, a different host name from
    // 127.0.0.1.
    auto localhost = [](const QUrl &url, const QUrl &) {
        QUrl other = url;
        other.setHost(QStringLiteral("localhost"));
        return other.toEncoded();
    };
    // The first four redirects succeed. The last three fail: a second server that asks for a
    // password, one whose reply stalls after 10 bytes, and a file address.
    const Case cases[] = {
        {"another host", localhost, okRows, false, {}},
        {"another port", [](const QUrl &second, const QUrl &) { return second.toEncoded(); },
         okRows, false, {}},
        {"the same origin, another path",
         [](const QUrl &, const QUrl &first) {
             // Same scheme, host and port as the first server, which answers /other itself.
             return first.resolved(QUrl(QStringLiteral("/other"))).toEncoded();
         },
         okRows, true, {}},
        {"a relative address on the same origin",
         [](const QUrl &, const QUrl &) { return QByteArray("/other"); }, okRows, true, {}},
        {"another port that asks for a password",
         [](const QUrl &second, const QUrl &) { return second.toEncoded(); }, unauthorized, false,
         {"asks for a user name and password", "credentials go only to"}},
        {"another port whose reply stalls",
         [](const QUrl &second, const QUrl &) { return second.toEncoded(); },
         [&] {
             FakeReply reply = ok(rows);
             reply.stallAfter = 10;
             return reply;
         },
         false, {"stalled in its reply"}},
        {"a file", [](const QUrl &, const QUrl &) { return QByteArray("file:///etc/passwd"); },
         okRows, false, {"file:///etc/passwd", "not an http or https address"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> secondSaw;
        // Records each request's Authorization header, empty when there is none.
        FakeXmlaServer second([&](const FakeRequest &request) {
            secondSaw << request.headers.value("authorization");
            return c.secondReply();
        });
        // The optional lets the server be built in place while its handler reads
        // firstServer->url() for the Location; the handler only runs once the server exists.
        std::optional<FakeXmlaServer> firstServer;
        firstServer.emplace([&](const FakeRequest &request) {
            const QByteArray authorization = request.headers.value("authorization");
            // /other is answered with rows at once, with or without credentials.
            if (request.path == "/other")
                return okRows();
            // The first request gets a 401; only the retry carrying the netrc credentials is
            // redirected.
            if (authorization != credentials)
                return unauthorized();
            FakeReply reply;
            // 307 keeps the method and body of the POST on the redirect.
            reply.status = 307;
            reply.reason = "Temporary Redirect";
            reply.headers = {{"Location", c.location(second.url(), firstServer->url())}};
            return reply;
        });
        FakeXmlaServer &first = *firstServer;
        XmlaClient client(first.url());
        client.setDataSourceInfo(QStringLiteral("Fake"));
        client.setStallTimeout(400);
        const QString message = errorOf([&] { client.discover(DbSchemaCatalogs); });
        if (c.expected.isEmpty()) {
            EXPECT_EQ(message, QStringLiteral("(no error)"));
        } else {
            for (const QString &part : c.expected)
                EXPECT_TRUE(message.contains(part)) << message.toStdString();
        }
        // The message names the server that was asked last, and the first one.
        if (!secondSaw.isEmpty() && !c.expected.isEmpty()) {
            EXPECT_TRUE(message.contains(QStringLiteral(":%1/xmla").arg(second.url().port())))
                << message.toStdString();
        }
        EXPECT_TRUE(c.expected.isEmpty() || message.contains(first.url().toString())
                    || message.contains(second.url().toString()))
            << message.toStdString();
        // Each request the second server saw must carry credentials exactly when the case says so.
        for (const QByteArray &seen : secondSaw)
            EXPECT_EQ(seen.isEmpty(), !c.secondSeesCredentials) << seen.toStdString();
        bool sawOther = false;
        for (const FakeRequest &request : first.requests())
            sawOther = sawOther || request.path == "/other";
        // A same-origin redirect must reach /other on the first server, and the last request there
        // must carry credentials.
        if (c.secondSeesCredentials) {
            ASSERT_TRUE(sawOther);
            EXPECT_EQ(first.requests().last().headers.value("authorization"), credentials);
        } else if (QByteArray(c.name).startsWith("another")) {
            EXPECT_FALSE(secondSaw.isEmpty());
        }
    }
}

} // namespace
