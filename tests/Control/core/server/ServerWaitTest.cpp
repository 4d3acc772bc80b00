// Calls to a server as the user meets them, through a proxy in front of the fixture's Mondrian
// server that counts the statements it passes on and can fall silent or refuse: one open sends
// its statement once, a wait shows its window whose Cancel leaves the view as it was, and a
// read of a member's children that fails is told and tried again.
#include "Control/core/PelmoraC02.h"
#include "Control/core/TransferProgress.h"
#include "Control/dimension-options/frmPareto.h"
#include "Control/settings/ViewFileFormat.h"
#include "platform/grid/FlexGrid.h"
#include "platform/olap/Cellset.h"
#include "platform/runtime/CallWait.h"
#include "platform/widgets/TreeView.h"
#include "tests/Control/core/GridRows.h"
#include "tests/platform/olap/xmla/FakeXmlaServer.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/ShownDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using controltest::gridRows;
using platform::widgets::TreeNode;
using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;

namespace {

QString mondrianUrl()
{
    QFile file(QStringLiteral(PELMORA_XMLA_URL_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

using Proxy = xmlatest::XmlaProxy;

class ServerWait : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString upstream = mondrianUrl();
        if (upstream.isEmpty())
            GTEST_SKIP() << "the XmlaServer fixture is not running (run the test through ctest)";
        proxy = std::make_unique<Proxy>(upstream);
    }

    void openParams(PelmoraC02 &control) const
    {
        control.openParams = {proxy->url(), "Pelmora Sample", "Sales", "", "", "", ""};
    }

    // Shows the control as a container does after an open, and runs its start-up.
    static void show(PelmoraC02 &control)
    {
        control.resize(900, 700);
        control.show();
        QCoreApplication::sendPostedEvents(&control, QEvent::MetaCall);
    }

    static bool cellsetOpen(const PelmoraC02 &control)
    {
        return control.queryState.cellset
               && control.queryState.cellset->state() == platform::olap::Cellset::StateOpen;
    }

    std::unique_ptr<Proxy> proxy;
    ScriptedMsgBox boxes;
    ScriptedModalRunner runner;
};

} // namespace

// Each route of an open, then the show that follows it: one statement in all. A later show of a
// control that the container had hidden connects and queries again.
TEST_F(ServerWait, OneOpenSendsItsStatementOnceOnEveryRoute)
{
    QTemporaryDir dir;
    QString viewFile;
    {
        PelmoraC02 control;
        openParams(control);
        ASSERT_TRUE(control.cubeConnect(false)) << boxes.texts().join('\n').toStdString();
        viewFile = QDir(dir.path()).filePath("server.vcg");
        QFile out(viewFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pelmora::viewFileText(control.viewFileOf()));
    }
    const struct
    {
        const char *name;
        std::function<bool(PelmoraC02 &)> open;
    } routes[] = {
        {"open parameters",
         [this](PelmoraC02 &c) {
             openParams(c);
             return c.doAction("OPENPARAM");
         }},
        {"view file",
         [&](PelmoraC02 &c) {
             c.openParams.OpenView = viewFile;
             return c.doAction("OPENPARAM");
         }},
        {"chooser",
         [this](PelmoraC02 &c) {
             runner.then([](QDialog &d) {
                 ScriptedModalRunner::click(d, "cmdConexion");
                 return -1;
             });
             runner.then([this](QDialog &d) {
                 d.findChild<QLineEdit *>("txtServer")->setText(proxy->url());
                 ScriptedModalRunner::click(d, "cmdConexion");
                 return -1;
             });
             runner.then([](QDialog &d) {
                 auto *list = d.findChild<QListWidget *>("lstDb");
                 list->setCurrentItem(list->findItems("Pelmora Sample", Qt::MatchExactly).value(0));
                 ScriptedModalRunner::click(d, "cmdDb");
                 return -1;
             });
             runner.then([](QDialog &d) {
                 auto *list = d.findChild<QListWidget *>("lstCubo");
                 list->setCurrentItem(list->findItems("Sales", Qt::MatchExactly).value(0));
                 ScriptedModalRunner::click(d, "cmdCubo");
                 return -1;
             });
             return c.doAction("OPENOLAP");
         }},
    };
    for (const auto &route : routes) {
        SCOPED_TRACE(route.name);
        PelmoraC02 control;
        proxy->executes = 0;
        ASSERT_TRUE(route.open(control)) << boxes.texts().join('\n').toStdString();
        EXPECT_EQ(proxy->executes, 1) << "the open";
        show(control);
        EXPECT_EQ(proxy->executes, 1) << "the open and the show that follows it";
        EXPECT_TRUE(cellsetOpen(control));
        EXPECT_FALSE(gridRows(*control.grdResults).isEmpty());
        EXPECT_EQ(boxes.texts(), QStringList());

        control.hide();
        control.show();
        QCoreApplication::sendPostedEvents(&control, QEvent::MetaCall);
        EXPECT_EQ(proxy->executes, 2) << "a later show starts up again";
    }
    EXPECT_TRUE(runner.done());
}

// A statement the server refuses: the open tells it once, and the show after it is silent and
// sends nothing.
TEST_F(ServerWait, AStatementThatFailsIsToldOnce)
{
    PelmoraC02 control;
    openParams(control);
    proxy->executes = 0;
    proxy->mode = Proxy::RefuseStatements;
    EXPECT_TRUE(control.doAction("OPENPARAM"));
    show(control);
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join('\n').toStdString();
    EXPECT_TRUE(boxes.texts().first().contains("HTTP 503")) << boxes.texts().first().toStdString();
    EXPECT_EQ(proxy->executes, 1);
}

// The server falls silent under a browsed view: after a second the wait's window shows the
// server and the bytes so far; commands are refused meanwhile; Cancel ends the call with a
// message, and the view keeps its result, its statement and its layout.
TEST_F(ServerWait, OnScreenCancelEndsASilentCallAndTheViewStaysAsItWas)
{
    PelmoraC02 control;
    openParams(control);
    ASSERT_TRUE(control.doAction("OPENPARAM"));
    show(control);
    ASSERT_EQ(boxes.texts(), QStringList());
    const QStringList shown = gridRows(*control.grdResults);
    const QString statement = control.queryState.currentMDX;
    const QStringList layout = [&] {
        QStringList places;
        for (int i = 0; i < control.layoutState.NumDims; ++i)
            places << QString::number(control.layoutState.orderDim[size_t(i)].lugar);
        return places;
    }();

    for (const bool byMouse : {true, false}) {
        SCOPED_TRACE(byMouse ? "Cancel clicked" : "Escape pressed");
        boxes.clear();
        proxy->mode = Proxy::Silent;
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        QString title;
        QString address;
        bool refused = false;
        testing_support::whenShown([&](QWidget &window) {
            shownAfter = clock.elapsed();
            auto *progress = qobject_cast<TransferProgress *>(&window);
            ASSERT_NE(progress, nullptr) << window.objectName().toStdString();
            title = progress->windowTitle();
            address = progress->lblAddress->text();
            EXPECT_TRUE(progress->lblBytes->text().endsWith(" so far"));
            EXPECT_TRUE(platform::runtime::CallWait::anyWaiting());
            // Another command while the call waits is refused: it could close what it uses.
            refused = !control.doAction("DOSWAPXY");
            if (byMouse) {
                QDir().mkpath(PELMORA_TEST_PICTURES);
                progress->grab().save(QDir(PELMORA_TEST_PICTURES).filePath("server-wait.png"));
                testing_support::clickOn(progress->cmdCancel);
            } else {
                testing_support::pressKey(*progress, Qt::Key_Escape);
            }
        });
        clock.start();
        EXPECT_FALSE(control.doAction("DOSWAPXY")) << "the swap did not happen";
        EXPECT_GE(shownAfter, 900);
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(title, "Server");
        EXPECT_TRUE(address.startsWith("Waiting for the server " + proxy->url()))
            << address.toStdString();
        EXPECT_TRUE(refused);
        ASSERT_EQ(boxes.count(), 1) << boxes.texts().join('\n').toStdString();
        EXPECT_TRUE(boxes.texts().first().startsWith("MDXExe: The call to the XMLA server at "
                                                     + proxy->url() + " was cancelled."))
            << boxes.texts().first().toStdString();
        EXPECT_FALSE(platform::runtime::CallWait::anyWaiting());
        EXPECT_TRUE(cellsetOpen(control));
        EXPECT_EQ(gridRows(*control.grdResults), shown);
        EXPECT_EQ(control.queryState.currentMDX, statement);
        QStringList places;
        for (int i = 0; i < control.layoutState.NumDims; ++i)
            places << QString::number(control.layoutState.orderDim[size_t(i)].lugar);
        EXPECT_EQ(places, layout);
        QCoreApplication::processEvents();
        for (QWidget *top : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<TransferProgress *>(top) && top->isVisible());
    }

    // The server back, the view goes on.
    boxes.clear();
    proxy->mode = Proxy::Forward;
    EXPECT_TRUE(control.doAction("DOSWAPXY"));
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_NE(control.queryState.currentMDX, statement);
}

// The dimension options of a server cube while the server refuses: expanding a member whose
// children cannot be read says so and leaves it expandable; once the server is back, the
// next expand reads them.
TEST_F(ServerWait, AFailedReadOfChildrenIsToldAndTriedAgain)
{
    PelmoraC02 control;
    openParams(control);
    ASSERT_TRUE(control.doAction("OPENPARAM"));
    show(control);
    ASSERT_EQ(boxes.texts(), QStringList());
    QStringList firstTry;
    QStringList secondTry;
    QString failure;
    runner.then([&](QDialog &dialog) {
        auto &f = static_cast<frmPareto &>(dialog);
        TreeNode *all = f.trvElementosCampos->node("[Customer].[All Customers]");
        EXPECT_NE(all, nullptr);
        if (!all)
            return 0;
        proxy->mode = Proxy::Refuse;
        all->setExpanded(true);
        failure = boxes.texts().join('\n');
        EXPECT_TRUE(all->holdsPlaceholderOnly());
        EXPECT_FALSE(all->isExpanded());
        proxy->mode = Proxy::Forward;
        all->setExpanded(true);
        for (int i = 0; i < all->childCount(); ++i) {
            secondTry << all->childNode(i)->key();
            // Each country has its states to show.
            EXPECT_EQ(all->childNode(i)->childCount(), 1);
        }
        ScriptedModalRunner::click(f, "cmdCancelar");
        return 0;
    });
    control.doAnalysis2("Customer");
    EXPECT_TRUE(runner.done());
    EXPECT_TRUE(failure.startsWith("trvElementosCampos_Expand: ")) << failure.toStdString();
    EXPECT_TRUE(failure.contains("HTTP 503")) << failure.toStdString();
    EXPECT_EQ(boxes.count(), 1) << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(secondTry, QStringList({"[Customer].[Canada]", "[Customer].[Mexico]",
                                      "[Customer].[USA]"}));
}
