/*
 * Builds chart models whose properties are pushed away from their defaults, fills chart groups
 * with labelled sample data, and measures rendered pictures. The local fill overloads nest: a text
 * box fills its font, border and interior, and fillEverything applies them to each part of a
 * model. It then calls fillData and overwrites some values and labels with edge cases.
 * pixelsUnlike and hasColor compare pixels channel by channel after converting to RGB32, and
 * keepPicture writes PNGs into the test pictures directory.
 */
#include "tests/platform/chart/ChartTestSupport.h"

#include <QDir>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace platform::chart;

namespace chart_test {

namespace {

// k shifts every value, so parts filled with different k never share a property value.
void fill(Font &font, int k)
{
    font.setName(QStringLiteral("Serif %1").arg(k));
    font.setSize(7.25 + k);
    // Toggling the current flag makes it differ from the default, whatever that default is.
    const bool bold = !font.bold();
    font.setBold(bold);
    font.setWeight(qint16((bold ? 800 : 300) + k)); // after Bold: a weight of its own
    font.setItalic(true);
    font.setUnderline(true);
    font.setStrikethrough(true);
    font.setCharset(qint16(k + 1));
}

void fill(Border &border, int k)
{
    // Counts down from Bevel by k modulo 3, so it picks one of three enum values; k = 4 gives
    // Bevel - 1.
    border.setBorderType(BorderType::Bevel - (k % 3));
    border.setBorderWidth(3 + k);
}

void fill(Interior &interior, int k)
{
    interior.setBackground(0x102030 + k);
    interior.setForeground(0x80000000 | k); // a system colour
    interior.image().setFileName(QStringLiteral("/pictures/back %1.png").arg(k));
    interior.image().setFileImageLayout(ImageLayout::CropFitted - (k % 3));
}

void fill(TextBox &box, int k)
{
    // Flipping the current state guarantees a value other than the default.
    box.setIsShowing(!box.isShowing());
    // The text carries a quote, newline, tab, backslash and non-ASCII characters, so anything that
    // writes it out has to escape them.
    box.setText(QStringLiteral("Line \"%1\"\nsecond\ttab \\ back ñ €").arg(k));
    fill(box.font(), k);
    fill(box.border(), k);
    fill(box.interior(), k);
}

void fill(Axis &axis, int k)
{
    axis.setIsShowing(false);
    axis.setIsReversed(true);
    axis.setIsLogarithmic(true);
    axis.setIs100Percente(true);
    axis.setTitleText(QStringLiteral("Axis %1 = \"title\"").arg(k));
    // The axes are filled with k = 0 and k = 1, so x gets Rotate315 and y gets the value one below
    // it.
    axis.setTitleRotation(TitleRotation::Rotate315 - k);
    fill(axis.titleFont(), 10 + k);
    axis.setRotation(-37.5 + k);
    fill(axis.font(), 20 + k);
    axis.setLabelCategory(LabelCategory::Custom);
    axis.setLabelFormat(QStringLiteral("#,##0.0;(#,##0.0)"));
    axis.setAnnotationMethod(AnnotationMethod::DataLabels - k);
    axis.setLineStyle(LinePattern::DashDot - k);
    axis.setLineColor(-1);
    axis.setLineWidth(4 + k);
    axis.setGridStyle(LinePattern::LongShortLongDash - k);
    axis.setGridColor(0x00FF00 + k);
    axis.setGridWidth(5 + k);
    axis.setSpacing(0.1 + k);
    // A negative value close to the smallest normal double; the automatic minimum is then switched
    // off so this value applies.
    axis.setMin(-1e-300);
    axis.setMinAuto(false);
    // One third has no exact decimal form, so a written copy must keep full precision to match.
    axis.setMax(1.0 / 3.0 + k);
}

} // namespace

void fillData(Chart2DModel &model, int series, int points)
{
    fillData(model.group(), series, points);
}

void fillData(ChartGroup &group, int series, int points)
{
    // With zero series no point count is set, but the loops below still add point labels.
    group.data().setNumSeries(series);
    if (series > 0)
        group.data().setNumPoints(1, points);
    // Clearing the labels first keeps repeated calls from appending a second set.
    group.pointLabels().removeAll();
    group.seriesLabels().removeAll();
    for (int p = 1; p <= points; ++p)
        group.pointLabels().add(QStringLiteral("P%1").arg(p));
    for (int s = 1; s <= series; ++s) {
        group.seriesLabels().add(QStringLiteral("Series %1").arg(s));
        for (int p = 1; p <= points; ++p)
            group.data().setValue(s, p, 10 + 5 * s + 3 * ((p * 7 + s) % 5));
    }
}

void fillEverything(Chart2DModel &model)
{
    fill(model.header, 1);
    model.header.setAlignment(Alignment::Left);
    fill(model.footer, 2);
    model.footer.setAlignment(Alignment::Right);
    fill(model.legend, 3);
    model.legend.setOrientation(Orientation::Horizontal);
    model.legend.setAnchor(Anchor::SouthWest);
    fill(model.border, 4);
    fill(model.interior, 5);
    ChartArea &area = model.chartArea;
    area.setIsHorizontal(true);
    fill(area.border(), 6);
    area.areaBox().setIsBoxed(true);
    area.effect3D().setShading(Shading::Shadow);
    area.effect3D().setDepth(17);
    area.effect3D().setElevation(-30);
    area.effect3D().setRotation(-200);
    fill(area.axes().x(), 0);
    fill(area.axes().y(), 1);

    ChartGroup &group = model.group();
    group.setChartType(ChartType::Bubble);
    group.setIsStacked(true);
    // The sample data are laid down first, and the lines below then overwrite single cells with
    // NaN, infinity, a repeating fraction and a huge value.
    fillData(model, 3, 4);
    group.data().setValue(1, 1, std::numeric_limits<double>::quiet_NaN());
    group.data().setValue(1, 2, std::numeric_limits<double>::infinity());
    group.data().setValue(2, 1, -1.0 / 7.0);
    group.data().setValue(3, 4, 1e300);
    group.pointLabels().setItem(2, QString()); // an empty label among the others
    group.seriesLabels().setItem(3, QStringLiteral("with = and \"quotes\""));
    for (int s = 1; s <= 5; ++s) { // more styles than series
        SeriesStyle &style = group.styles().item(s);
        style.line().setPattern(LinePattern::LongDash);
        // For s = 2 this gives 0x020406; no channel overflows into the next for s up to 5.
        style.line().setColor(0x010203 * s);
        style.line().setWidth(s);
        style.fill().setPattern(FillPattern::Cross);
        style.fill().interior().setBackground(0x111111 * s);
        style.fill().interior().setForeground(-1);
        style.image().setFileName(QStringLiteral("series%1.bmp").arg(s));
        style.image().setFileImageLayout(ImageLayout::Centered);
        style.symbol().setShape(SymbolShape::OpenInvertedTriangle);
        style.symbol().setColor(0x00ABCDEF);
        style.symbol().setSize(11 + s);
    }
}

// Sets a smaller set of properties than the 2-D version: the header, the view, the axis titles,
// two styles and a 3 x 4 elevation grid.
void fillEverything(Chart3DModel &model)
{
    model.header.setIsShowing(false);
    model.header.setText(QStringLiteral("Sales \"3-D\"\nby region"));
    fill(model.header.font(), 5);
    model.view.setIsInteractive(false);
    model.view.setSelectionMode(3);
    model.view.setColorStyle(0);
    model.chartArea.axes().x().setTitleText(QStringLiteral("Columns ñ"));
    model.chartArea.axes().x().setAnnotationMethod(AnnotationMethod::DataLabels);
    model.chartArea.axes().y().setTitleText(QStringLiteral("Rows"));
    model.chartArea.axes().y().setAnnotationMethod(AnnotationMethod::PointLabels);
    ChartGroup3D &group = model.group();
    group.setChartType(2);
    for (int i = 1; i <= 2; ++i) {
        group.styles().item(i).setIsFilled(false);
        group.styles().item(i).setIsMeshed(false);
        group.styles().item(i).setShading(2);
    }
    ElevationData &data = group.elevation();
    data.setColumnCount(4);
    data.setRowCount(3);
    for (int r = 1; r <= 3; ++r) {
        data.rowLabels().add(QStringLiteral("Row %1").arg(r));
        for (int c = 1; c <= 4; ++c)
            data.setValue(r, c, r * 10.5 - c * c);
    }
    for (int c = 1; c <= 4; ++c)
        data.columnLabels().add(QStringLiteral("Col \"%1\"").arg(c));
    // The hole is set after the loop so it replaces the computed value.
    data.setValue(2, 2, std::numeric_limits<double>::quiet_NaN());
}

int pixelsUnlike(const QImage &image, const QColor &background)
{
    // After the conversion each scan line is an array of QRgb, so the cast below holds for any
    // input format.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = line[x];
            // The summed channel distance must exceed 48. On white, (230,230,230) sums to 75 and
            // counts; (245,245,245) sums to 30 and does not. Alpha is ignored.
            if (std::abs(qRed(p) - background.red()) + std::abs(qGreen(p) - background.green())
                    + std::abs(qBlue(p) - background.blue())
                > 48)
                ++count;
        }
    }
    return count;
}

bool hasColor(const QImage &image, const QColor &color, int tolerance)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = line[x];
            // Unlike pixelsUnlike, each channel is checked separately. The first match returns
            // true, and an empty image gives false.
            if (std::abs(qRed(p) - color.red()) <= tolerance
                && std::abs(qGreen(p) - color.green()) <= tolerance
                && std::abs(qBlue(p) - color.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

void keepPicture(const QImage &image, const QString &name)
{
    // mkpath also creates missing parents. The result of save is not checked, so a failed write
    // leaves the test's outcome unchanged.
    QDir().mkpath(QStringLiteral(PELMORA_TEST_PICTURES));
    image.save(QDir(QStringLiteral(PELMORA_TEST_PICTURES)).filePath(name + ".png"));
}

} // namespace chart_test
