// Drawing the 2-D chart: every chart type draws its series, the looks that the layer draws
// itself show, and the legend stands where its anchor puts it.
#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartPaint.h"

#include "tests/platform/chart/ChartTestSupport.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace platform::chart;
using chart_test::hasColor;
using chart_test::pixelsUnlike;

namespace {

// Distinct, saturated colours for the series, so that their pixels can be found.
const QColor SeriesColors[] = {QColor(220, 20, 20), QColor(20, 160, 20), QColor(20, 20, 220),
                               QColor(200, 160, 0)};

// Gives series 1 to series the colours in turn, wrapping after the fourth, on line, fill and
// symbol alike, so the series colour is on whichever part a chart type draws; series indices start
// at 1, hence s - 1.
void colourSeries(ChartGroup &group, int series)
{
    for (int s = 1; s <= series; ++s) {
        SeriesStyle &style = group.styles().item(s);
        const qint32 color = colorValue(SeriesColors[(s - 1) % 4]);
        style.line().setColor(color);
        style.line().setWidth(3);
        style.fill().interior().setBackground(color);
        style.symbol().setColor(color);
    }
}

// Grabs only the chart view widget, after sizing, refreshing and showing the chart so that the
// view has its final layout.
QImage plotImage(Chart2D &chart)
{
    chart.resize(480, 360);
    chart.refresh();
    chart.show();
    return chart.chartView()->grab().toImage();
}

// One chart type to draw, the number of series it needs, and the stacking, orientation and
// percent-axis settings applied before drawing.
struct TypeCase
{
    const char *name;
    qint32 type;
    int series;
    bool stacked = false;
    bool horizontal = false;
    bool percent = false;
    bool firstColourShows = true; // the candles draw tints of the colour
};

} // namespace

TEST(Chart2DRender, EveryChartTypeDrawsItsSeries)
{
    // Series counts follow what each type reads: two for hi-lo and bubble, four for open-close and
    // candles.
    const std::vector<TypeCase> cases = {
        {"plot", ChartType::Plot, 3},
        {"stacked plot", ChartType::Plot, 3, true},
        {"bar", ChartType::Bar, 3},
        {"horizontal bar", ChartType::Bar, 3, false, true},
        {"stacked bar", ChartType::Bar, 3, true},
        {"100 percent bar", ChartType::Bar, 3, false, false, true},
        {"pie", ChartType::Pie, 3},
        {"stacking bar", ChartType::StackingBar, 3},
        {"area", ChartType::Area, 3},
        {"stacked area", ChartType::Area, 3, true},
        {"hi-lo", ChartType::HiLo, 2},
        {"hi-lo-open-close", ChartType::HiLoOpenClose, 4},
        {"candle", ChartType::Candle, 4, false, false, false, false},
        {"polar", ChartType::Polar, 3},
        {"radar", ChartType::Radar, 3},
        {"filled radar", ChartType::FilledRadar, 3},
        {"bubble", ChartType::Bubble, 2},
    };
    for (const TypeCase &c : cases) {
        Chart2D chart;
        ChartGroup &group = chart.chartGroups().item(1);
        chart_test::fillData(group, c.series, 5);
        if (c.type == ChartType::HiLo || c.type == ChartType::HiLoOpenClose
            || c.type == ChartType::Candle) {
            // high, low, open, close per point
            for (int p = 1; p <= 5; ++p) {
                // For p = 1 this gives high 41, low 11, open 22, close 29; at p = 5 it is 45, 15,
                // 30, 25, so the close falls below the open for the last two points and the
                // candles run both ways.
                const double values[] = {40.0 + p, 10.0 + p, 20.0 + 2 * p, 30.0 - p};
                // Only the first c.series values are written, so hi-lo gets just the high and the
                // low.
                for (int s = 1; s <= c.series; ++s)
                    group.data().setValue(s, p, values[s - 1]);
            }
        }
        colourSeries(group, c.series);
        group.setChartType(c.type);
        group.setIsStacked(c.stacked);
        chart.chartArea().setIsHorizontal(c.horizontal);
        chart.chartArea().axes().y().setIs100Percente(c.percent);
        const QImage image = plotImage(chart);
        // More than one pixel in fifty must differ from white; for a 480 by 360 image that is more
        // than 3456 pixels.
        EXPECT_GT(pixelsUnlike(image, Qt::white), image.width() * image.height() / 50) << c.name;
        // When the plain colour is not drawn, a tint 30 percent lighter or darker is searched for
        // instead, within a tolerance of 40.
        if (c.firstColourShows)
            EXPECT_TRUE(hasColor(image, SeriesColors[0])) << c.name << ": first series missing";
        else
            EXPECT_TRUE(hasColor(image, SeriesColors[0].lighter(130), 40)
                        || hasColor(image, SeriesColors[0].darker(130), 40))
                << c.name;
    }
}

TEST(Chart2DRender, AnEmptyChartDrawsItsAxesOnly)
{
    Chart2D chart;
    const QImage image = plotImage(chart);
    // Some pixels differ from white because the axes are drawn, yet no series colour may appear
    // because no data was filled.
    EXPECT_GT(pixelsUnlike(image, Qt::white), 0);
    for (const QColor &color : SeriesColors)
        EXPECT_FALSE(hasColor(image, color));
}

TEST(Chart2DRender, HolesAndExtremeValuesDrawWithoutFailing)
{
    // Loops over each type code from Plot to Bubble inclusive.
    for (qint32 type = ChartType::Plot; type <= ChartType::Bubble; ++type) {
        Chart2D chart;
        ChartGroup &group = chart.chartGroups().item(1);
        chart_test::fillData(group, 4, 3);
        // Puts a NaN hole, an infinity and values near both ends of the double range into
        // different series and points.
        group.data().setValue(1, 1, std::nan(""));
        group.data().setValue(2, 2, std::numeric_limits<double>::infinity());
        group.data().setValue(3, 3, -1e300);
        group.data().setValue(4, 1, 1e300);
        group.setChartType(type);
        // Even type codes also get a logarithmic y axis, on which the -1e300 and the NaN have no
        // logarithm.
        chart.chartArea().axes().y().setIsLogarithmic(type % 2 == 0);
        const QImage image = plotImage(chart);
        // Only requires that drawing returns an image; no pixels are checked.
        EXPECT_FALSE(image.isNull()) << "type " << type;
    }
}

TEST(Chart2DRender, TitlesLegendAndBordersShowInThePicture)
{
    Chart2D chart;
    chart.resize(480, 360);
    chart_test::fillData(chart.chartGroups().item(1), 2, 3);
    chart.chartGroups().item(1).setChartType(ChartType::Bar);
    // The undressed picture is used at the end to show that the yellow appears only once the
    // header background is set.
    const QImage plain = chart.picture();

    chart.header().setText("Sales by region");
    chart.header().interior().setBackground(colorValue(QColor(250, 240, 10)));
    chart.footer().setText("footer");
    chart.legend().setIsShowing(true);
    chart.legend().interior().setBackground(colorValue(QColor(10, 240, 250)));
    chart.border().setBorderType(BorderType::Plain);
    chart.border().setBorderWidth(4);
    chart.interior().setBackground(colorValue(QColor(230, 230, 255)));
    const QImage dressed = chart.picture();
    EXPECT_EQ(dressed.size(), QSize(480, 360));
    // Accepts colours within 4 of the header and legend backgrounds.
    EXPECT_TRUE(hasColor(dressed, QColor(250, 240, 10), 4)) << "header";
    EXPECT_TRUE(hasColor(dressed, QColor(10, 240, 250), 4)) << "legend";
    // Pixel (1, 1) lies inside the 4-pixel plain border, which is expected to be black.
    EXPECT_EQ(QColor(dressed.pixel(1, 1)), QColor(Qt::black)) << "border";
    // x = 6 is just past the 4-pixel border at mid-height, where the chart's own interior colour
    // must show.
    EXPECT_EQ(QColor(dressed.pixel(6, dressed.height() / 2)), QColor(230, 230, 255)) << "interior";
    EXPECT_FALSE(hasColor(plain, QColor(250, 240, 10), 4));
}

TEST(Chart2DRender, TheLegendStandsWhereItsAnchorPutsIt)
{
    Chart2D chart;
    chart.resize(480, 360);
    chart_test::fillData(chart.chartGroups().item(1), 2, 3);
    chart.legend().setIsShowing(true);
    chart.show();
    struct Place
    {
        qint32 anchor;
        bool plotMovesRight;
        bool plotMovesDown;
    };
    // The plot's geometry with the legend hidden is the baseline that every anchor is compared
    // with.
    chart.legend().setIsShowing(false);
    chart.refresh();
    const QRect alone = chart.chartView()->geometry();
    chart.legend().setIsShowing(true);
    // Each place says whether the plot should shift right or down: west and south-west are
    // expected to take room at the left, north at the top, and east only narrows the plot.
    for (const Place place :
         {Place{Anchor::East, false, false}, Place{Anchor::West, true, false},
          Place{Anchor::North, false, true}, Place{Anchor::SouthWest, true, false}}) {
        chart.legend().setAnchor(place.anchor);
        chart.refresh();
        // Both layouts are activated by hand so that the view's geometry reflects the new anchor
        // before it is read.
        chart.layout()->activate();
        chart.chartView()->parentWidget()->layout()->activate();
        const QRect plot = chart.chartView()->geometry();
        EXPECT_EQ(plot.left() > alone.left(), place.plotMovesRight) << place.anchor;
        EXPECT_EQ(plot.top() > alone.top(), place.plotMovesDown) << place.anchor;
        // Wherever the legend stands, the plot's area must shrink.
        EXPECT_LT(plot.width() * plot.height(), alone.width() * alone.height()) << place.anchor;
    }
}

TEST(Chart2DRender, ImagesFillTheirRectangleByLayout)
{
    // A 10 by 10 red image drawn into a 100 by 50 white target shows where each layout leaves
    // white.
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    struct Layout
    {
        qint32 layout;
        QPoint white; // a point the image leaves white, or (-1, -1)
        QPoint covered;
    };
    // Centered keeps the 10 by 10 image near (50, 25), so (10, 25) stays white; Fitted and
    // StretchedToHeight scale it to the 50-pixel height, a square that covers (30, 2) or (50, 1)
    // but not (10, 25) at the left.
    const std::vector<Layout> layouts = {
        {ImageLayout::Centered, {10, 25}, {50, 25}},
        {ImageLayout::Tiled, {-1, -1}, {95, 45}},
        {ImageLayout::Fitted, {10, 25}, {30, 2}},
        {ImageLayout::Stretched, {-1, -1}, {1, 1}},
        {ImageLayout::StretchedToWidth, {-1, -1}, {1, 1}},
        {ImageLayout::StretchedToHeight, {10, 25}, {50, 1}},
        {ImageLayout::CropFitted, {-1, -1}, {99, 49}},
    };
    for (const Layout &l : layouts) {
        QImage target(100, 50, QImage::Format_RGB32);
        target.fill(Qt::white);
        QPainter painter(&target);
        paintImage(painter, target.rect(), red, l.layout);
        painter.end();
        // A white point of (-1, -1) marks the layouts expected to cover the whole target.
        if (l.white.x() >= 0) {
            EXPECT_EQ(QColor(target.pixel(l.white)), QColor(Qt::white)) << l.layout;
        }
        EXPECT_EQ(QColor(target.pixel(l.covered)), QColor(Qt::red)) << l.layout;
    }
}

TEST(Chart2DRender, ABackgroundImageFromAFileShows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    const QString path = dir.filePath("back.png");
    ASSERT_TRUE(picture.save(path));
    Chart2D chart;
    chart.resize(320, 240);
    // Stretched spreads the 8 by 8 magenta file over the interior, so a pixel near the corner
    // takes its colour.
    chart.interior().image().setFileName(path);
    chart.interior().image().setFileImageLayout(ImageLayout::Stretched);
    EXPECT_EQ(QColor(chart.picture().pixel(2, 2)), QColor(255, 0, 255));
    // A file name that does not exist must drop the image rather than keep the one loaded before.
    chart.interior().image().setFileName(dir.filePath("missing.png"));
    EXPECT_NE(QColor(chart.picture().pixel(2, 2)), QColor(255, 0, 255));
}

TEST(Chart2DRender, AxisLabelsFollowTheirCategory)
{
    Axis axis;
    struct Label
    {
        qint16 category;
        const char *format;
        double value;
        const char *expected;
    };
    // Fraction keeps a whole part only when there is one: 2.5 gives "2 1/2", -0.75 gives "-3/4"
    // and 3 gives "3"; the two-section custom format sends negatives to the bracketed section,
    // rounded to one decimal; 0.1 + 0.2 is slightly above 0.3 in binary yet must show "0.3"; the
    // raw code 5 expects plain digits.
    const std::vector<Label> labels = {
        {LabelCategory::Standard, "", 1234.5, "1234.5"},
        {LabelCategory::Number, "", 1234.5, "1,234.50"},
        {LabelCategory::Percentage, "", 0.25, "25%"},
        {LabelCategory::Fraction, "", 2.5, "2 1/2"},
        {LabelCategory::Fraction, "", -0.75, "-3/4"},
        {LabelCategory::Fraction, "", 3, "3"},
        {LabelCategory::Scientific, "", 12345, "1.23E+04"},
        {LabelCategory::Custom, "#,##0.0;(#,##0.0)", -1234.56, "(1,234.6)"},
        {LabelCategory::Custom, "", 0.1 + 0.2, "0.3"},
        {5, "", 7, "7"},
    };
    for (const Label &l : labels) {
        axis.setLabelCategory(l.category);
        axis.setLabelFormat(QString::fromUtf8(l.format));
        EXPECT_EQ(valueLabel(l.value, axis), QString::fromUtf8(l.expected)) << l.expected;
    }
}

TEST(Chart2D, ClicksOnThePlotAndTitlesAreReported)
{
    Chart2D chart;
    chart.resize(400, 300);
    chart.header().setText("Title");
    chart.show();
    chart.refresh();
    int clicks = 0;
    int doubleClicks = 0;
    QObject::connect(&chart, &Chart2D::clicked, [&] { ++clicks; });
    QObject::connect(&chart, &Chart2D::doubleClicked, [&] { ++doubleClicks; });
    auto send = [](QWidget *widget, QEvent::Type type) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    // Mouse events go to the view's viewport, the widget that takes mouse input in a graphics
    // view.
    QWidget *plot = chart.chartView()->viewport();
    send(plot, QEvent::MouseButtonPress);
    send(plot, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 1);
    // A double click and its release must raise doubleClicked alone, leaving the click count at
    // one.
    send(plot, QEvent::MouseButtonDblClick);
    send(plot, QEvent::MouseButtonRelease);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(clicks, 1);
}

TEST(Chart2D, MouseGesturesFollowTheirActionCodes)
{
    // Presses at (150, 120), moves in two steps to (250, 180) and releases; the event names the
    // right button whenever it is held, and the release reports no buttons held.
    auto drag = [](QWidget *plot, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
        const Qt::MouseButton button = buttons & Qt::RightButton ? Qt::RightButton : Qt::LeftButton;
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
            QMouseEvent event(type, at, plot->mapToGlobal(at), button, held, modifiers);
            QApplication::sendEvent(plot, &event);
        };
        send(QEvent::MouseButtonPress, QPointF(150, 120), buttons);
        send(QEvent::MouseMove, QPointF(200, 150), buttons);
        send(QEvent::MouseMove, QPointF(250, 180), buttons);
        send(QEvent::MouseButtonRelease, QPointF(250, 180), Qt::NoButton);
    };
    // Runs the same gestures without and then with the listed action codes, and expects each
    // gesture to take effect only in the run where the codes were called.
    for (const bool coded : {false, true}) {
        Chart2D chart;
        chart.resize(480, 360);
        chart_test::fillData(chart.chartGroups().item(1), 2, 6);
        chart.show();
        chart.refresh();
        if (coded) {
            for (qint32 code : {62, 82, 83, 401, 402, 14})
                chart.callAction(code);
        }
        QWidget *plot = chart.chartView()->viewport();
        drag(plot, Qt::LeftButton, Qt::ControlModifier); // zoom into a rectangle
        EXPECT_EQ(chart.chartView()->chart()->isZoomed(), coded);
        // The R key must leave the chart unzoomed in both runs.
        QKeyEvent r(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
        QApplication::sendEvent(chart.chartView(), &r);
        EXPECT_FALSE(chart.chartView()->chart()->isZoomed());

        drag(plot, Qt::LeftButton | Qt::RightButton, Qt::NoModifier); // turn the 3-D effect
        const Effect3D &effect = chart.chartArea().effect3D();
        // Elevation and rotation both still at 45 mean the two-button drag changed nothing.
        EXPECT_EQ(effect.elevation() != 45 || effect.rotation() != 45, coded);
    }
}

// A bar chart of 1 to 5 000 points in a pane too low for labels, a small pane, a middle size,
// maximised and on a printed page: the point labels are turned upright or thinned evenly so
// that each one shown stands whole in the room Qt Charts gives it (it cuts longer ones to "2…"),
// and so are the values.
TEST(Chart2DRender, PointLabelsAreThinnedNeverCut)
{
    // Each picture is saved to a directory given at build time, so the pictures can be looked at.
    const QString pictures = QStringLiteral(PELMORA_TEST_PICTURES);
    QDir().mkpath(pictures);
    for (const int points : {1, 10, 201, 5000}) {
        for (const QSize room : {QSize(320, 90), QSize(300, 200), QSize(640, 480), QSize(1280, 900),
                                 QSize(2400, 1480)}) {
            const QString name = QStringLiteral("chart2d-points-%1-%2x%3")
                                     .arg(points)
                                     .arg(room.width())
                                     .arg(room.height());
            SCOPED_TRACE(name.toStdString());
            Chart2D chart;
            // The data and labels are filled while batched, and batching ends before the chart is
            // sized and shown.
            chart.setIsBatched(true);
            ChartGroup &group = chart.chartGroups().item(1);
            group.setChartType(ChartType::Bar);
            chart.chartArea().axes().x().setAnnotationMethod(AnnotationMethod::DataLabels);
            group.data().setSize(1, points);
            group.pointLabels().removeAll();
            for (int p = 1; p <= points; ++p) {
                // Values run from -30 to 69, for example 7 for p = 1, 44 for p = 2 and -19 for p =
                // 3.
                group.data().setValue(1, p, (p * 37) % 100 - 30);
                // Each label is a fixed five-character prefix followed by the point number padded
                // to four digits, which mid(5) later reads back.
                group.pointLabels().add(QStringLiteral("2024-%1").arg(p, 4, 10, QLatin1Char('0')));
            }
            chart.setIsBatched(false);
            chart.resize(room);
            chart.show();
            QApplication::processEvents();
            const QImage picture = chart.picture();
            picture.save(QDir(pictures).filePath(name + ".png"));
            ASSERT_EQ(picture.size(), room);

            QChart *qtChart = chart.chartView()->chart();
            auto *axis = qobject_cast<QCategoryAxis *>(qtChart->axes(Qt::Horizontal).value(0));
            ASSERT_NE(axis, nullptr);
            const QStringList shown = axis->categoriesLabels();
            ASSERT_FALSE(shown.isEmpty());
            // Evenly: the first label within the first group of points, all groups alike.
            const int every =
                shown.size() > 1 ? shown[1].mid(5).toInt() - shown[0].mid(5).toInt() : points;
            EXPECT_LE(shown.first().mid(5).toInt(), std::max(every, 1));
            for (qsizetype i = 1; i < shown.size(); ++i)
                EXPECT_EQ(shown[i].mid(5).toInt() - shown[i - 1].mid(5).toInt(), every);
            // The texts Qt Charts drew: whole, never ended by an ellipsis.
            int drawn = 0;
            // Visible, non-empty texts whose text starts with the label prefix are counted.
            for (QGraphicsItem *item : qtChart->scene()->items()) {
                auto *text = dynamic_cast<QGraphicsTextItem *>(item);
                if (!text || !text->isVisible() || text->toPlainText().isEmpty())
                    continue;
                EXPECT_FALSE(text->toPlainText().contains(QChar(0x2026)))
                    << text->toPlainText().toStdString();
                drawn += text->toPlainText().startsWith("2024-");
            }
            // A room too low for two lines of labels shows the plot without them.
            EXPECT_EQ(axis->labelsVisible(), room.height() > 90);
            // With labels shown, the count drawn must equal the categories, so none is hidden;
            // with labels hidden, none may be drawn.
            EXPECT_EQ(drawn, axis->labelsVisible() ? shown.size() : 0);
            // Up to ten points in a pane at least 640 wide must show every label, with no
            // thinning.
            if (points <= 10 && room.width() >= 640) {
                EXPECT_EQ(shown.size(), points) << "every label when they all fit";
            }
        }
    }
}
