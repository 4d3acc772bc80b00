// The object model over a loopback server answering a small canned catalog: how the schema
// rowsets become catalogs, cubes, dimensions, hierarchies and levels, which requests members
// cost and when they are cached, catalog binding, and the cache's life with the connection.
#include "FakeXmlaServer.h"
#include "QtPrinters.h"

#include "platform/olap/Catalog.h"
#include "platform/olap/Cellset.h"
#include "platform/olap/Connection.h"
#include "platform/olap/xmla/XmlaProvider.h"
#include "platform/runtime/Error.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

#include <iostream>

#include <sys/resource.h>

using namespace platform::olap;
using namespace xmlatest;

namespace {

// Runs the OLAP object model (Connection, Catalog, CubeDef, Hierarchy, Member, Cellset) against
// FakeXmlaServer instances that hand each parsed request to a reply function, mostly answer below.
// The fixture opens a Connection on the loopback server and attaches a Catalog to it in SetUp. The
// tests then walk the model and read back the requests the server recorded, in order, to check
// both the values built and how many requests each step cost. description turns a thrown
// platform::Error into its text, or "(no error)", so failures are compared as strings.
QString description(const std::function<void()> &call)
{
    try {
        call();
    } catch (const platform::Error &error) {
        return error.description();
    }
    return QStringLiteral("(no error)");
}

// One row of the fake MDSCHEMA_MEMBERS table; cardinality is only what the row reports as
// CHILDREN_CARDINALITY, and it need not match the number of rows whose parent is this member.
struct FakeMember
{
    QString uniqueName;
    QString name;
    QString hierarchy;
    QString level;
    int levelNumber;
    QString parent; // null for a top member
    int cardinality;
};

// Product has an All level, families and products; Food's count is reported as 0 and Drink's
// as an estimate of 5 (it has two children). The measures are only in MDSCHEMA_MEASURES.
const QList<FakeMember> members = {
    {"[Product].[All Products]", "All Products", "[Product]", "[Product].[(All)]", 0, {}, 2},
    {"[Product].[Drink]", "Drink", "[Product]", "[Product].[Family]", 1, "[Product].[All Products]",
     5},
    {"[Product].[Food]", "Food", "[Product]", "[Product].[Family]", 1, "[Product].[All Products]",
     0},
    {"[Product].[Drink].[Beer]", "Beer", "[Product]", "[Product].[Name]", 2, "[Product].[Drink]",
     0},
    {"[Product].[Drink].[Wine]", "Wine", "[Product]", "[Product].[Name]", 2, "[Product].[Drink]",
     0},
    {"[Store].[All Stores]", "All Stores", "[Store]", "[Store].[(All)]", 0, {}, 0},
};

// Wraps a body into a FakeReply and leaves its other fields at FakeReply's defaults.
FakeReply reply(const QByteArray &body)
{
    FakeReply r;
    r.body = body;
    return r;
}

// Rows of the schema rowsets for one catalog; a Beta catalog holds only a Budget cube.
FakeReply answer(const FakeRequest &request)
{
    // Every branch below keys on the request type; a type with no branch falls through to the
    // fault at the end.
    const QString type = request.requestType();
    // The CATALOG_NAME restriction only changes the cubes, dimensions and Beta's rowsets; the
    // catalog and data-source answers are the same whichever catalog is named.
    const bool beta = request.element(QStringLiteral("CATALOG_NAME")) == u"Beta";
    if (type == u"DISCOVER_DATASOURCES")
        return reply(dataSourcesReply(QStringLiteral("Fake"), QStringLiteral("Provider=Fake")));
    if (type == u"DBSCHEMA_CATALOGS")
        return reply(rowsetReply({"CATALOG_NAME"}, {{"Alpha"}, {"Beta"}}));
    if (type == u"MDSCHEMA_CUBES") {
        return reply(beta ? rowsetReply({"CATALOG_NAME", "CUBE_NAME"}, {{"Beta", "Budget"}})
                          : rowsetReply({"CATALOG_NAME", "CUBE_NAME"}, {{"Alpha", "Sales"}}));
    }
    // Column names that every MDSCHEMA rowset after the cubes starts with, so each row carries its
    // catalog and cube.
    const QStringList scope{"CATALOG_NAME", "CUBE_NAME"};
    if (type == u"MDSCHEMA_DIMENSIONS") {
        if (beta) {
            return reply(rowsetReply(scope + QStringList{"DIMENSION_NAME", "DIMENSION_UNIQUE_NAME"},
                                     {{"Beta", "Budget", "Measures", "[Measures]"}}));
        }
        // Sent out of order; DIMENSION_TYPE 8 (products), 17 (geography) and 0 (unknown)
        // are all "other" in the object model. A dimension of another catalog is left out.
        return reply(rowsetReply(
            scope
                + QStringList{"DIMENSION_NAME", "DIMENSION_UNIQUE_NAME", "DIMENSION_ORDINAL",
                              "DIMENSION_TYPE", "DEFAULT_HIERARCHY"},
            {{"Alpha", "Sales", "Store", "[Store]", "3", "17", "[Store]"},
             {"Alpha", "Sales", "Time", "[Time]", "1", "1", "[Time]"},
             {"Gamma", "Sales", "Stray", "[Stray]", "6", "3", "[Stray]"},
             {"Alpha", "Sales", "Measures", "[Measures]", "0", "2", "[Measures]"},
             {"Alpha", "Sales", "Scenario", "[Scenario]", "4", "0", "[Scenario]"},
             {"Alpha", "Sales", "Product", "[Product]", "2", "8", "[Product]"}}));
    }
    if (type == u"MDSCHEMA_HIERARCHIES") {
        // Time's default hierarchy is its second by ordinal.
        return reply(
            rowsetReply(scope
                            + QStringList{"DIMENSION_UNIQUE_NAME", "HIERARCHY_NAME",
                                          "HIERARCHY_UNIQUE_NAME", "HIERARCHY_ORDINAL"},
                        {{"Alpha", "Sales", "[Time]", "Time", "[Time]", "2"},
                         {"Alpha", "Sales", "[Time]", "Weekly", "[Time.Weekly]", "1"},
                         {"Alpha", "Sales", "[Measures]", "Measures", "[Measures]", "0"},
                         {"Alpha", "Sales", "[Product]", "Product", "[Product]", "3"},
                         {"Alpha", "Sales", "[Store]", "Store", "[Store]", "4"},
                         {"Alpha", "Sales", "[Scenario]", "Scenario", "[Scenario]", "5"}}));
    }
    if (type == u"MDSCHEMA_LEVELS") {
        return reply(rowsetReply(
            scope
                + QStringList{"HIERARCHY_UNIQUE_NAME", "LEVEL_NAME", "LEVEL_UNIQUE_NAME",
                              "LEVEL_NUMBER"},
            {{"Alpha", "Sales", "[Product]", "Name", "[Product].[Name]", "2"},
             {"Alpha", "Sales", "[Product]", "(All)", "[Product].[(All)]", "0"},
             {"Alpha", "Sales", "[Product]", "Family", "[Product].[Family]", "1"},
             {"Alpha", "Sales", "[Measures]", "MeasuresLevel", "[Measures].[MeasuresLevel]", "0"},
             {"Alpha", "Sales", "[Store]", "(All)", "[Store].[(All)]", "0"},
             {"Alpha", "Sales", "[Time]", "Year", "[Time].[Year]", "0"},
             {"Alpha", "Sales", "[Time.Weekly]", "Week", "[Time.Weekly].[Week]", "0"}}));
    }
    if (type == u"MDSCHEMA_MEASURES") {
        return reply(
            rowsetReply(scope
                            + QStringList{"MEASURE_NAME", "MEASURE_UNIQUE_NAME", "MEASURE_CAPTION",
                                          "MEASURE_IS_VISIBLE"},
                        {{"Alpha", "Sales", "Units", "[Measures].[Units]", "Units sold", "true"},
                         {"Alpha", "Sales", "Hidden", "[Measures].[Hidden]", "Hidden", "false"},
                         {"Alpha", "Sales", "Price", "[Measures].[Price]", QString(), QString()}}));
    }
    // Serves three kinds of lookup from the members table: all members of a level, the children of
    // a member, or a single member by unique name.
    if (type == u"MDSCHEMA_MEMBERS") {
        const QString level = request.element(QStringLiteral("LEVEL_UNIQUE_NAME"));
        const QString unique = request.element(QStringLiteral("MEMBER_UNIQUE_NAME"));
        // Only a TREE_OP of exactly "1" selects children here; any other value, like no TREE_OP at
        // all, falls to the lookup by name.
        const bool children = request.element(QStringLiteral("TREE_OP")) == u"1";
        QList<QStringList> rows;
        // Rows come back in table order, so a request for [Product].[Family] returns Drink then
        // Food, and one for the children of [Product].[Drink] returns Beer then Wine. No row has a
        // Measures level, so a request for a Measures level returns no rows.
        for (const FakeMember &m : members) {
            // Names are compared without case, as servers do.
            const bool match = !level.isNull() ? m.level == level
                               : children      ? m.parent.compare(unique, Qt::CaseInsensitive) == 0
                                          : m.uniqueName.compare(unique, Qt::CaseInsensitive) == 0;
            if (match) {
                // The caption is the name in upper case, which is why the tests expect captions
                // such as "DRINK" and "ALL STORES"; the values follow the column order of the
                // header below.
                rows.append({"Alpha", "Sales", m.uniqueName, m.name, m.name.toUpper(), m.hierarchy,
                             m.level, QString::number(m.levelNumber), m.parent,
                             QString::number(m.cardinality)});
            }
        }
        return reply(rowsetReply(scope
                                     + QStringList{"MEMBER_UNIQUE_NAME", "MEMBER_NAME",
                                                   "MEMBER_CAPTION", "HIERARCHY_UNIQUE_NAME",
                                                   "LEVEL_UNIQUE_NAME", "LEVEL_NUMBER",
                                                   "PARENT_UNIQUE_NAME", "CHILDREN_CARDINALITY"},
                                 rows));
    }
    // Whatever the statement or catalog, Execute gets the same one-axis result: a single tuple
    // holding [Product].[Drink] and cell 0 with value 12.5 and formatted value "12.50".
    if (type == u"Execute") {
        return reply(soapEnvelope(
            "<ExecuteResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
            "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:mddataset\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><OlapInfo><AxesInfo>"
            "<AxisInfo name=\"Axis0\"><HierarchyInfo name=\"Product\"/></AxisInfo></AxesInfo>"
            "<CellInfo><Value name=\"VALUE\"/><FmtValue name=\"FORMATTED_VALUE\"/></CellInfo>"
            "</OlapInfo><Axes><Axis name=\"Axis0\"><Tuples><Tuple><Member Hierarchy=\"Product\">"
            "<UName>[Product].[Drink]</UName><Caption>Drink</Caption>"
            "<LName>[Product].[Family]</LName><LNum>1</LNum></Member></Tuple></Tuples></Axis>"
            "</Axes><CellData><Cell CellOrdinal=\"0\"><Value xsi:type=\"xsd:double\">12.5"
            "</Value><FmtValue>12.50</FmtValue></Cell></CellData></root></return>"
            "</ExecuteResponse>"));
    }
    // Any request the answers above do not cover gets an HTTP 500 SOAP fault, so a stray request
    // shows up as an error in the test rather than an empty rowset.
    FakeReply fault;
    fault.status = 500;
    fault.body = soapEnvelope("<SOAP-ENV:Fault><faultcode>x</faultcode><faultstring>x"
                              "</faultstring><detail><Error Description=\"unexpected request\"/>"
                              "</detail></SOAP-ENV:Fault>");
    return fault;
}

class XmlaProviderTest : public ::testing::Test
{
protected:
    // Every test starts with the connection open and the catalog attached to it; nothing is bound
    // by name, so the catalog takes the first one the server lists.
    void SetUp() override
    {
        connection.open(connectionString());
        catalog.setActiveConnection(connection);
    }

    QString connectionString() const
    {
        // The data source is the fake server's full URL.
        return QStringLiteral("Data source=%1;Provider=MSOLAP").arg(server.url().toString());
    }

    // The MDSCHEMA_MEMBERS requests so far, each as "LEVEL", "NAME" or "CHILDREN" and its name.
    QStringList memberRequests() const
    {
        // Reads every request recorded since the server started, so the list only grows during a
        // test; tests compare it whole or by its size before and after a step.
        QStringList out;
        for (const FakeRequest &request : server.requests()) {
            if (request.requestType() != u"MDSCHEMA_MEMBERS")
                continue;
            const QString level = request.element(QStringLiteral("LEVEL_UNIQUE_NAME"));
            const QString name = request.element(QStringLiteral("MEMBER_UNIQUE_NAME"));
            if (!level.isNull())
                out << QStringLiteral("LEVEL ") + level;
            else if (!request.element(QStringLiteral("TREE_OP")).isNull())
                out << QStringLiteral("CHILDREN ") + name;
            else
                out << QStringLiteral("NAME ") + name;
        }
        return out;
    }

    // Walks from the top on each call, using the object model's dimension order: Measures 0, Time
    // 1, Product 2, Store 3, Scenario 4. Index 0 is the dimension's default hierarchy.
    Hierarchy hierarchy(int dimension, int index = 0) const
    {
        return catalog.cubeDefs().item(0).dimensions().item(dimension).hierarchies().item(index);
    }

    // Declared first, so the server is built before the connection and catalog and, by C++ member
    // order, destroyed after them.
    FakeXmlaServer server{answer};
    Connection connection;
    Catalog catalog;
};

TEST_F(XmlaProviderTest, BuildsTheCatalogFromTheSchemaRowsets)
{
    // The catalogs rowset is walked like a recordset, with eof and moveNext.
    Recordset catalogs = connection.openSchema(Connection::SchemaCatalogs);
    QStringList names;
    for (; !catalogs.eof(); catalogs.moveNext())
        names << catalogs.fields(QStringLiteral("CATALOG_NAME")).value().toString();
    EXPECT_EQ(names, QStringList({"Alpha", "Beta"}));

    // With no name bound, the catalog takes Alpha, the first row of DBSCHEMA_CATALOGS.
    EXPECT_EQ(catalog.name(), u"Alpha");
    ASSERT_EQ(catalog.cubeDefs().count(), 1);
    const CubeDef cube = catalog.cubeDefs().item(0);
    EXPECT_EQ(cube.name(), u"Sales");

    // DIMENSION_ORDINAL order; DIMENSION_TYPE 1 and 2 kept, every other type 3.
    const std::vector<std::tuple<QString, QString, int>> dimensions = {
        {"Measures", "[Measures]", 2}, {"Time", "[Time]", 1},         {"Product", "[Product]", 3},
        {"Store", "[Store]", 3},       {"Scenario", "[Scenario]", 3},
    };
    // The reply has six rows, but the Gamma row is dropped, leaving five. Their DIMENSION_ORDINAL
    // values 0 to 4 give the order, and types 8, 17 and 0 all become 3.
    ASSERT_EQ(cube.dimensions().count(), int(dimensions.size()));
    for (int i = 0; i < cube.dimensions().count(); ++i) {
        const Dimension dimension = cube.dimensions().item(i);
        const auto &[name, uniqueName, type] = dimensions[std::size_t(i)];
        EXPECT_EQ(dimension.name(), name);
        EXPECT_EQ(dimension.uniqueName(), uniqueName);
        EXPECT_EQ(dimension.properties(QStringLiteral("dimension_type")).value(), type) << i;
    }

    // The default hierarchy first.
    const Hierarchies time = cube.dimensions().item(1).hierarchies();
    // By HIERARCHY_ORDINAL, Weekly (1) would come before Time (2), but [Time] is named as
    // DEFAULT_HIERARCHY and so comes first.
    ASSERT_EQ(time.count(), 2);
    EXPECT_EQ(time.item(0).uniqueName(), u"[Time]");
    EXPECT_EQ(time.item(1).uniqueName(), u"[Time.Weekly]");
    EXPECT_EQ(time.item(1).name(), u"Weekly");
    EXPECT_EQ(time.item(1).levels().item(0).uniqueName(), u"[Time.Weekly].[Week]");

    // Levels by LEVEL_NUMBER, which is the depth.
    const Levels levels = hierarchy(2).levels();
    // The reply sends Name (2), then (All) (0), then Family (1); the list comes out ordered 0, 1,
    // 2.
    ASSERT_EQ(levels.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(levels.item(i).depth(), i);
        EXPECT_EQ(levels.item(i).name(), QStringList({"(All)", "Family", "Name"})[i]);
    }
    EXPECT_EQ(levels.item(2).uniqueName(), u"[Product].[Name]");

    // Nothing about members yet; every schema request names the catalog.
    EXPECT_TRUE(memberRequests().isEmpty());
    // Each MDSCHEMA request must carry Alpha both as the Catalog property and as the CATALOG_NAME
    // restriction.
    for (const FakeRequest &request : server.requests()) {
        const QString type = request.requestType();
        if (type.startsWith(u"MDSCHEMA")) {
            EXPECT_EQ(request.element(QStringLiteral("Catalog")), u"Alpha") << type.toStdString();
            EXPECT_EQ(request.element(QStringLiteral("CATALOG_NAME")), u"Alpha");
        }
    }
}

TEST_F(XmlaProviderTest, FetchesMembersWhenAskedAndOnce)
{
    const Hierarchy product = hierarchy(2);
    const Members families = product.levels().item(1).members();
    // The first count fetches the level; the second is served from the cache, as the single
    // request checked below shows.
    ASSERT_EQ(families.count(), 2);
    EXPECT_EQ(families.count(), 2);
    const Member drink = families.item(0);
    EXPECT_EQ(drink.uniqueName(), u"[Product].[Drink]");
    EXPECT_EQ(drink.name(), u"Drink");
    EXPECT_EQ(drink.caption(), u"DRINK");
    EXPECT_EQ(drink.levelDepth(), 1);
    EXPECT_EQ(memberRequests(), QStringList({"LEVEL [Product].[Family]"}));

    // The estimate of 5 is not taken for the count; a reported 0 is.
    EXPECT_EQ(drink.childCount(), 2);
    // Getting the count of 2 needed the children themselves, fetched with one CHILDREN request;
    // children() then reuses them.
    const Members children = drink.children();
    ASSERT_EQ(children.count(), 2);
    EXPECT_EQ(children.item(1).uniqueName(), u"[Product].[Drink].[Wine]");
    EXPECT_EQ(children.item(1).parent(), drink);
    // Food and Beer both report a cardinality of 0, and their counts of 0 add no request, as the
    // two-entry list below shows.
    EXPECT_EQ(families.item(1).childCount(), 0);
    EXPECT_EQ(children.item(0).childCount(), 0);
    EXPECT_EQ(memberRequests(),
              QStringList({"LEVEL [Product].[Family]", "CHILDREN [Product].[Drink]"}));

    // A parent not fetched yet is looked up by its unique name, once.
    const Member all = drink.parent();
    // All Products was not fetched with the Family level, so reading Drink's parent costs a NAME
    // request.
    EXPECT_EQ(all.uniqueName(), u"[Product].[All Products]");
    EXPECT_TRUE(all.parent().isNull());
    // Food names the same parent, which is now cached: the count stays at 3 and Food gets back the
    // same member object.
    EXPECT_EQ(families.item(1).parent(), all);
    EXPECT_EQ(memberRequests().size(), 3);
    EXPECT_EQ(memberRequests().last(), u"NAME [Product].[All Products]");

    // A member arriving again keeps its identity.
    const Members top = product.levels().item(0).members();
    // Fetching the (All) level returns All Products again; it must compare equal to the member
    // already held, not to a new copy.
    ASSERT_EQ(top.count(), 1);
    EXPECT_EQ(top.item(0), all);
    ASSERT_EQ(all.children().count(), 2);
    EXPECT_EQ(all.children().item(0), drink);
}

TEST_F(XmlaProviderTest, LooksMembersUpByUniqueName)
{
    const Hierarchy product = hierarchy(2);
    struct Case
    {
        const char *name;
        const char *found; // nullptr: Nothing
        bool asks;         // whether the server is asked
    };
    // The cases share one cache and run in order, so moving one can break another. The second case
    // is found without a request only because the first fetched Beer, and "[PRODUCT].[milk]" is
    // answered only because "[Product].[Milk]" came back empty. Names that belong to another
    // hierarchy or cannot be parsed, such as "[Product]", an open bracket or an empty string,
    // return Nothing without asking.
    const Case cases[] = {
        {"[Product].[Drink].[Beer]", "[Product].[Drink].[Beer]", true},
        {"[product].[DRINK].[beer]", "[Product].[Drink].[Beer]", false}, // now known
        {"Product.Drink", "[Product].[Drink]", true},
        {" [Product] . [Drink] ", "[Product].[Drink]", false},
        {"[Product].[Milk]", nullptr, true},
        {"[PRODUCT].[milk]", nullptr, false},     // known to be missing
        {"[Store].[All Stores]", nullptr, false}, // another hierarchy
        {"[Product]", nullptr, false},
        {"[Product].[Drink", nullptr, false},
        {"", nullptr, false},
    };
    for (const Case &c : cases) {
        // The number of requests before each lookup, so that each case is checked for exactly the
        // one request it may cost.
        const qsizetype before = memberRequests().size();
        const Member member = product.findMember(QString::fromUtf8(c.name));
        if (c.found) {
            EXPECT_EQ(member.uniqueName(), QString::fromUtf8(c.found)) << c.name;
        } else {
            EXPECT_TRUE(member.isNull()) << c.name;
        }
        EXPECT_EQ(memberRequests().size() - before, c.asks ? 1 : 0) << c.name;
    }

    // The cube looks in the hierarchy the name starts with.
    const CubeDef cube = catalog.cubeDefs().item(0);
    // The Store member is reached through the cube, which chooses the Store hierarchy from the
    // start of the name; the upper-cased caption shows it came from the members rowset.
    EXPECT_EQ(cube.findMember(QStringLiteral("[Store].[All Stores]")).caption(), u"ALL STORES");
    // Reached by either path, the same cached member comes back.
    EXPECT_EQ(cube.findMember(QStringLiteral("[Product].[Drink]")),
              product.findMember(QStringLiteral("[Product].[Drink]")));
}

TEST_F(XmlaProviderTest, TakesMeasuresFromTheMeasuresRowsetWhenMembersHasNone)
{
    // MDSCHEMA_MEMBERS has no Measures rows, so every member here comes from the MDSCHEMA_MEASURES
    // reply.
    const Hierarchy measures = hierarchy(0);
    const Members list = measures.levels().item(0).members();
    ASSERT_EQ(list.count(), 2); // the invisible one is left out
    EXPECT_EQ(list.item(0).uniqueName(), u"[Measures].[Units]");
    // The caption is MEASURE_CAPTION where one is sent.
    EXPECT_EQ(list.item(0).caption(), u"Units sold");
    // Price sends an empty caption and an empty visibility; it is kept, and its caption falls back
    // to its name.
    EXPECT_EQ(list.item(1).caption(), u"Price");
    EXPECT_TRUE(list.item(1).parent().isNull());
    EXPECT_EQ(list.item(1).childCount(), 0);
    // Measures are found without regard to case, and the result is the same member as in the list.
    EXPECT_EQ(measures.findMember(QStringLiteral("[measures].[price]")), list.item(1));
    // A measure marked invisible cannot be found by name either.
    EXPECT_TRUE(measures.findMember(QStringLiteral("[Measures].[Hidden]")).isNull());
}

TEST_F(XmlaProviderTest, BindsANamedCatalogOrTheFirst)
{
    struct Case
    {
        const char *wanted;
        const char *bound;
        const char *cube;
    };
    // An exact name or one that differs only in case binds that catalog. An unknown or empty name
    // binds the first catalog, Alpha.
    const Case cases[] = {
        {"Beta", "Beta", "Budget"},
        {"beta", "Beta", "Budget"},
        {"Elsewhere", "Alpha", "Sales"},
        {"", "Alpha", "Sales"},
    };
    for (const Case &c : cases) {
        // Each case uses a new Catalog on the one shared connection, so the check of catalogName
        // shows that binding sets the catalog on the connection's provider.
        Catalog bound;
        bound.setActiveConnection(connection);
        bound.bindCatalog(QString::fromUtf8(c.wanted));
        EXPECT_EQ(bound.name(), QString::fromUtf8(c.bound)) << c.wanted;
        ASSERT_EQ(bound.cubeDefs().count(), 1) << c.wanted;
        EXPECT_EQ(bound.cubeDefs().item(0).name(), QString::fromUtf8(c.cube)) << c.wanted;
        const auto provider = std::dynamic_pointer_cast<xmla::XmlaProvider>(connection.provider());
        ASSERT_TRUE(provider);
        EXPECT_EQ(provider->catalogName(), QString::fromUtf8(c.bound));
    }
    // Each catalog's schema was read once.
    int cubeRequests = 0;
    // SetUp read Alpha and the first case read Beta. The three later bindings repeat one of these
    // two and send no further cubes request, so the total is 2.
    for (const FakeRequest &request : server.requests())
        cubeRequests += request.requestType() == u"MDSCHEMA_CUBES";
    EXPECT_EQ(cubeRequests, 2);

    // A Catalog never given a connection fails to bind, with an error rather than a request.
    Catalog unconnected;
    EXPECT_EQ(description([&] { unconnected.bindCatalog(QStringLiteral("Beta")); }),
              u"The catalog has no active connection");
}

TEST_F(XmlaProviderTest, RunsStatementsAsSentInTheBoundCatalog)
{
    // The statement holds "]]>", "<", "&", ">" and a CRLF, all of which must reach the server's
    // parsed Statement element unchanged.
    const QString statement =
        QStringLiteral("SELECT {[Product].[a]]>b <&>]} ON 0 FROM [Budget]\r\n");
    for (const auto &[wanted, bound] : {std::pair{"beta", "Beta"}, {"Elsewhere", "Alpha"}}) {
        // The fixture's own catalog is rebound here; "beta" binds Beta, and "Elsewhere" binds the
        // first catalog, Alpha.
        catalog.bindCatalog(QString::fromUtf8(wanted));
        Cellset cellset;
        cellset.open(statement, connection);
        // Execute must be the last request, so opening the cellset sends nothing after it.
        const FakeRequest &sent = server.requests().last();
        EXPECT_EQ(sent.requestType(), u"Execute");
        EXPECT_EQ(sent.element(QStringLiteral("Statement")), statement);
        EXPECT_EQ(sent.element(QStringLiteral("Catalog")), QString::fromUtf8(bound));
        EXPECT_EQ(sent.element(QStringLiteral("Format")), u"Multidimensional");

        // The fake's Execute reply is fixed, so both rounds must decode the same single axis and
        // cell.
        ASSERT_EQ(cellset.axes().count(), 1);
        const CellsetMember drink = cellset.axes().item(0).positions().item(0).members().item(0);
        EXPECT_EQ(drink.uniqueName(), u"[Product].[Drink]");
        EXPECT_EQ(drink.name(), u"Drink");
        EXPECT_EQ(cellset.item(0).value(), 12.5);
        EXPECT_EQ(cellset.item(0).formattedValue(), u"12.50");
    }
}

TEST_F(XmlaProviderTest, DropsTheCacheWithTheConnection)
{
    // One LEVEL request so far; drink and families hold what it returned.
    const Members families = hierarchy(2).levels().item(1).members();
    const Member drink = families.item(0);
    ASSERT_EQ(memberRequests().size(), 1);

    connection.close();
    // What was read stays readable; nothing more can be fetched.
    EXPECT_EQ(drink.caption(), u"DRINK");
    EXPECT_EQ(families.count(), 2);
    // Drink reports only an estimate of 5, so its child count needs a fetch, and with the
    // connection closed that fetch throws.
    const QString closed = description([&] { drink.childCount(); });
    EXPECT_TRUE(closed.contains(u"connection to the server is closed")) << closed.toStdString();
    // The failed call sent nothing to the server.
    EXPECT_EQ(memberRequests().size(), 1);

    // A reopened connection reads everything again.
    connection.open(connectionString());
    // The catalog must be attached to the reopened connection again before it is walked.
    catalog.setActiveConnection(connection);
    // The level is fetched again instead of being served from the cache that was dropped on close.
    EXPECT_EQ(hierarchy(2).levels().item(1).members().count(), 2);
    EXPECT_EQ(memberRequests().size(), 2);
    // The new Drink has to fetch its children afresh, for a third request.
    EXPECT_EQ(hierarchy(2).levels().item(1).members().item(0).childCount(), 2);
    EXPECT_EQ(memberRequests().size(), 3);
}

TEST(XmlaProviderOpen, TakesAHostNameForItsXmlaEndpoint)
{
    FakeXmlaServer server(answer);
    Connection connection;
    // The data source is a bare host and port with no scheme or path, and the provider must send
    // its requests to the path /xmla on it.
    connection.open(
        QStringLiteral("Data source=127.0.0.1:%1;Provider=MSOLAP").arg(server.url().port()));
    // The catalog names come from the fake's DBSCHEMA_CATALOGS reply.
    EXPECT_EQ(connection.provider()->catalogNames(), QStringList({"Alpha", "Beta"}));
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().last().path, "/xmla");
}

TEST(XmlaProviderOpen, FailsWithTheReasonAndStaysClosed)
{
    QTcpServer closedPort;
    // Listening on port 0 takes a free port, and closing it right away leaves a port that nothing
    // listens on, so connecting to it fails.
    ASSERT_TRUE(closedPort.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closedPort.serverPort();
    closedPort.close();

    // This server answers only the data-source discovery and faults on every other request, so its
    // fault text is the one the failed open must report.
    FakeXmlaServer faulting([](const FakeRequest &request) {
        if (request.requestType() == u"DISCOVER_DATASOURCES")
            return reply(dataSourcesReply(QStringLiteral("Fake"), QStringLiteral("Fake")));
        FakeReply fault;
        fault.status = 500;
        fault.body = soapEnvelope(
            "<SOAP-ENV:Fault><faultcode>x</faultcode><faultstring>x</faultstring><detail>"
            "<Error Description=\"no catalogs for you\"/></detail></SOAP-ENV:Fault>");
        return fault;
    });
    struct Case
    {
        QString source;
        QString expected;
    };
    // Three ways to fail: no listener on the port, a SOAP fault from a server that is reachable,
    // and a source with no host at all.
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/xmla").arg(port), "Could not reach"},
        {faulting.url().toString(), "no catalogs for you"},
        {QStringLiteral("http://"), "neither the name of a server"},
    };
    for (const Case &c : cases) {
        Connection connection;
        const QString error = description([&] {
            connection.open(QStringLiteral("Data source=%1;Provider=MSOLAP").arg(c.source));
        });
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
        // Each failed open must leave the connection closed.
        EXPECT_EQ(connection.state(), Connection::StateClosed);
    }
}

} // namespace

// A server result past the cube files' limit of 10 000 000 cells is refused from its axes,
// before any cell is read, with the count and the limit.
TEST(XmlaProviderOpen, RefusesAResultPastTheCellLimit)
{
    // 3162 * 3162 is 9 998 244, which is under the limit, so 3163 is the smallest square side that
    // passes it.
    const int side = 3163; // 3163 * 3163 = 10 004 569 cells
    // Builds one axis of side tuples, with members [Product].[m0], [Product].[m1] and so on, for
    // the given hierarchy.
    auto axis = [&](const char *name, const char *hierarchy) {
        QByteArray out = QByteArray("<Axis name=\"") + name + "\"><Tuples>";
        for (int i = 0; i < side; ++i)
            out += QByteArray("<Tuple><Member Hierarchy=\"") + hierarchy + "\"><UName>["
                   + hierarchy + "].[m" + QByteArray::number(i) + "]</UName></Member></Tuple>";
        return out + "</Tuples></Axis>";
    };
    // Two axes of 3163 tuples but a single cell: the refusal has to come from the product of the
    // axis sizes, since there are not enough cells to count.
    const QByteArray wide = soapEnvelope(
        "<ExecuteResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
        "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:mddataset\"><OlapInfo><AxesInfo>"
        "<AxisInfo name=\"Axis0\"><HierarchyInfo name=\"Product\"/></AxisInfo>"
        "<AxisInfo name=\"Axis1\"><HierarchyInfo name=\"Store\"/></AxisInfo></AxesInfo>"
        "<CellInfo><Value name=\"VALUE\"/></CellInfo></OlapInfo><Axes>"
        + axis("Axis0", "Product") + axis("Axis1", "Store")
        + "</Axes><CellData><Cell CellOrdinal=\"0\"><Value>1</Value></Cell></CellData></root>"
          "</return></ExecuteResponse>");
    // Every request but Execute goes to the canned answer, so the provider can still read the
    // schema it needs.
    FakeXmlaServer server([&](const FakeRequest &request) {
        if (request.requestType() != u"Execute")
            return answer(request);
        FakeReply reply;
        reply.body = wide;
        return reply;
    });
    // The provider is built directly on the server's URL, without a Connection.
    xmla::XmlaProvider provider(server.url().toString());
    EXPECT_EQ(provider.cellLimit(), 10'000'000);
    const QString expected = u"The result has 10004569 cells, more than the 10000000 a cell set "
                             u"may hold; ask for fewer members on the axes"_qs;
    QString message;
    try {
        provider.execute(QStringLiteral("SELECT wide"));
    } catch (const platform::Error &error) {
        message = error.description();
    }
    EXPECT_EQ(message, expected);

    // The same axes, then cells without end: the refusal comes as the axes end, long before
    // the reply's own bound, with little of the reply read and little memory taken.
    const QByteArray axes = wide.left(wide.indexOf("<CellData>") + 10);
    FakeXmlaServer endless([&](const FakeRequest &request) {
        if (request.requestType() != u"Execute")
            return answer(request);
        FakeReply reply;
        reply.body = axes;
        reply.endless = true;
        reply.contentLength = -2;
        return reply;
    });
    xmla::XmlaProvider far(endless.url().toString());
    // The peak resident size is read before and after, so only the growth caused by the refused
    // execute is measured.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer clock;
    clock.start();
    message.clear();
    try {
        far.execute(QStringLiteral("SELECT wide"));
    } catch (const platform::Error &error) {
        message = error.description();
    }
    const qint64 elapsed = clock.elapsed();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(message, expected);
    // The refusal must come within five seconds, even though the reply never ends.
    EXPECT_LT(elapsed, 5000);
    // The server may send at most 64 MiB, or 67 108 864 bytes, beyond the axes before the client
    // stops reading.
    EXPECT_LT(endless.bytesSent(), axes.size() + 64 * 1024 * 1024);
    // The peak of the process grew by less than 100 MB (ru_maxrss counts kilobytes).
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024);
    // Prints the measured time, the bytes sent and the growth in peak memory alongside the test
    // result.
    std::cout << "refused after " << elapsed << " ms, " << endless.bytesSent()
              << " bytes sent, peak grew by " << (after.ru_maxrss - before.ru_maxrss) << " KB\n";
}
