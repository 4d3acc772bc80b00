// The value axes of the 2-D and 3-D charts as a user reads them: each chart is drawn, its tick
// texts are read back from the pixels by OCR (tesseract) and compared with the ticks the data
// needs, signs included; labels never overlap, and the drawing uses its room.
#include "platform/chart/Chart2D.h"
#include "platform/chart/Chart2DCanvas.h"
#include "platform/chart/Chart3D.h"
#include "platform/chart/ChartPaint.h"

#include "tests/platform/chart/ChartTestSupport.h"
#include "tests/platform/chart/gl/ChartGlTest.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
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
    int height = 16;
    for (const QRect &box : boxes) {
        width = std::max(width, box.width());
        height += box.height() + 8;
    }
    QImage sheet(width + 32, height + 8, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int y = 16;
    for (const QRect &box : boxes) {
        painter.drawImage(QPoint(16 + width - box.width(), y), picture, box);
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
    {"five-thousand-one", 5001, {-52000, 20000, 5000, 1200}},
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

// Whether `step` is 1, 2 or 5 times a power of ten.
bool isRoundStep(double step)
{
    if (!(step > 0) || !std::isfinite(step))
        return false;
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    return std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6
           || std::fabs(mantissa - 5) < 1e-6;
}

// How the data grid writes `value` on an axis of `step`: thousands grouped, a minus sign for a
// value below zero, as many decimals as the step has. Written here, not asked of the chart.
QString gridText(double value, double step)
{
    int decimals = 0;
    while (decimals < 15) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::fabs(scaled - std::round(scaled)) <= scaled * 1e-9)
            break;
        ++decimals;
    }
    const double rounded = std::round(value / step) * step;
    const QString digits = QString::number(std::fabs(rounded), 'f', decimals);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLocale().groupSeparator());
    QString text = whole;
    if (decimals > 0)
        text += QLocale().decimalPoint() + digits.section(QLatin1Char('.'), 1);
    const bool zero = std::fabs(rounded) < step / 2;
    return rounded < 0 && !zero ? QLatin1Char('-') + text : text;
}

// The ticks the data require on an axis of `step`: every multiple of the step from the last at
// or below the lower of the data's minimum and zero to the first at or above the higher of its
// maximum and zero; zero is one of them.
std::vector<double> requiredTicks(double dataMin, double dataMax, double step)
{
    const double low = std::min(0.0, dataMin);
    const double high = std::max(0.0, dataMax);
    const long long first = std::llround(std::floor(low / step + 1e-9));
    const long long last = std::max(std::llround(std::ceil(high / step - 1e-9)), first + 1);
    std::vector<double> ticks;
    for (long long i = first; i <= last; ++i)
        ticks.push_back(double(i) * step);
    return ticks;
}

// A tick label found in the pixels: its ink's box, the text read there, and the grid line next
// to it (-1 when none is found near it).
struct FoundTick
{
    QRect ink;
    QString read;
    int gridLine = -1;
};

// Checks one axis's labels, read top to bottom, against the ticks `shape`'s data require: a
// round step, every label a multiple of it written as the grid writes numbers, zero among them
// where the data run across it, each label at its own grid line, higher values higher up and
// the lines in even steps. With `whole`, the labels are every required tick; else (the 3-D
// chart leaves out labels where the picture is not blank) some of them, one of each sign the
// data have included. `gridLines`: each label's grid line was read from the pixels.
void checkAxis(const std::vector<FoundTick> &ticks, const Shape &shape, bool whole, bool gridLines)
{
    QStringList read;
    for (const FoundTick &tick : ticks)
        read.append(tick.read);
    SCOPED_TRACE("read: " + read.join(" | ").toStdString());
    ASSERT_GE(ticks.size(), std::size_t(2)) << "a value axis is written";
    std::vector<double> values;
    for (const FoundTick &tick : ticks) {
        const double value = valueOf(tick.read);
        ASSERT_FALSE(std::isnan(value)) << tick.read.toStdString();
        values.push_back(value);
    }
    for (std::size_t i = 1; i < values.size(); ++i)
        ASSERT_LT(values[i], values[i - 1]) << "higher values stand higher";
    double step = values[0] - values[1];
    for (std::size_t i = 2; i < values.size(); ++i)
        step = std::min(step, values[i - 1] - values[i]);
    ASSERT_TRUE(isRoundStep(step)) << "step " << step;
    for (const FoundTick &tick : ticks)
        EXPECT_EQ(tick.read, gridText(valueOf(tick.read), step));
    const double dataMin = *std::min_element(shape.values.begin(), shape.values.end());
    const double dataMax = *std::max_element(shape.values.begin(), shape.values.end());
    const bool flat = dataMin == dataMax;
    if (!flat) {
        const std::vector<double> required = requiredTicks(dataMin, dataMax, step);
        EXPECT_LE(required.size(), std::size_t(12)) << "a step fit for the room";
        std::vector<double> sorted(values.rbegin(), values.rend());
        if (whole) {
            ASSERT_EQ(sorted.size(), required.size());
            for (std::size_t i = 0; i < required.size(); ++i)
                EXPECT_NEAR(sorted[i], required[i], step * 1e-6);
        } else {
            for (double value : sorted) {
                EXPECT_TRUE(
                    std::any_of(required.begin(), required.end(),
                                [&](double r) { return std::fabs(r - value) < step * 1e-6; }))
                    << value << " is not a tick the data require";
            }
        }
    }
    const auto has = [&](auto test) { return std::any_of(values.begin(), values.end(), test); };
    if (whole && dataMin <= 0 && dataMax >= 0) {
        EXPECT_TRUE(has([&](double v) { return std::fabs(v) < step * 1e-6; })) << "zero";
    }
    if (dataMin < 0) {
        EXPECT_TRUE(has([](double v) { return v < 0; })) << "a tick below zero";
    }
    if (dataMax > 0) {
        EXPECT_TRUE(has([](double v) { return v > 0; })) << "a tick above zero";
    }
    // Each label beside its grid line, a line each, in even steps down the axis. Where no grid
    // line is read (the 3-D chart's lines are dotted and in perspective), the labels' own rows.
    std::vector<int> lines;
    for (const FoundTick &tick : ticks) {
        if (!gridLines) {
            lines.push_back(tick.ink.center().y());
            continue;
        }
        EXPECT_GE(tick.gridLine, 0) << tick.read.toStdString() << " stands at no grid line";
        if (tick.gridLine < 0)
            return;
        EXPECT_LE(std::abs(tick.gridLine - tick.ink.center().y()), 1 + tick.ink.height() / 3)
            << tick.read.toStdString() << " at " << tick.ink.center().y() << ", its line at "
            << tick.gridLine;
        lines.push_back(tick.gridLine);
    }
    const double perStep =
        double(lines.back() - lines.front()) / ((values.front() - values.back()) / step);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_GT(lines[i], lines[i - 1]) << "a grid line for each label";
        const double steps = (values[i - 1] - values[i]) / step;
        EXPECT_NEAR(lines[i] - lines[i - 1], steps * perStep, 3.0)
            << "even steps: " << values[i - 1] << " to " << values[i];
    }
}

// `labels`: the rows and columns are named (else their labels are empty).
void fill3D(Chart3D &chart, const Shape &shape, bool labels = true)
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
        data.columnLabels().add(!labels  ? QString()
                                : c == 1 ? QStringLiteral("Value")
                                         : QStringLiteral("Cost %1").arg(c));
    for (int r = 1; r <= shape.categories; ++r) {
        const QString label = r == shape.categories && r > 1 ? QStringLiteral("All Categorys")
                                                             : caption(r, shape.longCaptions);
        data.rowLabels().add(labels ? label : QString());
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
    // The axes as the host sets them: the points named and the axis titled below them, the
    // value axis's title turned.
    Axis &x = model.chartArea.axes().item(1);
    x.setTitleText(QStringLiteral("Category"));
    x.setAnnotationMethod(AnnotationMethod::PointLabels);
    model.chartArea.axes().item(2).setTitleRotation(TitleRotation::Rotate90);
    ChartGroup &group = model.group();
    // A series per category, as the host charts a view of one measure by rows.
    const int series = shape.categories;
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

// Whether a pixel is ink: darker than the light grey of the grid lines.
bool dark(QRgb pixel)
{
    return qGray(pixel) < 160;
}

// The value axis left of a 2-D plot as the pixels show it: each label's ink, a run of rows
// with ink in the strip left of the tick marks, and the grid line nearest it, a row that is
// not white along the plot's left end (no series is drawn that close to it).
QRect labelStrip(const QRect &plot)
{
    return QRect(QPoint(0, std::max(plot.top() - 20, 0)),
                 QPoint(plot.left() - 6, plot.bottom() + 20));
}

std::vector<FoundTick> ticksLeftOf(const QImage &picture, const QRect &plot)
{
    std::vector<int> lines;
    for (int y = plot.top() - 2; y <= plot.bottom() + 2; ++y) {
        int count = 0;
        for (int x = plot.left() + 3; x <= plot.left() + 20; ++x)
            count += qGray(picture.pixel(x, y)) < 240;
        if (count >= 12 && !(lines.size() && lines.back() >= y - 1))
            lines.push_back(y);
        else if (count >= 12)
            lines.back() = y; // the lower row of a line two pixels thick
    }
    std::vector<FoundTick> ticks;
    const int right = labelStrip(plot).right();
    int runStart = -1;
    for (int y = std::max(plot.top() - 20, 0);
         y <= std::min(plot.bottom() + 20, picture.height() - 1) + 1; ++y) {
        bool ink = false;
        for (int x = 0; x <= right && y < picture.height() && !ink; ++x)
            ink = dark(picture.pixel(x, y));
        if (ink && runStart < 0) {
            runStart = y;
        } else if (!ink && runStart >= 0) {
            const QRect rows(0, runStart, right + 1, y - runStart);
            const QRect found = inkOf(picture.copy(rows)).translated(rows.topLeft());
            FoundTick tick{found, {}, -1};
            for (int line : lines) {
                if (tick.gridLine < 0
                    || std::abs(line - found.center().y())
                           < std::abs(tick.gridLine - found.center().y()))
                    tick.gridLine = line;
            }
            ticks.push_back(tick);
            runStart = -1;
        }
    }
    return ticks;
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

// Every shape of data in every room, drawn as a 3-D chart: the ticks written beside each
// upright edge of the box read back as the data require, each at the end of its grid line, no
// two labels overlap, and the drawing spans most of its room.
TEST_F(ChartTicksRead, ThreeDTicksReadRightInEveryRoom)
{
    QTemporaryDir dir;
    struct Pending
    {
        std::string name;
        const Shape *shape;
        std::vector<FoundTick> ticks[2]; // left edge, right edge; top to bottom
        std::unique_ptr<Reading> reading;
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
            Pending p{name.toStdString(), &shape, {}, nullptr};
            QList<QRect> boxes;
            for (qsizetype i = 0; i < ticks.size(); ++i) {
                EXPECT_TRUE(picture.rect().contains(ticks[i].box));
                for (qsizetype j = 0; j < i; ++j)
                    EXPECT_FALSE(ticks[i].box.intersects(ticks[j].box))
                        << ticks[i].text.toStdString() << " over " << ticks[j].text.toStdString();
            }
            // The labels' ink, each edge's from the top down, and where their lines end.
            for (int side = 0; side < 2; ++side) {
                std::vector<FoundTick> &found = p.ticks[side];
                for (const Chart3D::TickLabel &tick : ticks) {
                    if ((tick.box.center().x() > picture.width() / 2) != (side == 1))
                        continue;
                    const QRect labelInk =
                        inkOf(picture.copy(tick.box)).translated(tick.box.topLeft());
                    if (!labelInk.isEmpty())
                        found.push_back({labelInk, {}, -1});
                }
                std::sort(found.begin(), found.end(), [](const FoundTick &a, const FoundTick &b) {
                    return a.ink.top() < b.ink.top();
                });
                for (const FoundTick &tick : found)
                    boxes.append(tick.ink.adjusted(-2, -2, 2, 2));
            }
            if (pending.size() >= 3)
                pending[pending.size() - 3].reading->wait();
            p.reading =
                std::make_unique<Reading>(stacked(picture, boxes), dir.filePath(name + ".png"));
            pending.push_back(std::move(p));
        }
    }
    for (Pending &p : pending) {
        SCOPED_TRACE(p.name);
        const QStringList read = p.reading->lines();
        EXPECT_EQ(read.size(), qsizetype(p.ticks[0].size() + p.ticks[1].size()))
            << read.join(" | ").toStdString();
        if (read.size() != qsizetype(p.ticks[0].size() + p.ticks[1].size()))
            continue;
        qsizetype at = 0;
        for (std::vector<FoundTick> &side : p.ticks) {
            for (FoundTick &tick : side)
                tick.read = read[at++];
            if (!side.empty())
                checkAxis(side, *p.shape, false, false);
        }
        EXPECT_FALSE(p.ticks[0].empty() && p.ticks[1].empty()) << "a value axis is written";
        // Zero is written beside one edge at least where the data run across it.
        const double low = *std::min_element(p.shape->values.begin(), p.shape->values.end());
        const double high = *std::max_element(p.shape->values.begin(), p.shape->values.end());
        if (low < 0 && high > 0) {
            bool zero = false;
            for (const std::vector<FoundTick> &side : p.ticks) {
                for (const FoundTick &tick : side)
                    zero = zero || tick.read == QLatin1String("0");
            }
            EXPECT_TRUE(zero) << "zero is written";
        }
    }
}

// The same shapes drawn as a 2-D chart, of up to 5 001 series, in the same rooms and in panes
// 180 to 300 pixels high: the value axis's ticks read back from the strip left of the plot are
// every tick the data require, each at its grid line; the legend keeps to a third of the width,
// and the plot keeps the rest.
TEST_F(ChartTicksRead, TwoDTicksReadRightAndTheLegendLeavesThePlotItsRoom)
{
    QTemporaryDir dir;
    struct Pending
    {
        std::string name;
        const Shape *shape;
        std::vector<FoundTick> ticks;
        std::unique_ptr<Reading> reading;
        std::unique_ptr<Reading> legend;
    };
    std::vector<Room> rooms2D(std::begin(rooms), std::end(rooms));
    for (int height : {180, 210, 240, 270})
        rooms2D.push_back({"pane", QSize(800, height), true});
    std::vector<Pending> pending;
    for (const Shape &shape : shapes) {
        const Chart2DModel model = model2D(shape);
        for (const Room &room : rooms2D) {
            const QString name = QStringLiteral("ticks2d-%1-%2-%3")
                                     .arg(QLatin1String(shape.name), room.name)
                                     .arg(room.size.height());
            SCOPED_TRACE(name.toStdString());
            const QImage picture = chart2DPicture(model, room.size);
            chart_test::keepPicture(picture, name);
            // The plot and the legend found again as the picture was drawn.
            Chart2DCanvas canvas;
            canvas.setAttribute(Qt::WA_DontShowOnScreen);
            canvas.resize(room.size);
            canvas.show();
            canvas.buildLaidOut(model);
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
            } else {
                EXPECT_EQ(legend, nullptr) << "the plot alone in the smallest room";
            }
            Pending p{name.toStdString(), &shape, ticksLeftOf(picture, plotBox), nullptr, nullptr};
            // Every tick drawn is read, in the smallest room too, where the plot may have none.
            if (!room.labels && p.ticks.empty())
                continue;

            const bool named = QLatin1String(shape.name) == QLatin1String("negative");
            const bool many = shape.categories > Chart2DCanvas::MaxDrawnSeries;
            if ((shape.longCaptions || named || many) && legend) {
                p.legend = std::make_unique<Reading>(picture.copy(legend->geometry()),
                                                     dir.filePath(name + "-legend.png"), false);
            }
            if (pending.size() >= 3)
                pending[pending.size() - 3].reading->wait();
            p.reading = std::make_unique<Reading>(picture.copy(labelStrip(plotBox)),
                                                  dir.filePath(name + ".png"));
            pending.push_back(std::move(p));
        }
    }
    for (Pending &p : pending) {
        SCOPED_TRACE(p.name);
        const QStringList read = p.reading->lines();
        EXPECT_EQ(read.size(), qsizetype(p.ticks.size())) << read.join(" | ").toStdString();
        if (read.size() != qsizetype(p.ticks.size()))
            continue;
        for (qsizetype i = 0; i < read.size(); ++i)
            p.ticks[std::size_t(i)].read = read[i];
        checkAxis(p.ticks, *p.shape, true, true);
        if (p.legend && p.shape->categories > Chart2DCanvas::MaxDrawnSeries) {
            // The count covers every series, those beyond the drawn maximum included.
            const QString text = p.legend->lines().join(QLatin1Char(' '));
            const QRegularExpressionMatch more =
                QRegularExpression(QStringLiteral("and(\\d+)more")).match(text);
            ASSERT_TRUE(more.hasMatch()) << text.toStdString();
            const auto entries = text.count(QRegularExpression(QStringLiteral("Category\\d+")));
            EXPECT_EQ(more.captured(1).toInt() + entries, p.shape->categories)
                << text.toStdString();
        } else if (p.legend && !p.shape->longCaptions) {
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

// The category labels of the 3-D chart stand on a clear ground, so that no bar hides behind
// them: with ten named rows the bars keep most of the coloured pixels they show without names
// (the names take some room from the graph; boxes behind them would hide far more: 42 %).
TEST_F(ChartTicksRead, ThreeDCategoryLabelsHideNoBar)
{
    const auto coloured = [](const QImage &picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor p = picture.pixelColor(x, y);
                count += std::max({p.red(), p.green(), p.blue()})
                             - std::min({p.red(), p.green(), p.blue()})
                         > 60;
            }
        }
        return count;
    };
    const Shape &ten = shapes[7];
    Chart3D labelled;
    labelled.resize(640, 480);
    fill3D(labelled, ten);
    Chart3D bare;
    bare.resize(640, 480);
    fill3D(bare, ten, false);
    const QImage withLabels = labelled.picture();
    const QImage without = bare.picture();
    chart_test::keepPicture(withLabels, "ticks3d-labels-ten");
    chart_test::keepPicture(without, "ticks3d-no-labels-ten");
    EXPECT_GE(coloured(withLabels), coloured(without) * 0.6)
        << coloured(withLabels) << " coloured pixels with labels, " << coloured(without)
        << " without";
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
    const QRect shown(chart.mapToGlobal(QPoint(0, 0)), chart.size());
    std::vector<FoundTick> sides[2];
    QList<QRect> boxes;
    for (int side = 0; side < 2; ++side) {
        for (QLabel *label : shownTicks()) {
            const QRect box(label->mapToGlobal(QPoint(0, 0)), label->size());
            if ((box.center().x() > shown.center().x()) != (side == 1))
                continue;
            const QRect ink = inkOf(screen.copy(box)).translated(box.topLeft());
            if (!ink.isEmpty())
                sides[side].push_back({ink, {}, -1});
        }
        std::sort(sides[side].begin(), sides[side].end(),
                  [](const FoundTick &a, const FoundTick &b) { return a.ink.top() < b.ink.top(); });
        for (const FoundTick &tick : sides[side])
            boxes.append(tick.ink.adjusted(-2, -2, 2, 2));
    }
    chart_test::keepPicture(screen.copy(shown), "ticks3d-shown");
    Reading reading(stacked(screen, boxes), dir.filePath("shown.png"));
    const QStringList read = reading.lines();
    ASSERT_EQ(read.size(), boxes.size()) << read.join(" | ").toStdString();
    qsizetype at = 0;
    for (std::vector<FoundTick> &side : sides) {
        for (FoundTick &tick : side)
            tick.read = read[at++];
        if (!side.empty())
            checkAxis(side, shapes[0], false, false);
    }

    Q3DCamera *camera = chart.graph()->scene()->activeCamera();
    camera->setXRotation(camera->xRotation() + 25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownTicks().isEmpty(); }, 2000))
        << "ticks of the old view are taken away";
}
