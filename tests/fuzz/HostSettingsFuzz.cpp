// The host's stored window place on any texts: the four stored values, one a line, and after
// them the screens of the display, eight bytes each. Every value read is a number within its
// bound, written back it reads as it was written, and the window placed on those screens stays
// where it was placed when placed again. The seeds are the defaults, values out of bounds, and a
// window on the second of two screens.
#include "FuzzSupport.h"

#include "PelmoraApp/Settings.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Twips.h"

#include <QList>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using pelmoraapp::StoredGeometry;
using pelmoraapp::storedGeometryValue;

namespace {

constexpr double twipsPerPixel = 15; // 96 dots per inch
constexpr int maxScreens = 4;

[[noreturn]] void fail(const char *what, double value)
{
    std::fprintf(stderr, "%s: %.9g\n", what, value);
    std::abort();
}

// The value as the host reads it, after the checks that hold for every value.
float readValue(const QString &text, float defaultValue)
{
    const float value = storedGeometryValue(text, defaultValue);
    if (!std::isfinite(value) || std::abs(value) > 1e9)
        fail("a stored value is read out of its bound", value);
    // The host writes a single's text; what it wrote once it reads again as it was.
    const float once = storedGeometryValue(platform::runtime::singleText(value), defaultValue);
    if (storedGeometryValue(platform::runtime::singleText(once), defaultValue) != once)
        fail("written back, a stored value reads otherwise", value);
    return value;
}

int toPixels(float twips)
{
    return platform::runtime::twipsToPixels(twips, twipsPerPixel);
}

qint16 get16(QByteArrayView bytes, qsizetype at)
{
    return qint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (fuzz::seedsWanted()) {
        // A window stored on a second screen, right of a first one.
        QByteArray seed("30000\n1500\n9000\n7000\n");
        for (const QRect &screen : {QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)}) {
            put16(seed, screen.x());
            put16(seed, screen.y());
            put16(seed, screen.width());
            put16(seed, screen.height());
        }
        fuzz::writeSeed(QStringLiteral("two-screens"), seed);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    // The four values, then what is left for the screens.
    QList<QByteArray> lines;
    qsizetype at = 0;
    while (lines.size() < 4 && at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        lines.append(bytes.mid(at, end - at));
        at = end + 1;
    }
    const StoredGeometry defaults;
    const float fallback[] = {defaults.left, defaults.top, defaults.width, defaults.height};
    float value[4];
    for (int i = 0; i < 4; ++i) {
        // A missing value reads as its default's text, as the host reads it from the store.
        const QString text = i < lines.size() ? QString::fromUtf8(lines[i])
                                              : platform::runtime::singleText(fallback[i]);
        value[i] = readValue(text, fallback[i]);
    }

    QList<QRect> screens;
    for (; at + 8 <= bytes.size() && screens.size() < maxScreens; at += 8) {
        screens.append(QRect(get16(bytes, at), get16(bytes, at + 2),
                             std::max(1, int(quint16(get16(bytes, at + 4)))),
                             std::max(1, int(quint16(get16(bytes, at + 6))))));
    }
    // As the host places its window: moved and sized by the values, then fitted.
    const QRect window(toPixels(value[0]), toPixels(value[1]), std::max(1, toPixels(value[2])),
                       std::max(1, toPixels(value[3])));
    const QPoint offset(toPixels(defaults.left), toPixels(defaults.top));
    const QRect placed = pelmoraapp::fitOntoScreens(window, screens, offset);
    if (placed.width() < 1 || placed.height() < 1 || placed.width() > window.width()
        || placed.height() > window.height())
        fail("the placed window has a size of none or grew; its width", placed.width());
    if (!screens.isEmpty() && placed.topLeft() != window.topLeft()
        && !screens.first().contains(placed))
        fail("a window moved onto the first screen is not within it; its left", placed.left());
    if (pelmoraapp::fitOntoScreens(placed, screens, offset) != placed)
        fail("the placed window moves when placed again; its left", placed.left());
    return 0;
}
