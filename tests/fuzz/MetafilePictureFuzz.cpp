// The metafile picture reader on any bytes: a bitmap or nothing; a bitmap it reads, written as
// a metafile again, reads again with the same pixels. The seeds are a small picture written as a
// placeable metafile and as a plain one.
#include "FuzzSupport.h"

#include "platform/chart/Picture.h"

#include <cstdio>
#include <cstdlib>

using platform::chart::metafileBitmap;
using platform::chart::metafileBytes;

namespace {

// Larger bitmaps are read, but only these are written again, so that one input stays quick.
constexpr qint64 maxRewrittenPixels = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (fuzz::seedsWanted()) {
        // Seven pixels wide, so that each row of the bitmap is padded.
        QImage image(7, 5, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 36, y * 60, (x + y) * 20));
        }
        const QByteArray placeable = metafileBytes(image);
        fuzz::writeSeed(QStringLiteral("placeable.wmf"), placeable);
        fuzz::writeSeed(QStringLiteral("plain.wmf"), placeable.mid(22)); // without that header
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QImage image = metafileBitmap(fuzz::bytesOf(data, size));
    if (image.isNull() || qint64(image.width()) * image.height() > maxRewrittenPixels)
        return 0;
    const QByteArray written = metafileBytes(image);
    if (written.isEmpty())
        return 0; // too large a bitmap for a metafile
    const QImage again = metafileBitmap(written);
    if (again.convertToFormat(QImage::Format_RGB888)
        != image.convertToFormat(QImage::Format_RGB888)) {
        std::fprintf(stderr, "written back, the %dx%d bitmap reads as %dx%d other pixels\n",
                     image.width(), image.height(), again.width(), again.height());
        std::abort();
    }
    return 0;
}
