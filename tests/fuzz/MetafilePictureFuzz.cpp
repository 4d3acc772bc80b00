// The metafile picture reader on any bytes: a bitmap or nothing; a bitmap it reads, written as
// a metafile again, reads again with the same pixels. The seeds are a small picture written as a
// placeable metafile, as a plain one, and with a DIBStretchBlt record.
#include "FuzzSupport.h"

#include "platform/chart/Picture.h"

#include <QtEndian>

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
        const QByteArray plain = placeable.mid(22); // without that header
        fuzz::writeSeed(QStringLiteral("plain.wmf"), plain);
        // The bitmap record as a DIBStretchBlt: no colour usage word, so one word shorter.
        constexpr qsizetype record = 18 + 2 * 10; // past the header and the two window records
        QByteArray blt = plain;
        blt.remove(record + 10, 2);
        const quint32 words = qFromLittleEndian<quint32>(blt.constData() + record);
        qToLittleEndian(words - 1, blt.data() + record);
        qToLittleEndian(quint16(0x0B41), blt.data() + record + 4);
        fuzz::writeSeed(QStringLiteral("blt.wmf"), blt);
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
