/*
 * Chart2D is a widget that holds the chart model and a Chart2DCanvas child that draws it. The
 * model is attached to the widget so that its changes reach DeferredRedraw, and redraw rebuilds
 * the canvas from the model. Canvas signals are passed on: clicks, double clicks, rotation angles
 * written back into the model's 3-D effect, and a queued refit that rebuilds unless batched.
 * Pictures, printouts, the clipboard copy and picture files all come from chart2DPicture. It
 * builds a hidden canvas at the widget's size, so none of them waits for a pending redraw.
 */
#include "platform/chart/Chart2D.h"

#include "platform/chart/Chart2DCanvas.h"
#include "platform/chart/ChartFormat.h"
#include "platform/chart/Picture.h"
#include "platform/forms/Screen.h"

#include <QChartView>
#include <QCoreApplication>
#include <QPrinter>
#include <QVBoxLayout>

namespace platform::chart {

QImage chart2DPicture(const Chart2DModel &model, const QSize &size)
{
    Chart2DCanvas canvas;
    // With this attribute set, show() lays the canvas out at its real size without a window
    // appearing; buildLaidOut then settles the posted layouts before the grab.
    canvas.setAttribute(Qt::WA_DontShowOnScreen);
    canvas.resize(size);
    canvas.show();
    canvas.buildLaidOut(model);
    return canvas.grab().toImage();
}

Chart2D::Chart2D(QWidget *parent) : QWidget(parent), DeferredRedraw(this, false)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new Chart2DCanvas(this);
    layout->addWidget(m_canvas);
    // Model edits call back into this widget from here on; the destructor detaches the model
    // before it goes.
    m_model.attach(this);
    connect(m_canvas, &Chart2DCanvas::clicked, this, &Chart2D::clicked);
    // Drawn again for its new size once the resize is over.
    connect(
        m_canvas, &Chart2DCanvas::refitNeeded, this,
        [this] {
            if (isBatched())
                return;
            m_canvas->build(m_model);
            emit refitted();
        },
        Qt::QueuedConnection);
    connect(m_canvas, &Chart2DCanvas::doubleClicked, this, &Chart2D::doubleClicked);
    connect(m_canvas, &Chart2DCanvas::rotated, this, [this](int elevation, int rotation) {
        // The gesture's angles go into the model, so later builds and saved formats keep them.
        m_model.chartArea.effect3D().setElevation(elevation);
        m_model.chartArea.effect3D().setRotation(rotation);
    });
    m_canvas->build(m_model);
}

Chart2D::~Chart2D()
{
    m_model.attach(nullptr);
}

void Chart2D::redraw()
{
    m_canvas->build(m_model);
}

QChartView *Chart2D::chartView() const
{
    return m_canvas->chartView();
}

bool Chart2D::loadFormat(const QString &path)
{
    QByteArray text;
    if (!readChartFormatFile(path, text))
        return false;
    // Read into a detached copy, so that a bad file leaves the chart as it was.
    Chart2DModel loaded = m_model;
    // While parsing, the copy reports its changes to nothing.
    loaded.attach(nullptr);
    if (!parseChart2DFormat(text, loaded))
        return false;
    m_model = std::move(loaded);
    // After the move, the new model is attached again and gets one change notice for the whole
    // load.
    m_model.attach(this);
    modelChanged();
    return true;
}

bool Chart2D::saveFormat(const QString &path) const
{
    return writeChartFormat(chart2DFormatText(m_model), path);
}

QSize Chart2D::pictureSize() const
{
    // A widget sized with resize() but never shown still counts through WA_Resized.
    if ((isVisible() || testAttribute(Qt::WA_Resized)) && width() > 0 && height() > 0)
        return size();
    return QSize(640, 480);
}

QImage Chart2D::picture() const
{
    return chart2DPicture(m_model, pictureSize());
}

bool Chart2D::printChart(QPrinter &printer)
{
    return printPicture(picture(), printer);
}

bool Chart2D::printChart()
{
    // Without an argument, the print goes to a default, high-resolution printer.
    QPrinter printer(QPrinter::HighResolution);
    return printChart(printer);
}

bool Chart2D::copyToClipboard()
{
    const QImage image = picture();
    if (image.isNull())
        return false;
    forms::clipboardSetPicture(image);
    return true;
}

bool Chart2D::savePicture(const QString &path, qint32 kind)
{
    // Any other kind answers false and writes no file.
    if (kind == PictureKind::Bitmap)
        return writeBmp(picture(), path);
    if (kind == PictureKind::Metafile)
        return writeMetafile(picture(), path);
    return false;
}

bool Chart2D::saveJpeg(const QString &path, int quality)
{
    return writeJpeg(picture(), path, quality);
}

bool Chart2D::savePng(const QString &path)
{
    return writePng(picture(), path);
}

void Chart2D::callAction(qint32 code, bool)
{
    // Each code is recorded before dispatch, unknown ones too.
    m_actions.append(code);
    switch (code) {
    case 62:
        m_canvas->enableGesture(Chart2DCanvas::Zoom);
        break;
    case 82:
        m_canvas->enableGesture(Chart2DCanvas::Move);
        break;
    case 83:
        m_canvas->enableGesture(Chart2DCanvas::ChartZoom);
        break;
    case 401:
        m_canvas->enableGesture(Chart2DCanvas::AxisZoom);
        break;
    case 402:
        m_canvas->enableGesture(Chart2DCanvas::Rotate);
        break;
    case 14:
        // Enabling Reset also gives the plot strong focus, so that it receives the R key.
        m_canvas->enableGesture(Chart2DCanvas::Reset);
        break;
    default:
        break;
    }
}

} // namespace platform::chart
