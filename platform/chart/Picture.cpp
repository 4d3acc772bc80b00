/*
 * Encodes chart pictures as JPEG, PNG or BMP through Qt's image writers, builds and reads back a
 * placeable Windows metafile wrapping one 24-bit DIB, and prints a picture onto one page. Every
 * file write goes through writeBytes, so an empty encoding becomes a failure with a reason before
 * files::writeFile is reached. metafileBytes assembles its records first so that the headers can
 * carry the total size and the largest record. metafileBitmap walks the records after the header
 * and turns the first stretch-DIB record into an in-memory BMP file for Qt to decode. The
 * little-endian put and get helpers write and read every multi-byte field.
 */
#include "platform/chart/Picture.h"

#include "platform/forms/PdfFile.h"
#include "platform/runtime/Files.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QtEndian>

namespace platform::chart {

namespace {

// Returns an empty array for a null image or a failed write, which writeBytes reports as a picture
// that could not be encoded; a quality of -1 keeps the writer's default.
QByteArray encodeWithQt(const QImage &image, const char *format, int quality)
{
    if (image.isNull())
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    // JPEG and BMP have no alpha channel: transparent parts become white, not black.
    QImage opaque = image;
    // Only PNG keeps the alpha channel here; other formats get an RGB32 copy with the image
    // composited over white.
    if (image.hasAlphaChannel() && qstrcmp(format, "png") != 0) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    return writer.write(opaque) ? buffer.data() : QByteArray();
}

// Writes the encoded picture; an image that cannot be encoded is a failure with its reason.
bool writeBytes(const QByteArray &bytes, const QString &path, QString *reason)
{
    // An empty encoding never reaches the files layer, so no partial file is written for it.
    if (bytes.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("Cannot write the file %1: the picture could not be encoded.")
                          .arg(path);
        return false;
    }
    return files::writeFile(path, bytes, files::kinds::picture, reason);
}

bool writeWithQt(const QImage &image, const QString &path, const char *format, int quality,
                 QString *reason)
{
    return writeBytes(encodeWithQt(image, format, quality), path, reason);
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Reads at `at` without a size check; each caller first makes sure that those bytes are present.
quint16 get16(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint16>(in.constData() + at);
}

quint32 get32(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint32>(in.constData() + at);
}

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr quint16 StretchDibFunction = 0x0F43;
constexpr quint16 DibStretchBltFunction = 0x0B41;
constexpr quint32 SourceCopy = 0x00CC0020;

// A 24-bit bottom-up DIB: BITMAPINFOHEADER and the rows, each padded to four bytes.
QByteArray dibOf(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    QByteArray dib;
    dib.reserve(40 + qsizetype(stride) * height);
    put32(dib, 40); // header size
    put32(dib, quint32(width));
    put32(dib, quint32(height)); // positive: bottom-up
    put16(dib, 1);               // planes
    put16(dib, 24);              // bits per pixel
    put32(dib, 0);               // BI_RGB
    put32(dib, quint32(stride * height));
    // 96 dots per inch divided by 0.0254 metres per inch is about 3780 per metre.
    put32(dib, 3780); // 96 dpi in pixels per metre
    put32(dib, 3780);
    put32(dib, 0);
    put32(dib, 0);
    QByteArray row(stride, '\0');
    // The DIB is bottom-up, so the last scanline comes first. The row buffer is reused, and its
    // padding bytes stay zero.
    for (int y = height - 1; y >= 0; --y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            // RGB888 stores red first, but the DIB wants blue first, so the first and third bytes
            // are swapped.
            row[3 * x] = char(line[3 * x + 2]); // blue, green, red
            row[3 * x + 1] = char(line[3 * x + 1]);
            row[3 * x + 2] = char(line[3 * x]);
        }
        dib.append(row);
    }
    return dib;
}

} // namespace

QByteArray jpegBytes(const QImage &image, int quality)
{
    return encodeWithQt(image, "jpeg", qBound(0, quality, 100));
}

bool writeJpeg(const QImage &image, const QString &path, int quality, QString *reason)
{
    return writeWithQt(image, path, "jpeg", qBound(0, quality, 100), reason);
}

bool writePng(const QImage &image, const QString &path, QString *reason)
{
    return writeWithQt(image, path, "png", -1, reason);
}

bool writeBmp(const QImage &image, const QString &path, QString *reason)
{
    return writeWithQt(image, path, "bmp", -1, reason);
}

QByteArray metafileBytes(const QImage &image)
{
    // The widths, heights and bounds are stored in 16-bit record fields, so each dimension must
    // fit 32767.
    if (image.isNull() || image.width() > 32767 || image.height() > 32767)
        return {};
    const quint16 width = quint16(image.width());
    const quint16 height = quint16(image.height());
    const QByteArray dib = dibOf(image);

    // Records: sizes in 16-bit words, including the 3-word size and function fields.
    QByteArray records;
    put32(records, 5); // META_SETWINDOWORG (y, x)
    put16(records, 0x020B);
    put16(records, 0);
    put16(records, 0);
    put32(records, 5); // META_SETWINDOWEXT (height, width)
    put16(records, 0x020C);
    put16(records, height);
    put16(records, width);
    // The stretch record has 28 fixed bytes: a 4-byte size, a 2-byte function, a 4-byte raster
    // operation, a 2-byte usage and eight 2-byte coordinates. The DIB has a 40-byte header and
    // rows of a stride that is a multiple of four, so the total is even and the halving is exact.
    const quint32 stretchWords = quint32((28 + dib.size()) / 2);
    put32(records, stretchWords);
    put16(records, StretchDibFunction);
    put32(records, SourceCopy);
    put16(records, 0);      // DIB_RGB_COLORS
    put16(records, height); // source height, width, y, x
    put16(records, width);
    put16(records, 0);
    put16(records, 0);
    put16(records, height); // destination height, width, y, x
    put16(records, width);
    put16(records, 0);
    put16(records, 0);
    records.append(dib);
    put32(records, 3); // META_EOF
    put16(records, 0);

    QByteArray out;
    // Placeable header: key, handle, bounds, units per inch, reserved, checksum.
    put32(out, PlaceableKey);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    put16(out, 96);
    put32(out, 0);
    quint16 checksum = 0;
    // The checksum is the XOR of the first ten 16-bit words, which are the 20 bytes written so
    // far.
    for (int i = 0; i < 10; ++i)
        checksum ^= get16(out, 2 * i);
    put16(out, checksum);
    // Metafile header: memory metafile, 9-word header, version 3.0, size in words, no objects,
    // the largest record, no parameters.
    put16(out, 1);
    put16(out, 9);
    put16(out, 0x0300);
    // The 18-byte metafile header (9 words) plus the records gives the file size in words, not
    // counting the placeable header.
    put32(out, quint32((18 + records.size()) / 2));
    put16(out, 0);
    // The stretch record is always the largest, since the other records are 5 or 3 words.
    put32(out, stretchWords);
    put16(out, 0);
    out.append(records);
    return out;
}

bool writeMetafile(const QImage &image, const QString &path, QString *reason)
{
    return writeBytes(metafileBytes(image), path, reason);
}

QImage metafileBitmap(const QByteArray &bytes)
{
    qsizetype at = 0;
    // A placeable header is 22 bytes and is skipped only when the key matches; otherwise the data
    // must start with the plain header.
    if (bytes.size() >= 22 && get32(bytes, 0) == PlaceableKey)
        at = 22;
    if (bytes.size() < at + 18)
        return {};
    const quint16 type = get16(bytes, at);
    const quint16 headerWords = get16(bytes, at + 2);
    // Accepts type 1 (memory) or type 2 (disk) with the standard 9-word header.
    if ((type != 1 && type != 2) || headerWords != 9)
        return {};
    at += 18;
    while (at + 6 <= bytes.size()) {
        const quint32 words = get32(bytes, at);
        const quint16 function = get16(bytes, at + 4);
        // Stops at the end record (function 0), at a record shorter than its own 3-word size and
        // function fields, or at one that runs past the data.
        if (function == 0 || words < 3 || qsizetype(words) * 2 > bytes.size() - at)
            break;
        const qsizetype end = at + qsizetype(words) * 2;
        // StretchDIB has 11 parameter words before its DIB, DIBStretchBlt 10.
        qsizetype dibAt = -1;
        if (function == StretchDibFunction)
            dibAt = at + 6 + 22;
        else if (function == DibStretchBltFunction)
            dibAt = at + 6 + 20;
        if (dibAt >= 0 && dibAt + 40 <= end) {
            const QByteArray dib = bytes.mid(dibAt, end - dibAt);
            const quint32 headerSize = get32(dib, 0);
            const quint16 bits = get16(dib, 14);
            const quint32 colors = get32(dib, 32);
            // The palette has biClrUsed entries when that is set; otherwise it has 2^bits entries
            // for 8 bits or fewer (8 bits gives 256), and none above that.
            quint32 palette = colors ? colors : (bits <= 8 ? (1u << bits) : 0);
            if (headerSize < 40 || headerSize > quint32(dib.size()) || palette > 256)
                return {};
            // Make it a BMP file: "BM", size, reserved, offset of the pixels.
            QByteArray file("BM");
            put32(file, quint32(14 + dib.size()));
            put32(file, 0);
            // The pixels start after the 14-byte file header, the DIB header and 4 bytes per
            // palette entry. A DIB from dibOf gives 14 + 40 + 0 = 54.
            put32(file, 14 + headerSize + palette * 4);
            file.append(dib);
            return QImage::fromData(file, "BMP");
        }
        // Records of any other function are skipped whole.
        at = end;
    }
    return {};
}

QImage readMetafile(const QString &path)
{
    const files::ReadResult read = files::readFile(path, files::kinds::picture);
    return read.ok() ? metafileBitmap(read.bytes) : QImage();
}

bool printPicture(const QImage &image, QPrinter &printer)
{
    if (image.isNull() || !printer.isValid())
        return false;
    const auto draw = [&](QPagedPaintDevice &device) {
        QPainter painter;
        if (!painter.begin(&device))
            return false;
        const QRect page = painter.viewport();
        QSize size = image.size();
        // The image is scaled to fit the page viewport with its proportions kept, centred
        // horizontally and placed at the top.
        size.scale(page.size(), Qt::KeepAspectRatio);
        const QRect target(page.x() + (page.width() - size.width()) / 2, page.y(), size.width(),
                           size.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
        return painter.end();
    };
    // With no output file, the picture is drawn on the printer itself. Otherwise the same drawing
    // goes to the QPdfWriter that forms::writePdfFile provides, which takes the printer's
    // resolution and page layout first.
    if (printer.outputFileName().isEmpty())
        return draw(printer);
    return forms::writePdfFile(printer.outputFileName(), [&](QPdfWriter &writer) {
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        return draw(writer);
    });
}

} // namespace platform::chart
