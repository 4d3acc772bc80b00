// The value axes of the 2-D and 3-D charts as a user reads them: each chart is drawn, its tick
// texts are read back from the pixels by OCR (tesseract) and compared with the ticks the data
// needs, signs included; labels never overlap, and the drawing uses its room.
#include "platform/chart/Chart2DCanvas.h"
#include "platform/chart/Chart3D.h"
#include "platform/chart/ChartPaint.h"

#include "tests/platform/chart/ChartTestSupport.h"
#include "tests/platform/chart/gl/ChartGlTest.h"
#include "tests/support/PdfText.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <Q3DCamera>
#include <Q3DScene>
#include <QAbstract3DGraph>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace platform::chart;

namespace {

// A tesseract run on a picture scaled up three times, started at once and read later, so that
// the table's readings run side by side.
class Reading
{
public:
    // `numbers` reads digits, separators and signs only.
    Reading(const QImage &image, const QString &path, bool numbers = true)
    {
        // One thread each: the table's readings run side by side, a few at a time.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        image.scaled(image.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(path);
        QStringList arguments = {path,
                                 QStringLiteral("stdout"),
                                 QStringLiteral("--psm"),
                                 QStringLiteral("6"),
                                 QStringLiteral("-l"),
                                 QStringLiteral("eng")};
        if (numbers) {
            arguments << QStringLiteral("-c")
                      << QStringLiteral("tessedit_char_whitelist=0123456789,.-");
        }
        m_process.start(QStringLiteral("tesseract"), arguments);
    }
    void wait() { m_process.waitForFinished(60000); }
    // The lines read, top to bottom, dashes read as minus signs.
    QStringList lines()
    {
        wait();
        QStringList lines;
        const QString text = QString::fromUtf8(m_process.readAllStandardOutput());
        for (QString line : text.split(QLatin1Char('\n'))) {
            line.replace(QChar(0x2014), QLatin1Char('-')).replace(QChar(0x2013), QLatin1Char('-'));
            line.remove(QLatin1Char(' '));
            // A tick mark beside a number may read as a stray stop or dash after it.
            static const QRegularExpression after(QStringLiteral("(?<=\\d)[.,:;-]+$"));
            line.remove(after);
            if (!line.isEmpty())
                lines.append(line);
        }
        return lines;
    }

private:
    QProcess m_process;
};

// The tick labels' pixels stacked one under another on white, apart.
QImage stacked(const QImage &picture, const QList<QRect> &boxes)
{
    int width = 0;
    int height = 8;
    for (const QRect &box : boxes) {
        width = std::max(width, box.width());
        height += box.height() + 8;
    }
    QImage sheet(width + 16, height, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int y = 8;
    for (const QRect &box : boxes) {
        painter.drawImage(QPoint(8 + width - box.width(), y), picture, box);
        y += box.height() + 8;
    }
    return sheet;
}

QRect inkOf(const QImage &image)
{
    QRect ink;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qRed(line[x]) < 235 || qGreen(line[x]) < 235 || qBlue(line[x]) < 235)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The value a tick text writes, or NaN.
double valueOf(const QString &text)
{
    QString plain = text;
    plain.remove(QLocale().groupSeparator());
    bool ok = false;
    const double value = QLocale().toDouble(plain, &ok);
    return ok ? value : std::nan("");
}

struct Shape
{
    const char *name;
    int categories;
    std::vector<double> values; // taken in turn
    bool longCaptions = false;
    int columns = 1; // more than one draws a surface
};

const Shape shapes[] = {
    {"negative", 5, {-52000, 20000, -10000, 5000, -30000}},
    {"all-negative", 6, {-520000, -1000, -300000}},
    {"zero", 4, {0}},
    {"huge", 4, {9.87e12, 1e12, 5e12}},
    {"plus-minus-1e15", 4, {1e15, -1e15, 5e14}},
    {"tiny", 4, {1e-6, 3e-6, 2e-6}},
    {"one", 1, {12345}},
    {"ten", 10, {-52000, 20000, 5000, 1200}},
    {"two-hundred", 200, {-52000, 20000, 5000, 1200}},
    {"five-thousand", 5000, {-52000, 20000, 5000, 1200}},
    {"long-captions", 60, {-52000, 20000, 5000}, true},
    {"surface", 6, {-52000, 20000, 5000, -1200, 300}, false, 3},
};

struct Room
{
    const char *name;
    QSize size;
    bool labels; // whether it is large enough to show ticks
};

const Room rooms[] = {
    {"smallest", QSize(300, 170), false},
    {"middle", QSize(800, 300), true},
    {"maximised", QSize(1260, 900), true},
    {"export", QSize(640, 480), true},
};

QString caption(int i, bool longCaptions)
{
    const QString name = QStringLiteral("Category %1").arg(i);
    return longCaptions ? name + QStringLiteral(" of a very long caption").repeated(12) : name;
}

// What one reading must show: each tick read equals its text, the texts are the round steps of
// one scale written as the grid writes numbers (zero, signs and separators included), and
// the negative view reads more ticks below zero than above.
void checkTicks(const QStringList &read, const QStringList &drawn, const Shape &shape)
{
    EXPECT_EQ(read, drawn) << "read: " << read.join(" | ").toStdString();
    std::vector<double> values;
    for (const QString &text : drawn) {
        const double value = valueOf(text);
        ASSERT_FALSE(std::isnan(value)) << text.toStdString();
        values.push_back(value);
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (values.size() < 2)
        return;
    double step = values[1] - values[0];
    for (std::size_t i = 2; i < values.size(); ++i)
        step = std::min(step, values[i] - values[i - 1]);
    for (const QString &text : drawn) {
        EXPECT_EQ(text, tickText(valueOf(text), step)) << "one style per axis";
        const double value = valueOf(text);
        EXPECT_NEAR(std::remainder(value, step), 0, std::fabs(step) * 1e-6) << text.toStdString();
    }
    if (QLatin1String(shape.name) == QLatin1String("negative")) {
        const auto below =
            std::count_if(values.begin(), values.end(), [](double v) { return v < 0; });
        const auto above =
            std::count_if(values.begin(), values.end(), [](double v) { return v > 0; });
        EXPECT_GT(below, above);
    }
    const double low = *std::min_element(shape.values.begin(), shape.values.end());
    if (low < 0) {
        EXPECT_LT(values.front(), 0) << "a negative tick is read";
    }
}

void fill3D(Chart3D &chart, const Shape &shape)
{
    chart.setIsBatched(true);
    chart.header().setText(QStringLiteral("Value by category"));
    chart.chartArea().axes().item(1).setTitleText("Value");
    chart.chartArea().axes().item(1).setAnnotationMethod(AnnotationMethod::DataLabels);
    chart.chartArea().axes().item(2).setTitleText("Category");
    chart.chartArea().axes().item(2).setAnnotationMethod(AnnotationMethod::DataLabels);
    ElevationData &data = chart.chartGroups().item(1).elevation();
    data.setColumnCount(shape.columns);
    data.setRowCount(shape.categories);
    for (int c = 1; c <= shape.columns; ++c)
        data.columnLabels().add(c == 1 ? QStringLiteral("Value")
                                       : QStringLiteral("Cost %1").arg(c));
    for (int r = 1; r <= shape.categories; ++r) {
        data.rowLabels().add(r == shape.categories && r > 1 ? QStringLiteral("All Categorys")
                                                            : caption(r, shape.longCaptions));
        for (int c = 1; c <= shape.columns; ++c) {
            const std::size_t at = std::size_t(r - 1 + c - 1) % shape.values.size();
            data.setValue(r, c, shape.values[at]);
        }
    }
    chart.setIsBatched(false);
}

Chart2DModel model2D(const Shape &shape)
{
    Chart2DModel model;
    model.header.setText(QStringLiteral("Value by category"));
    model.header.setIsShowing(true);
    model.legend.setIsShowing(true);
    ChartGroup &group = model.group();
    // A series per category, as the host charts a view of one measure by rows.
    const int series = std::min(shape.categories, 200);
    group.data().setSize(series, 3);
    for (int s = 1; s <= series; ++s) {
        group.seriesLabels().add(caption(s, shape.longCaptions));
        for (int p = 1; p <= 3; ++p)
            group.data().setValue(s, p, shape.values[std::size_t(s + p) % shape.values.size()]);
    }
    for (int p = 1; p <= 3; ++p)
        group.pointLabels().add(QStringLiteral("Point %1").arg(p));
    return model;
}

class ChartTicksRead : public chart_test::ChartGlTest
{
protected:
    void SetUp() override
    {
        chart_test::ChartGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
            GTEST_FAIL() << "tesseract is missing: scripts/install-deps installs it";
    }
};

} // namespace

// Every shape of data in every room, drawn as a 3-D chart: the ticks written beside the box
// read back as drawn, round steps with their signs, no two labels overlap, and the drawing
// spans most of its room.
TEST_F(ChartTicksRead, ThreeDTicksReadRightInEveryRoom)
{
    QTemporaryDir dir;
    struct Pending
    {
        std::string name;
        const Shape *shape;
        std::unique_ptr<Reading> reading;
        QStringList drawn;
    };
    std::vector<Pending> pending;
    for (const Shape &shape : shapes) {
        for (const Room &room : rooms) {
            const QString name =
                QStringLiteral("ticks3d-%1-%2").arg(QLatin1String(shape.name), room.name);
            SCOPED_TRACE(name.toStdString());
            Chart3D chart;
            // The export's picture is of a chart never shown: its default size.
            if (QLatin1String(room.name) != QLatin1String("export"))
                chart.resize(room.size);
            fill3D(chart, shape);
            const QImage picture = chart.picture();
            ASSERT_EQ(picture.size(), room.size);
            chart_test::keepPicture(picture, name);
            const QRect ink = inkOf(picture);
            EXPECT_TRUE(ink.width() > picture.width() * 0.7
                        || ink.height() > picture.height() * 0.75)
                << ink.width() << "x" << ink.height();
            const QList<Chart3D::TickLabel> &ticks = chart.pictureTicks();
            if (!room.labels)
                continue;
            EXPECT_GE(ticks.size(), 2) << "a value axis is written";
            QList<QRect> boxes;
            QStringList drawn;
            for (qsizetype i = 0; i < ticks.size(); ++i) {
                EXPECT_TRUE(picture.rect().contains(ticks[i].box));
                for (qsizetype j = 0; j < i; ++j)
                    EXPECT_FALSE(ticks[i].box.intersects(ticks[j].box))
                        << ticks[i].text.toStdString() << " over " << ticks[j].text.toStdString();
                boxes.append(ticks[i].box);
                drawn.append(ticks[i].text);
            }
            if (pending.size() >= 3)
                pending[pending.size() - 3].reading->wait();
            pending.push_back(
                {name.toStdString(), &shape,
                 std::make_unique<Reading>(stacked(picture, boxes), dir.filePath(name + ".png")),
                 drawn});
        }
    }
    for (Pending &p : pending) {
        SCOPED_TRACE(p.name);
        checkTicks(p.reading->lines(), p.drawn, *p.shape);
    }
}

// The same shapes and rooms drawn as a 2-D chart: the value axis's ticks read back from the
// strip left of the plot as the axis writes them, round steps with their signs and separators;
// the legend keeps to a third of the width, and the plot keeps the rest.
TEST_F(ChartTicksRead, TwoDTicksReadRightAndTheLegendLeavesThePlotItsRoom)
{
    QTemporaryDir dir;
    struct Pending
    {
        std::string name;
        const Shape *shape;
        std::unique_ptr<Reading> ticks;
        QStringList drawn;
        std::unique_ptr<Reading> legend;
    };
    std::vector<Pending> pending;
    for (const Shape &shape : shapes) {
        for (const Room &room : rooms) {
            const QString name =
                QStringLiteral("ticks2d-%1-%2").arg(QLatin1String(shape.name), room.name);
            SCOPED_TRACE(name.toStdString());
            Chart2DCanvas canvas;
            canvas.setAttribute(Qt::WA_DontShowOnScreen);
            canvas.resize(room.size);
            canvas.build(model2D(shape));
            canvas.show();
            for (int i = 0; i < 6; ++i)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QImage picture = canvas.grab().toImage();
            chart_test::keepPicture(picture, name);
            QChartView *view = canvas.chartView();
            const QRectF plot = view->chart()->plotArea();
            const QPoint plotAt = view->mapTo(&canvas, view->mapFromScene(plot.topLeft()));
            const QRect plotBox(plotAt, plot.size().toSize());
            // The legend beside the plot takes about a third of the width at most.
            QWidget *legend = nullptr;
            for (QWidget *child : canvas.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (child != view && child->isVisible() && child->geometry().left() > plotAt.x())
                    legend = child;
            }
            if (room.labels) {
                EXPECT_GE(plotBox.width(), room.size.width() / 2) << "the plot keeps its room";
                if (legend) {
                    EXPECT_LE(legend->width(), room.size.width() * 0.36);
                }
            }
            auto *axis = qobject_cast<QCategoryAxis *>(view->chart()->axes(Qt::Vertical).value(0));
            ASSERT_NE(axis, nullptr);
            QStringList drawn = axis->categoriesLabels();
            std::reverse(drawn.begin(), drawn.end()); // top to bottom
            if (!room.labels || drawn.isEmpty()
                || QFontMetrics(view->chart()->axes(Qt::Vertical).value(0)->labelsFont()).height()
                           * drawn.size()
                       > plotBox.height()) {
                continue;
            }
            // Left of the axis's tick marks.
            const QRect strip(0, plotBox.top() - 12, plotBox.left() - 3, plotBox.height() + 24);
            chart_test::keepPicture(picture.copy(strip), name + "-strip");
            std::unique_ptr<Reading> legendReading;
            const bool named = QLatin1String(shape.name) == QLatin1String("negative");
            if ((shape.longCaptions || named) && legend) {
                legendReading = std::make_unique<Reading>(
                    picture.copy(legend->geometry()), dir.filePath(name + "-legend.png"), false);
            }
            if (pending.size() >= 3)
                pending[pending.size() - 3].ticks->wait();
            pending.push_back(
                {name.toStdString(), &shape,
                 std::make_unique<Reading>(picture.copy(strip), dir.filePath(name + ".png")), drawn,
                 std::move(legendReading)});
        }
    }
    for (Pending &p : pending) {
        SCOPED_TRACE(p.name);
        QStringList read = p.ticks->lines();
        // The axis title may stand in the strip too: only the lines that read as numbers.
        read.erase(std::remove_if(read.begin(), read.end(),
                                  [](const QString &line) { return std::isnan(valueOf(line)); }),
                   read.end());
        checkTicks(read, p.drawn, *p.shape);
        if (p.legend && !p.shape->longCaptions) {
            // Short captions are written whole, and no count follows them.
            const QString text = p.legend->lines().join(QLatin1Char(' '));
            EXPECT_TRUE(text.contains(QLatin1String("Category1"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QLatin1String("more"))) << text.toStdString();
        } else if (p.legend) {
            const QString text = p.legend->lines().join(QLatin1Char(' '));
            const QRegularExpressionMatch more =
                QRegularExpression(QStringLiteral("and(\\d+)more")).match(text);
            ASSERT_TRUE(more.hasMatch()) << text.toStdString();
            EXPECT_GT(more.captured(1).toInt(), 0);
            EXPECT_LT(more.captured(1).toInt(), 60);
            EXPECT_TRUE(text.contains(QChar(0x2026)) || text.contains(QLatin1String("...")))
                << "long captions end in an ellipsis: " << text.toStdString();
        }
    }
}

// The printed 3-D chart writes its title and its ticks as text on the page (read back from the
// PDF), signs included, not as part of a picture.
TEST_F(ChartTicksRead, ThePrinted3DChartWritesItsTitleAndTicksAsText)
{
    QTemporaryDir dir;
    Chart3D chart;
    chart.resize(640, 480);
    fill3D(chart, shapes[0]);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("chart.pdf"));
    ASSERT_TRUE(chart.printChart(printer));
    const QStringList pages = testing_support::pdfPageTexts(dir.filePath("chart.pdf"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QLatin1String("Value by category"))) << pages[0].toStdString();
    const QString g = QLocale().groupSeparator();
    for (const QString &tick :
         {"20" + g + "000", QStringLiteral("0"), "-20" + g + "000", "-40" + g + "000"})
        EXPECT_TRUE(pages[0].contains(tick))
            << tick.toStdString() << " in " << pages[0].toStdString();
}

// On the screen the ticks stand beside the graph as it is shown and read back from the
// display's pixels as written; once the user turns the graph (as the mouse does, through the
// camera) they no longer match it and are taken away.
TEST_F(ChartTicksRead, ShownTicksReadRightAndGoWhenTheUserTurnsTheGraph)
{
    QTemporaryDir dir;
    Chart3D chart;
    chart.resize(640, 480);
    fill3D(chart, shapes[0]);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    auto shownTicks = [&] {
        QList<QLabel *> ticks;
        for (QLabel *label : chart.findChildren<QLabel *>()) {
            if (label->parentWidget() != &chart && label->isVisible())
                ticks.append(label);
        }
        return ticks;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTicks().size() >= 2; }, 5000));
    QTest::qWait(500);
    // The display as the user sees it, the windows of the ticks over the graph's included.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QList<QRect> boxes;
    QStringList drawn;
    for (QLabel *label : shownTicks()) {
        boxes.append(QRect(label->mapToGlobal(QPoint(0, 0)), label->size()));
        drawn.append(label->text());
    }
    chart_test::keepPicture(screen.copy(QRect(chart.mapToGlobal(QPoint(0, 0)), chart.size())),
                            "ticks3d-shown");
    Reading reading(stacked(screen, boxes), dir.filePath("shown.png"));
    checkTicks(reading.lines(), drawn, shapes[0]);

    Q3DCamera *camera = chart.graph()->scene()->activeCamera();
    camera->setXRotation(camera->xRotation() + 25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownTicks().isEmpty(); }, 2000))
        << "ticks of the old view are taken away";
}
