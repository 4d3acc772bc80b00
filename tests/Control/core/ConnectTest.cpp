// The routes by which the control reaches a cube, over fixture cube files: a cube file, a cube
// file named as the server (the provider takes any source that names a file), a web address
// served on loopback, and the dialogs of the asking routes.
#include "Control/core/PelmoraC02.h"
#include "platform/automation/Download.h"
#include "platform/runtime/Error.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/Toolbar.h"
#include "tests/Control/core/RouteTestSupport.h"
#include "tests/platform/olap/CubeFixtures.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTemporaryDir>

#include <memory>

using controltest::FailingMsgBox;
using controltest::WebServer;
using platform::automation::Download;
using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;

namespace {

// Builds a dialog step that clicks the named button and records a test failure if the click did
// not happen. It answers -1, as every step built in this file does.
ScriptedModalRunner::Step press(const QString &button)
{
    return [button](QDialog &dialog) {
        EXPECT_TRUE(ScriptedModalRunner::click(dialog, button)) << button.toStdString();
        return -1;
    };
}

// Builds a step for the server dialog. It needs a QLineEdit named txtServer in the dialog and uses
// it without checking. When `shown` is given, the step first copies the text the dialog opened
// with, which lets a test see the server prefilled from OpenServer ("olap1" in
// TheDialogsChooseServerDatabaseAndCube). It then overwrites the text and clicks cmdConexion.
ScriptedModalRunner::Step typeServer(const QString &server, QString *shown = nullptr)
{
    return [server, shown](QDialog &dialog) {
        auto *text = dialog.findChild<QLineEdit *>("txtServer");
        if (shown)
            *shown = text->text();
        text->setText(server);
        ScriptedModalRunner::click(dialog, "cmdConexion");
        return -1;
    };
}

// Chooses the list item with this text and presses OK.
ScriptedModalRunner::Step choose(const QString &list, const QString &item, const QString &ok)
{
    return [list, item, ok](QDialog &dialog) {
        auto *items = dialog.findChild<QListWidget *>(list);
        // Only an exact, case-sensitive match counts, and the step expects exactly one. With no
        // match it still presses OK, so the dialog goes on with whatever item was current.
        const QList<QListWidgetItem *> found = items->findItems(item, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << item.toStdString();
        if (!found.isEmpty())
            items->setCurrentItem(found.first());
        ScriptedModalRunner::click(dialog, ok);
        return -1;
    };
}

// Lets the tests name connectionStringFor unqualified.
QString connectionStringFor(const QString &source)
{
    return testing_support::connectionStringFor(source);
}

// Fixture shared by the route tests: one sales cube file is built per suite and only read, while
// every test gets its own message box recorder, modal runner and control. The members are built in
// declaration order and destroyed in reverse, so boxes and runner exist before the control is
// constructed and after it is destroyed, and any box or dialog the control raises in either is
// captured.
class Routes : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Built once for the whole suite; resetting the pointer in TearDownTestSuite deletes the
        // directory and the cube file with it.
        s_dir = std::make_unique<QTemporaryDir>();
        s_cube = testing_support::buildFixtureCube(s_dir->path(), "sales");
    }

    static void TearDownTestSuite() { s_dir.reset(); }

    // The sales cube opened from its file, as start-up does.
    void openFile()
    {
        // A failed ASSERT inside this void helper returns from the helper only. The calling test
        // keeps running unless it checks for the fatal failure.
        control.openParams.OpenFile = s_cube;
        ASSERT_TRUE(control.cubeConnectNI(false));
        ASSERT_EQ(boxes.count(), 0);
    }

    QString caption() const { return control.lblCubo->text(); }

    // Toolbar buttons are numbered from 1 to buttonCount, so the loop runs inclusive.
    QList<int> visibleItems() const
    {
        QList<int> visible;
        for (int i = 1; i <= control.tbToolBar->buttonCount(); ++i) {
            if (control.tbToolBar->button(i)->isVisible())
                visible << i;
        }
        return visible;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QString s_cube;

    ScriptedMsgBox boxes;
    ScriptedModalRunner runner;
    PelmoraC02 control;
};

std::unique_ptr<QTemporaryDir> Routes::s_dir;
QString Routes::s_cube;

} // namespace

TEST_F(Routes, ACubeFileOpensItsFirstCubeAndLaysItsDimensionsOut)
{
    // The cube buttons are hidden first so the count of 19 below shows that a successful
    // connection brings them back.
    control.showCubeButtons(false);
    control.openParams.OpenFile = s_cube;
    // The file route ignores the cube asked for. It opens cube 0 and writes that cube's name
    // ("Sales") back into openCube.
    control.openParams.openCube = "Budget"; // a cube file opens its first cube all the same
    ASSERT_TRUE(control.cubeConnectNI(false));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(control.connState.connected);
    EXPECT_EQ(control.connState.connectionString, connectionStringFor(s_cube));
    EXPECT_EQ(control.connState.numCube, 0);
    EXPECT_EQ(control.openParams.openCube, "Sales");
    // With a cube file, the caption is the file's path rather than the cube's name.
    EXPECT_EQ(caption(), s_cube);
    EXPECT_EQ(visibleItems().size(), 19);

    // One record per dimension from its first member: the first two on the axes, the others
    // on the slicer in cube order.
    const struct
    {
        // One expected record per dimension, in orderDim's order. lugar 1 and 2 are the two axes
        // and 0 is the slicer; orden numbers the slicer dimensions 0, 1 in cube order.
        QString nombre;
        int lugar, orden, jerarquia, tipo;
        QString llave, texto;
    } expected[] = {
        {"Measures", 1, 0, 0, 2, "[Measures].[Sales]", "Sales"},
        {"Time", 2, 0, 0, 1, "[Time].[1997]", "1997"},
        {"Product", 0, 0, 7, 3, "[Product].[All Products]", "All Products"},
        {"Store", 0, 1, 7, 3, "[Store].[All Stores]", "All Stores"},
    };
    ASSERT_EQ(control.layoutState.NumDims, 4);
    for (int d = 0; d < 4; ++d) {
        const pelmora::OrderDim &r = control.layoutState.orderDim[size_t(d)];
        SCOPED_TRACE(r.nombre.toStdString());
        EXPECT_EQ(r.nombre, expected[d].nombre);
        EXPECT_EQ(r.lugar, expected[d].lugar);
        EXPECT_EQ(r.orden, expected[d].orden);
        EXPECT_EQ(r.jerarquia, expected[d].jerarquia);
        // jerarquiaSalto is 1 for every dimension, whatever its place.
        EXPECT_EQ(r.jerarquiaSalto, 1);
        EXPECT_EQ(r.tipo, expected[d].tipo);
        EXPECT_TRUE(r.vacio);
        // Each parent list holds just the dimension's first member, as key and as caption.
        EXPECT_EQ(r.padreLlave, QStringList{expected[d].llave});
        EXPECT_EQ(r.padreTexto, QStringList{expected[d].texto});
    }
}

TEST_F(Routes, TheFirstRuleThatAppliesChoosesTheRoute)
{
    // A file URL to a file that does not exist, so any case that ends up on the address route
    // fails at the download.
    const QString web = QUrl::fromLocalFile(s_dir->filePath("missing.cub")).toString();
    // The cases rise in the order the routes are checked: view, cube file, address, server. Each
    // case fills everything a later route would need, which shows the earlier route wins.
    // OpenParams fields are, in order: server, database, cube, cube file, web address, view,
    // statement.
    const struct
    {
        const char *name;
        pelmora::OpenParams params;
        bool interactive;
        bool ask;
        bool result;
        QString connectionString;
        QString caption;
        QStringList dialogs;
    } cases[] = {
        // The view route is taken: it reads the view file, which does not exist.
        // clang-format off
        {"a view file before a cube file", {"", "", "", s_cube, "", "/views/a.vcg", ""}, false,
         false, false, "", "Cubo", {}},
        // clang-format on
        {"a cube file before an address and a server",
         // clang-format off
         {s_cube, "SalesDB", "Budget", s_cube, web, "", ""}, false, false, true,
         connectionStringFor(s_cube), web, {}},
        // clang-format on
        // The download fails: no connection is attempted.
        // clang-format off
        {"an address before a server", {s_cube, "SalesDB", "Budget", "", web, "", ""}, false,
         false, false, "", "Cubo", {}},
        {"a server with database and cube", {s_cube, "SalesDB", "Budget", "", "", "", ""}, false,
         false, true, connectionStringFor(s_cube), "Budget", {}},
        {"a server and cube without database", {s_cube, "", "Budget", "", "", "", ""}, false,
         false, false, "", "Cubo", {}},
        // clang-format on
        {"a server and cube without database, dialogs asked for",
         // clang-format off
         {s_cube, "", "Budget", "", "", "", ""}, true, false, false, "", "Cubo",
         // clang-format on
         {"frmConexion"}},
        {"nothing, asking allowed", {}, false, true, false, "", "Cubo", {"frmOpen"}},
        {"nothing", {}, false, false, false, "", "Cubo", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModalRunner dialogs; // every dialog is cancelled
        // A fresh control per case, so no connection, caption or parameters carry over from the
        // case before.
        PelmoraC02 fresh;
        fresh.openParams = c.params;
        // interactiveRequested decides whether a server and cube without a database asks through
        // frmConexion or fails silently. Compare the two cases above.
        fresh.connState.interactiveRequested = c.interactive;
        // connect's argument allows asking. With nothing named, `true` shows frmOpen (cancelled
        // here) and `false` shows nothing.
        EXPECT_EQ(fresh.connect(c.ask), c.result);
        EXPECT_EQ(fresh.connState.connectionString, c.connectionString);
        EXPECT_EQ(fresh.lblCubo->text(), c.caption);
        EXPECT_EQ(dialogs.shown(), c.dialogs);
    }
}

TEST_F(Routes, AServerCubeIsFoundByItsExactName)
{
    // The server route with the cube file named as server. Budget is cube 1, and it has two
    // dimensions, of which Store is the second.
    control.openParams = {s_cube, "SalesDB", "Budget", "", "", "", ""};
    ASSERT_TRUE(control.cubeConnectNI(false));
    EXPECT_EQ(control.connState.numCube, 1);
    EXPECT_EQ(control.layoutState.NumDims, 2);
    EXPECT_EQ(control.layoutState.orderDim[1].nombre, "Store");

    PelmoraC02 other;
    // Only the case differs from "Budget". The cube is looked up by exact name, so it is not found
    // and numCube stays -1.
    other.openParams = {s_cube, "SalesDB", "budget", "", "", "", ""};
    EXPECT_FALSE(other.cubeConnectNI(false));
    EXPECT_EQ(other.connState.numCube, -1);
    EXPECT_EQ(boxes.count(), 0); // a missing cube has no message of its own...
    other.UserControl_Show();    // ...start-up shows message 0
    EXPECT_EQ(boxes.texts(), QStringList({"Parameter error: Can't open chosen cube."}));
}

TEST_F(Routes, AConnectionThatDoesNotOpenIsReportedWithItsConnectionString)
{
    const QString missing = s_dir->filePath("nowhere/missing.cub");
    // Each language gets its own pass. The box is prefixed "openConection: ", ends with CRLF, the
    // language's text and the connection string, and offers OK only.
    for (int language : {0, 1}) {
        // The box recorder is cleared so each language's count starts at zero.
        boxes.clear();
        control.language.LanguageID = language;
        control.openParams.OpenFile = missing;
        EXPECT_FALSE(control.cubeConnectNI(false));
        ASSERT_EQ(boxes.count(), 1);
        const QString text = boxes.texts()[0];
        EXPECT_TRUE(text.startsWith("openConection: ")) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString("\r\n")
                                  + (language == 0 ? "Connection error: " : "Error en conexión: ")
                                  + connectionStringFor(missing)))
            << text.toStdString();
        EXPECT_EQ(boxes.shown()[0].buttons, platform::forms::OkOnly);
    }

    // Without a connection string nothing is tried and nothing is said.
    boxes.clear();
    PelmoraC02 fresh;
    EXPECT_FALSE(fresh.openConection());
    EXPECT_FALSE(fresh.connState.connection.has_value());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(Routes, TheOpeningStepsReportTheirOwnErrors)
{
    // No connection yet.
    EXPECT_FALSE(control.OpenCatalog());
    // bringNumCube answers -1 rather than false. Note that its message has no space after the
    // colon, unlike the other two.
    EXPECT_EQ(control.bringNumCube(), -1);
    EXPECT_FALSE(control.doOpenCube());
    EXPECT_EQ(boxes.texts(), QStringList({"OpenCatalog: The connection is not open",
                                          "bringNumCube:The catalog has no active connection",
                                          "doOpenCube: The catalog has no active connection"}));

    boxes.clear();
    openFile();
    // Cube index 2 is beyond the cubes this fixture's tests reach (0 is Sales, 1 is Budget), so
    // doOpenCube fails with its own message.
    control.connState.numCube = 2;
    EXPECT_FALSE(control.doOpenCube());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("doOpenCube: Cube 2 does not exist"));
}

// An error inside a route's step, reported by nothing in between, reaches the route's own trap.
TEST_F(Routes, EveryRouteTrapsTheErrorsOfItsSteps)
{
    // The missing file makes the innermost step, openConection, raise a message box. That box is
    // where the failures start.
    const QString missing = s_dir->filePath("missing.cub");
    const struct
    {
        const char *name;
        pelmora::OpenParams params;
        int failing; // message boxes that fail before one shows
        std::function<bool(PelmoraC02 &)> run;
        QString shown;
    } cases[] = {
        // clang-format off
        {"fileConnect", {"", "", "", missing, "", "", ""}, 1,
         [](PelmoraC02 &c) { return c.cubeConnectNI(false); }, "fileConnect:Out of memory"},
        {"connect", {"", "", "", missing, "", "", ""}, 2,
         [](PelmoraC02 &c) { return c.cubeConnectNI(false); }, "connect:Out of memory"},
        {"cubeConnectNI", {"", "", "", missing, "", "", ""}, 3,
         [](PelmoraC02 &c) { return c.cubeConnectNI(false); }, "cubeConnectNI:Out of memory"},
        {"cubeConnect", {"", "", "", missing, "", "", ""}, 3,
         [](PelmoraC02 &c) { return c.cubeConnect(false); }, "cubeConnect:Out of memory"},
        {"openOlap", {"", "", "", missing, "", "", ""}, 4,
         [](PelmoraC02 &c) { return c.doAction("OPENPARAM"); }, "openOlap:Out of memory"},
        {"olapConnect", {missing, "SalesDB", "Sales", "", "", "", ""}, 1,
         [](PelmoraC02 &c) { return c.cubeConnectNI(false); }, "olapConnect:Out of memory"},
        // clang-format on
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first `failing` boxes fail, and each failure climbs to the next trap out, which
        // tries its own box. For example, fileConnect with 1: openConection's box fails and
        // fileConnect's box shows. connect needs 2, cubeConnectNI and cubeConnect need 3, and
        // openOlap through OPENPARAM needs 4. olapConnect is 1 step above openConection on the
        // server route.
        FailingMsgBox failing(c.failing);
        PelmoraC02 fresh;
        fresh.openParams = c.params;
        EXPECT_FALSE(c.run(fresh));
        // The recorder keeps the text of every box tried, failed ones included. That is why it
        // holds failing + 1 texts, starting with openConection's.
        ASSERT_EQ(failing.texts().size(), c.failing + 1);
        EXPECT_TRUE(failing.texts()[0].startsWith("openConection: "));
        EXPECT_EQ(failing.texts().last(), c.shown);
    }

    // The dialogs have no trap of their own: their errors reach the procedure that asked.
    for (const QString &route : QStringList{"askConection", "interactiveConnect"}) {
        SCOPED_TRACE(route.toStdString());
        ScriptedMsgBox shown;
        ScriptedModalRunner dialogs;
        // Every dialog throws. With interactiveRequested the route is interactiveConnect; without
        // it, asking with nothing named goes through askConection. The error is labelled with
        // whichever of the two asked.
        dialogs.then([](QDialog &) -> int { throw platform::Error("Invalid picture"); });
        PelmoraC02 fresh;
        fresh.connState.interactiveRequested = route == "interactiveConnect";
        EXPECT_FALSE(fresh.connect(true));
        EXPECT_EQ(shown.texts(), QStringList{route + ":Invalid picture"});
    }
}

TEST_F(Routes, TheDialogsChooseServerDatabaseAndCube)
{
    const struct
    {
        const char *name;
        int language;
    } languages[] = {{"English", 0}, {"Spanish", 1}};
    for (const auto &l : languages) {
        SCOPED_TRACE(l.name);
        ScriptedModalRunner dialogs;
        QString shownServer;
        // The four dialogs of the asking route, answered in order: frmOpen chooses a remote cube,
        // then server, database and cube are chosen.
        dialogs.then(press("cmdConexion")); // frmOpen: a remote cube
        dialogs.then(typeServer(s_cube, &shownServer));
        dialogs.then(choose("lstDb", "SalesDB", "cmdDb"));
        dialogs.then(choose("lstCubo", "Budget", "cmdCubo"));
        PelmoraC02 fresh;
        fresh.language.LanguageID = l.language;
        // Prefilled so typeServer can check that frmConexion opens with the current server.
        fresh.openParams.OpenServer = "olap1";
        EXPECT_TRUE(fresh.cubeConnectNI(true));
        EXPECT_EQ(dialogs.shown(), QStringList({"frmOpen", "frmConexion", "frmDb", "frmCubo"}));
        EXPECT_EQ(shownServer, "olap1");
        // The choices are written back into openParams, and the cube chosen last decides numCube
        // (Budget is 1) and the caption.
        EXPECT_EQ(fresh.openParams.OpenServer, s_cube);
        EXPECT_EQ(fresh.openParams.OpenDB, "SalesDB");
        EXPECT_EQ(fresh.openParams.openCube, "Budget");
        EXPECT_EQ(fresh.connState.connectionString, connectionStringFor(s_cube));
        EXPECT_EQ(fresh.connState.numCube, 1);
        EXPECT_EQ(fresh.lblCubo->text(), "Budget");
        EXPECT_TRUE(fresh.connState.connected);
    }
    // The fixture's recorder spans both languages, so neither pass showed a box.
    EXPECT_EQ(boxes.count(), 0);
}

// A cancelled dialog before the connection is reopened leaves the open cube as it was; once the
// old connection is closed, a route that fails leaves the control without a cube.
TEST_F(Routes, CancelAtEachStep)
{
    const struct
    {
        const char *name;
        int steps; // dialogs answered before the cancelled one
        bool stillConnected;
    } cases[] = {
        {"frmOpen", 0, true},
        {"frmConexion", 1, true},
        {"frmDb", 2, false},
        {"frmCubo", 3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PelmoraC02 fresh;
        fresh.openParams.OpenFile = s_cube;
        ASSERT_TRUE(fresh.cubeConnectNI(false));
        const QString before = fresh.lblCubo->text();

        ScriptedModalRunner dialogs;
        const QList<ScriptedModalRunner::Step> answers{press("cmdConexion"), typeServer(s_cube),
                                                       choose("lstDb", "SalesDB", "cmdDb"),
                                                       choose("lstCubo", "Budget", "cmdCubo")};
        // Answers the dialogs before the one under test; that one gets cmdCancelar.
        for (int i = 0; i < c.steps; ++i)
            dialogs.then(answers[i]);
        dialogs.then(press("cmdCancelar"));
        EXPECT_FALSE(fresh.doAction("OPENOLAP"));
        EXPECT_EQ(dialogs.shown().size(), c.steps + 1);
        EXPECT_EQ(dialogs.shown().last(), c.name);
        EXPECT_EQ(dialogs.unexpected(), 0);
        EXPECT_EQ(fresh.connState.connected, c.stillConnected);
        // The caption and the four laid-out dimensions stay as they were, even when the cancel
        // leaves no connection.
        EXPECT_EQ(fresh.lblCubo->text(), before);
        EXPECT_EQ(fresh.layoutState.NumDims, 4);
        if (c.steps == 0) {
            // The asking dialog cancelled: its choices are empty.
            EXPECT_EQ(fresh.openParams.OpenFile, "");
            EXPECT_EQ(fresh.openParams.OpenWWWDir, "");
            EXPECT_EQ(fresh.openParams.OpenView, "");
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The cube file's dialog closed without a file: the whole asking route answers False, asks
// nothing more and leaves the open cube.
TEST_F(Routes, ACancelledCubeFileDialogEndsTheAskingRoute)
{
    PelmoraC02 fresh;
    fresh.openParams.OpenFile = s_cube;
    ASSERT_TRUE(fresh.cubeConnectNI(false));
    const QString before = fresh.lblCubo->text();

    ScriptedModalRunner dialogs;
    // In frmOpen, cmdCubo leads to the cube file's dialog, which the next step rejects.
    dialogs.then(press("cmdCubo"));
    dialogs.then([](QDialog &) { return int(QDialog::Rejected); });
    // doAction takes the keyword in either case; "OPENOLAP" above runs the same command.
    EXPECT_FALSE(fresh.doAction("openOlap"));
    EXPECT_EQ(dialogs.shown(), QStringList({"frmOpen", "openFileDialog"}));
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_TRUE(fresh.connState.connected);
    // The cancelled dialog clears OpenFile, while the connection and the caption are kept.
    EXPECT_EQ(fresh.openParams.OpenFile, "");
    EXPECT_EQ(fresh.lblCubo->text(), before);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(Routes, AFailedReconnectionLeavesNoCubeToQuery)
{
    openFile();
    control.openParams.OpenFile = s_dir->filePath("missing.cub");
    EXPECT_FALSE(control.cubeConnectNI(false));
    EXPECT_FALSE(control.connState.connected);
    EXPECT_EQ(boxes.count(), 1); // the connection's own message
    boxes.clear();
    // With no cube, a query answers false without a box of its own.
    EXPECT_FALSE(control.MDXExecute("SELECT FROM [Sales]"));
    EXPECT_EQ(boxes.count(), 0);

    // A new cube brings the queries back.
    control.openParams.OpenFile = s_cube;
    EXPECT_TRUE(control.cubeConnectNI(false));
    EXPECT_TRUE(control.connState.connected);
}

// Web addresses.

class WebRoute : public Routes
{
protected:
    static QByteArray cubeBytes()
    {
        QFile file(s_cube);
        // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a value. An
        // unreadable file is recorded as a failure and yields empty bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

TEST_F(WebRoute, ADownloadedCubeOpensUnderItsAddress)
{
    QString address;
    QString local;
    {
        // The server lives only in this block, so the checks after it, and the second control, run
        // with the server gone.
        WebServer server(cubeBytes());
        address = server.url("cubes/sales.cub");
        control.openParams.OpenWWWDir = address;
        ASSERT_TRUE(control.cubeConnectNI(false));
        EXPECT_EQ(server.requested(), QStringList({"/cubes/sales.cub"}));
        local = control.openParams.OpenFile;
    }
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(local.startsWith(Download::cacheDirectory() + "/")) << local.toStdString();
    EXPECT_EQ(control.connState.downloadState, pelmora::DownloadDone);
    // The connection is to the cached copy, while the caption and the download's identity stay the
    // address.
    EXPECT_EQ(control.connState.connectionString, connectionStringFor(local));
    EXPECT_EQ(caption(), address);
    EXPECT_EQ(control.openParams.openCube, "Sales");

    // The copy stays in the download cache: a control that kept the file name opens it with
    // the server gone.
    PelmoraC02 later;
    later.openParams.OpenWWWDir = address;
    later.openParams.OpenFile = local;
    EXPECT_TRUE(later.cubeConnectNI(false));
    EXPECT_EQ(later.lblCubo->text(), address);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WebRoute, AFailedDownloadSaysWhyAndKeepsTheOpenCube)
{
    openFile();
    WebServer server("", WebServer::NotFound);
    // OpenFile is cleared because a cube file would be taken before the address. Leaving it set
    // would reopen the old cube.
    control.openParams.OpenFile.clear();
    control.openParams.OpenWWWDir = server.url("sales.cub");
    EXPECT_FALSE(control.cubeConnectNI(false));
    EXPECT_EQ(control.connState.downloadState, pelmora::DownloadFailed);
    ASSERT_EQ(boxes.count(), 1);
    // The message is message 0, then CRLF, then the address and the HTTP failure, which includes
    // 404.
    EXPECT_TRUE(boxes.texts().first().startsWith("Parameter error: Can't open chosen cube.\r\n"
                                                 "The download of "
                                                 + server.url("sales.cub") + " failed: "))
        << boxes.texts().first().toStdString();
    EXPECT_TRUE(boxes.texts().first().contains("404")) << boxes.texts().first().toStdString();
    EXPECT_TRUE(control.connState.connected);
    EXPECT_EQ(caption(), s_cube);
    EXPECT_EQ(control.openParams.OpenFile, "");
}

// A download that is no cube file fails and says why; an earlier good copy of the same address
// stays in the cache, and no temporary file is left.
TEST_F(WebRoute, ADownloadThatIsNoCubeFailsAndKeepsTheEarlierCopy)
{
    WebServer server(cubeBytes());
    control.openParams.OpenWWWDir = server.url("kept.cub");
    ASSERT_TRUE(control.cubeConnectNI(false));
    const QString local = control.openParams.OpenFile;
    ASSERT_EQ(boxes.count(), 0) << boxes.texts().join('\n').toStdString();

    // The second download gets bytes that are not a cube file under the same address. The first
    // copy in the cache must stay byte for byte.
    server.setBody("this is not a cube file");
    PelmoraC02 again;
    again.openParams.OpenWWWDir = server.url("kept.cub");
    EXPECT_FALSE(again.cubeConnectNI(false));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("the downloaded file is not a cube file"))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains("was left as it was")) << boxes.texts()[0].toStdString();
    QFile kept(local);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), cubeBytes());
    // No file whose name contains ".pel-", hidden ones included, is left in the cache directory.
    EXPECT_EQ(
        QDir(Download::cacheDirectory()).entryList(QDir::Hidden | QDir::Files).filter(".pel-"),
        QStringList());
}

TEST_F(WebRoute, ADownloadThatStallsTimesOutAndCommandsMeanwhileAreIgnored)
{
    // A server that never answers, so only the stall timeout ends the download.
    WebServer server("", WebServer::Silent);
    control.doAction("ENDLOG"); // the first command's settings read out of the way
    control.openParams.OpenWWWDir = server.url("sales.cub");
    QList<bool> answers;
    // A zero timer fires inside the event loop that cubeConnectNI runs while waiting. There it
    // lowers the stall timeout of the Download objects then alive to 300 ms, so the test ends
    // quickly.
    QTimer::singleShot(0, &control, [&] {
        for (Download *download : control.findChildren<Download *>())
            download->setStallTimeout(300);
    });
    // At 100 ms, still inside the wait, each command answers false, and the start-up shows neither
    // dialog nor box.
    QTimer::singleShot(100, &control, [&] {
        answers << control.doAction("STARTLOG") << control.doAction("OPENOLAP")
                << control.MDXExecute("SELECT FROM [Sales]");
        control.UserControl_Show();
    });
    EXPECT_FALSE(control.cubeConnectNI(false));
    EXPECT_EQ(control.connState.downloadState, pelmora::DownloadFailed);
    EXPECT_EQ(answers, QList<bool>({false, false, false}));
    // STARTLOG was refused during the wait, so logging is still off.
    EXPECT_EQ(control.controlFlags.logging, 0);
    EXPECT_EQ(control.openParams.OpenWWWDir, server.url("sales.cub")); // OPENOLAP did not run
    EXPECT_TRUE(runner.shown().isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(" failed: timed out: "))
        << boxes.texts().first().toStdString();
    // The wait is over, so the command in the next line runs.
    EXPECT_FALSE(control.connState.waitingForDownload);
    EXPECT_TRUE(control.doAction("STARTLOG")); // commands run again
}
