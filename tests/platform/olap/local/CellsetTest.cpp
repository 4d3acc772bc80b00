// The cell set object model over a local cube file: opening on a connection, axes, positions,
// members, cells by ordinal and by position, cell properties, and the state rules; and the
// pelmora-mdx tool that prints a cell set.

#include "platform/olap/Cellset.h"
#include "platform/olap/Connection.h"
#include "platform/olap/local/CubeBuilder.h"
#include "platform/runtime/Error.h"
#include "tests/platform/olap/CubeFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace platform::olap;
using ::testing::HasSubstr;
using testing_support::buildFixtureCube;
using testing_support::connectionStringFor;

namespace {

// The statement keeps its CRLF line ends and trailing blank lines, and OpenReadAndClose expects
// source() to give it back unchanged. Axis 0 is 1997 with its four quarters (5 positions) and axis
// 1 is All Products with its three families (4 positions), so the cell set holds 5 x 4 = 20 cells;
// the WHERE tuple becomes the slicer's single position.
const char *const firstView =
    "SELECT \r\nDescendants([Time].[1997], [Time].[Quarter], SELF_AND_BEFORE) ON AXIS(0), \r\n"
    "Descendants([Product].[All Products], [Product].[Family], SELF_AND_BEFORE) ON AXIS(1)\r\n"
    " FROM [Sales]\r\n WHERE ([Store].[All Stores], [Measures].[Sales])\r\n\r\n";

// Returns the description of the platform::Error that f throws, or "(no error)" when f returns
// normally, so a test can compare the message as text and a missing error shows as a plain
// mismatch; an exception of any other type is not caught here and fails the test.
std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const platform::Error &error) {
        return error.description().toStdString();
    }
    return "(no error)";
}

class CellsetTest : public ::testing::Test
{
protected:
    // Each test gets a cube built afresh from the fixture in its own temporary directory, so a
    // test that changes the cube's tables, as ToolCutsLongCaptionsToAColumn does, leaves the
    // others untouched. The default locale is saved and set to US English first, because formatted
    // values such as "230.00" depend on it.
    void SetUp() override
    {
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        path = buildFixtureCube(dir.path(), QStringLiteral("retail"));
        connection.open(connectionStringFor(path));
    }
    // Restores the locale saved in SetUp, so later tests in the process start with the one they
    // had.
    void TearDown() override { QLocale::setDefault(m_locale); }

    // Declared before path and connection, so the directory exists when SetUp builds the cube into
    // it and, members being destroyed in reverse order, is removed only after the connection is
    // gone.
    QTemporaryDir dir;
    QString path;
    // Opened by SetUp on the cube at path; StateErrors closes it to see what a cell set does on a
    // closed connection.
    Connection connection;

private:
    QLocale m_locale;
};

TEST_F(CellsetTest, OpenReadAndClose)
{
    Cellset cellset;
    EXPECT_EQ(cellset.state(), Cellset::StateClosed);
    cellset.close(); // closing a closed cell set does nothing
    cellset.setActiveConnection(connection);
    EXPECT_EQ(cellset.activeConnection(), connection);
    // Open takes the statement alone because the active connection was set just before; without
    // one it throws, as StateErrors shows.
    cellset.open(QString::fromUtf8(firstView));
    EXPECT_EQ(cellset.state(), Cellset::StateOpen);
    EXPECT_EQ(cellset.source(), QString::fromUtf8(firstView));

    // The axes do not include the slicer, which is reached through filterAxis, so two query axes
    // give a count of 2.
    const CellsetAxes axes = cellset.axes();
    ASSERT_EQ(axes.count(), 2);
    const CellsetAxis columns = axes.item(0);
    EXPECT_EQ(columns.name(), QStringLiteral("Axis0"));
    EXPECT_EQ(columns.dimensionCount(), 1);
    // Descendants with SELF_AND_BEFORE lists parent first: 1997, Q1, Q2, Q3, Q4, so index 2 is Q2
    // and the position's ordinal equals its index.
    ASSERT_EQ(columns.positions().count(), 5);
    const Position q2 = columns.positions().item(2);
    EXPECT_EQ(q2.ordinal(), 2);
    ASSERT_EQ(q2.members().count(), 1);
    const CellsetMember member = q2.members().item(0);
    EXPECT_EQ(member.caption(), QStringLiteral("Q2"));
    EXPECT_EQ(member.name(), QStringLiteral("Q2"));
    EXPECT_EQ(member.uniqueName(), QStringLiteral("[Time].[1997].[Q2]"));
    // Quarters sit one level below the year, so their depth is 1.
    EXPECT_EQ(member.levelDepth(), 1);
    EXPECT_EQ(member.levelUniqueName(), QStringLiteral("[Time].[Quarter]"));
    // The rows in order are All Products, Drink, Food, Non-Consumable, so row 3 is Non-Consumable.
    EXPECT_EQ(axes.item(1).positions().item(3).members().item(0).caption(),
              QStringLiteral("Non-Consumable"));

    // The slicer's one position holds the WHERE tuple's members in the order written, Store first,
    // so member 1 is the Sales measure.
    const PositionMembers slicer = cellset.filterAxis().positions().item(0).members();
    ASSERT_EQ(slicer.count(), 2);
    EXPECT_EQ(slicer.item(1).uniqueName(), QStringLiteral("[Measures].[Sales]"));

    // Cells by ordinal (axis 0 fastest) and by (column, row).
    EXPECT_EQ(cellset.cellCount(), 20);
    // item(column, row) maps to an ordinal with axis 0 fastest: row 2 (Food) times 5 columns plus
    // column 1 (Q1) gives 2 x 5 + 1 = 11, which item(11) must find as well.
    const Cell food = cellset.item(1, 2);
    EXPECT_EQ(food.ordinal(), 11);
    EXPECT_EQ(food.value().toDouble(), 230.0);
    EXPECT_EQ(food.formattedValue(), QStringLiteral("230.00"));
    EXPECT_EQ(cellset.item(11).value(), food.value());
    const Cell empty = cellset.item(1, 3); // Non-Consumable had no sale in Q1
    EXPECT_FALSE(empty.value().isValid());
    // An empty cell has an invalid value and an empty formatted value, not "0" or "0.00".
    EXPECT_EQ(empty.formattedValue(), QString());

    // A statement without CELL PROPERTIES: VALUE, FORMATTED_VALUE and FORMAT_STRING only, so
    // no colour or font: generated statements carry no server formatting.
    const CellProperties properties = food.properties();
    ASSERT_EQ(properties.count(), 3);
    EXPECT_EQ(properties.item(0).name(), QStringLiteral("VALUE"));
    // Property names are matched without regard to case: "formatted_value" finds FORMATTED_VALUE.
    EXPECT_EQ(properties.item(QStringLiteral("formatted_value")).value().toString(),
              QStringLiteral("230.00"));
    EXPECT_EQ(properties.item(QStringLiteral("FORMAT_STRING")).value().toString(),
              QStringLiteral("#,##0.00"));
    // Each style property is absent from contains() and an error from item(), so a caller must
    // check contains() before reading one.
    for (const char *name : {"FORE_COLOR", "BACK_COLOR", "FONT_NAME", "FONT_SIZE", "FONT_FLAGS"}) {
        EXPECT_FALSE(properties.contains(QString::fromLatin1(name))) << name;
        EXPECT_THAT(errorOf([&] { properties.item(QString::fromLatin1(name)); }),
                    HasSubstr("The cell has no property"));
    }

    // Handles keep the result alive after the cell set closes.
    cellset.close();
    // The Cell and CellsetMember handles taken earlier still answer after close, while the cell
    // set's own accessors throw until it is opened again.
    EXPECT_EQ(cellset.state(), Cellset::StateClosed);
    EXPECT_EQ(food.formattedValue(), QStringLiteral("230.00"));
    EXPECT_EQ(member.uniqueName(), QStringLiteral("[Time].[1997].[Q2]"));
    EXPECT_EQ(errorOf([&] { cellset.axes(); }), "The cell set is not open");
    // A second close is accepted like the first one on a never-opened cell set.
    cellset.close();
}

TEST_F(CellsetTest, AskedForPropertiesOnly)
{
    Cellset cellset;
    // This overload opens with the statement and makes the given connection the active one in the
    // same call.
    cellset.open(
        QStringLiteral("WITH MEMBER [Measures].[Flag] AS '[Measures].[Sales]', FORE_COLOR = 255, "
                       "FONT_FLAGS = 3 SELECT {[Measures].[Flag], [Measures].[Cost]} ON 0 FROM "
                       "[Sales] CELL PROPERTIES VALUE, FORE_COLOR, FONT_FLAGS, FONT_NAME"),
        connection);
    EXPECT_EQ(cellset.activeConnection(), connection);
    const CellProperties flag = cellset.item(0).properties();
    // With CELL PROPERTIES a cell carries exactly the four properties asked for, VALUE included,
    // and no others.
    ASSERT_EQ(flag.count(), 4);
    EXPECT_EQ(flag.item(QStringLiteral("FORE_COLOR")).value().toInt(), 255);
    EXPECT_EQ(flag.item(QStringLiteral("FONT_FLAGS")).value().toInt(), 3);
    // FONT_NAME was asked for but Flag defines none, so the property exists with an invalid value.
    EXPECT_FALSE(flag.item(QStringLiteral("FONT_NAME")).value().isValid());
    EXPECT_FALSE(flag.contains(QStringLiteral("FORMATTED_VALUE")));
    const CellProperties cost = cellset.item(1).properties();
    // Once asked for, a property is on every cell; Cost defines no FORE_COLOR, so it reads
    // invalid. 561 is Cost over the default context: 1997, all products and stores.
    EXPECT_TRUE(cost.contains(QStringLiteral("FORE_COLOR")));
    EXPECT_FALSE(cost.item(QStringLiteral("FORE_COLOR")).value().isValid());
    EXPECT_EQ(cost.item(QStringLiteral("VALUE")).value().toDouble(), 561.0);
}

TEST_F(CellsetTest, StateErrors)
{
    Cellset cellset;
    // Reading the connection and opening without one both fail while none has been set.
    EXPECT_EQ(errorOf([&] { cellset.activeConnection(); }),
              "The cell set has no active connection");
    EXPECT_EQ(errorOf([&] { cellset.open(QString::fromUtf8(firstView)); }),
              "The cell set has no active connection");

    // A failed statement leaves the cell set closed, ready for the next.
    EXPECT_THAT(errorOf([&] {
                    // This open sets the connection before the statement fails, which is why the
                    // open two lines on succeeds without naming one.
                    cellset.open(QStringLiteral("SELECT {[Product].[Candy]} ON 0 FROM [Sales]"),
                                 connection);
                }),
                HasSubstr("MDX object '[Product].[Candy]' not found"));
    // A failed open leaves the cell set closed rather than half open.
    EXPECT_EQ(cellset.state(), Cellset::StateClosed);
    cellset.open(QString::fromUtf8(firstView));
    // Opening an open cell set is refused instead of replacing its result.
    EXPECT_EQ(errorOf([&] { cellset.open(QString::fromUtf8(firstView)); }),
              "The cell set is already open; close it first");

    // With 20 cells, valid ordinals run 0 to 19, so 20 is one past the end.
    EXPECT_THAT(errorOf([&] { cellset.item(20); }), HasSubstr("Cell 20 does not exist"));
    // Column 5 is one past axis 0's five positions (0 to 4); the message gives the axis sizes, 5 x
    // 4.
    EXPECT_EQ(errorOf([&] { cellset.item(5, 0); }),
              "Cell (5, 0) does not exist: the axes have 5 x 4 position(s)");
    const int three[] = {0, 0, 0};
    // The span form wants one index per axis; three indexes on a two-axis cell set are refused.
    EXPECT_THAT(errorOf([&] { cellset.item(std::span<const int>(three)); }),
                HasSubstr("a cell needs as many indexes, not 3"));
    EXPECT_THAT(errorOf([&] { cellset.axes().item(2); }), HasSubstr("Axis 2 does not exist"));
    // Each position on axis 0 holds one member, the Time one, so member index 1 is out of range.
    EXPECT_THAT(errorOf([&] { cellset.axes().item(0).positions().item(0).members().item(1); }),
                HasSubstr("Member 1 does not exist"));

    // With the connection closed, the cell set still refers to it as its active connection but
    // cannot open on it.
    cellset.close();
    connection.close();
    EXPECT_EQ(errorOf([&] { cellset.open(QString::fromUtf8(firstView)); }),
              "The connection is not open");
}

// The tool is built next to pelmora-cube.
QString mdxTool()
{
    // The path comes from a build-time macro naming the cube tool; swapping in the MDX tool's name
    // gives the tool built beside it.
    QString path = QStringLiteral(PELMORA_CUBE_TOOL);
    path.replace(QStringLiteral("pelmora-cube"), QStringLiteral("pelmora-mdx"));
    return path;
}

// exitCode stays -1 when the run did not end within runTool's 60 seconds and is -2 when the
// process crashed instead of exiting; out and err hold standard output and error read as UTF-8.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// With `addressSpace`, the tool may take no more than that many bytes of address space.
ToolRun runTool(const QStringList &args, const QByteArray &input = QByteArray(),
                rlim_t addressSpace = 0)
{
    QProcess process;
    // A bound of 0, the default, runs the tool with the test's own limits and environment.
    if (addressSpace > 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Caps glibc's malloc at two arenas; each arena reserves address space, so with several
        // threads the reservations alone could use up the bound before the tool's data does.
        env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
        process.setProcessEnvironment(env);
        // The modifier runs in the child between fork and exec, so RLIMIT_AS binds the tool and
        // not the test; the soft and hard limits are equal, so the tool cannot raise its own.
        process.setChildProcessModifier([addressSpace] {
            const rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        });
    }
    process.start(mdxTool(), args);
    // Input is written only to a started process; closing the write channel then gives the tool
    // end of file, which a tool reading its statement from standard input needs to stop reading.
    if (process.waitForStarted()) {
        process.write(input);
        process.closeWriteChannel();
    }
    ToolRun run;
    // A run still going after 60000 ms returns with exitCode -1 and no output.
    if (!process.waitForFinished(60000))
        return run;
    // A crash, a signal included, reports -2 rather than an exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST_F(CellsetTest, ToolPrintsTablesAndJson)
{
    // The tool may be left out of the build, so the test skips instead of failing when it is not
    // there.
    if (!QFileInfo::exists(mdxTool()))
        GTEST_SKIP() << "pelmora-mdx is not built: " << mdxTool().toStdString();
    const QString statement =
        QStringLiteral("SELECT {[Measures].[Sales], [Measures].[Units]} ON 0, {[Product].[Food], "
                       "[Product].[Non-Consumable]} ON 1 FROM [Sales] WHERE [Time].[1997].[Q1]");
    // The JSON lists each axis as an array of positions, each an array of member unique names,
    // then the cells by ordinal; 2 measures x 2 products give 4 cells, and Non-Consumable had no
    // sale in Q1, so ordinals 2 and 3 have a null value and an empty formatted text.
    const ToolRun json = runTool({QStringLiteral("--json"), path, statement});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    EXPECT_EQ(json.out.toStdString(),
              "{\"axes\": [[[\"[Measures].[Sales]\"], [\"[Measures].[Units]\"]], "
              "[[\"[Product].[Food]\"], [\"[Product].[Non-Consumable]\"]]], \"cells\": ["
              "{\"ordinal\": 0, \"value\": 230, \"formatted\": \"230.00\"}, "
              "{\"ordinal\": 1, \"value\": 4, \"formatted\": \"4\"}, "
              "{\"ordinal\": 2, \"value\": null, \"formatted\": \"\"}, "
              "{\"ordinal\": 3, \"value\": null, \"formatted\": \"\"}]}\n");

    // The table names the slicer, leaves empty cells blank so the Non-Consumable row holds only
    // its caption, and with --time adds an elapsed line.
    const ToolRun table = runTool({QStringLiteral("--time"), path, statement});
    ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
    // clang-format off
    EXPECT_THAT(table.out.toStdString(),
                HasSubstr("slicer: Q1\n"
                          "                 Sales  Units\n"
                          "Food            230.00      4\n"
                          "Non-Consumable\n"));
    // clang-format on
    EXPECT_THAT(table.out.toStdString(), HasSubstr("elapsed: "));

    const ToolRun failed = runTool({QStringLiteral("--json"), path,
                                    QStringLiteral("SELECT {[Nope]} ON 0 FROM "
                                                   "[Sales]")});
    // In JSON mode a statement error exits with 1 and goes to standard output as an error object,
    // with the line and column of the unknown name.
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out.toStdString(),
              "{\"error\": \"MDX object '[Nope]' not found in cube 'Sales' (line 1, column "
              "9)\"}\n");
    // Without --json the error goes to standard error after the tool's name and nothing reaches
    // standard output. "SELECT FROM [Sales] WHERE" is 25 characters, so column 26 is just past
    // WHERE, where the slicer should begin.
    const ToolRun plain = runTool({path, QStringLiteral("SELECT FROM [Sales] WHERE")});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_THAT(plain.err.toStdString(), HasSubstr("pelmora-mdx: "));
    EXPECT_THAT(plain.err.toStdString(), HasSubstr("line 1, column 26"));
    EXPECT_EQ(plain.out.toStdString(), "");
}

// A caption longer than a column is cut there, rather than every row padded to its length.
TEST_F(CellsetTest, ToolCutsLongCaptionsToAColumn)
{
    if (!QFileInfo::exists(mdxTool()))
        GTEST_SKIP() << "pelmora-mdx is not built: " << mdxTool().toStdString();
    // SQLite's zeroblob(500000) hex-encodes to one million '0' characters, so the replace gives
    // the category of the product with prod_id 4 a caption of one million 'N's.
    testing_support::execSql(path, QStringLiteral("UPDATE products SET category = "
                                                  "replace(hex(zeroblob(500000)), '0', 'N') "
                                                  "WHERE prod_id = 4"));
    const ToolRun table = runTool(
        {path, QStringLiteral("SELECT {[Measures].[Sales]} ON 0, [Product].[Category].Members "
                              "ON 1 FROM [Sales] WHERE [Time].[1997]")});
    // Only the start of standard error is printed on failure, as it may quote the
    // million-character caption.
    ASSERT_EQ(table.exitCode, 0) << table.err.left(300).toStdString();
    const QStringList lines = table.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each of the eight categories keeps one row; the long caption takes no lines of its own.
    EXPECT_EQ(lines.size(), 10); // the slicer, the header, eight categories
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 80) << line.left(100).toStdString();
    // The caption is cut to 59 'N's and an ellipsis, and the other categories print as before.
    EXPECT_THAT(table.out.toStdString(), HasSubstr(std::string(59, 'N') + "\u2026"));
    EXPECT_THAT(table.out.toStdString(), HasSubstr("Beer"));
}

// Short of memory at any step, the tool tells it in one wording, and standard output holds the
// whole result or nothing of it.
TEST_F(CellsetTest, ToolShortOfMemoryWritesTheWholeResultOrOnlyTheError)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than any bound here";
#endif
    if (!QFileInfo::exists(mdxTool()))
        GTEST_SKIP() << "pelmora-mdx is not built: " << mdxTool().toStdString();
    QTemporaryDir dir;
    const QString sample = dir.filePath(QStringLiteral("sample.cub"));
    // A cube far larger than the fixture, so that the bounds tried below can run short during the
    // run.
    platform::olap::local::writeSampleCube(sample, 20000, 3);
    // 340 000 rows, about 10 MB of text.
    const QString statement = QStringLiteral(
        "SELECT {[Measures].[Unit Sales]} ON 0, CROSSJOIN([Customer].[Customer].Members, "
        "[Product].[Category].Members) ON 1 FROM [Sales]");
    // The unbounded run gives the size that any bounded run ending with 0 must match.
    const ToolRun whole = runTool({sample, statement});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    int failed = 0;
    // Five bounds from 150 to 350 MB, each tried in both output modes, ten runs in all.
    for (int megabytes = 150; megabytes <= 350; megabytes += 50) {
        SCOPED_TRACE(megabytes);
        for (const bool json : {false, true}) {
            QStringList args{sample, statement};
            if (json)
                args.prepend(QStringLiteral("--json"));
            // Shifting by 20 turns megabytes into bytes: 150 << 20 is 157286400.
            const ToolRun run = runTool(args, {}, rlim_t(megabytes) << 20);
            // A run that succeeds must have printed the whole result; text mode compares its size
            // with the unbounded text run's.
            if (run.exitCode == 0) {
                if (!json) {
                    EXPECT_EQ(run.out.size(), whole.out.size());
                }
                continue;
            }
            ++failed;
            EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
            if (json) {
                // In JSON mode the error object replaces the result on standard output.
                EXPECT_EQ(run.out.toStdString(), "{\"error\": \"Out of memory\"}\n");
            } else {
                // In text mode no part of the table may reach standard output, and standard error
                // ends with the one out-of-memory wording.
                EXPECT_EQ(run.out.toStdString(), "");
                EXPECT_THAT(run.err.toStdString(), HasSubstr("pelmora-mdx: "));
                EXPECT_TRUE(run.err.endsWith(QStringLiteral("Out of memory\n")))
                    << run.err.toStdString();
            }
        }
    }
    // At least one bound must have failed, or the failure path was never checked.
    EXPECT_GT(failed, 0);
}

// An address space that leaves no room for the stack of the statement's own thread: the
// statement runs on the calling thread, and the run ends with the whole result rather than
// waiting for a thread that never started.
TEST_F(CellsetTest, ToolWithoutRoomForTheStatementsThreadRunsItItself)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than any bound here";
#endif
    if (!QFileInfo::exists(mdxTool()))
        GTEST_SKIP() << "pelmora-mdx is not built: " << mdxTool().toStdString();
    const QStringList args{path, QStringLiteral("SELECT {[Measures].[Sales]} ON 0, "
                                                "[Store].[Country].Members ON 1 FROM [Sales]")};
    // The unbounded run gives the exact output each threadless run must match.
    const ToolRun whole = runTool(args);
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    int threadless = 0;
    // Bounds from 40 to 200 MB in 4 MB steps, 41 runs, to find one where the tool loads but the
    // statement's thread cannot start.
    for (int megabytes = 40; megabytes <= 200; megabytes += 4) {
        SCOPED_TRACE(megabytes);
        const ToolRun run = runTool(args, {}, rlim_t(megabytes) << 20);
        // -1 means runTool gave up after 60 seconds, as it would for a run waiting on a thread
        // that never started.
        EXPECT_NE(run.exitCode, -1) << "the run did not end";
        // The thread's failure shows only on standard error; such runs must still exit with 0 and
        // print the unbounded output exactly.
        if (run.err.contains(QStringLiteral("Thread creation error"))) {
            ++threadless;
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(run.out, whole.out);
        }
    }
    // Skips rather than passes when no bound fell between the two needs, since then nothing was
    // checked.
    if (threadless == 0)
        GTEST_SKIP() << "no bound here left room for the tool but not for the thread";
}

TEST_F(CellsetTest, ToolReadsTheStatementFromStandardInputForADash)
{
    if (!QFileInfo::exists(mdxTool()))
        GTEST_SKIP() << "pelmora-mdx is not built: " << mdxTool().toStdString();
    // Longer than the system's 128 KiB limit of one argument.
    const QByteArray statement = "SELECT {[Measures].[Units]} ON 0 FROM [Sales] /*"
                                 + QByteArray(200 * 1024, 'x') + "*/ WHERE [Time].[1997].[Q1]";
    // The statement, its 200 KiB comment included, arrives on standard input after "-"; the
    // comment is ignored and Units in Q1 1997 gives 7.
    const ToolRun run = runTool({QStringLiteral("--json"), path, QStringLiteral("-")}, statement);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "{\"axes\": [[[\"[Measures].[Units]\"]]], \"cells\": ["
                                     "{\"ordinal\": 0, \"value\": 7, \"formatted\": \"7\"}]}\n");

    // Input holding only whitespace is a usage error with exit code 2, apart from the 1 of a
    // failed statement.
    const ToolRun empty = runTool({path, QStringLiteral("-")}, " \n");
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_THAT(empty.err.toStdString(),
                HasSubstr("pelmora-mdx: standard input holds no statement"));
}

} // namespace
