#include "platform/chart/Chart3D.h"

#include "platform/chart/AxisLabelFormatter.h"
#include "platform/chart/ChartFormat.h"
#include "platform/chart/ChartPaint.h"
#include "platform/chart/Picture.h"
#include "platform/forms/Screen.h"

#include <Q3DBars>
#include <Q3DCamera>
#include <Q3DScene>
#include <Q3DTheme>
#include <Q3DInputHandler>
#include <Q3DSurface>
#include <QBar3DSeries>
#include <QBarDataProxy>
#include <QCategory3DAxis>
#include <QCoreApplication>
#include <QCustom3DLabel>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QPolygonF>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QSurface3DSeries>
#include <QSurfaceDataProxy>
#include <QTimer>
#include <QValue3DAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace platform::chart {

namespace {

// The most rows and columns drawn; larger data is sampled evenly.
constexpr int MaxDrawn = 512;
constexpr int MaxDrawnFlat = 80;

double finiteOr(double value, double otherwise)
{
    return std::isfinite(value) ? value : otherwise;
}

// Indexes 0 .. count - 1 taken evenly, at most `most` of them, first and last included.
std::vector<int> sampled(int count, int most)
{
    std::vector<int> indexes;
    if (count <= most) {
        for (int i = 0; i < count; ++i)
            indexes.push_back(i);
        return indexes;
    }
    for (int k = 0; k < most; ++k)
        indexes.push_back(int(std::lround(double(k) * (count - 1) / (most - 1))));
    return indexes;
}

// The longest label drawn whole; longer ones end in an ellipsis.
constexpr int LongestLabel = 16;

// The texts under an axis of `count` rows or columns.
QStringList axisLabels(const Axis3D &axis, const Labels &labels, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString text;
        if (axis.annotationMethod() == AnnotationMethod::Values)
            text = QString::number(i + 1);
        else if (i < labels.count())
            text = labels.item(i + 1).simplified();
        if (text.size() > LongestLabel)
            text = text.left(LongestLabel - 1).trimmed() + QChar(0x2026);
        texts.append(text);
    }
    return texts;
}

// The box of the pixels of `image` unlike its corner's background by more than `tolerance` in
// some channel; empty when there are none.
QRect inkBox(const QImage &image, int tolerance = 0)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb ground = rgb.pixel(0, 0);
    int left = rgb.width(), right = -1, top = rgb.height(), bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (std::abs(qRed(line[x]) - qRed(ground)) <= tolerance
                && std::abs(qGreen(line[x]) - qGreen(ground)) <= tolerance
                && std::abs(qBlue(line[x]) - qBlue(ground)) <= tolerance)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The round scale of a value axis of about `steps` steps over the values drawn and zero.
RoundScale valueScale(double low, double high, int steps)
{
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    if (!(high > low))
        high = low + 1;
    return roundScale(low, high, std::max(steps, 1));
}

// The value axis of a graph: round steps over the values drawn and zero. The graph writes no
// labels on it: the chart writes them itself beside the drawing (Chart3D::layoutGraph).
void placeValueAxis(QValue3DAxis *axis, double low, double high, int steps)
{
    const RoundScale scale = valueScale(low, high, steps);
    axis->setRange(float(scale.min), float(scale.max));
    axis->setSegmentCount(std::clamp(scale.steps, 1, 50));
    axis->setSubSegmentCount(1);
    axis->setFormatter(new TickFormatter(scale.step, false));
}

// Where the graph's box (-1 .. 1 along each axis) stands in a picture of `size`. Without
// perspective that is an affine map: the point (0, 0, 0) and the step of one unit along x, y
// and z.
struct BoxMap
{
    QPointF origin, ex, ey, ez;
    bool valid = false;

    QPointF at(double x, double y, double z) const { return origin + x * ex + y * ey + z * ez; }
};

// The middle of the magenta pixels of `image`, if any.
std::optional<QPointF> markerAt(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sumX = 0, sumY = 0;
    qint64 count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qRed(line[x]) > 215 && qGreen(line[x]) < 40 && qBlue(line[x]) > 215) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count == 0)
        return std::nullopt;
    return QPointF(sumX / double(count) + 0.5, sumY / double(count) + 0.5);
}

// The box's map found from a marker drawn above the box at four points in turn, at a smaller
// zoom that keeps it in the picture; the zoom scales the drawing about the camera's target,
// which stands in the picture's middle.
BoxMap mapBox(QAbstract3DGraph *graph, const QSize &size)
{
    Q3DCamera *camera = graph->scene()->activeCamera();
    const float zoom = camera->zoomLevel();
    camera->setZoomLevel(std::max(zoom * 0.5f, 1.0f));
    const double scale = double(zoom) / double(camera->zoomLevel());
    auto *marker = new QCustom3DLabel;
    marker->setText(QStringLiteral("MMMM"));
    marker->setScaling(QVector3D(3, 3, 3));
    marker->setTextColor(Qt::magenta);
    marker->setBackgroundColor(Qt::magenta);
    marker->setBackgroundEnabled(true);
    marker->setBorderEnabled(false);
    marker->setFacingCamera(true);
    marker->setPositionAbsolute(true);
    marker->setPosition(QVector3D(0, 1.5f, 0));
    graph->addCustomItem(marker);
    graph->renderToImage(0, size); // the graph takes the marker in
    const QPointF middle(size.width() / 2.0, size.height() / 2.0);
    const QVector3D points[] = {{0, 1.5f, 0}, {1, 1.5f, 0}, {0, 2, 0}, {0, 1.5f, 1}};
    QPointF seen[4];
    bool found = true;
    for (int i = 0; i < 4 && found; ++i) {
        marker->setPosition(points[i]);
        const std::optional<QPointF> at = markerAt(graph->renderToImage(0, size));
        found = at.has_value();
        if (found)
            seen[i] = middle + (*at - middle) * scale;
    }
    graph->removeCustomItem(marker);
    camera->setZoomLevel(zoom);
    BoxMap map;
    if (!found)
        return map;
    map.ex = seen[1] - seen[0];
    map.ey = 2 * (seen[2] - seen[0]);
    map.ez = seen[3] - seen[0];
    map.origin = seen[0] - 1.5 * map.ey;
    map.valid = true;
    return map;
}

// Whether the box of `image` holds nothing but white, within a margin; the parts of the box
// outside the image are white.
bool blankAt(const QImage &image, const QRect &box)
{
    const QRect inside = box.adjusted(-2, -2, 2, 2) & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = line[x];
            if (qRed(p) < 232 || qGreen(p) < 232 || qBlue(p) < 232)
                return false;
        }
    }
    return true;
}

// The pixel height of the value axis's labels in a room.
int tickPixels(const QSize &room)
{
    return std::clamp(std::min(room.width(), room.height()) / 28, 11, 16);
}

// Ticks stand at least this many label heights apart.
constexpr double TickSpacing = 1.6;
// The gap between a tick label and the box's edge.
constexpr int TickGap = 6;

// The labels of `all` with every `every`-th kept (all of them blank when not shown).
QStringList keptLabels(const QStringList &all, int every, bool shown)
{
    QStringList kept;
    kept.reserve(all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        kept.append(shown && i % every == 0 ? all[i] : QString());
    return kept;
}

// Labels at least this many pixels high (their text about 7 points); a room that cannot give
// them that much is drawn without labels.
constexpr double MinLabelPixels = 12;
// Labels shrink rather than leave the plot less than this share of the room's width or height.
constexpr double PlotShare = 1.0 / 3;
// The size at which the drawing's reach is measured, and the zoom it is measured at.
constexpr QSize MeasureRoom(640, 480);
constexpr float MeasureZoom = 40;
// Label sizes the reach is measured with, in points: the fit's sizes lie in between.
constexpr double SmallPoints = 4;
constexpr double LargePoints = 96;

// The height of a label in world units at a font of `points`: a twentieth of a unit plus a
// five-hundredth per point.
double labelSize(double points)
{
    return 0.05 + points / 500;
}

QLinearGradient heightGradient()
{
    QLinearGradient gradient;
    gradient.setColorAt(0.0, QColor(30, 60, 200));
    gradient.setColorAt(0.35, QColor(30, 170, 90));
    gradient.setColorAt(0.7, QColor(240, 210, 40));
    gradient.setColorAt(1.0, QColor(220, 40, 30));
    return gradient;
}

QColor gradientAt(double t)
{
    const QGradientStops stops = heightGradient().stops();
    t = std::clamp(t, 0.0, 1.0);
    for (qsizetype i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            const double f = (t - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
            const QColor a = stops[i - 1].second;
            const QColor b = stops[i].second;
            return QColor(int(a.red() + f * (b.red() - a.red())),
                          int(a.green() + f * (b.green() - a.green())),
                          int(a.blue() + f * (b.blue() - a.blue())));
        }
    }
    return stops.back().second;
}

Q3DTheme::ColorStyle colorStyleOf(qint32 style)
{
    switch (style) {
    case 0:
        return Q3DTheme::ColorStyleUniform;
    case 1:
        return Q3DTheme::ColorStyleObjectGradient;
    default:
        return Q3DTheme::ColorStyleRangeGradient;
    }
}

// The flat drawing: an oblique projection of the surface or bars, the columns running right,
// the rows running back, the values up.
void paintFlat(QPainter &painter, const QRect &rect, const Chart3DModel &model)
{
    const ElevationData &data = model.group().elevation();
    const bool bars = drawnAsBars(model);
    const std::vector<int> rows = sampled(data.rowCount(), MaxDrawnFlat);
    const std::vector<int> columns = sampled(data.columnCount(), MaxDrawnFlat);
    const int r = int(rows.size());
    const int c = int(columns.size());
    // Colours run over the data's range; bars stand on zero.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (int i : rows) {
        for (int j : columns) {
            const double v = finiteOr(data.value(i + 1, j + 1), 0);
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    if (!(low <= high))
        low = high = 0;
    if (bars) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    const double span = high > low ? high - low : 1;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect).adjusted(40, 20, -40, -40);
    const double width = area.width() * 0.62;
    const QPointF back(area.width() * 0.3, -area.height() * 0.3); // the whole depth
    const double height = area.height() * 0.55;
    const QPointF origin(area.left(), area.bottom());
    const double zeroAt = bars ? (0 - low) / span : 0;
    // Column position x in 0..c, row position y in 0..r (cells for bars, points for a surface).
    auto at = [&](double x, double y, double t) {
        const double fx = bars ? x / std::max(c, 1) : (c > 1 ? x / (c - 1) : 0.5);
        const double fy = bars ? y / std::max(r, 1) : (r > 1 ? y / (r - 1) : 0.5);
        return origin + QPointF(fx * width, -t * height) + fy * back;
    };
    // The floor and the back walls.
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    painter.setBrush(QColor(235, 235, 240));
    const double maxX = bars ? c : std::max(c - 1, 1);
    const double maxY = bars ? r : std::max(r - 1, 1);
    painter.drawPolygon(QPolygonF(
        {at(0, 0, zeroAt), at(maxX, 0, zeroAt), at(maxX, maxY, zeroAt), at(0, maxY, zeroAt)}));
    painter.setBrush(QColor(245, 245, 248));
    painter.drawPolygon(
        QPolygonF({at(0, maxY, 0), at(maxX, maxY, 0), at(maxX, maxY, 1), at(0, maxY, 1)}));
    const bool uniform = model.view.colorStyle() == 0;
    auto colour = [&](double v) {
        return uniform ? QColor(70, 120, 190) : gradientAt((v - low) / span);
    };
    const Style3D &style = model.group().styles().item(bars ? 2 : 1);
    const QPen edge = style.isMeshed() || bars ? QPen(QColor(40, 40, 40, 160), 1) : Qt::NoPen;
    if (bars) {
        for (int y = r - 1; y >= 0; --y) {
            for (int x = 0; x < c; ++x) {
                const double v = finiteOr(data.value(rows[y] + 1, columns[x] + 1), 0);
                const double t = (v - low) / span;
                const QColor face = colour(v);
                const double x0 = x + 0.2, x1 = x + 0.8, y0 = y + 0.2, y1 = y + 0.8;
                painter.setPen(edge);
                painter.setBrush(style.isFilled() ? face.darker(120) : Qt::NoBrush);
                painter.drawPolygon(QPolygonF(
                    {at(x1, y0, zeroAt), at(x1, y1, zeroAt), at(x1, y1, t), at(x1, y0, t)}));
                painter.setBrush(style.isFilled() ? face : Qt::NoBrush);
                painter.drawPolygon(QPolygonF(
                    {at(x0, y0, zeroAt), at(x1, y0, zeroAt), at(x1, y0, t), at(x0, y0, t)}));
                painter.setBrush(style.isFilled() ? face.lighter(120) : Qt::NoBrush);
                painter.drawPolygon(
                    QPolygonF({at(x0, y0, t), at(x1, y0, t), at(x1, y1, t), at(x0, y1, t)}));
            }
        }
    } else {
        for (int y = r - 2; y >= 0; --y) {
            for (int x = 0; x + 1 < c; ++x) {
                auto v = [&](int dx, int dy) {
                    return finiteOr(data.value(rows[y + dy] + 1, columns[x + dx] + 1), 0);
                };
                const double mean = (v(0, 0) + v(1, 0) + v(0, 1) + v(1, 1)) / 4;
                painter.setPen(edge);
                painter.setBrush(style.isFilled() || !style.isMeshed() ? QBrush(colour(mean))
                                                                       : QBrush(Qt::NoBrush));
                painter.drawPolygon(QPolygonF({at(x, y, (v(0, 0) - low) / span),
                                               at(x + 1, y, (v(1, 0) - low) / span),
                                               at(x + 1, y + 1, (v(1, 1) - low) / span),
                                               at(x, y + 1, (v(0, 1) - low) / span)}));
            }
        }
    }
    painter.setPen(Qt::black);
    const QString xTitle = model.chartArea.axes().x().titleText();
    const QString yTitle = model.chartArea.axes().y().titleText();
    const QPointF front = (at(0, 0, zeroAt) + at(maxX, 0, zeroAt)) / 2;
    painter.drawText(QRectF(front.x() - 150, front.y() + 8, 300, 20), Qt::AlignCenter, xTitle);
    const QPointF side = (at(maxX, 0, zeroAt) + at(maxX, maxY, zeroAt)) / 2;
    painter.drawText(QRectF(side.x() + 8, side.y(), 200, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     yTitle);
    painter.restore();
}

// What the flat drawing needs of a model: everything but the elevation data, which is sampled
// down to the rows and columns drawn.
Chart3DModel flatCopy(const Chart3DModel &model)
{
    Chart3DModel copy;
    copy.header = model.header;
    copy.view = model.view;
    copy.chartArea = model.chartArea;
    ChartGroup3D &group = copy.group();
    group.setChartType(model.group().chartType());
    group.styles() = model.group().styles();
    const ElevationData &from = model.group().elevation();
    const std::vector<int> rows = sampled(from.rowCount(), MaxDrawnFlat);
    const std::vector<int> columns = sampled(from.columnCount(), MaxDrawnFlat);
    ElevationData &to = group.elevation();
    to.setColumnCount(int(columns.size()));
    to.setRowCount(int(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            to.setValue(int(r) + 1, int(c) + 1, from.value(rows[r] + 1, columns[c] + 1));
    }
    return copy;
}

} // namespace

// The chart as painted without OpenGL, from the model as it was at the last refresh.
class Flat3DView : public QWidget
{
public:
    explicit Flat3DView(QWidget *parent) : QWidget(parent) {}

    void set(const Chart3DModel &model)
    {
        m_model = flatCopy(model);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        paintFlat(painter, rect(), m_model);
    }

private:
    Chart3DModel m_model;
};

bool drawnAsBars(const Chart3DModel &model)
{
    const ElevationData &data = model.group().elevation();
    return model.group().chartType() == 2 || data.rowCount() < 2 || data.columnCount() < 2;
}

bool Chart3D::openGLAvailable()
{
    static const bool available = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return false;
        QOpenGLContext context;
        return context.create();
    }();
    return available;
}

Chart3D::Chart3D(QWidget *parent) : QWidget(parent), DeferredRedraw(this, true)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QLabel(this);
    m_header->setTextFormat(Qt::PlainText);
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setWordWrap(true);
    m_header->setFont(toQFont(m_model.header.font()));
    m_header->setContentsMargins(4, 4, 4, 4);
    m_header->setAutoFillBackground(true);
    QPalette palette = m_header->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    m_header->setPalette(palette);
    m_stack = new QStackedWidget(this);
    m_flat = new Flat3DView(m_stack);
    m_flat->installEventFilter(this);
    m_stack->addWidget(m_flat);
    layout->addWidget(m_header);
    layout->addWidget(m_stack, 1);
    m_stack->installEventFilter(this);
    m_fitTimer = new QTimer(this);
    m_fitTimer->setSingleShot(true);
    m_fitTimer->setInterval(80);
    connect(m_fitTimer, &QTimer::timeout, this, &Chart3D::fitToScreen);
    m_model.attach(this);
    // The graph is made when the chart is first shown, drawn or pictured.
}

Chart3D::~Chart3D()
{
    m_model.attach(nullptr);
}

QAbstract3DGraph *Chart3D::graph() const
{
    if (m_surfaceBox && m_stack->currentWidget() == m_surfaceBox)
        return m_surface;
    if (m_barsBox && m_stack->currentWidget() == m_barsBox)
        return m_bars;
    return nullptr;
}

bool Chart3D::drawsBars() const
{
    return drawnAsBars(m_model);
}

QWidget *Chart3D::container(QAbstract3DGraph *graph)
{
    // The page is white: the graph's container stands in it where the layout puts it, the
    // tick labels beside it.
    auto *page = new QWidget(m_stack);
    // Native from the start: the tick labels' windows would make it native later, moving the
    // graph's window away from under the container.
    page->setAttribute(Qt::WA_NativeWindow);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    QWidget *box = QWidget::createWindowContainer(graph, page);
    box->setObjectName(QStringLiteral("graphContainer"));
    box->setAttribute(Qt::WA_NativeWindow); // the graph's window inside it, under the ticks
    box->setMinimumSize(16, 16);
    box->setGeometry(page->rect());
    graph->installEventFilter(this);
    auto *handler = new Q3DInputHandler(graph);
    graph->addInputHandler(handler);
    graph->setActiveInputHandler(handler);
    graph->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    graph->activeTheme()->setType(Q3DTheme::ThemeQt);
    graph->activeTheme()->setBackgroundColor(Qt::white);
    graph->activeTheme()->setWindowColor(Qt::white);
    // Bold black labels on a clear ground (an opaque one would hide the bars behind them; with
    // no ground at all the screen shows no labels); their size is set with the graph's zoom to
    // the room the chart has (fitGraph). Without perspective, labels near and far are one size.
    graph->activeTheme()->setLabelTextColor(Qt::black);
    graph->activeTheme()->setLabelBackgroundColor(QColor(255, 255, 255, 0));
    graph->activeTheme()->setLabelBackgroundEnabled(true);
    graph->activeTheme()->setLabelBorderEnabled(false);
    QFont labels(QStringLiteral("Sans Serif"), 24);
    labels.setBold(true);
    graph->activeTheme()->setFont(labels);
    graph->setOrthoProjection(true);
    graph->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetIsometricRight);
    graph->scene()->activeCamera()->setMinZoomLevel(1);
    graph->scene()->activeCamera()->setZoomLevel(100);
    // The camera turned or zoomed by the mouse moves the box away from the tick labels.
    Q3DCamera *camera = graph->scene()->activeCamera();
    auto moved = [this] {
        if (!m_placing) {
            for (QLabel *label : std::as_const(m_tickLabels))
                label->hide();
        }
    };
    connect(camera, &Q3DCamera::xRotationChanged, this, moved);
    connect(camera, &Q3DCamera::yRotationChanged, this, moved);
    connect(camera, &Q3DCamera::zoomLevelChanged, this, moved);
    connect(camera, &Q3DCamera::targetChanged, this, moved);
    m_stack->addWidget(page);
    return page;
}

void Chart3D::redraw()
{
    m_header->setText(m_model.header.text());
    m_header->setFont(toQFont(m_model.header.font()));
    showHeader();
    if (!openGLAvailable()) {
        m_stack->setCurrentWidget(m_flat);
        m_flat->set(m_model);
        return;
    }
    if (drawnAsBars(m_model)) {
        drawBars();
        m_stack->setCurrentWidget(m_barsBox);
    } else {
        drawSurface();
        m_stack->setCurrentWidget(m_surfaceBox);
    }
    m_screenFit = {};
    m_screenLayout = {};
    m_applied = {};
    m_measures = {};
    // Labels for a dozen positions along each axis until the graph is fitted to a room.
    GraphFit first;
    first.graph = graph();
    first.rowEvery = std::max(1, int((m_rowLabels.size() + 11) / 12));
    first.columnEvery = std::max(1, int((m_columnLabels.size() + 11) / 12));
    applyFit(first);
    fitToScreen();
}

bool Chart3D::GraphFit::sameLabels(const GraphFit &other) const
{
    return graph == other.graph && labels == other.labels && rowEvery == other.rowEvery
           && columnEvery == other.columnEvery && valueSteps == other.valueSteps;
}

void Chart3D::fitToScreen()
{
    // A chart not shown is laid out by each picture for the picture's room.
    QAbstract3DGraph *drawing = graph();
    if (!drawing || !isVisible())
        return;
    const QSize size = m_stack->size();
    if (m_screenFit.size != size || m_screenFit.graph != drawing) {
        QImage rendered;
        m_screenLayout = layoutGraph(drawing, size, rendered, false);
        m_screenFit = m_screenLayout.fit;
        showTicks(m_screenLayout);
    } else {
        applyFit(m_screenFit);
    }
}

// The screen's tick labels: small windows of their own over the graph's container (a native
// window that plain widgets cannot cover).
void Chart3D::showTicks(const Layout &layout)
{
    QWidget *page = m_stack->currentWidget();
    auto *box = page ? page->findChild<QWidget *>(QStringLiteral("graphContainer")) : nullptr;
    if (!box)
        return;
    box->setGeometry(QRect(layout.graphRoom.topLeft() + layout.shift, layout.canvas));
    while (m_tickLabels.size() < layout.ticks.size()) {
        auto *label = new QLabel(page);
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_NativeWindow);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        m_tickLabels.append(label);
    }
    for (qsizetype i = 0; i < m_tickLabels.size(); ++i) {
        QLabel *label = m_tickLabels[i];
        if (i >= layout.ticks.size() || label->parentWidget() != page) {
            label->hide();
            continue;
        }
        const TickLabel &tick = layout.ticks[i];
        label->setFont(layout.font);
        label->setAlignment(tick.box.center().x() < layout.graphRoom.center().x()
                                ? Qt::AlignRight | Qt::AlignVCenter
                                : Qt::AlignLeft | Qt::AlignVCenter);
        label->setText(tick.text);
        label->setGeometry(tick.box);
        label->show();
        label->raise();
    }
}

// The graph laid out in `room`: fitted to the room less the strips its tick labels need, its
// value axis given as many round steps as stand apart on the box's height as drawn, then drawn
// into `rendered` (white where it draws nothing), and its tick labels placed beside the upright
// edges of the box farthest left and right. A label is kept only where it covers nothing the
// graph drew (a bar, a category label, a title) and stays in the room; the second edge gets
// labels only when all of them fit there too.
Chart3D::Layout Chart3D::layoutGraph(QAbstract3DGraph *drawing, const QSize &room, QImage &rendered,
                                     bool movable)
{
    const QScopedValueRollback placing(m_placing, true);
    Layout layout;
    layout.graphRoom = QRect(QPoint(0, 0), room);
    layout.fit = fitGraph(drawing, room);
    layout.font = QFont(QStringLiteral("Sans Serif"));
    layout.font.setPixelSize(tickPixels(room));
    layout.font.setBold(true);
    const QFontMetrics metrics(layout.font);
    // Ticks are written in any room but a very small one, whether or not the graph has room
    // for its own labels.
    const bool ticks = !plotAlone(room);
    if (ticks) {
        // Room for the widest tick beside the drawing: on both sides, which keeps the drawing
        // in the middle, or on the left only in a narrow room.
        const RoundScale guess = valueScale(m_low, m_high, 4);
        int widest = 0;
        for (int i = 0; i <= guess.steps; ++i) {
            const QString text = tickText(guess.min + i * guess.step, guess.step);
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        const int strip = widest + 2 * TickGap;
        const int w = room.width();
        if (2 * strip <= w / 4)
            layout.graphRoom = QRect(strip, 0, w - 2 * strip, room.height());
        else if (strip <= w / 2)
            layout.graphRoom = QRect(strip, 0, w - strip, room.height());
        if (layout.graphRoom.size() != room) {
            layout.fit = fitGraph(drawing, layout.graphRoom.size());
            layout.fit.size = room;
        }
    }
    applyFit(layout.fit);
    // The fit is made from measures taken in another room. The drawing is drawn larger than
    // its room, grown about the picture's middle (where the camera's target stands) until it
    // fills the room within a margin, and moved to the room's middle; a drawing cut by the
    // picture's edges is made smaller first, as its cut parts are not seen.
    const QSize size = layout.graphRoom.size();
    // The screen shows the graph in its room as drawn: only a picture is drawn larger and moved.
    const QSize canvas = movable ? size + size / 2 : size;
    layout.canvas = canvas;
    const double margin = std::clamp(std::min(size.width(), size.height()) / 40, 3, 10);
    const QPointF middle(canvas.width() / 2.0, canvas.height() / 2.0);
    for (int attempt = 0;; ++attempt) {
        // Faint pixels (the ends of grid lines, smoothed edges) do not count.
        const QRect ink = inkBox(drawing->renderToImage(0, canvas), 23);
        if (ink.isEmpty())
            break;
        const bool cut = ink.left() <= 0 || ink.top() <= 0 || ink.right() >= canvas.width() - 1
                         || ink.bottom() >= canvas.height() - 1;
        if (cut && attempt < 6) {
            layout.fit.zoom = float(std::max(double(layout.fit.zoom) * 0.7, 1.0));
            applyFit(layout.fit);
            continue;
        }
        const QRectF box = QRectF(ink).adjusted(0, 0, 1, 1);
        if (movable)
            layout.shift =
                (QPointF(size.width() / 2.0, size.height() / 2.0) - box.center()).toPoint();
        const double edge = movable ? 1 : margin;
        const double grow =
            std::clamp(std::min({(size.width() - 2 * margin) / box.width(),
                                 (size.height() - 2 * margin) / box.height(),
                                 (middle.x() - edge) / std::max(middle.x() - box.left(), 1.0),
                                 (middle.x() - edge) / std::max(box.right() - middle.x(), 1.0),
                                 (middle.y() - edge) / std::max(middle.y() - box.top(), 1.0),
                                 (middle.y() - edge) / std::max(box.bottom() - middle.y(), 1.0)}),
                       0.25, 4.0);
        if (std::fabs(grow - 1) <= 0.02 || attempt >= 6)
            break;
        // The labels keep the height in pixels the fit gave them.
        const double before = layout.fit.zoom;
        layout.fit.zoom = float(std::clamp(before * grow, 1.0, 500.0));
        const double units = labelSize(layout.fit.points) * before / layout.fit.zoom;
        layout.fit.points = std::max(500 * (units - 0.05), SmallPoints);
        applyFit(layout.fit);
    }
    if (ticks)
        writeTicks(drawing, room, layout, rendered);
    else
        rendered = drawing->renderToImage(0, canvas).convertToFormat(QImage::Format_RGB32);
    return layout;
}

// The value axis of `layout` given as many round steps as stand apart on the box's height as
// drawn now, the graph drawn into `rendered`, and the tick labels placed beside the upright
// edges of the box farthest left and right. A label is kept only where it covers nothing the
// graph drew (a bar, a category label, a title) and stays in the room; the second edge gets
// labels only when all of them fit there too.
void Chart3D::writeTicks(QAbstract3DGraph *drawing, const QSize &room, Layout &layout,
                         QImage &rendered)
{
    const QScopedValueRollback placing(m_placing, true);
    const QFontMetrics metrics(layout.font);
    const QSize canvas = layout.canvas;
    layout.ticks.clear();
    const BoxMap map = mapBox(drawing, canvas);
    std::optional<RoundScale> scale;
    if (map.valid) {
        // The steps that stand apart on the axis's height; of those, the scale that spans the
        // values most closely, then the one of more steps.
        const int most = int(2 * std::fabs(map.ey.y()) / (TickSpacing * metrics.height()));
        for (int steps = 1; steps <= std::min(most, 8); ++steps) {
            const RoundScale candidate = valueScale(m_low, m_high, steps);
            if (candidate.steps > most)
                continue;
            const double span = candidate.max - candidate.min;
            if (!scale || span < (scale->max - scale->min) * (1 - 1e-9)
                || (span <= (scale->max - scale->min) * (1 + 1e-9)
                    && candidate.steps > scale->steps)) {
                scale = candidate;
                layout.fit.valueSteps = steps;
            }
        }
        applyFit(layout.fit);
    }
    rendered = drawing->renderToImage(0, canvas).convertToFormat(QImage::Format_RGB32);
    if (!scale)
        return;
    // The upright edges farthest left and right, the left one first.
    std::vector<std::pair<double, double>> corners = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    std::sort(corners.begin(), corners.end(), [&](const auto &a, const auto &b) {
        return map.at(a.first, 0, a.second).x() < map.at(b.first, 0, b.second).x();
    });
    const QPoint offset = layout.graphRoom.topLeft() + layout.shift;
    const QRect whole(QPoint(0, 0), room);
    auto ticksAt = [&](const std::pair<double, double> &corner, bool left) {
        QList<TickLabel> ticks;
        bool all = true;
        for (int i = 0; i <= scale->steps; ++i) {
            const double value = scale->min + i * scale->step;
            const double y = -1 + 2.0 * i / scale->steps;
            const QPointF at = map.at(corner.first, y, corner.second) + offset;
            TickLabel tick;
            tick.text = tickText(value, scale->step);
            const int width = metrics.horizontalAdvance(tick.text) + 2;
            const int x =
                left ? int(std::floor(at.x())) - TickGap - width : int(std::ceil(at.x())) + TickGap;
            tick.box = QRect(x, int(std::lround(at.y() - metrics.height() / 2.0)), width,
                             metrics.height());
            // A label that meets a category label, a title or a grid line's end slides away
            // from the box, up to its own width, and a short label ("0") as far as a long one.
            const int reach = std::max(width, metrics.horizontalAdvance(QStringLiteral("-00,000")));
            bool clear = false;
            for (int slide = 0; slide <= reach && !clear; slide += 4) {
                const QRect box = tick.box.translated(left ? -slide : slide, 0);
                clear = whole.contains(box) && blankAt(rendered, box.translated(-offset));
                if (clear)
                    tick.box = box;
            }
            if (clear)
                ticks.append(tick);
            else
                all = false;
        }
        return std::make_pair(ticks, all);
    };
    const auto [left, leftAll] = ticksAt(corners.front(), true);
    const auto [right, rightAll] = ticksAt(corners.back(), false);
    const bool leftFirst = left.size() >= right.size();
    layout.ticks = leftFirst ? left : right;
    if (leftAll && rightAll)
        layout.ticks += leftFirst ? right : left;
}

// The labels, their size and the camera of a fit. Labels are made again only when they change.
void Chart3D::applyFit(const GraphFit &fit)
{
    QAbstract3DGraph *drawing = fit.graph;
    if (!drawing)
        return;
    const QScopedValueRollback placing(m_placing, true);
    if (!fit.sameLabels(m_applied)) {
        if (drawing == m_surface) {
            m_surface->axisX()->setFormatter(
                new AxisLabelFormatter(m_columnLabels, fit.columnEvery, fit.labels));
            m_surface->axisZ()->setFormatter(
                new AxisLabelFormatter(m_rowLabels, fit.rowEvery, fit.labels));
            placeValueAxis(m_surface->axisY(), m_low, m_high, fit.valueSteps);
        } else if (drawing == m_bars) {
            m_bars->columnAxis()->setLabels(
                keptLabels(m_columnLabels, fit.columnEvery, fit.labels));
            m_bars->rowAxis()->setLabels(keptLabels(m_rowLabels, fit.rowEvery, fit.labels));
            placeValueAxis(m_bars->valueAxis(), m_low, m_high, fit.valueSteps);
        }
        QList<QAbstract3DAxis *> axes;
        if (drawing == m_surface)
            axes = {m_surface->axisX(), m_surface->axisY(), m_surface->axisZ()};
        else if (drawing == m_bars)
            axes = {m_bars->rowAxis(), m_bars->columnAxis(), m_bars->valueAxis()};
        for (QAbstract3DAxis *axis : axes)
            axis->setTitleVisible(fit.labels && !axis->title().isEmpty());
        m_applied = fit;
    }
    QFont font = drawing->activeTheme()->font();
    if (font.pointSizeF() != fit.points) {
        font.setPointSizeF(fit.points);
        drawing->activeTheme()->setFont(font);
    }
    Q3DCamera *camera = drawing->scene()->activeCamera();
    camera->setZoomLevel(fit.zoom);
    camera->setTarget(QVector3D(0, fit.targetY, 0));
}

// How far the drawing reaches from the middle of a picture when drawn as `state` says: one
// picture of the measuring room, made smaller until nothing is cut by its edges.
Chart3D::Reach Chart3D::reachOf(QAbstract3DGraph *drawing, const GraphFit &state)
{
    GraphFit fit = state;
    for (int attempt = 0; attempt < 4; ++attempt, fit.zoom /= 2) {
        applyFit(fit);
        const QRect ink = inkBox(drawing->renderToImage(0, MeasureRoom));
        const double w = MeasureRoom.width();
        const double h = MeasureRoom.height();
        if (ink.isEmpty())
            return {};
        if (attempt < 3
            && (ink.left() <= 0 || ink.top() <= 0 || ink.right() >= w - 1 || ink.bottom() >= h - 1))
            continue;
        // Pixels per unit: the room of 4:3 shows four units of height at zoom 100.
        const double unit = h / 4 * fit.zoom / 100;
        return Reach{(w / 2 - ink.left()) / unit, (ink.right() + 1 - w / 2) / unit,
                     (h / 2 - ink.top()) / unit, (ink.bottom() + 1 - h / 2) / unit};
    }
    return {};
}

// The drawing is measured in pictures of one room: without labels, with small and with large
// labels (the reach of every side grows with the labels' size in a straight line between), and
// without labels with the camera's target raised. Category labels are thinned to a few for it:
// their count does not change how far the drawing reaches.
void Chart3D::measure(QAbstract3DGraph *drawing)
{
    Measures measures;
    measures.graph = drawing;
    GraphFit state;
    state.graph = drawing;
    state.size = MeasureRoom;
    state.zoom = MeasureZoom;
    state.rowEvery = std::max(1, int((m_rowLabels.size() + 11) / 12));
    state.columnEvery = std::max(1, int((m_columnLabels.size() + 11) / 12));
    state.labels = false;
    measures.bare = reachOf(drawing, state);
    state.targetY = 0.5;
    const Reach raised = reachOf(drawing, state);
    measures.rise = (raised.top - measures.bare.top) / 0.5;
    state.targetY = 0;
    state.labels = true;
    state.points = LargePoints;
    measures.large = reachOf(drawing, state);
    measures.largeSize = labelSize(LargePoints);
    state.points = SmallPoints;
    measures.small = reachOf(drawing, state);
    measures.smallSize = labelSize(SmallPoints);
    m_measures = measures;
}

// The fit is computed from the drawing's measures. Without perspective, the graph's zoom
// scales the whole drawing about the camera's target: a side reaches a + b s units for labels
// s units high, that is z (a + b s) = z a + b P pixels at z pixels per unit for labels P pixels
// high. Labels are given a height in pixels that suits the room; the zoom is the largest that
// keeps every side inside the room within a margin, and the target brings the drawing's middle
// to the room's. Labels that would leave the plot less than a third of the room shrink, down to
// least readable height; below that the room is drawn without labels. Category labels are
// thinned evenly to those that stand apart along their axis.
Chart3D::GraphFit Chart3D::fitGraph(QAbstract3DGraph *drawing, const QSize &size)
{
    GraphFit fit;
    fit.graph = drawing;
    fit.size = size;
    if (size.width() < 32 || size.height() < 32) {
        fit.labels = false;
        return fit;
    }
    if (m_measures.graph != drawing)
        measure(drawing);
    const Measures &m = m_measures;
    const double w = size.width();
    const double h = size.height();
    const double margin = std::clamp(std::min(w, h) / 40, 3.0, 10.0);
    // The measures are taken small: fine lines they miss reach a little further when large.
    constexpr double Slack = 1.04;
    // Pixels per unit at zoom 100, as measured: without perspective the graph's scale follows
    // the room's width (3/16 of it, 4 units of height in a 4:3 room) up to 3/10 of its height.
    const double unitAt100 = std::min(w * 3 / 16, h * 0.3);
    struct Side
    {
        double room, a, b;
    };
    const double ds = m.largeSize - m.smallSize;
    // A side that reaches a + b s units for labels s units high, `shift` units further.
    auto side = [&](double room, double small, double large, double shift) {
        const double b = std::max((large - small) / ds, 0.0);
        return Side{room - margin, Slack * std::max(small - b * m.smallSize + shift, 1e-3),
                    Slack * b};
    };
    double bareShift = 0; // how far the target moves the drawing down, in units
    const double bareUnit =
        std::min({(w / 2 - margin) / std::max(m.bare.left, 1e-3),
                  (w / 2 - margin) / std::max(m.bare.right, 1e-3),
                  (h / 2 - margin) / std::max(std::max(m.bare.top, m.bare.bottom), 1e-3),
                  (h - 2 * margin) / std::max(m.bare.top + m.bare.bottom, 1e-3)})
        / Slack;
    double pixels = std::clamp(std::min(w, h) / 32, 14.0, 20.0);
    double unit = 0;
    double labelUnits = 0;
    // First with the drawing's middle brought to the room's, then again with the target the
    // graph allows (it stays within the graph's height).
    for (const bool centred : {true, false}) {
        std::vector<Side> sides = {side(w / 2, m.small.left, m.large.left, 0),
                                   side(w / 2, m.small.right, m.large.right, 0)};
        if (centred) {
            sides.push_back(side(h / 2, (m.small.top + m.small.bottom) / 2,
                                 (m.large.top + m.large.bottom) / 2, 0));
        } else {
            const double down = double(fit.targetY) * -m.rise;
            sides.push_back(side(h / 2, m.small.top, m.large.top, -down));
            sides.push_back(side(h / 2, m.small.bottom, m.large.bottom, down));
        }
        // Pixels per unit for labels `pixels` high, and for labels `units` high.
        auto unitForPixels = [&](double pixels) {
            double unit = std::numeric_limits<double>::infinity();
            for (const Side &s : sides)
                unit = std::min(unit, (s.room - s.b * pixels) / s.a);
            return unit;
        };
        auto unitForSize = [&](double units) {
            double unit = std::numeric_limits<double>::infinity();
            for (const Side &s : sides)
                unit = std::min(unit, s.room / (s.a + s.b * units));
            return unit;
        };
        unit = unitForPixels(pixels);
        if (unit < bareUnit * PlotShare) {
            // The largest labels that leave the plot a third of the room.
            double most = std::numeric_limits<double>::infinity();
            for (const Side &s : sides) {
                if (s.b > 0)
                    most = std::min(most, (s.room - bareUnit * PlotShare * s.a) / s.b);
            }
            pixels = std::min(pixels, most);
            unit = unitForPixels(pixels);
        }
        fit.labels = pixels >= MinLabelPixels && unit > 0;
        if (fit.labels) {
            labelUnits = std::clamp(pixels / unit, m.smallSize, m.largeSize);
            unit = unitForSize(labelUnits);
            fit.points = 500 * (labelUnits - 0.05);
            pixels = labelUnits * unit;
        } else {
            unit = bareUnit;
        }
        // The drawing's middle, up from the room's, and the target that brings it down.
        const double grow = fit.labels ? (labelUnits - m.smallSize) / ds : 0;
        const Reach &r = fit.labels ? m.small : m.bare;
        const double top = r.top + grow * (m.large.top - r.top);
        const double bottom = r.bottom + grow * (m.large.bottom - r.bottom);
        if (std::fabs(m.rise) > 1e-3)
            fit.targetY = float(std::clamp((bottom - top) / 2 / m.rise, -1.0, 1.0));
        if (!fit.labels) {
            bareShift = double(fit.targetY) * -m.rise;
            break;
        }
    }
    if (!fit.labels) {
        unit = std::min({(w / 2 - margin) / std::max(m.bare.left, 1e-3),
                         (w / 2 - margin) / std::max(m.bare.right, 1e-3),
                         (h / 2 - margin) / std::max(m.bare.top - bareShift, 1e-3),
                         (h / 2 - margin) / std::max(m.bare.bottom + bareShift, 1e-3)})
               / Slack;
    }
    fit.zoom = float(std::clamp(100 * unit / unitAt100, 1.0, 500.0));
    if (fit.labels) {
        // Along each category axis, a label every so many positions, standing a label and a
        // half apart. The floor's width is shared by its two axes as their counts are.
        const double floor = unit * (m.bare.left + m.bare.right);
        const double rows = std::max<qsizetype>(m_rowLabels.size(), 1);
        const double columns = std::max<qsizetype>(m_columnLabels.size(), 1);
        const bool bars = drawing == m_bars;
        const double rowShare = bars ? rows / (rows + columns) : 0.5;
        auto every = [&](double count, double share) {
            const double step = floor * share / std::max(count - (bars ? 0 : 1), 1.0);
            return std::max(1, int(std::ceil(1.5 * pixels / std::max(step, 1e-3))));
        };
        fit.rowEvery = every(rows, rowShare);
        fit.columnEvery = every(columns, 1 - rowShare);
        // The value axis rises about half the drawing's height; its labels stand apart.
        const double rise = unit * (m.bare.top + m.bare.bottom) / 2;
        fit.valueSteps = std::clamp(int(rise / (1.8 * pixels)), 1, 4);
    }
    return fit;
}

void Chart3D::drawSurface()
{
    if (!m_surface) {
        m_surface = new Q3DSurface;
        m_surfaceBox = container(m_surface);
        m_surface->addSeries(new QSurface3DSeries);
        // Labels turn towards the viewer instead of lying flat along their axes.
        for (QAbstract3DAxis *axis : std::initializer_list<QAbstract3DAxis *>{
                 m_surface->axisX(), m_surface->axisY(), m_surface->axisZ()})
            axis->setLabelAutoRotation(90);
    }
    QSurface3DSeries *series = m_surface->seriesList().constFirst();
    // A square floor: the fit shares its width evenly between the two axes.
    m_surface->setHorizontalAspectRatio(1);
    const ElevationData &data = m_model.group().elevation();
    const std::vector<int> rows = sampled(data.rowCount(), MaxDrawn);
    const std::vector<int> columns = sampled(data.columnCount(), MaxDrawn);
    auto *array = new QSurfaceDataArray;
    array->reserve(qsizetype(rows.size()));
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (int i : rows) {
        auto *row = new QSurfaceDataRow(qsizetype(columns.size()));
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const int j = columns[k];
            const double value = finiteOr(data.value(i + 1, j + 1), 0);
            low = std::min(low, value);
            high = std::max(high, value);
            (*row)[qsizetype(k)].setPosition(QVector3D(float(j), float(value), float(i)));
        }
        array->append(row);
    }
    series->dataProxy()->resetArray(array);

    const Axes3D &axes = m_model.chartArea.axes();
    auto placeAxis = [&](QValue3DAxis *axis, const Axis3D &model, int count) {
        axis->setRange(0, std::max(count - 1, 1));
        axis->setSubSegmentCount(1);
        axis->setTitle(model.titleText());
    };
    placeAxis(m_surface->axisX(), axes.x(), data.columnCount());
    placeAxis(m_surface->axisZ(), axes.y(), data.rowCount());
    m_columnLabels = axisLabels(axes.x(), data.columnLabels(), data.columnCount());
    m_rowLabels = axisLabels(axes.y(), data.rowLabels(), data.rowCount());
    m_low = low;
    m_high = high;

    const Style3D &style = m_model.group().styles().item(1);
    QSurface3DSeries::DrawFlags mode;
    if (style.isFilled() || !style.isMeshed())
        mode |= QSurface3DSeries::DrawSurface;
    if (style.isMeshed())
        mode |= QSurface3DSeries::DrawWireframe;
    series->setDrawMode(mode);
    series->setFlatShadingEnabled(style.shading() == 2);
    series->setColorStyle(colorStyleOf(m_model.view.colorStyle()));
    series->setBaseGradient(heightGradient());
    series->setBaseColor(QColor(70, 120, 190));

    const View3D &view = m_model.view;
    // A surface selects points only: rows and columns need its slice view.
    m_surface->setSelectionMode(view.selectionMode() == 0 ? QAbstract3DGraph::SelectionNone
                                                          : QAbstract3DGraph::SelectionItem);
    const auto handlers = m_surface->inputHandlers();
    m_surface->setActiveInputHandler(
        view.isInteractive() && !handlers.isEmpty() ? handlers.constFirst() : nullptr);
}

void Chart3D::drawBars()
{
    if (!m_bars) {
        m_bars = new Q3DBars;
        m_barsBox = container(m_bars);
        m_bars->addSeries(new QBar3DSeries);
        for (QAbstract3DAxis *axis : std::initializer_list<QAbstract3DAxis *>{
                 m_bars->rowAxis(), m_bars->columnAxis(), m_bars->valueAxis()})
            axis->setLabelAutoRotation(90);
    }
    QBar3DSeries *series = m_bars->seriesList().constFirst();
    const ElevationData &data = m_model.group().elevation();
    const std::vector<int> rows = sampled(data.rowCount(), MaxDrawn);
    const std::vector<int> columns = sampled(data.columnCount(), MaxDrawn);
    auto *array = new QBarDataArray;
    array->reserve(qsizetype(rows.size()));
    // Bars stand on zero.
    double low = 0;
    double high = 0;
    for (int i : rows) {
        auto *row = new QBarDataRow(qsizetype(columns.size()));
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const double value = finiteOr(data.value(i + 1, columns[k] + 1), 0);
            low = std::min(low, value);
            high = std::max(high, value);
            (*row)[qsizetype(k)].setValue(float(value));
        }
        array->append(row);
    }
    const Axes3D &axes = m_model.chartArea.axes();
    const QStringList allRows = axisLabels(axes.y(), data.rowLabels(), data.rowCount());
    const QStringList allColumns = axisLabels(axes.x(), data.columnLabels(), data.columnCount());
    m_rowLabels.clear();
    for (int i : rows)
        m_rowLabels.append(allRows[i]);
    m_columnLabels.clear();
    for (int j : columns)
        m_columnLabels.append(allColumns[j]);
    series->dataProxy()->resetArray(array, m_rowLabels, m_columnLabels);
    m_bars->columnAxis()->setTitle(axes.x().titleText());
    m_bars->rowAxis()->setTitle(axes.y().titleText());
    // The floor stands at zero and would hide the bars below it from the camera above.
    m_bars->activeTheme()->setBackgroundEnabled(low >= 0);
    m_low = low;
    m_high = high;

    const Style3D &style = m_model.group().styles().item(2);
    series->setMesh(style.isFilled() ? QAbstract3DSeries::MeshBar
                                     : QAbstract3DSeries::MeshBevelBar);
    series->setMeshSmooth(style.shading() == 1);
    series->setColorStyle(colorStyleOf(m_model.view.colorStyle()));
    series->setBaseGradient(heightGradient());
    series->setBaseColor(QColor(70, 120, 190));

    const View3D &view = m_model.view;
    static const QAbstract3DGraph::SelectionFlags modes[] = {
        QAbstract3DGraph::SelectionNone, QAbstract3DGraph::SelectionItem,
        QAbstract3DGraph::SelectionItemAndRow, QAbstract3DGraph::SelectionItemAndColumn};
    m_bars->setSelectionMode(modes[std::clamp(view.selectionMode(), 0, 3)]);
    const auto handlers = m_bars->inputHandlers();
    m_bars->setActiveInputHandler(
        view.isInteractive() && !handlers.isEmpty() ? handlers.constFirst() : nullptr);
}

bool Chart3D::loadFormat(const QString &path)
{
    QByteArray text;
    if (!readChartFormatFile(path, text))
        return false;
    Chart3DModel loaded = m_model;
    loaded.attach(nullptr);
    if (!parseChart3DFormat(text, loaded))
        return false;
    m_model = std::move(loaded);
    m_model.attach(this);
    modelChanged();
    return true;
}

bool Chart3D::saveFormat(const QString &path) const
{
    return writeChartFormat(chart3DFormatText(m_model), path);
}

void Chart3D::callAction(qint32 code, bool)
{
    m_actions.append(code);
}

QSize Chart3D::pictureSize() const
{
    if ((isVisible() || testAttribute(Qt::WA_Resized)) && width() > 0 && height() > 0)
        return size();
    return QSize(640, 480);
}

QImage Chart3D::picture()
{
    refresh();
    const QSize size = pictureSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPicture(painter, size);
    painter.end();
    return image;
}

// The chart as its pictures show it in a room of `size`: the header's text above, the graph
// below it with its tick labels. Texts are written with fonts sized in the room's pixels, so
// that a painter scaled to a page writes them as text at the picture's proportions.
void Chart3D::paintPicture(QPainter &painter, const QSize &size)
{
    int top = 0;
    if (headerShown(size)) {
        QFont font = m_header->font();
        font.setPixelSize(QFontInfo(m_header->font()).pixelSize());
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QRect room(4, 4, size.width() - 8, size.height() / 3);
        const QRect used =
            painter.boundingRect(room, Qt::AlignHCenter | Qt::TextWordWrap, m_model.header.text());
        painter.drawText(room, Qt::AlignHCenter | Qt::TextWordWrap, m_model.header.text());
        top = used.bottom() + 4;
    }
    const QRect plot(0, top, size.width(), std::max(1, size.height() - top));
    QAbstract3DGraph *drawing = graph();
    QImage rendered;
    Layout layout;
    m_pictureTicks.clear();
    if (drawing)
        layout = layoutGraph(drawing, plot.size(), rendered, true);
    if (rendered.isNull()) {
        paintFlat(painter, plot, m_model);
        return;
    }
    painter.save();
    painter.setClipRect(plot);
    painter.drawImage(plot.topLeft() + layout.graphRoom.topLeft() + layout.shift, rendered);
    painter.restore();
    painter.setFont(layout.font);
    painter.setPen(Qt::black);
    for (const TickLabel &tick : layout.ticks) {
        const bool left = tick.box.center().x() < layout.graphRoom.center().x();
        painter.drawText(tick.box.translated(plot.topLeft()),
                         (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, tick.text);
        m_pictureTicks.append({tick.text, tick.box.translated(plot.topLeft())});
    }
    if (m_screenFit.graph == drawing)
        applyFit(m_screenFit);
}

bool Chart3D::saveJpeg(const QString &path, int quality)
{
    return writeJpeg(picture(), path, quality);
}

bool Chart3D::savePng(const QString &path)
{
    return writePng(picture(), path);
}

bool Chart3D::savePicture(const QString &path, qint32 kind)
{
    if (kind == PictureKind::Bitmap)
        return writeBmp(picture(), path);
    if (kind == PictureKind::Metafile)
        return writeMetafile(picture(), path);
    return false;
}

bool Chart3D::copyToClipboard()
{
    const QImage image = picture();
    if (image.isNull())
        return false;
    forms::clipboardSetPicture(image);
    return true;
}

bool Chart3D::headerShown(const QSize &room) const
{
    return m_model.header.isShowing() && !m_model.header.text().isEmpty() && !plotAlone(room);
}

void Chart3D::showHeader()
{
    m_header->setVisible(headerShown(size()));
}

void Chart3D::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showHeader();
}

void Chart3D::showEvent(QShowEvent *event)
{
    refresh();
    QWidget::showEvent(event);
}

bool Chart3D::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stack && event->type() == QEvent::Resize)
        m_fitTimer->start(); // fitted once the size settles

    if (watched == m_flat || watched == m_surface || watched == m_bars) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_pressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            break;
        case QEvent::MouseButtonRelease:
            if (m_pressed && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                emit clicked();
            m_pressed = false;
            break;
        case QEvent::MouseButtonDblClick:
            m_pressed = false;
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                emit doubleClicked();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform::chart
