// A statement on a cube file that runs past a second, as the user meets it: the windows keep
// painting, after a second a window names the cube file the statement is computed on, with
// Cancel; commands are refused until its end; Cancel stops the engine within a fraction of a
// second, says so and that the view keeps its result, and the view is as it was.
#include "Control/core/PelmoraC02.h"
#include "Control/core/TransferProgress.h"
#include "platform/grid/FlexGrid.h"
#include "platform/olap/Cellset.h"
#include "platform/olap/local/CubeBuilder.h"
#include "platform/runtime/CallWait.h"
#include "tests/Control/core/GridRows.h"
#include "tests/support/ScreenTools.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/ShownDialogs.h"
#include "tests/support/SlowStatement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using testing_support::ScriptedMsgBox;

namespace {

bool cellsetOpen(const PelmoraC02 &control)
{
    return control.queryState.cellset
           && control.queryState.cellset->state() == platform::olap::Cellset::StateOpen;
}

// The text tesseract reads in a picture of the widget.
QString textOnScreen(QWidget &widget, const QString &file)
{
    if (!widget.grab().scaled(widget.size() * 2).save(file))
        return QString();
    QString text;
    // Bounded by tesseract's end; the bound is for a tool that hangs.
    testing_support::runTool(QStringLiteral("tesseract"), {file, QStringLiteral("stdout")}, 300000,
                             &text);
    return text.simplified();
}

} // namespace

TEST(StatementWait, ALongStatementOnACubeFileShowsItsWindowAndCancelKeepsTheView)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cube = QDir(dir.path()).filePath(QStringLiteral("sample.cub"));
    platform::olap::local::writeSampleCube(cube, testing_support::slowCubeFacts,
                                           testing_support::slowCubeSeed);

    ScriptedMsgBox boxes;
    PelmoraC02 control;
    control.openParams.OpenFile = cube;
    ASSERT_TRUE(control.doAction(QStringLiteral("OPENPARAM")));
    control.resize(900, 700);
    control.show();
    QCoreApplication::sendPostedEvents(&control, QEvent::MetaCall); // its start-up
    ASSERT_EQ(boxes.texts(), QStringList());
    ASSERT_TRUE(cellsetOpen(control));
    const QStringList shown = controltest::gridRows(*control.grdResults);
    ASSERT_FALSE(shown.isEmpty());
    const QString statement = control.queryState.currentMDX;

    QElapsedTimer clock;
    qint64 shownAfter = -1;
    qint64 cancelledAt = -1;
    QString title;
    QString address;
    QString read;
    bool bytesHidden = false;
    bool refused = false;
    testing_support::whenShown([&](QWidget &window) {
        shownAfter = clock.elapsed();
        auto *progress = qobject_cast<TransferProgress *>(&window);
        ASSERT_NE(progress, nullptr) << window.objectName().toStdString();
        title = progress->windowTitle();
        address = progress->lblAddress->text();
        bytesHidden = !progress->lblBytes->isVisible();
        EXPECT_TRUE(platform::runtime::CallWait::anyWaiting());
        // A command while the statement runs is refused: it could close what it uses.
        refused = !control.doAction(QStringLiteral("DOSWAPXY"));
        QDir().mkpath(PELMORA_TEST_PICTURES);
        read = textOnScreen(*progress,
                            QDir(PELMORA_TEST_PICTURES).filePath("statement-wait.png"));
        cancelledAt = clock.elapsed();
        testing_support::clickOn(progress->cmdCancel);
    });
    clock.start();
    EXPECT_FALSE(control.MDXExecute(testing_support::slowStatement()));
    const qint64 ended = clock.elapsed();

    EXPECT_GE(shownAfter, 900);
    EXPECT_EQ(title, "Statement");
    EXPECT_EQ(address, "Computing the statement on the cube file " + cube);
    EXPECT_TRUE(bytesHidden);
    EXPECT_TRUE(read.contains("Computing the statement")) << read.toStdString();
    EXPECT_TRUE(read.contains("Cancel")) << read.toStdString();
    EXPECT_TRUE(refused);
    // The engine stops soon after Cancel (a generous bound for a loaded machine and sanitizers).
    ASSERT_GE(cancelledAt, 0);
    EXPECT_LT(ended - cancelledAt, 3000) << "stopped " << ended - cancelledAt << " ms after";
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join('\n').toStdString();
    EXPECT_TRUE(boxes.texts().first().startsWith(
        "MDXExe: The statement on the cube file " + cube
        + " was cancelled.\r\nThe view keeps the result it showed.\r\nMDX: WITH MEMBER"))
        << boxes.texts().first().toStdString();
    EXPECT_FALSE(platform::runtime::CallWait::anyWaiting());
    EXPECT_TRUE(cellsetOpen(control));
    EXPECT_EQ(controltest::gridRows(*control.grdResults), shown);
    EXPECT_EQ(control.queryState.currentMDX, statement);
    QCoreApplication::processEvents();
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TransferProgress *>(top) && top->isVisible());

    // The view goes on, and the engine answers the next statement.
    boxes.clear();
    EXPECT_TRUE(control.doAction(QStringLiteral("DOSWAPXY")));
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_NE(control.queryState.currentMDX, statement);
    EXPECT_TRUE(cellsetOpen(control));
}
