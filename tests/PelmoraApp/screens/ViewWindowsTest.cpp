// The host's view windows on a real display: the size the first view opens at, window
// arrangements on a browsed view, and a click routed by the window system into an inactive
// view. Pictures of the main window are kept in screens/ of the build tree.
#include "Control/core/PelmoraC02.h"
#include "Control/settings/ViewFileFormat.h"
#include "PelmoraApp/Settings.h"
#include "PelmoraApp/frmMain.h"
#include "PelmoraApp/frmPelmoraXpalOmrf.h"
#include "platform/olap/local/CubeBuilder.h"
#include "platform/forms/ScreenTwips.h"
#include "tests/Control/core/GestureTestSupport.h"
#include "tests/PelmoraApp/screens/SampleHost.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

using gesturetest::clickCell;
using gesturetest::ctrlClickCell;
using gesturetest::gridRows;
using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;

namespace {

// What a user sees of a view, and the result it shows (held, so that any later query's result
// differs from it).
struct ViewState
{
    QString statement;
    QStringList layout;
    QStringList results;
    QStringList titles;
    std::shared_ptr<const platform::olap::CellsetData> cellset;
    bool operator==(const ViewState &) const = default;
};

void PrintTo(const ViewState &state, std::ostream *out)
{
    *out << state.statement.toStdString() << "\n  " << state.layout.join(", ").toStdString()
         << "\n  " << state.results.size() << " result rows, cell set " << state.cellset.get();
}

ViewState stateOf(const PelmoraC02 &control)
{
    return {control.queryState.currentMDX, gesturetest::layoutOf(control),
            gridRows(*control.grdResults), gridRows(*control.grdTitulos),
            gesturetest::lastResult(control)};
}

class ViewWindows : public hosttest::SampleHost
{
protected:
    ViewWindows() : SampleHost(QSize(1200, 900)) {}

    static void shoot(frmMain &main, const QString &name)
    {
        settle();
        const QString dir = QStringLiteral(PELMORA_SCREENS_DIR);
        QDir().mkpath(dir);
        const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(main.grab().save(file)) << file.toStdString();
    }
};

TEST_F(ViewWindows, TheFirstViewOpensAtThreeQuartersOfTheWorkspaceAndCascadeKeepsIt)
{
    auto main = start();
    ASSERT_EQ(main->size(), QSize(1200, 900));
    frmPelmoraXpalOmrf *first = main->childWindows().value(0);
    ASSERT_NE(first, nullptr);
    PelmoraC02 *control = first->control();
    ASSERT_NE(control, nullptr);
    const QSize room = main->mdiArea->viewport()->size();
    const QSize opened = subOf(first)->size();
    EXPECT_GE(opened.width(), room.width() * 3 / 4);
    EXPECT_GE(opened.height(), room.height() * 3 / 4);
    EXPECT_LE(opened.width(), room.width());
    EXPECT_LE(opened.height(), room.height());
    EXPECT_EQ(control->geometry(), QRect(QPoint(0, 0), first->size()));
    EXPECT_TRUE(control->grdResults->isVisible());
    EXPECT_GT(control->grdResults->height(), 100);
    shoot(*main, "first-view");

    // A saved view records the control's size.
    const QString view = dirPath("first.vcg");
    ASSERT_TRUE(control->writeView(view)) << m_boxes.texts().join('\n').toStdString();
    QFile file(view);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pelmora::ViewFile saved = pelmora::parseViewFile(file.readAll());
    ASSERT_TRUE(saved.Height && saved.Width);
    EXPECT_EQ(*saved.Height, platform::forms::pixelsToTwipsY(first->height()));
    EXPECT_EQ(*saved.Width, platform::forms::pixelsToTwipsX(first->width()));

    // A second view opens at the same size; Cascade keeps both at it.
    openAnother(*main);
    frmPelmoraXpalOmrf *second = main->childWindows().value(1);
    EXPECT_EQ(subOf(second)->size(), opened);
    trigger(*main, "mnuWindowTileVertical");
    trigger(*main, "mnuWindowCascade");
    settle();
    EXPECT_EQ(subOf(first)->size(), opened);
    EXPECT_EQ(subOf(second)->size(), opened);
    EXPECT_LT(subOf(first)->y(), subOf(second)->y());
    shoot(*main, "cascaded");
}

// Each arrangement on a view browsed with the mouse (drilled, Product on the rows with Store
// nested under it, axes swapped): the statement, the grids and the shown result stay.
TEST_F(ViewWindows, ArrangingMaximisingAndRestoringKeepTheBrowsedView)
{
    auto main = start();
    openAnother(*main);
    frmPelmoraXpalOmrf *first = main->childWindows().value(0);
    frmPelmoraXpalOmrf *second = main->childWindows().value(1);
    QMdiSubWindow *sub = subOf(first);
    main->mdiArea->setActiveSubWindow(sub);
    PelmoraC02 *control = first->control();
    ASSERT_NE(control, nullptr);
    platform::grid::FlexGrid &results = *control->grdResults;
    platform::grid::FlexGrid &titulos = *control->grdTitulos;

    const QString opening = control->queryState.currentMDX;
    const QString quarter = results.textMatrix(3, 0);
    ASSERT_TRUE(clickCell(results, 3, 0));
    ASSERT_EQ(pelmora::orderDimAt(control->layoutState, 1).padreTexto, QStringList({quarter}));
    ASSERT_TRUE(clickCell(titulos, 0, 0));
    ASSERT_TRUE(clickCell(results, 2, 0));
    ASSERT_EQ(titulos.textMatrix(1, 0), "Store");
    ASSERT_TRUE(clickCell(titulos, 1, 0));
    ASSERT_TRUE(ctrlClickCell(results, 2, 0));
    trigger(*main, "mnuActionsSwapXY");
    ASSERT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
    const ViewState browsed = stateOf(*control);
    ASSERT_NE(browsed.statement, opening);
    ASSERT_TRUE(browsed.statement.contains("Store")) << browsed.statement.toStdString();

    const struct Case
    {
        const char *name;
        std::function<void()> arrange;
    } cases[] = {
        {"tile horizontal", [&] { trigger(*main, "mnuWindowTileHorizontal"); }},
        {"tile vertical", [&] { trigger(*main, "mnuWindowTileVertical"); }},
        {"cascade", [&] { trigger(*main, "mnuWindowCascade"); }},
        {"maximise", [&] { sub->showMaximized(); }},
        {"tile while maximised", [&] { trigger(*main, "mnuWindowTileVertical"); }},
        {"maximise again", [&] { sub->showMaximized(); }},
        {"restore", [&] { sub->showNormal(); }},
        {"minimise", [&] { sub->showMinimized(); }},
        {"arrange icons", [&] { trigger(*main, "mnuWindowArrangeIcons"); }},
        {"restore from minimised", [&] { sub->showNormal(); }},
        {"another view activated", [&] { main->mdiArea->setActiveSubWindow(subOf(second)); }},
        {"activated again", [&] { main->mdiArea->setActiveSubWindow(sub); }},
    };
    for (const Case &c : cases) {
        c.arrange();
        settle();
        EXPECT_EQ(stateOf(*control), browsed) << c.name;
    }
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
    sub->showMaximized();
    shoot(*main, "browsed-view-maximised");
}

// The view the user clicks into becomes active and the click does what it does in an active
// view: here it drills into a quarter.
TEST_F(ViewWindows, TheClickThatActivatesAViewReachesItsControl)
{
    auto main = start();
    openAnother(*main);
    trigger(*main, "mnuWindowTileVertical");
    settle();
    frmPelmoraXpalOmrf *first = main->childWindows().value(0);
    frmPelmoraXpalOmrf *second = main->childWindows().value(1);
    ASSERT_EQ(main->activeChild(), second);
    PelmoraC02 *control = first->control();
    ASSERT_NE(control, nullptr);
    platform::grid::FlexGrid &results = *control->grdResults;
    const QString quarter = results.textMatrix(3, 0);
    const QRect cell = results.cellRect(3, 0);
    ASSERT_TRUE(results.viewport()->rect().contains(cell.center()));

    const QPoint at = results.viewport()->mapTo(main.get(), cell.center());
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
    EXPECT_EQ(main->activeChild(), first);
    EXPECT_EQ(pelmora::orderDimAt(control->layoutState, 1).padreTexto, QStringList({quarter}));
    EXPECT_EQ(results.textMatrix(2, 0), quarter);
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
    shoot(*main, "drilled-by-the-activating-click");
}

// A second view opens inside the visible part of the workspace, a title bar's step below and
// right of the first, whether the first is as it opened or maximised; a view moved beyond the
// workspace brings scroll bars that reach it.
TEST_F(ViewWindows, ASecondViewOpensInSightAndTheWorkspaceScrollsToAViewBeyondIt)
{
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "first view maximised" : "first view as it opened");
        auto main = start();
        QMdiSubWindow *first = subOf(main->childWindows().value(0));
        if (maximised)
            first->showMaximized();
        settle();
        openAnother(*main);
        QMdiSubWindow *second = subOf(main->childWindows().value(1));
        settle();
        shoot(*main, maximised ? "second-view-over-a-maximised-one" : "second-view-in-sight");
        if (maximised) {
            EXPECT_TRUE(second->isMaximized());
            second->showNormal();
            settle();
        }
        const QRect room = main->mdiArea->viewport()->rect();
        EXPECT_TRUE(room.contains(second->geometry()))
            << second->x() << "," << second->y() << " " << second->width() << "x"
            << second->height() << " in " << room.width() << "x" << room.height();
        EXPECT_GT(second->x(), 0);
        EXPECT_GT(second->y(), 0);
        EXPECT_EQ(second->x(), second->y());
        EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
        if (maximised)
            continue;

        // Moved beyond the right and bottom edges: the scroll bars show and reach it.
        second->move(room.width() + 50, room.height() + 50);
        settle();
        QScrollBar *across = main->mdiArea->horizontalScrollBar();
        QScrollBar *down = main->mdiArea->verticalScrollBar();
        EXPECT_TRUE(across->isVisible());
        EXPECT_TRUE(down->isVisible());
        across->setValue(across->maximum());
        down->setValue(down->maximum());
        settle();
        const QRect visible = main->mdiArea->viewport()->rect();
        EXPECT_TRUE(visible.intersects(second->geometry()));
        EXPECT_TRUE(visible.contains(second->geometry().bottomRight()));
        shoot(*main, "scrolled-to-a-view-beyond");
    }
}

} // namespace
