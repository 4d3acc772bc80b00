#pragma once

#include "platform/chart/Chart3DModel.h"
#include "platform/chart/DeferredRedraw.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QList>
#include <QSize>
#include <QWidget>

class QAbstract3DGraph;
class QLabel;
class QPainter;
class QStackedWidget;
class QTimer;
class Q3DBars;
class Q3DSurface;

namespace platform::chart {

class Flat3DView;

// The 3-D chart: its object model (Chart3DModel.h) drawn with Qt DataVisualization, the header
// above it; in a room below plotAlone's size, on the screen and in pictures, the graph alone. The dispatch ids of the chart stand beside the members that serve them. Visibility
// is the widget's own.
//
// The elevation data is drawn as a Q3DSurface of rows by columns, the columns along X, the rows
// along the depth, the values upwards; axis labels come from the row and column labels through
// an AxisLabelFormatter. A surface needs two rows and two columns, so data of one row or one
// column (and chart type 2) is drawn as Q3DBars instead, never as a blank chart.
//
// The value axis's tick labels are written by the chart itself beside the box's upright edges,
// at the heights the graph draws them (layoutGraph): on the screen as small windows over the
// graph, in pictures as text. The mouse turning or zooming the graph hides them
// until the chart is laid out again (a resize, a change of its data).
//
// Without OpenGL (the offscreen platform, a display without it) the chart draws a flat
// projection of the same surface or bars with QPainter, on screen and in pictures.
//
// Changes are drawn as in the 2-D chart: once control returns to the event loop, at once
// through refresh(), and all together when a batch ends. The action codes are kept in order
// (actionCalls()) and change nothing: the view's mouse handling is the isInteractive setting.
class Chart3D : public QWidget, private DeferredRedraw
{
    Q_OBJECT

public:
    explicit Chart3D(QWidget *parent = nullptr);
    ~Chart3D() override;

    using DeferredRedraw::isBatched; // 1
    using DeferredRedraw::setIsBatched;
    Title3D &header() { return m_model.header; } // 3
    const Title3D &header() const { return m_model.header; }
    View3D &view() { return m_model.view; } // 5
    const View3D &view() const { return m_model.view; }
    ChartArea3D &chartArea() { return m_model.chartArea; } // 8
    const ChartArea3D &chartArea() const { return m_model.chartArea; }
    ChartGroups3D &chartGroups() { return m_model.chartGroups; } // 9
    const ChartGroups3D &chartGroups() const { return m_model.chartGroups; }
    const Chart3DModel &model() const { return m_model; }

    // Chart format files, as in the 2-D chart: false for a missing, other-version or corrupt
    // file, which changes nothing.
    bool loadFormat(const QString &path);            // 15
    bool saveFormat(const QString &path) const;      // 16
    void callAction(qint32 code, bool flag = false); // 22 (the flag is not used)
    const QList<qint32> &actionCalls() const { return m_actions; }

    // Pictures at the widget's size (640 x 480 when never shown nor resized), as the 2-D chart.
    QImage picture();
    bool saveJpeg(const QString &path, int quality = 80);
    bool savePng(const QString &path);
    bool savePicture(const QString &path, qint32 kind);
    bool copyToClipboard();

    // Whether this process can draw with OpenGL (decided once).
    static bool openGLAvailable();
    // The graph drawing the data now: a Q3DSurface or Q3DBars, or null when drawn flat.
    QAbstract3DGraph *graph() const;
    bool drawsBars() const;

    using DeferredRedraw::refresh;

    // A value-axis tick the chart writes itself, beside an upright edge of the graph's box.
    struct TickLabel
    {
        QString text;
        QRect box; // in the room's coordinates
    };
    // The tick labels of the last picture, in its pixels, bottom to top by edge.
    const QList<TickLabel> &pictureTicks() const { return m_pictureTicks; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the header is written above the graph in `room` (not where the graph is alone).
    bool headerShown(const QSize &room) const;
    void showHeader();
    // How a graph is drawn in a room of `size` pixels: its zoom and camera target, the size of
    // its labels, whether it has labels at all, and which category labels it keeps.
    struct GraphFit
    {
        QAbstract3DGraph *graph = nullptr;
        QSize size;
        float zoom = 100;
        float targetY = 0; // the camera's target, up the graph's height
        qreal points = 24;
        bool labels = true;
        int rowEvery = 1;    // every n-th row label is kept
        int columnEvery = 1; // every n-th column label is kept
        int valueSteps = 4;  // about this many steps on the value axis

        bool sameLabels(const GraphFit &other) const;
    };
    // How far the drawing reaches from the middle of its room, in the units of the graph's
    // world (pixels over pixels per unit), each side.
    struct Reach
    {
        double left = 1, right = 1, top = 1, bottom = 1;
    };
    // The drawing's reach measured once per drawing: without labels, with small and with large
    // labels, and how far it moves up as the camera's target moves up by one.
    struct Measures
    {
        QAbstract3DGraph *graph = nullptr;
        Reach bare, small, large;
        double smallSize = 0, largeSize = 0; // label heights in world units
        double rise = 1;
    };
    // How the graph is laid out in a room: its fit, where it is drawn (the room less the strips
    // kept for the value axis's labels) and the tick labels written beside it.
    struct Layout
    {
        GraphFit fit;
        QRect graphRoom;
        QSize canvas; // the picture the graph is drawn in, larger than its room
        QPoint shift; // where that picture stands from the room's corner
        QFont font;
        QList<TickLabel> ticks;
    };

    void redraw() override;
    // The graph fitted to the room it has on screen (once the size settles after a resize).
    void fitToScreen();
    void measure(QAbstract3DGraph *graph);
    Reach reachOf(QAbstract3DGraph *graph, const GraphFit &state);
    GraphFit fitGraph(QAbstract3DGraph *graph, const QSize &size);
    void applyFit(const GraphFit &fit);
    // `movable`: the drawing may be drawn larger than the room and moved to its middle.
    Layout layoutGraph(QAbstract3DGraph *graph, const QSize &room, QImage &rendered, bool movable);
    void writeTicks(QAbstract3DGraph *graph, const QSize &room, Layout &layout, QImage &rendered);
    void showTicks(const Layout &layout);
    void paintPicture(QPainter &painter, const QSize &size);
    QSize pictureSize() const;
    void drawSurface();
    void drawBars();
    QWidget *container(QAbstract3DGraph *graph);

    Chart3DModel m_model;
    QLabel *m_header = nullptr;
    QStackedWidget *m_stack = nullptr;
    Flat3DView *m_flat = nullptr;
    Q3DSurface *m_surface = nullptr;
    Q3DBars *m_bars = nullptr;
    QWidget *m_surfaceBox = nullptr; // the stack's page of each graph, its container inside
    QWidget *m_barsBox = nullptr;
    QList<QLabel *> m_tickLabels; // the screen's tick labels, over the graph's container
    bool m_placing = false;       // the chart itself moves the camera
    QList<TickLabel> m_pictureTicks;
    QList<qint32> m_actions;
    bool m_pressed = false;
    QTimer *m_fitTimer = nullptr;
    GraphFit m_screenFit;
    Layout m_screenLayout;
    GraphFit m_applied; // the labels the graph has now
    Measures m_measures;
    // What the labels are made of at the last redraw: the drawn rows' and columns' labels (all
    // of them on a surface, those sampled on bars) and the values' range.
    QStringList m_rowLabels;
    QStringList m_columnLabels;
    double m_low = 0;
    double m_high = 1;
};

// Whether `model` is drawn as bars: chart type 2, or fewer than two rows or columns.
bool drawnAsBars(const Chart3DModel &model);

} // namespace platform::chart
