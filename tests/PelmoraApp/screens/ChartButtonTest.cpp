// The toolbar's 3-D chart button pressed on a view of 201 categories, and a menu opened at once:
// the chart is drawn without holding the program, so the menu opens promptly. The picture of
// the main window is kept in screens/ of the build tree.
#include "platform/chart/Chart3D.h"
#include "platform/grid/FlexGrid.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/Toolbar.h"
#include "tests/PelmoraApp/screens/SampleHost.h"

#include <QAbstract3DGraph>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

class ChartButton : public hosttest::SampleHost
{
protected:
    ChartButton() : SampleHost(QSize(1200, 900)) {}
};

} // namespace

TEST_F(ChartButton, AMenuOpensPromptlyAfterThe3dChartOfManyCategories)
{
    ASSERT_TRUE(platform::chart::Chart3D::openGLAvailable());
    auto main = start();
    PelmoraC02 *control = main->childWindows().value(0)->control();
    ASSERT_NE(control, nullptr);
    // The view's result: 201 products by two measures.
    platform::grid::FlexGrid &grid = *control->grdResults;
    const int top = grid.fixedRows();
    const int left = grid.fixedCols();
    ASSERT_GE(left, 1);
    grid.setRows(top + 201);
    grid.setCols(left + 2);
    for (int r = 0; r < 201; ++r) {
        grid.setTextMatrix(top + r, left - 1, QStringLiteral("Product %1").arg(r + 1));
        for (int c = 0; c < 2; ++c)
            grid.setTextMatrix(top + r, left + c, QString::number((r * 37 + c * 11) % 90 - 20));
    }

    platform::widgets::ToolbarButton *chartButton = nullptr;
    for (int i = 1; i <= main->tbToolBar->buttonCount(); ++i) {
        if (main->tbToolBar->button(i)->key() == QLatin1String("showChart3d"))
            chartButton = main->tbToolBar->button(i);
    }
    ASSERT_NE(chartButton, nullptr);
    QWidget *button = main->tbToolBar->widgetForAction(chartButton->action());
    ASSERT_NE(button, nullptr);
    QMenu *menu = main->menuBar()->actions().value(0)->menu();
    ASSERT_NE(menu, nullptr);

    // How long the program is held at most: the longest gap between beats of a timer.
    QElapsedTimer clock;
    qint64 lastBeat = 0;
    qint64 longestHold = 0;
    QTimer beat;
    beat.setInterval(20);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestHold = std::max(longestHold, now - lastBeat);
        lastBeat = now;
    });
    // The button pressed, and at once a click on the menu bar's first menu.
    clock.start();
    beat.start();
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(main.get(), button->rect().center()));
    const QRect title = main->menuBar()->actionGeometry(main->menuBar()->actions().value(0));
    QTimer::singleShot(0, main.get(), [&] {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          main->menuBar()->mapTo(main.get(), title.center()));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 60000));
    const qint64 opened = clock.elapsed();
    // Before, the chart's fit held the program for 12 s and more with this view.
    EXPECT_LT(opened, 3000) << "the menu opened after " << opened << " ms";
    menu->hide();
    // The chart fitted once its size settles: the program is never held long.
    QTest::qWait(1500);
    beat.stop();
    EXPECT_LT(longestHold, 2000) << "the program was held for " << longestHold << " ms";
    settle();

    EXPECT_TRUE(PelmoraC02::chartVisible(control->grf3d));
    EXPECT_EQ(control->grf3d->chartGroups().item(1).elevation().rowCount(), 201);
    ASSERT_NE(control->grf3d->graph(), nullptr);
    const QString dir = QStringLiteral(PELMORA_SCREENS_DIR);
    QDir().mkpath(dir);
    // From the screen: the graph draws in a window of its own, which a widget's grab leaves out.
    const QPoint at = main->mapToGlobal(QPoint(0, 0));
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, at.x(), at.y(), main->width(), main->height())
                             .toImage();
    EXPECT_TRUE(shown.save(QDir(dir).filePath("chart3d-201-categories.png")));
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
}
