// NON EMPTY over crossjoins, found from the facts: the tuples and figures against SQL over the
// sample cube's star schema, on an axis and inside calculated members and Generate; the same
// positions and cells, in the same order, as when every candidate tuple is listed and evaluated
// (the engine's factJoin option off), for chosen statements and for random ones; crossjoins past
// the tuple limit that answer now, statements that still have to list too much, and sets of
// repeated members refused by their count before they take memory; the same cell, to the last
// digit, with and without NON EMPTY on any number of threads.

#include "platform/olap/local/CubeBuilder.h"
#include "platform/olap/local/CubeLoader.h"
#include "platform/olap/local/MdxEngine.h"
#include "platform/runtime/CallWait.h"
#include "platform/runtime/Error.h"
#include "tests/platform/olap/CubeFixtures.h"
#include "tests/platform/olap/local/MdxTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include <sys/resource.h>

using namespace platform::olap;
using namespace platform::olap::local;
using ::testing::HasSubstr;

namespace {

// Rows of a query: every column but the last joined by "*" -> the last as a number.
std::map<std::string, double> sqlRows(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::map<std::string, double> rows;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        const int n = sqlite3_column_count(stmt);
        std::string key;
        for (int c = 0; c + 1 < n; ++c) {
            if (c > 0)
                key += '*';
            key += reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
        }
        rows[key] = sqlite3_column_double(stmt, n - 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The rows of a result with one column: the tuple's unique names joined by "*" -> the cell.
std::map<std::string, double> resultRows(const CellsetData &data)
{
    std::map<std::string, double> rows;
    const CellsetData::Axis &axis = data.axes.at(1);
    EXPECT_EQ(data.axes.at(0).positionCount, 1);
    for (int p = 0; p < axis.positionCount; ++p) {
        QStringList names;
        for (int m = 0; m < axis.dimensionCount(); ++m)
            names.append(axis.member(p, m).uniqueName);
        rows[names.join(QLatin1Char('*')).toStdString()] = data.value(p).toDouble();
    }
    return rows;
}

// Unique names as the sample cube spells them, built in SQL.
#define PRODUCT_LEAF                                                                               \
    "'[Product].[' || p.product_family || '].[' || p.product_department || '].[' || "              \
    "p.product_category || '].[' || p.product_name || ']'"
#define PRODUCT_CATEGORY                                                                           \
    "'[Product].[' || p.product_family || '].[' || p.product_department || '].[' || "              \
    "p.product_category || ']'"
#define PRODUCT_DEPARTMENT                                                                         \
    "'[Product].[' || p.product_family || '].[' || p.product_department || ']'"
#define CUSTOMER_LEAF                                                                              \
    "'[Customer].[' || c.country || '].[' || c.state_province || '].[' || c.city || '].[' || "     \
    "c.fullname || ']'"
#define CUSTOMER_STATE "'[Customer].[' || c.country || '].[' || c.state_province || ']'"
#define STORE_CITY                                                                                 \
    "'[Store].[' || s.store_country || '].[' || s.store_state || '].[' || s.store_city || ']'"
#define STORE_COUNTRY "'[Store].[' || s.store_country || ']'"
#define STAR                                                                                       \
    " FROM sales_fact f JOIN product p USING (product_id) JOIN customer c USING (customer_id) "    \
    "JOIN store s USING (store_id) JOIN time_by_day t USING (time_id) "

struct SqlCase
{
    const char *name;
    const char *statement;
    const char *sql;
};

// Without a slicer the time stands at its default member, the first year (no All member).
const SqlCase sqlCases[] = {
    {"product and customer leaves under a year (15.3 million candidates)",
     "SELECT {[Measures].[Unit Sales]} ON AXIS(0), NON EMPTY CROSSJOIN(Descendants([Product]."
     "[All Products], [Product].[Product]), Descendants([Customer].[All Customers], "
     "[Customer].[Customer])) ON AXIS(1) FROM [Sales] WHERE ([Time].[2022])",
     "SELECT " PRODUCT_LEAF ", " CUSTOMER_LEAF ", SUM(unit_sales)" STAR
     "WHERE t.the_year = 2022 GROUP BY f.product_id, f.customer_id"},
    {"categories and cities, no slicer",
     "SELECT {[Measures].[Store Sales]} ON 0, NON EMPTY [Product].[Category].Members * "
     "[Store].[City].Members ON 1 FROM [Sales]",
     "SELECT " PRODUCT_CATEGORY ", " STORE_CITY ", SUM(store_sales)" STAR
     "WHERE t.the_year = 2021 GROUP BY 1, 2"},
    {"three dimensions at inner levels under a quarter",
     "SELECT {[Measures].[Sales Count]} ON 0, NON EMPTY CROSSJOIN([Product].[Department]."
     "Members, CROSSJOIN([Customer].[State].Members, [Store].[Country].Members)) ON 1 "
     "FROM [Sales] WHERE ([Time].[2023].[Q2])",
     "SELECT " PRODUCT_DEPARTMENT ", " CUSTOMER_STATE ", " STORE_COUNTRY ", COUNT(*)" STAR
     "WHERE t.the_year = 2023 AND t.quarter = 'Q2' GROUP BY 1, 2, 3"},
    {"three dimensions with leaves",
     "SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY CROSSJOIN(CROSSJOIN([Product].[Product]"
     ".Members, [Customer].[Customer].Members), [Store].[Country].Members) ON 1 FROM [Sales] "
     "WHERE ([Time].[2022].[Q4])",
     "SELECT " PRODUCT_LEAF ", " CUSTOMER_LEAF ", " STORE_COUNTRY ", SUM(unit_sales)" STAR
     "WHERE t.the_year = 2022 AND t.quarter = 'Q4' GROUP BY f.product_id, f.customer_id, 3"},
    {"a calculated measure",
     "WITH MEMBER [Measures].[Margin] AS '([Measures].[Store Sales] - [Measures].[Store Cost])"
     " / [Measures].[Store Sales]' SELECT {[Measures].[Margin]} ON 0, NON EMPTY "
     "[Product].[Category].Members * [Customer].[State].Members ON 1 FROM [Sales] WHERE "
     "([Time].[2023])",
     "SELECT " PRODUCT_CATEGORY ", " CUSTOMER_STATE ", (SUM(store_sales) - SUM(store_cost)) "
     "/ SUM(store_sales)" STAR "WHERE t.the_year = 2023 GROUP BY 1, 2"},
    {"the schema's calculated measure, products under a media type",
     "SELECT {[Measures].[Profit]} ON 0, NON EMPTY [Product].[Product].Members * "
     "[Customer].[Customer].Members ON 1 FROM [Sales] WHERE ([Promotion].[Radio], "
     "[Time].[2021])",
     "SELECT " PRODUCT_LEAF ", " CUSTOMER_LEAF ", SUM(store_sales) - SUM(store_cost)" STAR
     "JOIN promotion m USING (promotion_id) WHERE t.the_year = 2021 AND m.media_type = 'Radio' "
     "GROUP BY f.product_id, f.customer_id"},
    {"NonEmptyCrossJoin",
     "SELECT {[Measures].[Unit Sales]} ON 0, NonEmptyCrossJoin([Product].[Product].Members, "
     "[Customer].[Customer].Members) ON 1 FROM [Sales] WHERE ([Time].[2023])",
     "SELECT " PRODUCT_LEAF ", " CUSTOMER_LEAF ", SUM(unit_sales)" STAR
     "WHERE t.the_year = 2023 GROUP BY f.product_id, f.customer_id"},
    {"Generate of NON EMPTY crossjoins, one per country",
     "SELECT {[Measures].[Unit Sales]} ON 0, Generate([Store].[Country].Members, "
     "NonEmptyCrossJoin({[Store].CurrentMember}, [Product].[Product].Members, "
     "[Customer].[Customer].Members)) ON 1 FROM [Sales] WHERE ([Time].[2022])",
     "SELECT " STORE_COUNTRY ", " PRODUCT_LEAF ", " CUSTOMER_LEAF ", SUM(unit_sales)" STAR
     "WHERE t.the_year = 2022 GROUP BY 1, f.product_id, f.customer_id"},
    // Inside the calculated measure the cell stands at the default measure, Unit Sales.
    {"Count(NonEmptyCrossJoin(...)) in a calculated member, per country",
     "WITH MEMBER [Measures].[Pairs] AS 'Count(NonEmptyCrossJoin([Product].[Product].Members, "
     "[Customer].[Customer].Members))' SELECT {[Measures].[Pairs]} ON 0, "
     "[Store].[Country].Members ON 1 FROM [Sales] WHERE ([Time].[2022])",
     "SELECT " STORE_COUNTRY ", COUNT(DISTINCT f.product_id || '/' || f.customer_id)" STAR
     "WHERE t.the_year = 2022 GROUP BY 1"},
    {"NonEmpty of a crossjoin over a measure",
     "SELECT {[Measures].[Store Cost]} ON 0, NonEmpty([Product].[Product].Members * "
     "[Customer].[Customer].Members, {[Measures].[Store Cost]}) ON 1 FROM [Sales] WHERE "
     "([Time].[2022].[Q1])",
     "SELECT " PRODUCT_LEAF ", " CUSTOMER_LEAF ", SUM(store_cost)" STAR
     "WHERE t.the_year = 2022 AND t.quarter = 'Q1' GROUP BY f.product_id, f.customer_id"},
    // A set in the slicer: the facts under any of its tuples.
    {"Count(NonEmptyCrossJoin(...)) per country under two years",
     "WITH MEMBER [Measures].[Pairs] AS 'Count(NonEmptyCrossJoin([Product].[Product].Members, "
     "[Customer].[Customer].Members))' SELECT {[Measures].[Pairs]} ON 0, "
     "[Store].[Country].Members ON 1 FROM [Sales] WHERE {[Time].[2021], [Time].[2022]}",
     "SELECT " STORE_COUNTRY ", COUNT(DISTINCT f.product_id || '/' || f.customer_id)" STAR
     "WHERE t.the_year IN (2021, 2022) GROUP BY 1"},
    {"product and customer leaves under two countries",
     "SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY [Product].[Product].Members * "
     "[Customer].[Customer].Members ON 1 FROM [Sales] WHERE {[Store].[USA], [Store].[Canada]}",
     "SELECT " PRODUCT_LEAF ", " CUSTOMER_LEAF ", SUM(unit_sales)" STAR
     "WHERE t.the_year = 2021 AND s.store_country IN ('USA', 'Canada') "
     "GROUP BY f.product_id, f.customer_id"},
    {"a crossjoin of two years and two countries in the slicer, a calculated measure",
     "SELECT {[Measures].[Profit]} ON 0, NON EMPTY [Product].[Category].Members * "
     "[Customer].[State].Members ON 1 FROM [Sales] WHERE {[Time].[2021], [Time].[2023]} * "
     "{[Store].[USA], [Store].[Mexico]}",
     "SELECT " PRODUCT_CATEGORY ", " CUSTOMER_STATE ", SUM(store_sales) - SUM(store_cost)" STAR
     "WHERE t.the_year IN (2021, 2023) AND s.store_country IN ('USA', 'Mexico') "
     "GROUP BY 1, 2"},
    {"a slicer set of tuples that is no crossjoin",
     "SELECT {[Measures].[Store Sales]} ON 0, NON EMPTY [Product].[Department].Members * "
     "[Customer].[Country].Members ON 1 FROM [Sales] WHERE {([Time].[2021], [Store].[USA]), "
     "([Time].[2022], [Store].[Canada])}",
     "SELECT " PRODUCT_DEPARTMENT ", '[Customer].[' || c.country || ']', SUM(store_sales)" STAR
     "WHERE (t.the_year = 2021 AND s.store_country = 'USA') OR (t.the_year = 2022 AND "
     "s.store_country = 'Canada') GROUP BY 1, 2"},
    {"three dimensions at leaves and a month set in the slicer",
     "SELECT {[Measures].[Sales Count]} ON 0, NON EMPTY [Product].[Product].Members * "
     "[Customer].[Customer].Members * [Store].[Country].Members ON 1 FROM [Sales] WHERE "
     "{[Time].[2022].[Q1].[January], [Time].[2022].[Q3].[August], "
     "[Time].[2023].[Q4].[December]}",
     "SELECT " PRODUCT_LEAF ", " CUSTOMER_LEAF ", " STORE_COUNTRY ", COUNT(*)" STAR
     "WHERE (t.the_year = 2022 AND t.month_of_year IN (1, 8)) OR (t.the_year = 2023 AND "
     "t.month_of_year = 12) GROUP BY f.product_id, f.customer_id, 3"},
};

class NonEmptyJoinTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_path = new QString(s_dir->filePath(QStringLiteral("sample.cub")));
        s_sample = writeSampleCube(*s_path, 20000, 3);
        s_retail = loadCubeFile(
            testing_support::buildFixtureCube(s_dir->path(), QStringLiteral("retail")));
    }
    static void TearDownTestSuite()
    {
        s_sample.reset();
        s_retail.reset();
        delete s_path;
        delete s_dir;
    }

    static CellsetData run(const std::shared_ptr<const CubeFile> &file, const char *statement,
                           bool factJoin = true, std::int64_t cellLimit = 10'000'000)
    {
        EngineOptions options;
        options.factJoin = factJoin;
        options.cellLimit = cellLimit;
        options.threads = 3;
        options.rowsPerThread = 4000; // several threads on the small cube
        MdxEngine engine(file, options);
        return engine.execute(QString::fromUtf8(statement));
    }
    static std::string errorOf(const std::shared_ptr<const CubeFile> &file, const char *statement,
                               bool factJoin = true, std::int64_t cellLimit = 10'000'000)
    {
        try {
            run(file, statement, factJoin, cellLimit);
        } catch (const platform::Error &error) {
            return error.description().toStdString();
        }
        return "(no error)";
    }

    static QTemporaryDir *s_dir;
    static QString *s_path;
    static std::shared_ptr<const CubeFile> s_sample;
    static std::shared_ptr<const CubeFile> s_retail;
};

QTemporaryDir *NonEmptyJoinTest::s_dir = nullptr;
QString *NonEmptyJoinTest::s_path = nullptr;
std::shared_ptr<const CubeFile> NonEmptyJoinTest::s_sample;
std::shared_ptr<const CubeFile> NonEmptyJoinTest::s_retail;

TEST_F(NonEmptyJoinTest, TuplesAndFiguresAreThoseOfSql)
{
    for (const SqlCase &c : sqlCases) {
        SCOPED_TRACE(c.name);
        const std::map<std::string, double> expected = sqlRows(*s_path, c.sql);
        ASSERT_FALSE(expected.empty());
        const std::map<std::string, double> actual = resultRows(run(s_sample, c.statement));
        ASSERT_EQ(actual.size(), expected.size());
        double expectedSum = 0;
        double actualSum = 0;
        for (const auto &[tuple, value] : expected) {
            const auto found = actual.find(tuple);
            ASSERT_NE(found, actual.end()) << tuple;
            EXPECT_NEAR(found->second, value, 1e-9 * std::max(1.0, std::fabs(value))) << tuple;
            expectedSum += value;
            actualSum += found->second;
        }
        EXPECT_NEAR(actualSum, expectedSum, 1e-6 * std::max(1.0, std::fabs(expectedSum)));
    }
}

TEST_F(NonEmptyJoinTest, ASlicerSetIsOneMoreFilterOfTheFacts)
{
    // The same passes over the facts under a set of members as under one of them, and no cell
    // aggregated apart from them: the cells come from the pass that finds the tuples.
    const char *const statements[] = {
        "WITH MEMBER [Measures].[Pairs] AS 'Count(NonEmptyCrossJoin([Product].[Product]."
        "Members, [Customer].[Customer].Members, [Promotion].[Promotion].Members))' SELECT "
        "{[Measures].[Pairs]} ON 0 FROM [Sales] WHERE %1",
        "SELECT {[Measures].[Unit Sales], [Measures].[Store Cost]} ON 0, NON EMPTY "
        "[Product].[Product].Members * [Customer].[Customer].Members * "
        "[Promotion].[Media Type].Members ON 1 FROM [Sales] WHERE %1",
    };
    const char *const slicers[][2] = {
        {"([Time].[2021])", "{[Time].[2021], [Time].[2022]}"},
        {"([Store].[USA])", "{[Store].[USA], [Store].[Canada]}"},
        {"([Time].[2022], [Store].[Mexico])",
         "{[Time].[2021], [Time].[2022]} * {[Store].[USA], [Store].[Mexico]}"},
    };
    for (const char *statement : statements) {
        for (const auto &pair : slicers) {
            SCOPED_TRACE(pair[1]);
            std::vector<EngineStatistics> stats;
            for (const char *slicer : pair) {
                EngineOptions options;
                options.threads = 3;
                options.rowsPerThread = 4000;
                MdxEngine engine(s_sample, options);
                const CellsetData data =
                    engine.execute(QString::fromUtf8(statement).arg(QLatin1String(slicer)));
                ASSERT_GT(data.cellCount(), 0);
                stats.push_back(engine.statistics());
            }
            EXPECT_LE(stats[1].passes, stats[0].passes);
            EXPECT_LE(stats[1].passes, 3);
        }
    }
}

struct OrderCase
{
    bool retail; // else the sample cube
    const char *statement;
};

// Statements whose candidates fit the limit: found from the facts or by listing every
// candidate, the same positions in the same order and the same cells.
const OrderCase orderCases[] = {
    // The browser's nest, members of several levels in each set (overlapping leaves).
    {false, "SELECT Descendants([Time].[2022], [Time].[Quarter], SELF_AND_BEFORE) ON AXIS(0), "
            "NON EMPTY  CROSSJOIN (Descendants([Product].[Drink], [Product].[Category], "
            "SELF_AND_BEFORE), Descendants([Store].[All Stores], [Store].[City], "
            "SELF_AND_BEFORE)) ON AXIS(1) FROM [Sales] WHERE ([Measures].[Unit Sales])"},
    // Sets in an order of their own: by value, and repeated members.
    {false, "SELECT {[Measures].[Store Sales]} ON 0, NON EMPTY CROSSJOIN(Order([Product]."
            "[Category].Members, [Measures].[Unit Sales], BDESC), {[Store].[Mexico], "
            "[Store].[USA].[CA], [Store].[Mexico]}) ON 1 FROM [Sales]"},
    {false, "SELECT {[Measures].[Unit Sales], [Measures].[Profit]} ON 0, NON EMPTY "
            "TopCount([Customer].[City].Members, 40, [Measures].[Unit Sales]) * "
            "Tail([Product].[Product].Members, 60) * [Promotion].[Media Type].Members ON 1 "
            "FROM [Sales] WHERE ([Time].[2023].[Q3])"},
    // Crossjoins on both axes, NON EMPTY on both.
    {false, "SELECT NON EMPTY [Time].[Quarter].Members * {[Measures].[Unit Sales]} ON 0, "
            "NON EMPTY {CROSSJOIN([Store].[State].Members, Head([Customer].[Customer].Members, "
            "500))} ON 1 FROM [Sales]"},
    // A slicer of several members.
    {false, "SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY [Product].[Category].Members * "
            "Head([Customer].[Customer].Members, 800) ON 1 FROM [Sales] WHERE "
            "{[Time].[2021].[Q1], [Time].[2023].[Q4]}"},
    // Calculated measures the facts cannot decide: a value without facts, a test.
    {false, "WITH MEMBER [Measures].[One] AS '1' MEMBER [Measures].[Plus] AS "
            "'[Measures].[Unit Sales] + 1' SELECT {[Measures].[One], [Measures].[Plus]} ON 0, "
            "NON EMPTY [Product].[Family].Members * [Store].[Store].Members ON 1 FROM [Sales]"},
    {false, "WITH MEMBER [Measures].[Big] AS 'IIf([Measures].[Unit Sales] > 20, "
            "[Measures].[Unit Sales], NULL)' SELECT {[Measures].[Big]} ON 0, NON EMPTY "
            "[Product].[Category].Members * [Store].[City].Members ON 1 FROM [Sales]"},
    // A calculated member of another hierarchy on the other axis.
    {false, "WITH MEMBER [Time].[Both] AS '[Time].[2021] + [Time].[2023]' SELECT {[Time].[2022], "
            "[Time].[Both]} ON 0, NON EMPTY [Product].[Department].Members * "
            "[Store].[State].Members ON 1 FROM [Sales] WHERE ([Measures].[Unit Sales])"},
    // The functions, nested in others.
    {false, "SELECT {[Measures].[Unit Sales]} ON 0, TopCount(NonEmptyCrossJoin([Product]."
            "[Category].Members, [Customer].[State].Members), 25, [Measures].[Unit Sales]) ON 1 "
            "FROM [Sales] WHERE ([Time].[2022])"},
    {false, "SELECT {[Time].[2021], [Time].[2022]} ON 0, Generate([Store].[Country].Members, "
            "NonEmpty(CROSSJOIN({[Store].CurrentMember}, [Product].[Department].Members), "
            "{[Measures].[Store Cost]})) ON 1 FROM [Sales]"},
    // Every aggregator, a NULL value, a distinct count, on the small retail cube.
    {true, "SELECT {[Measures].[Sales], [Measures].[Orders], [Measures].[Smallest], "
           "[Measures].[Largest], [Measures].[Mean], [Measures].[Customers], "
           "[Measures].[Profit]} ON 0, NON EMPTY [Product].[Category].Members * "
           "[Store].[City].Members ON 1 FROM [Sales] WHERE ([Time].[1997])"},
    {true, "SELECT {[Measures].[Smallest]} ON 0, NON EMPTY CROSSJOIN([Time].[Month].Members, "
           "[Product].[Category].Members) ON 1 FROM [Sales]"},
    {true, "SELECT NON EMPTY CROSSJOIN([Store].[City].Members, {[Measures].[Mean]}) ON 0, "
           "NON EMPTY Descendants([Time].[1997], [Time].[Month], SELF_AND_BEFORE) * "
           "[Product].[All Products].Children ON 1 FROM [Sales]"},
};

TEST_F(NonEmptyJoinTest, PositionsAndCellsAreThoseOfTheFullList)
{
    for (const OrderCase &c : orderCases) {
        SCOPED_TRACE(c.statement);
        const std::shared_ptr<const CubeFile> &file = c.retail ? s_retail : s_sample;
        const CellsetData listed = run(file, c.statement, false);
        const CellsetData found = run(file, c.statement, true);
        ASSERT_EQ(found.axes.size(), listed.axes.size());
        for (int a = 0; a < int(listed.axes.size()); ++a)
            EXPECT_EQ(mdx_test::positions(found, a, true), mdx_test::positions(listed, a, true));
        EXPECT_GT(listed.cellCount(), 0);
        EXPECT_EQ(mdx_test::values(found, true), mdx_test::values(listed, true));
    }
}

TEST_F(NonEmptyJoinTest, TheLimitHoldsForWhatIsListed)
{
    const char *leaves = "SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY CROSSJOIN("
                         "[Product].[Product].Members, [Customer].[Customer].Members) ON 1 "
                         "FROM [Sales] WHERE ([Time].[2022])";
    // Past the limit before: 15.3 million candidates.
    EXPECT_THAT(errorOf(s_sample, leaves, false),
                HasSubstr("The set would hold 15300000 tuples, more than the limit of 10000000"));
    const CellsetData data = run(s_sample, leaves);
    EXPECT_GT(data.axes[1].positionCount, 1000);
    // The limit then holds for the tuples with a value.
    const std::string refused = errorOf(s_sample, leaves, true, 1000);
    EXPECT_THAT(refused,
                HasSubstr("The set would hold " + std::to_string(data.axes[1].positionCount)
                          + " tuples, more than the limit of 1000"));
    // Without NON EMPTY, a Filter, an Order: every candidate is listed, and refused.
    for (const char *statement : {
             "SELECT {[Measures].[Unit Sales]} ON 0, CROSSJOIN([Product].[Product].Members, "
             "[Customer].[Customer].Members) ON 1 FROM [Sales]",
             "SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY Filter(CROSSJOIN([Product]."
             "[Product].Members, [Customer].[Customer].Members), [Measures].[Unit Sales] > 3) "
             "ON 1 FROM [Sales]",
             "SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY Order(CROSSJOIN([Product]."
             "[Product].Members, [Customer].[Customer].Members), [Measures].[Unit Sales], DESC) "
             "ON 1 FROM [Sales]",
             // A calculated measure with a value without facts: every candidate is evaluated.
             "WITH MEMBER [Measures].[One] AS '1' SELECT {[Measures].[One]} ON 0, NON EMPTY "
             "CROSSJOIN([Product].[Product].Members, [Customer].[Customer].Members) ON 1 "
             "FROM [Sales]",
         }) {
        SCOPED_TRACE(statement);
        EXPECT_THAT(errorOf(s_sample, statement),
                    HasSubstr("The set would hold 15300000 tuples, more than the limit of "
                              "10000000"));
    }
}

// The process's peak resident memory, in MB.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

TEST_F(NonEmptyJoinTest, RepeatedMembersAreCountedBeforeTheyTakeMemory)
{
    // Sets of copies of one member: every combination of copies is a tuple of its own.
    const auto copies = [](int n, const char *member) {
        return "Generate(Head([Customer].[Customer].Members, " + std::to_string(n) + "), {" + member
               + "}, ALL)";
    };
    struct Case
    {
        std::string statement;
        std::int64_t limit;
        std::string message;
    };
    const Case cases[] = {
        {"SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY CROSSJOIN("
             + copies(10000, "[Store].[USA]") + ", " + copies(10000, "[Product].[Drink]")
             + ") ON 1 FROM [Sales]",
         10'000'000, "The set would hold 100000000 tuples, more than the limit of 10000000"},
        {"SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY " + copies(1000, "[Store].[USA]") + " * "
             + copies(1000, "[Product].[Drink]") + " * "
             + copies(1000, "[Promotion].[All Promotions]") + " ON 1 FROM [Sales]",
         10'000'000, "The set would hold 1000000000 tuples, more than the limit of 10000000"},
        // A member and its descendant, repeated: a fact in California stands in the tuples
        // of both, counted a position of the first set at a time.
        {"SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY CROSSJOIN(Generate(Head([Customer]."
         "[Customer].Members, 2000), {[Store].[USA], [Store].[USA].[CA]}, ALL), "
             + copies(2000, "[Product].[Drink]") + ") ON 1 FROM [Sales]",
         1'000'000, "The set would hold 8000000 tuples, more than the limit of 1000000"},
        // Past the limit within one combination of the other sets: the count is left
        // unfinished.
        {"SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY " + copies(10, "[Product].[Drink]")
             + " * Generate(Head([Customer].[Customer].Members, 2000), {[Store].[USA], "
               "[Store].[USA].[CA]}, ALL) * "
             + copies(1000, "[Promotion].[All Promotions]") + " ON 1 FROM [Sales]",
         1'000'000, "The set would hold more than the limit of 1000000 tuples"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        const double before = peakMegabytes();
        EXPECT_THAT(errorOf(s_sample, c.statement.c_str(), true, c.limit), HasSubstr(c.message));
        EXPECT_LT(peakMegabytes() - before, 150.0);
    }
    // Within the limit, the copies are listed as the full list has them.
    const std::string within = "SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY CROSSJOIN("
                               + copies(30, "[Store].[USA]")
                               + ", {[Product].[Drink], "
                                 "[Product].[Drink].[Beverages], [Product].[Drink]}) ON 1 "
                                 "FROM [Sales]";
    const CellsetData found = run(s_sample, within.c_str());
    EXPECT_GT(found.axes[1].positionCount, 0);
    EXPECT_EQ(found.axes[1].positionCount % 30, 0);
    EXPECT_EQ(mdx_test::positions(found, 1, true),
              mdx_test::positions(run(s_sample, within.c_str(), false), 1, true));
}

TEST_F(NonEmptyJoinTest, ARefusedCrossjoinOfFourNestedSetsStatesTheCountOfSql)
{
    // Each set holds members of two levels, one inside the other: a fact stands in several
    // tuples. The count is that of SQL: per choice of levels, the combinations with a fact.
    const char *statement =
        "SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY CROSSJOIN(CROSSJOIN(CROSSJOIN("
        "{[Product].[Department].Members, [Product].[Product].Members}, "
        "{[Customer].[State].Members, [Customer].[Customer].Members}), "
        "{[Store].[Country].Members, [Store].[Store].Members}), "
        "{[Promotion].[Media Type].Members, [Promotion].[Promotion].Members}) ON 1 "
        "FROM [Sales] WHERE ([Time].[2022].[Q1])";
    const char *levels[4][2] = {
        {"p.product_family || '/' || p.product_department", "f.product_id"},
        {"c.country || '/' || c.state_province", "f.customer_id"},
        {"s.store_country", "f.store_id"},
        {"m.media_type", "f.promotion_id"},
    };
    std::string sql = "SELECT 'all', 0";
    for (int choice = 0; choice < 16; ++choice) {
        std::string keys;
        for (int d = 0; d < 4; ++d)
            keys += std::string(d > 0 ? " || '*' || " : "") + levels[d][(choice >> d) & 1];
        sql += " UNION ALL SELECT 'all', COUNT(DISTINCT " + keys
               + ")" STAR "JOIN promotion m USING (promotion_id) WHERE t.the_year = 2022 AND "
                 "t.quarter = 'Q1'";
    }
    const std::string total = "SELECT 'all', SUM(n) FROM (SELECT 0 AS k, 0 AS n UNION ALL "
                              "SELECT * FROM ("
                              + sql + "))";
    const double count = sqlRows(*s_path, total.c_str()).at("all");
    ASSERT_GT(count, 12000); // more than any of the four sets holds
    const CellsetData data = run(s_sample, statement);
    EXPECT_EQ(data.axes[1].positionCount, qint64(count));
    EXPECT_THAT(errorOf(s_sample, statement, true, 12000),
                HasSubstr("The set would hold " + std::to_string(qint64(count))
                          + " tuples, more than the limit of 12000"));
}

// Every cell's value to the last digit, empty ones as "-".
std::vector<std::string> exactValues(const CellsetData &data)
{
    std::vector<std::string> values;
    for (qint64 c = 0; c < data.cellCount(); ++c) {
        const QVariant v = data.value(c);
        values.push_back(v.isValid() ? QString::number(v.toDouble(), 'g', 17).toStdString()
                                     : std::string("-"));
    }
    return values;
}

// The statement on `threads` threads, a thread for each 1000 facts at most.
CellsetData runOnThreads(const std::shared_ptr<const CubeFile> &cube, const QString &text,
                         int threads)
{
    EngineOptions options;
    options.threads = threads;
    options.rowsPerThread = 1000;
    MdxEngine engine(cube, options);
    return engine.execute(text);
}

// `statement` (with %1 where NON EMPTY may stand) reads as `reference` on each of `threads`,
// with and without NON EMPTY, to the last digit.
void expectSameOnEveryPath(const std::shared_ptr<const CubeFile> &cube, const QString &statement,
                           std::initializer_list<int> threads, const CellsetData &reference)
{
    for (int n : threads) {
        SCOPED_TRACE(n);
        for (const QString &nonEmpty : {QString(), QStringLiteral("NON EMPTY")}) {
            SCOPED_TRACE(nonEmpty.toStdString());
            const CellsetData data = runOnThreads(cube, statement.arg(nonEmpty), n);
            EXPECT_EQ(mdx_test::positions(data, 1), mdx_test::positions(reference, 1));
            EXPECT_EQ(exactValues(data), exactValues(reference));
        }
    }
}

TEST_F(NonEmptyJoinTest, ACellReadsTheSameInEveryStatementOnAnyNumberOfThreads)
{
    // The same cells through the NON EMPTY path (which adds them up itself) and the aggregator,
    // on one thread and on eight; prices are whole cents, so the sums are exact.
    const QString statement = QStringLiteral(
        "WITH MEMBER [Measures].[Sales Again] AS '[Measures].[Store Sales] * 1' SELECT "
        "{[Measures].[Store Sales], [Measures].[Sales Again], [Measures].[Store Cost]} ON 0, "
        "%1 CROSSJOIN([Product].[Category].Members, [Store].[Country].Members) ON 1 "
        "FROM [Sales] WHERE ([Time].[2022])");
    const QString everyFact = QStringLiteral(
        "WITH MEMBER [Time].[Every Year] AS 'Aggregate([Time].[Year].Members)' "
        "SELECT {[Measures].[Store Sales], [Measures].[Store Cost]} ON 0 FROM [Sales] "
        "WHERE ([Time].[Every Year])");
    const auto runOn = [&](const QString &text, int threads) {
        return runOnThreads(s_sample, text, threads);
    };
    // Prices are whole cents whether the facts were read from the rows or the column image.
    const std::shared_ptr<const CubeFile> reopened = loadCubeFile(*s_path);
    ASSERT_TRUE(reopened->cubes[0].facts.fromImage);
    for (const CubeFile *file : {s_sample.get(), reopened.get()}) {
        for (const ValueColumn &column : file->cubes[0].facts.values) {
            SCOPED_TRACE(column.column.toStdString());
            const double scale = !column.hasValues                              ? 0 // counted only
                                 : column.column == QLatin1String("unit_sales") ? 1
                                                                                : 100;
            EXPECT_EQ(column.wholeScale, scale);
        }
    }
    const CellsetData reference = runOn(statement.arg(QString()), 1);
    // Every tuple has facts: the NON EMPTY result holds the same cells.
    const std::vector<std::string> expected = exactValues(reference);
    ASSERT_EQ(expected.size(), std::size_t(reference.axes[1].positionCount * 3));
    const std::vector<std::string> total = exactValues(runOn(everyFact, 1));
    expectSameOnEveryPath(s_sample, statement, {1, 8}, reference);
    EXPECT_EQ(exactValues(runOn(everyFact, 8)), total);
    // The calculated measure reads what the stored one does.
    for (std::size_t i = 0; i < expected.size(); i += 3)
        EXPECT_EQ(expected[i], expected[i + 1]);
}

// A calculated measure whose formula names no measure reads the default measure's cells: under
// a slicer set of stored members each of its cells is the one cell of the set's group, as the
// stored measure's is, not one cell per member of the set added up.
TEST_F(NonEmptyJoinTest, ACalculatedMeasureReadsASlicerSetAsOneCell)
{
    const QString statement = QStringLiteral(
        "WITH MEMBER [Measures].[Here] AS '([Product].[All Products])' SELECT {%1} ON 0, "
        "[Store].[Country].Members ON 1 FROM [Sales] WHERE %2");
    const char *const slicers[][2] = {
        {"([Time].[2021].[Q1].[January])", "[Time].[Month].Members"},
        {"([Customer].[USA])", "{[Customer].[USA], [Customer].[Mexico]} * "
                               "{[Promotion].[All Promotions].Children}"},
    };
    for (const auto &pair : slicers) {
        SCOPED_TRACE(pair[1]);
        std::vector<EngineStatistics> stats;
        std::vector<std::vector<std::string>> values;
        for (const char *measure : {"[Measures].[Here]", "[Measures].[Unit Sales]"}) {
            for (const char *slicer : pair) {
                MdxEngine engine(s_sample);
                const CellsetData data =
                    engine.execute(statement.arg(QLatin1String(measure), QLatin1String(slicer)));
                ASSERT_EQ(data.cellCount(), 3);
                stats.push_back(engine.statistics());
                values.push_back(exactValues(data));
            }
        }
        // The calculated measure reads what the stored one reads, under one member or the set.
        EXPECT_EQ(values[0], values[2]);
        EXPECT_EQ(values[1], values[3]);
        // Under the set it aggregates no more cells than under one member.
        EXPECT_LE(stats[1].cellsLoaded, stats[0].cellsLoaded);
        EXPECT_LE(stats[1].cellsLoaded, stats[3].cellsLoaded);
    }
}

// A stored measure's cell under a slicer set of stored members is the cell of the set's group,
// read as a cell under one member is: with its cells aggregated, a statement of 340 000 cells
// takes about as long under a set of 36 months as under one month. Each form's best of three
// runs is timed, on the same thread, one after the other.
TEST_F(NonEmptyJoinTest, AStoredMeasureReadsASlicerSetAsFastAsOneMember)
{
    const QString statement = QStringLiteral(
        "SELECT {[Measures].[Unit Sales]} ON 0, CROSSJOIN([Customer].[Customer].Members, "
        "[Product].[Category].Members) ON 1 FROM [Sales] WHERE %1");
    std::vector<qint64> best;
    std::vector<std::size_t> cells;
    for (const char *slicer : {"([Time].[2021].[Q1].[January])", "[Time].[Month].Members"}) {
        EngineOptions options;
        options.threads = 1;
        MdxEngine engine(s_sample, options);
        // The cells aggregated first; each run after it a statement of its own text, which the
        // results kept do not answer.
        cells.push_back(engine.execute(statement.arg(QLatin1String(slicer))).cellCount());
        qint64 fastest = std::numeric_limits<qint64>::max();
        for (int run = 1; run <= 3; ++run) {
            QElapsedTimer clock;
            clock.start();
            engine.execute(statement.arg(QLatin1String(slicer)) + QString(run, u' '));
            fastest = std::min(fastest, clock.elapsed());
        }
        best.push_back(fastest);
    }
    ASSERT_EQ(cells[0], 340000u);
    ASSERT_EQ(cells[1], cells[0]);
    EXPECT_LT(best[1], 3 * best[0] + 50)
        << best[1] << " ms under the set, " << best[0] << " ms under one month";
}

TEST_F(NonEmptyJoinTest, SumsOfFractionsDoNotDependOnThePathOrTheThreads)
{
    // Values that are not whole numbers: their sums round differently in different orders.
    auto cube = std::make_shared<CubeFile>(*s_sample);
    for (ValueColumn &column : cube->cubes[0].facts.values) {
        for (std::size_t i = 0; i < column.values.size(); ++i)
            column.values[i] = column.values[i] * 1.1 + 1e-3 * double(i % 7) + 0.1;
        column.wholeScale = 0;
    }
    const std::shared_ptr<const CubeFile> fractions = cube;
    const QString statement = QStringLiteral(
        "SELECT {[Measures].[Store Sales], [Measures].[Store Cost]} ON 0, "
        "%1 CROSSJOIN([Product].[Category].Members, [Store].[Country].Members) ON 1 "
        "FROM [Sales] WHERE ([Time].[2022])");
    const CellsetData reference = runOnThreads(fractions, statement.arg(QString()), 1);
    ASSERT_EQ(reference.cellCount(), reference.axes[1].positionCount * 2);
    expectSameOnEveryPath(fractions, statement, {1, 2, 3, 8}, reference);
}

// The sample cube with a column of fractions, the measure [Share]: values that are not whole
// numbers, whose sums round differently when added in different orders.
std::shared_ptr<const CubeFile> withFractions(const QString &dir, const QString &sample)
{
    const QString database = QDir(dir).filePath(QStringLiteral("fractions.db"));
    QFile::remove(database);
    EXPECT_TRUE(QFile::copy(sample, database));
    testing_support::execSql(database,
                             QStringLiteral("ALTER TABLE sales_fact ADD COLUMN share REAL; "
                                            "UPDATE sales_fact SET share = store_sales / 7.0 "
                                            "+ (rowid % 13) / 1000.0;"));
    QString schema = sampleSchemaXml();
    const QString measure = QStringLiteral("<Measure name=\"Share\" column=\"share\" "
                                           "aggregator=\"sum\"/>\n");
    const qsizetype at = schema.indexOf(QStringLiteral("<CalculatedMember"));
    EXPECT_GT(at, 0);
    schema.insert(at, measure);
    const QString schemaPath = QDir(dir).filePath(QStringLiteral("fractions.xml"));
    QFile file(schemaPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(schema.toUtf8());
    file.close();
    return buildCubeFromDatabase(schemaPath, database,
                                 QDir(dir).filePath(QStringLiteral("fractions.cub")));
}

TEST_F(NonEmptyJoinTest, AMemberReadsTheSameBesideItsDescendants)
{
    const std::shared_ptr<const CubeFile> fractions = withFractions(s_dir->path(), *s_path);
    // Each tuple's cell alone, on one thread.
    const auto alone = [&](const QString &tuple, const QString &slicer) {
        const CellsetData data = runOnThreads(
            fractions,
            QStringLiteral("SELECT {[Measures].[Share]} ON 0, {(%1)} ON 1 FROM [Sales]%2")
                .arg(tuple, slicer),
            1);
        return exactValues(data).at(0);
    };
    struct Shape
    {
        const char *name;
        const char *rows;
        const char *slicer;
    };
    const Shape shapes[] = {
        {"a year beside its first quarter", "{[Time].[2021], [Time].[2021].[Q1]}", ""},
        {"a member with its children", "{[Product].[Drink]} + [Product].[Drink].Children",
         "[Time].[2022]"},
        {"descendants at two levels",
         "Descendants([Time].[2021], [Time].[Month], SELF_AND_BEFORE)", ""},
        {"across two dimensions",
         "CROSSJOIN({[Product].[Food]} + [Product].[Food].Children, {[Store].[USA]} + "
         "[Store].[USA].Children)",
         "[Time].[2023]"},
        {"beside a calculated member",
         "{[Product].[Drink], [Product].[Drink and Food], [Product].[Drink].[Dairy]}",
         "[Time].[2022]"},
        {"under a slicer set", "{[Product].[Food]} + [Product].[Food].Children",
         "{[Store].[USA], [Store].[Canada]}"},
    };
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        const QString slicer = *shape.slicer
                                   ? QStringLiteral(" WHERE %1").arg(QLatin1String(shape.slicer))
                                   : QString();
        const QString statement =
            QStringLiteral("WITH MEMBER [Product].[Drink and Food] AS "
                           "'Aggregate({[Product].[Drink], [Product].[Food]})' "
                           "SELECT {[Measures].[Share]} ON 0, %1 %2 ON 1 FROM [Sales]")
                .arg(QStringLiteral("%1"), QLatin1String(shape.rows))
            + slicer;
        for (int threads : {1, 2, 3, 8}) {
            SCOPED_TRACE(threads);
            for (const QString &nonEmpty : {QString(), QStringLiteral("NON EMPTY")}) {
                SCOPED_TRACE(nonEmpty.toStdString());
                const CellsetData data = runOnThreads(fractions, statement.arg(nonEmpty), threads);
                const std::vector<std::string> values = exactValues(data);
                ASSERT_GE(values.size(), 2u);
                for (std::size_t r = 0; r < values.size(); ++r) {
                    const CellsetData::Axis &axis = data.axes[1];
                    QStringList tuple;
                    for (int m = 0; m < axis.dimensionCount(); ++m)
                        tuple.append(axis.member(qint64(r), m).uniqueName);
                    if (tuple.join(QString()).contains(QStringLiteral("Drink and Food")))
                        continue;
                    const QString named = tuple.join(QStringLiteral(", "));
                    EXPECT_EQ(values[r], alone(named, slicer)) << named.toStdString();
                }
            }
        }
    }
}

// A statement cancelled from another thread while it runs stops within a fraction of a second,
// whether it evaluates cells or reads facts, and the engine answers the next one as before.
TEST_F(NonEmptyJoinTest, ACancelledStatementStopsSoonAndLeavesTheEngineAsItWas)
{
    const char *const statements[] = {
        // cells, one by one
        "WITH MEMBER [Measures].[Pairs] AS 'Count(Filter(CrossJoin([Customer].[Customer]."
        "Members, [Product].[Category].Members), [Measures].[Unit Sales] > 0))' SELECT "
        "{[Measures].[Pairs]} ON 0, [Time].[Month].Members ON 1 FROM [Sales]",
        // cells whose formula reads many cells each, from the cache
        "WITH MEMBER [Measures].[Months] AS 'Sum([Time].[Month].Members, [Measures].[Unit "
        "Sales])' SELECT {[Measures].[Months]} ON 0, CROSSJOIN([Customer].[Customer].Members, "
        "[Product].[Category].Members) ON 1 FROM [Sales]",
        // passes over the facts, again and again
        "SELECT {[Measures].[Unit Sales]} ON 0, Generate([Customer].[Customer].Members, "
        "NonEmptyCrossJoin({[Customer].CurrentMember}, [Product].[Product].Members, "
        "[Store].[Store].Members)) ON 1 FROM [Sales] WHERE {[Time].[2021], [Time].[2022]}",
    };
    const QString check = QStringLiteral(
        "SELECT {[Measures].[Unit Sales]} ON 0, NON EMPTY [Product].[Category].Members * "
        "[Store].[Country].Members ON 1 FROM [Sales] WHERE {[Time].[2021], [Time].[2023]}");
    const std::vector<std::string> expected = exactValues(runOnThreads(s_sample, check, 3));
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        EngineOptions options;
        options.threads = 3;
        options.rowsPerThread = 1000;
        MdxEngine engine(s_sample, options);
        std::atomic<bool> cancel{false};
        std::chrono::steady_clock::time_point raised;
        std::thread raiser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            raised = std::chrono::steady_clock::now();
            cancel.store(true);
        });
        std::string error;
        try {
            engine.result(QString::fromUtf8(statement), &cancel);
        } catch (const platform::runtime::CallCancelled &e) {
            error = e.description().toStdString();
        }
        const auto stopped = std::chrono::steady_clock::now();
        raiser.join();
        EXPECT_EQ(error, "The statement was cancelled.");
        const auto after =
            std::chrono::duration_cast<std::chrono::milliseconds>(stopped - raised).count();
        EXPECT_LT(after, 1000) << "stopped " << after << " ms after the flag";
        EXPECT_EQ(exactValues(*engine.result(check)), expected);
    }
}

// Random NON EMPTY crossjoins: found from the facts, the positions and cells of the full list.
TEST_F(NonEmptyJoinTest, RandomCrossjoinsMatchTheFullList)
{
    const std::vector<std::vector<const char *>> sets = {
        {"[Product].[Family].Members", "[Product].[Category].Members",
         "Descendants([Product].[Drink], [Product].[Category], SELF_AND_BEFORE)",
         "{[Product].[Food], [Product].[Drink], [Product].[Food]}",
         "Head([Product].[Product].Members, 40)",
         "Order([Product].[Department].Members, [Measures].[Unit Sales], BDESC)"},
        {"[Customer].[Country].Members", "[Customer].[State].Members",
         "Tail([Customer].[Customer].Members, 200)",
         "{[Customer].[Mexico], Head([Customer].[City].Members, 5), [Customer].[Mexico]}"},
        {"[Store].[Country].Members", "[Store].[City].Members", "[Store].[Store].Members",
         "{[Store].[USA].[CA], [Store].[USA]}",
         "Descendants([Store].[USA], [Store].[City], SELF_AND_AFTER)"},
        {"[Promotion].[Media Type].Members", "Head([Promotion].[Promotion].Members, 20)"},
        {"[Time].[Quarter].Members", "{[Time].[2022].[Q1], [Time].[2021], [Time].[2022].[Q1]}"},
    };
    const char *names[] = {"[Product]", "[Customer]", "[Store]", "[Promotion]", "[Time]"};
    const char *slicers[] = {"[Time].[2022]", "[Promotion].[Radio]", "[Customer].[USA]",
                             "[Store].[Canada]"};
    const char *measures[] = {"{[Measures].[Unit Sales]}",
                              "{[Measures].[Store Sales], [Measures].[Sales Count]}",
                              "{[Measures].[Profit]}", "{[Measures].[Sales Again]}"};
    std::mt19937 random(51);
    const auto pick = [&](std::size_t n) {
        return std::size_t(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<std::size_t> hierarchies = {0, 1, 2, 3, 4};
        std::shuffle(hierarchies.begin(), hierarchies.end(), random);
        hierarchies.resize(2 + pick(2));
        std::string join;
        const int form = int(pick(3));
        for (std::size_t i = 0; i < hierarchies.size(); ++i) {
            const std::vector<const char *> &choices = sets[hierarchies[i]];
            const std::string set = choices[pick(choices.size())];
            join = i == 0      ? set
                   : form == 0 ? join + " * " + set
                               : "CROSSJOIN(" + join + ", " + set + ")";
        }
        std::string axis =
            (form == 2 ? "NonEmptyCrossJoin(" : "NON EMPTY {") + join + (form == 2 ? ")" : "}");
        if (form == 2)
            axis.replace(axis.find("CROSSJOIN("), 10, "");
        std::string where;
        const char *slicer = slicers[pick(std::size(slicers))];
        bool slicerFree = true;
        for (std::size_t h : hierarchies)
            slicerFree = slicerFree && !std::string(slicer).starts_with(names[h]);
        if (slicerFree && pick(2) == 0)
            where = std::string(" WHERE (") + slicer + ")";
        const std::string statement =
            "WITH MEMBER [Measures].[Sales Again] AS '[Measures].[Store Sales] * 1' SELECT "
            + std::string(measures[pick(std::size(measures))]) + " ON 0, " + axis
            + " ON 1 FROM [Sales]" + where;
        SCOPED_TRACE(statement);
        std::string listedError;
        std::string foundError;
        CellsetData listed;
        CellsetData found;
        try {
            listed = run(s_sample, statement.c_str(), false);
        } catch (const platform::Error &error) {
            listedError = error.description().toStdString();
        }
        try {
            found = run(s_sample, statement.c_str(), true);
        } catch (const platform::Error &error) {
            foundError = error.description().toStdString();
        }
        ASSERT_EQ(foundError, listedError);
        if (!listedError.empty())
            continue;
        EXPECT_EQ(mdx_test::positions(found, 1, true), mdx_test::positions(listed, 1, true));
        EXPECT_EQ(mdx_test::values(found, true), mdx_test::values(listed, true));
    }
}

} // namespace
