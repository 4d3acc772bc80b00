// The 3-D chart drawn with OpenGL on the X display (Xvfb with Mesa under scripts/test): a
// surface of rows by columns, and bars for data of one row or one column. The pictures are kept
// as test artefacts with the test pictures.
#include "platform/chart/AxisLabelFormatter.h"
#include "platform/chart/Chart3D.h"

#include "tests/platform/chart/ChartTestSupport.h"
#include "tests/platform/chart/gl/ChartGlTest.h"

#include <Q3DBars>
#include <Q3DSurface>
#include <Q3DTheme>
#include <QCategory3DAxis>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>
#include <Q3DCamera>
#include <Q3DScene>
#include <QLocale>
#include <QSurface3DSeries>
#include <QSurfaceDataProxy>
#include <QValue3DAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace platform::chart;

namespace {

class Chart3DGl : public chart_test::ChartGlTest
{
protected:
    static void fillGrid(Chart3D &chart, int rows, int columns)
    {
        chart.setIsBatched(true);
        chart.header().setText(QStringLiteral("%1 x %2").arg(rows).arg(columns));
        chart.chartArea().axes().item(1).setTitleText("Columns");
        chart.chartArea().axes().item(1).setAnnotationMethod(AnnotationMethod::DataLabels);
        chart.chartArea().axes().item(2).setTitleText("Rows");
        chart.chartArea().axes().item(2).setAnnotationMethod(AnnotationMethod::DataLabels);
        ElevationData &data = chart.chartGroups().item(1).elevation();
        data.setColumnCount(columns);
        data.setRowCount(rows);
        for (int r = 1; r <= rows; ++r) {
            data.rowLabels().add(QStringLiteral("Row %1").arg(r));
            for (int c = 1; c <= columns; ++c)
                data.setValue(r, c, 10 + (r * 7 + c * 3) % 13);
        }
        for (int c = 1; c <= columns; ++c)
            data.columnLabels().add(QStringLiteral("Col %1").arg(c));
        chart.setIsBatched(false);
    }
};

} // namespace

TEST_F(Chart3DGl, DrawsASurfaceOfRowsByColumns)
{
    Chart3D chart;
    chart.resize(640, 480);
    fillGrid(chart, 4, 6);
    auto *surface = qobject_cast<Q3DSurface *>(chart.graph());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->seriesList().size(), 1);
    const QSurfaceDataProxy *proxy = surface->seriesList().constFirst()->dataProxy();
    EXPECT_EQ(proxy->rowCount(), 4);
    EXPECT_EQ(proxy->columnCount(), 6);
    EXPECT_FLOAT_EQ(proxy->itemAt(2, 3)->y(), float(10 + (3 * 7 + 4 * 3) % 13));
    EXPECT_EQ(surface->axisX()->title(), "Columns");
    EXPECT_EQ(surface->axisZ()->title(), "Rows");
    auto *columns = qobject_cast<AxisLabelFormatter *>(surface->axisX()->formatter());
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->labelAt(0), "Col 1");
    EXPECT_EQ(columns->labelAt(5), "Col 6");
    EXPECT_EQ(columns->labelAt(2.5), "");

    const QImage picture = chart.picture();
    chart_test::keepPicture(picture, QStringLiteral("chart3d-surface"));
    EXPECT_EQ(picture.size(), QSize(640, 480));
    EXPECT_GT(chart_test::pixelsUnlike(picture, Qt::white), 640 * 480 / 20);
}

TEST_F(Chart3DGl, OneRowOrOneColumnIsDrawnAsBars)
{
    struct Shape
    {
        int rows;
        int columns;
    };
    for (const Shape shape : {Shape{1, 5}, Shape{5, 1}, Shape{1, 1}}) {
        Chart3D chart;
        chart.resize(480, 360);
        fillGrid(chart, shape.rows, shape.columns);
        auto *bars = qobject_cast<Q3DBars *>(chart.graph());
        ASSERT_NE(bars, nullptr) << shape.rows << "x" << shape.columns;
        EXPECT_EQ(bars->rowAxis()->labels().size(), shape.rows);
        EXPECT_EQ(bars->columnAxis()->labels().value(0), "Col 1");
        const QImage picture = chart.picture();
        chart_test::keepPicture(
            picture, QStringLiteral("chart3d-bars-%1x%2").arg(shape.rows).arg(shape.columns));
        EXPECT_GT(chart_test::pixelsUnlike(picture, Qt::white), 480 * 360 / 50)
            << shape.rows << "x" << shape.columns;
    }
}

// Labels read at the control's size: bold black text on a clear ground (an opaque one would
// hide the bars behind it), turned to the viewer, one size near and far (no perspective), on
// either kind of graph.
TEST_F(Chart3DGl, LabelsAreLargeDarkOnLightAndFaceTheViewer)
{
    for (const int rows : {4, 1}) {
        SCOPED_TRACE(rows);
        Chart3D chart;
        chart.resize(420, 160);
        fillGrid(chart, rows, 5);
        QAbstract3DGraph *graph = chart.graph();
        ASSERT_NE(graph, nullptr);
        const Q3DTheme *theme = graph->activeTheme();
        EXPECT_TRUE(graph->isOrthoProjection());
        EXPECT_TRUE(theme->font().bold());
        EXPECT_EQ(theme->labelTextColor(), QColor(Qt::black));
        EXPECT_EQ(theme->labelBackgroundColor().alpha(), 0);
        QList<QAbstract3DAxis *> axes;
        if (auto *surface = qobject_cast<Q3DSurface *>(graph))
            axes = {surface->axisX(), surface->axisY(), surface->axisZ()};
        else if (auto *bars = qobject_cast<Q3DBars *>(graph))
            axes = {bars->rowAxis(), bars->columnAxis(), bars->valueAxis()};
        ASSERT_EQ(axes.size(), 3);
        for (const QAbstract3DAxis *axis : axes)
            EXPECT_EQ(axis->labelAutoRotation(), 90);
    }
}

TEST_F(Chart3DGl, SwitchesBetweenSurfaceAndBarsAsTheDataChanges)
{
    Chart3D chart;
    chart.resize(400, 300);
    fillGrid(chart, 3, 3);
    EXPECT_NE(qobject_cast<Q3DSurface *>(chart.graph()), nullptr);
    chart.chartGroups().item(1).elevation().setRowCount(1);
    chart.refresh();
    EXPECT_NE(qobject_cast<Q3DBars *>(chart.graph()), nullptr);
    chart.chartGroups().item(1).elevation().setRowCount(3);
    chart.chartGroups().item(1).setChartType(2);
    chart.refresh();
    EXPECT_NE(qobject_cast<Q3DBars *>(chart.graph()), nullptr);
    chart.chartGroups().item(1).setChartType(1);
    chart.refresh();
    EXPECT_NE(qobject_cast<Q3DSurface *>(chart.graph()), nullptr);
    EXPECT_GT(chart_test::pixelsUnlike(chart.picture(), Qt::white), 400 * 300 / 20);
}

namespace {

// A view of products by measures as the control charts it: long product names, values in the
// tens of thousands.
void fillSales(Chart3D &chart, int products)
{
    static const char *names[] = {
        "Pearl Barley Premium", "Sales",           "Cost",  "Profit",
        "Non-Consumable",       "Drink",           "Food",  "Baking Goods",
        "Breakfast Foods",      "Canned Products", "Dairy", "Deli"};
    chart.setIsBatched(true);
    chart.header().setText(QStringLiteral("Sales by product"));
    chart.chartArea().axes().item(1).setTitleText("Measures");
    chart.chartArea().axes().item(1).setAnnotationMethod(AnnotationMethod::DataLabels);
    chart.chartArea().axes().item(2).setTitleText("Product");
    chart.chartArea().axes().item(2).setAnnotationMethod(AnnotationMethod::DataLabels);
    ElevationData &data = chart.chartGroups().item(1).elevation();
    data.setColumnCount(3);
    data.setRowCount(products);
    for (const char *measure : {"Store Sales", "Store Cost", "Unit Sales"})
        data.columnLabels().add(QLatin1String(measure));
    for (int r = 1; r <= products; ++r) {
        data.rowLabels().add(QLatin1String(names[(r - 1) % 12]));
        for (int c = 1; c <= 3; ++c)
            data.setValue(r, c, 2155 + ((r * 7919 + c * 104729) % 51133));
    }
    chart.setIsBatched(false);
}

} // namespace

// At any size the chart takes, everything it draws stands inside the picture with a margin
// (no label runs off an edge) and fills it (the plot is not a small middle), and the value
// axis runs in round steps.
TEST_F(Chart3DGl, FitsItsRoomWithRoundTicksAtEverySize)
{
    struct Room
    {
        int width, height;
    };
    for (const Room room : {Room{360, 260}, Room{640, 480}, Room{1200, 900}, Room{420, 700}}) {
        for (const bool bars : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3")
                             .arg(room.width)
                             .arg(room.height)
                             .arg(bars ? "bars" : "surface")
                             .toStdString());
            Chart3D chart;
            chart.resize(room.width, room.height);
            fillSales(chart, 10);
            if (bars) {
                chart.chartGroups().item(1).setChartType(2);
                chart.refresh();
            }
            QAbstract3DGraph *graph = chart.graph();
            ASSERT_NE(graph, nullptr);
            EXPECT_TRUE(graph->isOrthoProjection()) << "labels near and far are one size";
            auto *surface = qobject_cast<Q3DSurface *>(graph);
            auto *barGraph = qobject_cast<Q3DBars *>(graph);
            QValue3DAxis *values = surface ? surface->axisY() : barGraph->valueAxis();
            const double step = (values->max() - values->min()) / values->segmentCount();
            const double magnitude = std::pow(10, std::floor(std::log10(step)));
            const double mantissa = step / magnitude;
            EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6
                        || std::fabs(mantissa - 5) < 1e-6)
                << step;
            EXPECT_NEAR(std::remainder(values->min(), step), 0, step * 1e-6) << values->min();
            EXPECT_LE(values->min(), bars ? 0 : 2155);
            EXPECT_GE(values->max(), 53287);
            EXPECT_LE(values->segmentCount(), 10);
            const QImage picture = chart.picture();
            chart_test::keepPicture(picture, QStringLiteral("chart3d-fit-%1x%2-%3")
                                                 .arg(room.width)
                                                 .arg(room.height)
                                                 .arg(bars ? "bars" : "surface"));
            ASSERT_EQ(picture.size(), QSize(room.width, room.height));
            // Nothing touches the edges; the drawing spans most of the width or the height.
            const QRect whole = picture.rect();
            QRect ink;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    if (picture.pixel(x, y) != QColor(Qt::white).rgb())
                        ink |= QRect(x, y, 1, 1);
                }
            }
            EXPECT_TRUE(whole.adjusted(2, 2, -2, -2).contains(ink))
                << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
            // Bars stand on a floor the camera cannot lower: without labels (a small room) the
            // drawing fills the room's height from the top, not its middle.
            EXPECT_TRUE(ink.width() > whole.width() * 0.8
                        || ink.height() > whole.height() * (bars ? 0.55 : 0.8))
                << ink.width() << "x" << ink.height();
        }
    }
}

// The chart shown in a window that the user resizes: once the size settles, what the screen
// shows of it (read back from the display) stands inside the window and fills it.
TEST_F(Chart3DGl, ShownItFitsEachSizeItsWindowIsGiven)
{
    Chart3D chart;
    chart.setWindowTitle(QStringLiteral("3-D chart"));
    fillSales(chart, 10);
    chart.chartGroups().item(1).setChartType(2);
    chart.resize(400, 300);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    float lastZoom = 0;
    for (const QSize room : {QSize(400, 300), QSize(1000, 750), QSize(560, 420)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(room.width()).arg(room.height()).toStdString());
        chart.windowHandle()->resize(room);
        QAbstract3DGraph *graph = chart.graph();
        ASSERT_NE(graph, nullptr);
        const Q3DCamera *camera = graph->scene()->activeCamera();
        // Once the size settles the graph is fitted again, and then drawn.
        EXPECT_TRUE(QTest::qWaitFor([&] { return camera->zoomLevel() != lastZoom; }, 5000));
        QTest::qWait(300);
        ASSERT_EQ(chart.size(), room);
        lastZoom = camera->zoomLevel();
        // The screen's pixels of the graph, below the header.
        QWidget *box = chart.findChild<QStackedWidget *>()->currentWidget();
        const QPoint at = box->mapToGlobal(QPoint(0, 0));
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, at.x(), at.y(), box->width(), box->height())
                                 .toImage();
        chart_test::keepPicture(
            shown, QStringLiteral("chart3d-shown-%1x%2").arg(room.width()).arg(room.height()));
        QRect ink;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != QColor(Qt::white).rgb())
                    ink |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_TRUE(shown.rect().adjusted(2, 2, -2, -2).contains(ink))
            << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        // Bars stand on a floor the camera cannot lower: without labels (the smallest window)
        // the drawing fills the room's height from the top, not its middle.
        EXPECT_TRUE(ink.width() > shown.width() * 0.8 || ink.height() > shown.height() * 0.55)
            << ink.width() << "x" << ink.height();
    }
}

namespace {

// One row of bars, or a surface of `rows` rows by two columns, of the values given in turn.
void fillValues(Chart3D &chart, int rows, const std::vector<double> &values)
{
    chart.setIsBatched(true);
    chart.chartArea().axes().item(1).setTitleText("Measures");
    chart.chartArea().axes().item(1).setAnnotationMethod(AnnotationMethod::DataLabels);
    chart.chartArea().axes().item(2).setTitleText("Category");
    chart.chartArea().axes().item(2).setAnnotationMethod(AnnotationMethod::DataLabels);
    ElevationData &data = chart.chartGroups().item(1).elevation();
    data.setColumnCount(2);
    data.setRowCount(rows);
    data.columnLabels().removeAll();
    data.rowLabels().removeAll();
    data.columnLabels().add("Store Sales");
    data.columnLabels().add("Store Cost");
    for (int r = 1; r <= rows; ++r) {
        data.rowLabels().add(QStringLiteral("Product %1").arg(r));
        for (int c = 1; c <= 2; ++c)
            data.setValue(r, c, values[std::size_t(r * 2 + c) % values.size()]);
    }
    chart.setIsBatched(false);
}

} // namespace

// Charts of 1 to 5 000 categories at a small pane, the host's chart pane, a middle size and a
// large window: inside the room, category labels thinned (never more than the axis holds),
// labels left out where the room is too small to read them.
TEST_F(Chart3DGl, ManyCategoriesFitEveryRoom)
{
    for (const int categories : {1, 10, 201, 5000}) {
        for (const QSize room :
             {QSize(300, 200), QSize(900, 250), QSize(640, 480), QSize(1280, 900)}) {
            const QString name = QStringLiteral("chart3d-categories-%1-%2x%3")
                                     .arg(categories)
                                     .arg(room.width())
                                     .arg(room.height());
            SCOPED_TRACE(name.toStdString());
            Chart3D chart;
            chart.resize(room);
            fillValues(chart, categories, {-52000, 20000, 5000, 1200});
            const QImage picture = chart.picture();
            chart_test::keepPicture(picture, name);
            QRect ink;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    if (picture.pixel(x, y) != QColor(Qt::white).rgb())
                        ink |= QRect(x, y, 1, 1);
                }
            }
            EXPECT_TRUE(picture.rect().adjusted(1, 1, -1, -1).contains(ink))
                << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
            QStringList shown;
            if (auto *surface = qobject_cast<Q3DSurface *>(chart.graph()))
                shown = surface->axisZ()->labels();
            else if (auto *bars = qobject_cast<Q3DBars *>(chart.graph()))
                shown = bars->columnAxis()->labels();
            shown.removeAll(QString());
            EXPECT_LE(shown.size(), 40);
            for (const QString &label : shown)
                EXPECT_FALSE(label.isEmpty());
        }
    }
}
