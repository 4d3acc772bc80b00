/*
 * Turns chart style values into Qt painting: packed colour integers, fonts and line and fill
 * pattern codes become QColor, QFont, QPen and QBrush, and picture files are loaded, cached and
 * painted. Interiors, borders and symbol shapes are painted with these, and axis scales and tick
 * labels are derived from them. fillBrush and paintInterior both go through toColor and
 * loadPicture; symbolImage and paintSymbol share drawShape; valueLabel falls back to tickText,
 * which takes its decimals from stepDecimals, and roundScale sizes its step with niceStep. The one
 * shared state is loadPicture's static cache, keyed by file name. borderExtent has to stay in step
 * with the widths paintBorder draws.
 */
#include "platform/chart/ChartPaint.h"

#include "platform/chart/Picture.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Numbers.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace platform::chart {

// Values whose top 24 bits are 0x80000000 name a system colour by their low byte. Other negative
// values, or ones with a non-zero high byte, give `automatic`. Any other value packs red in the
// low byte, then green, then blue: 0x00FF8000 gives red 0, green 128, blue 255.
QColor toColor(qint32 value, const QColor &automatic)
{
    const quint32 bits = quint32(value);
    if ((bits & 0xFFFFFF00u) == 0x80000000u) {
        // The system colours by their index, from the application's palette.
        const QPalette palette = QApplication::palette();
        switch (bits & 0xFF) {
        case 1:  // desktop
        case 12: // application workspace
            return palette.color(QPalette::Dark);
        case 2:  // active caption
        case 13: // highlight
            return palette.color(QPalette::Highlight);
        case 5: // window
            return palette.color(QPalette::Base);
        case 6:  // window frame
        case 21: // 3-D dark shadow
            return palette.color(QPalette::Shadow);
        case 7: // menu text
        case 8: // window text
        case 9: // caption text
            return palette.color(QPalette::WindowText);
        case 14: // highlighted text
            return palette.color(QPalette::HighlightedText);
        case 4:  // menu
        case 15: // button face
            return palette.color(QPalette::Button);
        case 16: // button shadow
            return palette.color(QPalette::Mid);
        case 17: // grey text
            return palette.color(QPalette::Disabled, QPalette::Text);
        case 18: // button text
            return palette.color(QPalette::ButtonText);
        case 20: // button highlight
        case 22: // 3-D light
            return palette.color(QPalette::Light);
        case 23: // tooltip text
            return palette.color(QPalette::ToolTipText);
        case 24: // tooltip background
            return palette.color(QPalette::ToolTipBase);
        default:
            return palette.color(QPalette::Window);
        }
    }
    if (value < 0 || (bits & 0xFF000000u) != 0)
        return automatic;
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

// Packs the colour the way toColor unpacks it, with blue in the third byte and the high byte zero,
// so alpha is dropped and toColor(colorValue(c)) gives back c's RGB.
qint32 colorValue(const QColor &color)
{
    return qint32(quint32(color.red()) | (quint32(color.green()) << 8)
                  | (quint32(color.blue()) << 16));
}

QFont toQFont(const Font &font)
{
    QFont result(font.name());
    result.setPointSizeF(font.size());
    // A weight of 0 is read as 400. Any weight is clamped to 1..1000 before it is cast to
    // QFont::Weight.
    result.setWeight(QFont::Weight(qBound(1, int(font.weight() ? font.weight() : 400), 1000)));
    result.setItalic(font.italic());
    result.setUnderline(font.underline());
    result.setStrikeOut(font.strikethrough());
    return result;
}

// Widths below 1 are raised to 1. Patterns with no case below, solid among them, keep a plain
// solid line.
QPen linePen(qint32 pattern, const QColor &color, qint32 width)
{
    if (pattern == LinePattern::None)
        return QPen(Qt::NoPen);
    QPen pen(color, qMax(1, width));
    // With flat caps the dash lengths are not stretched by square or round caps. Qt measures
    // custom dash patterns in pen widths, so {8, 4} at width 2 draws 16-pixel dashes with 8-pixel
    // gaps.
    pen.setCapStyle(Qt::FlatCap);
    switch (pattern) {
    case LinePattern::LongDash:
        pen.setDashPattern({8, 4});
        break;
    case LinePattern::Dotted:
        pen.setStyle(Qt::DotLine);
        break;
    case LinePattern::ShortDash:
        pen.setDashPattern({3, 3});
        break;
    case LinePattern::LongShortLongDash:
        pen.setDashPattern({8, 3, 3, 3});
        break;
    case LinePattern::DashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    default:
        break;
    }
    return pen;
}

namespace {

// An 8x8 tile of a fill pattern.
QImage patternTile(qint32 pattern, const QColor &foreground, const QColor &background)
{
    // The background is filled first, and each pattern then paints only its foreground marks over
    // it, so codes without a case give a plain background tile.
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    tile.fill(background);
    QPainter painter(&tile);
    auto qtPattern = [&](Qt::BrushStyle style) {
        painter.fillRect(tile.rect(), QBrush(foreground, style));
    };
    QPen thick(foreground, 2.5);
    switch (pattern) {
    case FillPattern::Percent25:
        qtPattern(Qt::Dense5Pattern);
        break;
    case FillPattern::Percent50:
        qtPattern(Qt::Dense4Pattern);
        break;
    case FillPattern::Percent75:
        qtPattern(Qt::Dense3Pattern);
        break;
    case FillPattern::HorizontalStripe:
        painter.fillRect(0, 0, 8, 3, foreground);
        break;
    case FillPattern::VerticalStripe:
        painter.fillRect(0, 0, 3, 8, foreground);
        break;
    case FillPattern::Stripe45:
    case FillPattern::Stripe135:
    // Stripe45 draws only the rising lines, Stripe135 only the falling ones, and DiagonalHatched
    // draws both.
    case FillPattern::DiagonalHatched: {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(thick);
        const bool up = pattern != FillPattern::Stripe135;
        const bool down = pattern != FillPattern::Stripe45;
        // Copies at offsets -8, 0 and 8, each running one pixel past the tile's edges, make the
        // antialiased stripes meet seamlessly across neighbouring tiles.
        for (int k = -8; k <= 8; k += 8) {
            if (up)
                painter.drawLine(QPointF(k - 1, 9), QPointF(k + 9, -1));
            if (down)
                painter.drawLine(QPointF(k - 1, -1), QPointF(k + 9, 9));
        }
        break;
    }
    case FillPattern::CrossHatched:
        painter.fillRect(0, 0, 8, 2, foreground);
        painter.fillRect(0, 0, 2, 8, foreground);
        break;
    case FillPattern::DiagonalBackward:
        qtPattern(Qt::BDiagPattern);
        break;
    case FillPattern::DiagonalForward:
        qtPattern(Qt::FDiagPattern);
        break;
    case FillPattern::Horizontal:
        qtPattern(Qt::HorPattern);
        break;
    case FillPattern::Vertical:
        qtPattern(Qt::VerPattern);
        break;
    case FillPattern::Cross:
        qtPattern(Qt::CrossPattern);
        break;
    case FillPattern::DiagonalCross:
        qtPattern(Qt::DiagCrossPattern);
        break;
    default:
        break;
    }
    return tile;
}

// Modification time and size identify the file version an image was decoded from. The size starts
// at -1, which no file size can equal.
struct CachedPicture
{
    QDateTime modified;
    qint64 size = -1;
    QImage image;
};

} // namespace

// The checks run in a fixed order: None gives no brush, and a readable picture file then wins over
// every other pattern, Solid included. Solid gives the background colour, and any other pattern
// tiles a foreground (black when automatic) over that background.
QBrush fillBrush(const FillStyle &fill, const QColor &automatic)
{
    if (fill.pattern() == FillPattern::None)
        return QBrush(Qt::NoBrush);
    const QImage picture = loadPicture(fill.interior().image().fileName());
    if (!picture.isNull())
        return QBrush(picture);
    const QColor background = toColor(fill.interior().background(), automatic);
    if (fill.pattern() == FillPattern::Solid)
        return QBrush(background);
    const QColor foreground = toColor(fill.interior().foreground(), Qt::black);
    return QBrush(patternTile(fill.pattern(), foreground, background));
}

// An empty name, or a path that is not a regular file, gives a null image, and a non-file also
// drops its cache entry. An entry is reused only while both the file's modification time and its
// size still match.
QImage loadPicture(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    static QHash<QString, CachedPicture> cache;
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        cache.remove(fileName);
        return {};
    }
    auto found = cache.constFind(fileName);
    if (found != cache.constEnd() && found->modified == info.lastModified()
        && found->size == info.size())
        return found->image;
    // Read through the files layer: a picture file is bounded and never a pipe or a device.
    const files::ReadResult read = files::readFile(fileName, files::kinds::picture);
    QBuffer buffer;
    buffer.setData(read.bytes);
    buffer.open(QIODevice::ReadOnly);
    // Auto-transform applies the orientation stored in the image's metadata. Bytes the reader
    // cannot decode are passed to metafileBitmap as a second try.
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = read.ok() ? reader.read() : QImage();
    if (image.isNull() && read.ok())
        image = metafileBitmap(read.bytes);
    // Instead of evicting one entry at a time, the whole cache is dropped once it holds more than
    // 32 entries, so it never grows past 33. Failed decodes are stored as null images, so an
    // unchanged bad file is not read again.
    if (cache.size() > 32)
        cache.clear();
    cache.insert(fileName, CachedPicture{info.lastModified(), info.size(), image});
    return image;
}

void paintImage(QPainter &painter, const QRect &rect, const QImage &image, qint32 layout)
{
    if (image.isNull() || rect.isEmpty())
        return;
    painter.save();
    // Every layout but Stretched can draw outside `rect` (centred, expanded or stretched sizes),
    // so the clip keeps the overflow inside it. save and restore undo the clip and hint.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize natural = image.size();
    // Centres a size on `rect`. A 40x20 image in a 100x50 rect at the origin lands at (30, 15, 40,
    // 20); larger sizes get negative offsets and are clipped evenly on both sides.
    auto centred = [&](const QSize &size) {
        return QRect(rect.x() + (rect.width() - size.width()) / 2,
                     rect.y() + (rect.height() - size.height()) / 2, size.width(), size.height());
    };
    switch (layout) {
    case ImageLayout::Centered:
        painter.drawImage(centred(natural), image);
        break;
    case ImageLayout::Tiled:
        // The brush origin is moved to the rect's corner so the first tile starts there and not at
        // the device origin.
        painter.setBrushOrigin(rect.topLeft());
        painter.fillRect(rect, QBrush(image));
        break;
    case ImageLayout::Fitted:
        painter.drawImage(centred(natural.scaled(rect.size(), Qt::KeepAspectRatio)), image);
        break;
    case ImageLayout::StretchedToWidth:
        // The height keeps the aspect ratio, with a 200x100 image in a 100-wide rect becoming
        // 100x50. The qMax guards stop a division by zero and a zero height.
        painter.drawImage(centred(QSize(rect.width(), qMax(1, natural.height() * rect.width()
                                                                  / qMax(1, natural.width())))),
                          image);
        break;
    case ImageLayout::StretchedToHeight:
        painter.drawImage(
            centred(QSize(qMax(1, natural.width() * rect.height() / qMax(1, natural.height())),
                          rect.height())),
            image);
        break;
    case ImageLayout::CropFitted:
        // Expanding scales the image up until it covers the whole rect, and the clip crops the
        // overhang.
        painter.drawImage(centred(natural.scaled(rect.size(), Qt::KeepAspectRatioByExpanding)),
                          image);
        break;
    default: // Stretched
        painter.drawImage(rect, image);
        break;
    }
    painter.restore();
}

void paintInterior(QPainter &painter, const QRect &rect, const Interior &interior,
                   const QColor &automatic)
{
    // Only a colour with some alpha is filled, so an automatic value passed in as a transparent
    // colour leaves the area unpainted. Any picture is then drawn over the background.
    const QColor background = toColor(interior.background(), automatic);
    if (background.alpha() > 0)
        painter.fillRect(rect, background);
    paintImage(painter, rect, loadPicture(interior.image().fileName()),
               interior.image().fileImageLayout());
}

// Returns the thickness, in pixels, that paintBorder draws inside the rect for each type. A frame
// is two 1-pixel lines with a gap of w, giving w + 2, and shadow, etched and bevel draw two bands
// of w, giving 2 * w.
int borderExtent(const Border &border)
{
    const int w = border.borderWidth();
    switch (border.borderType()) {
    case BorderType::None:
        return 0;
    case BorderType::ThreeDOut:
    case BorderType::ThreeDIn:
    case BorderType::Plain:
        return w;
    case BorderType::FrameIn:
    case BorderType::FrameOut:
        return w + 2;
    default: // shadow, etched, bevel: two bands
        return 2 * w;
    }
}

void paintBorder(QPainter &painter, const QRect &rect, const Border &border)
{
    const int w = border.borderWidth();
    // A zero or negative width draws nothing, whatever the type.
    if (border.borderType() == BorderType::None || w <= 0 || rect.isEmpty())
        return;
    const QColor light(255, 255, 255);
    const QColor dark(128, 128, 128);
    const QColor black(0, 0, 0);
    // A band of width `width` just inside `r`, lit from the top left when `raised`.
    auto band = [&](const QRect &r, int width, bool raised, const QColor &top,
                    const QColor &bottom) {
        const QColor a = raised ? top : bottom;
        const QColor b = raised ? bottom : top;
        // Top and left take `a`, bottom and right take `b`. The bottom and right strips are filled
        // last, so they own the top-right and bottom-left corners. In a 10x10 rect at the origin
        // with width 2, the strips are (0,0,10,2), (0,0,2,10), (0,8,10,2) and (8,0,2,10).
        painter.fillRect(QRect(r.left(), r.top(), r.width(), width), a);
        painter.fillRect(QRect(r.left(), r.top(), width, r.height()), a);
        painter.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), b);
        painter.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), b);
    };
    painter.save();
    // With antialiasing off, the integer rects fill whole pixels and never leave half-covered
    // edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    switch (border.borderType()) {
    case BorderType::ThreeDOut:
        band(rect, w, true, light, dark);
        break;
    case BorderType::ThreeDIn:
        band(rect, w, false, light, dark);
        break;
    case BorderType::Shadow: {
        // The box shrinks by w on its right and bottom, and the grey shadow strips fill that room,
        // shifted by w from the box's top left.
        const QRect box = rect.adjusted(0, 0, -w, -w);
        band(box, w, true, black, black);
        painter.fillRect(QRect(box.left() + w, box.bottom() + 1, box.width(), w), dark);
        painter.fillRect(QRect(box.right() + 1, box.top() + w, w, box.height()), dark);
        break;
    }
    case BorderType::Plain:
        band(rect, w, true, black, black);
        break;
    case BorderType::EtchedIn:
        band(rect, w, false, light, dark);
        // The outer band is sunken and the inner band raised, which gives the etched groove.
        // EtchedOut swaps the two.
        band(rect.adjusted(w, w, -w, -w), w, true, light, dark);
        break;
    case BorderType::EtchedOut:
        band(rect, w, true, light, dark);
        band(rect.adjusted(w, w, -w, -w), w, false, light, dark);
        break;
    case BorderType::FrameIn:
    case BorderType::FrameOut: {
        const bool out = border.borderType() == BorderType::FrameOut;
        band(rect, 1, out, light, dark);
        // The inner line sits one pixel plus the width w in from the outer one, and both lines are
        // 1 pixel whatever w is.
        const QRect inner = rect.adjusted(w + 1, w + 1, -w - 1, -w - 1);
        band(inner, 1, !out, light, dark);
        break;
    }
    case BorderType::Bevel:
        band(rect, w, true, light, dark);
        band(rect.adjusted(w, w, -w, -w), w, true, QColor(224, 224, 224), QColor(96, 96, 96));
        break;
    default:
        break;
    }
    painter.restore();
}

namespace {

// Vertices run counter-clockwise from `startDegrees` on a circle of radius r. The sine is
// subtracted because screen y grows downwards, so 90 puts the first vertex straight up and -90
// straight down.
QPolygonF regular(const QPointF &c, double r, int points, double startDegrees)
{
    QPolygonF polygon;
    for (int i = 0; i < points; ++i) {
        const double a = (startDegrees + 360.0 * i / points) * M_PI / 180.0;
        polygon << QPointF(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
    }
    return polygon;
}

void drawShape(QPainter &painter, const QRectF &box, qint32 shape, const QColor &color,
               const QImage &picture)
{
    const QPointF c = box.center();
    // The shape's size comes from the box's width alone, so callers pass square boxes. Open shapes
    // and lines are stroked at a quarter of the radius, and never thinner than 1.
    const double r = box.width() / 2;
    const QPen outline(color, qMax(1.0, r / 4));
    painter.setRenderHint(QPainter::Antialiasing);
    auto filled = [&](const QPolygonF &polygon) {
        painter.setPen(QPen(color.darker(130), 1));
        painter.setBrush(color);
        painter.drawPolygon(polygon);
    };
    auto open = [&](const QPolygonF &polygon) {
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(polygon);
    };
    switch (shape) {
    case SymbolShape::Dot:
        painter.setPen(QPen(color.darker(130), 1));
        painter.setBrush(color);
        painter.drawEllipse(c, r * 0.9, r * 0.9);
        break;
    case SymbolShape::Box:
        filled(QPolygonF(box.adjusted(1, 1, -1, -1)));
        break;
    case SymbolShape::Triangle:
        filled(regular(c, r, 3, 90));
        break;
    case SymbolShape::Diamond:
        filled(regular(c, r, 4, 90));
        break;
    case SymbolShape::Star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten vertices 36 degrees apart alternate between the full radius and 0.45 of it,
            // starting at the top, which gives a five-pointed star.
            const double a = (90 + 36.0 * i) * M_PI / 180.0;
            const double radius = i % 2 ? r * 0.45 : r;
            star << QPointF(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
        }
        filled(star);
        break;
    }
    case SymbolShape::VerticalLine:
        painter.setPen(outline);
        painter.drawLine(QPointF(c.x(), box.top()), QPointF(c.x(), box.bottom()));
        break;
    case SymbolShape::HorizontalLine:
        painter.setPen(outline);
        painter.drawLine(QPointF(box.left(), c.y()), QPointF(box.right(), c.y()));
        break;
    case SymbolShape::Cross:
        painter.setPen(outline);
        painter.drawLine(QPointF(c.x(), box.top()), QPointF(c.x(), box.bottom()));
        painter.drawLine(QPointF(box.left(), c.y()), QPointF(box.right(), c.y()));
        break;
    case SymbolShape::Circle:
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, r * 0.8, r * 0.8);
        break;
    case SymbolShape::Square:
        open(QPolygonF(box.adjusted(r / 4, r / 4, -r / 4, -r / 4)));
        break;
    case SymbolShape::InvertedTriangle:
        filled(regular(c, r, 3, -90));
        break;
    case SymbolShape::DiagonalCross:
        painter.setPen(outline);
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.bottomLeft(), box.topRight());
        break;
    case SymbolShape::OpenTriangle:
        open(regular(c, r * 0.85, 3, 90));
        break;
    case SymbolShape::OpenDiamond:
        open(regular(c, r * 0.85, 4, 90));
        break;
    case SymbolShape::OpenInvertedTriangle:
        open(regular(c, r * 0.85, 3, -90));
        break;
    case SymbolShape::Image:
        if (!picture.isNull()) {
            paintImage(painter, box.toAlignedRect(), picture, ImageLayout::Fitted);
        } else {
            // When the image symbol has no picture, a filled box is drawn so the point still
            // shows.
            filled(QPolygonF(box.adjusted(1, 1, -1, -1)));
        }
        break;
    default:
        break;
    }
}

} // namespace

QImage symbolImage(const SymbolStyle &symbol, const QImage &picture, int size)
{
    if (symbol.shape() == SymbolShape::None)
        return {};
    // A positive `size` takes the place of the symbol's own size. The side is never below 2
    // pixels.
    const int side = qMax(2, size > 0 ? size : symbol.size());
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The half-pixel inset puts the box edges on pixel centres, so 1-pixel strokes stay crisp and
    // inside the image.
    drawShape(painter, QRectF(0.5, 0.5, side - 1, side - 1), symbol.shape(),
              toColor(symbol.color(), Qt::black), picture);
    return image;
}

void paintSymbol(QPainter &painter, const QPointF &centre, const SymbolStyle &symbol,
                 const QImage &picture)
{
    if (symbol.shape() == SymbolShape::None || symbol.size() <= 0)
        return;
    // drawShape changes the pen, brush and render hints, so the painter is saved and restored
    // around it.
    const double side = qMax(2, symbol.size());
    painter.save();
    drawShape(painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
              symbol.shape(), toColor(symbol.color(), Qt::black), picture);
    painter.restore();
}

namespace {

// Finds the closest fraction with denominator 1 to 16. The 1e-12 margin means a later denominator
// wins only when it is strictly closer, so ties keep the smaller one. 2.3333 becomes "2 1/3", and
// 0.97 rounds to 1/1, which is carried into the whole part as "1".
QString fractionText(double value)
{
    const double magnitude = std::fabs(value);
    double whole = std::floor(magnitude);
    const double part = magnitude - whole;
    long numerator = 0;
    int denominator = 1;
    double bestError = 2;
    for (int d = 1; d <= 16; ++d) {
        const long n = std::lround(part * d);
        const double error = std::fabs(part - double(n) / d);
        if (error < bestError - 1e-12) {
            bestError = error;
            numerator = n;
            denominator = d;
        }
    }
    if (numerator == denominator) {
        whole += 1;
        numerator = 0;
    }
    QString text;
    if (whole > 0 || numerator == 0)
        text = QLocale().toString(whole, 'f', 0);
    if (numerator > 0)
        text += (text.isEmpty() ? QString() : QStringLiteral(" "))
                + QStringLiteral("%1/%2").arg(numerator).arg(denominator);
    // A negative value that rounds to zero, such as -0.01, is written "0" with no minus sign.
    if (value < 0 && (whole > 0 || numerator > 0))
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace

QString valueLabel(double value, const Axis &axis, double step)
{
    if (!std::isfinite(value))
        return {};
    // Tick values are sums of steps: round away the binary noise before writing them.
    if (std::fabs(value) < 1e-12)
        value = 0;
    switch (axis.labelCategory()) {
    case LabelCategory::Number:
        return runtime::format(value, QStringLiteral("#,##0.00"));
    case LabelCategory::Currency:
        return runtime::format(value, QStringLiteral("Currency"));
    case LabelCategory::Accounting: {
        // Any double quotes are stripped from the currency symbol so it can sit inside a quoted
        // literal. The part after ";" is the format for negative values, which go in parentheses.
        QString sign = QLocale().currencySymbol(QLocale::CurrencySymbol);
        sign.replace(QLatin1Char('"'), QString());
        const QString quoted = QLatin1Char('"') + sign + QLatin1Char('"');
        return runtime::format(value, quoted + QStringLiteral("#,##0.00;(") + quoted
                                          + QStringLiteral("#,##0.00)"));
    }
    case LabelCategory::Percentage:
        return runtime::format(value, QStringLiteral("0%"));
    case LabelCategory::Fraction:
        return fractionText(value);
    case LabelCategory::Scientific:
        return runtime::format(value, QStringLiteral("0.00E+00"));
    case LabelCategory::Custom:
        if (!axis.labelFormat().isEmpty())
            return runtime::format(value, axis.labelFormat());
        // A Custom axis with an empty format falls through to the general format.
        break;
    default:
        break;
    }
    // The general format writes ticks as the grid writes numbers, all of an axis alike.
    return step > 0 ? tickText(value, step) : runtime::numberText(value);
}

// The raw step is span / steps rounded up to 1, 2, 5 or 10 times a power of ten. A span of 73 over
// 5 steps gives a raw 14.6 and a fraction of 1.46, so the step is 20. A non-positive or non-finite
// span gives 1.
double niceStep(double span, int steps)
{
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    const double raw = span / std::max(steps, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * magnitude;
}

RoundScale roundScale(double low, double high, int steps)
{
    constexpr double Far = 1e300;
    // NaN or reversed bounds become 0..1. The clamp to ±1e300 keeps high - low finite, since 2e300
    // is still below the double maximum.
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    low = std::clamp(low, -Far, Far);
    high = std::clamp(high, -Far, Far);
    if (!(high > low)) {
        // A flat axis: one step around its value.
        const double room = low != 0 ? std::fabs(low) / 10 : 1;
        low -= room;
        high += room;
    }
    RoundScale scale;
    scale.step = niceStep(high - low, steps);
    // The 1e-9 allowance stops a bound that already sits on a multiple of the step from moving a
    // whole step out through rounding. For 3..73 with 5 steps, the step 20 gives min 0, max 80 and
    // 4 steps.
    scale.min = std::floor(low / scale.step + 1e-9) * scale.step;
    scale.max = std::ceil(high / scale.step - 1e-9) * scale.step;
    if (!(scale.max > scale.min))
        scale.max = scale.min + scale.step;
    scale.steps = int(std::lround((scale.max - scale.min) / scale.step));
    return scale;
}

int stepDecimals(double step)
{
    step = std::fabs(step);
    if (!(step > 0) || !std::isfinite(step))
        return 0;
    // The fewest decimals that write the step exactly (to 12 significant digits).
    for (int decimals = 0; decimals < 15; ++decimals) {
        const double scaled = step * std::pow(10.0, decimals);
        // The tolerance is relative to the scaled value. For 0.25, zero and one decimal leave a
        // fraction (0.25 and 2.5), and two decimals give 25, so the answer is 2. Steps that never
        // come out exact stop at 15.
        if (std::fabs(scaled - std::round(scaled)) <= scaled * 1e-12)
            return decimals;
    }
    return 15;
}

QString tickText(double value, double step)
{
    if (!std::isfinite(value))
        return {};
    // A tick stands on a whole number of steps: the value read back from an axis of floats
    // (9,999,999,827,968 for 1e13) is snapped to it, and binary noise near zero goes.
    if (step > 0 && std::isfinite(step) && std::fabs(value / step) < 1e15)
        value = std::round(value / step) * step;
    // The zero snap is relative to the step, so with a zero step no value is snapped.
    if (std::fabs(value) < std::fabs(step) * 1e-9)
        value = 0;
    const int decimals = stepDecimals(step);
    QString pattern = QStringLiteral("#,##0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return runtime::format(value, pattern);
}

} // namespace platform::chart
