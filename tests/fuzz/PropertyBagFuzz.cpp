// The property bag file reader on any bytes; a file it accepts, written again, reads again and
// is then written byte for byte as before. The seed is a bag of every kind of value.
#include "FuzzSupport.h"

#include "platform/automation/PropertyBag.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

using platform::automation::FilePropertyBag;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (fuzz::seedsWanted()) {
        FilePropertyBag bag;
        const QVariant none(0);
        bag.writeProperty(QStringLiteral("Empty"), QVariant(), none);
        bag.writeProperty(QStringLiteral("Enabled"), true, none);
        bag.writeProperty(QStringLiteral("BackColor"), -2147483643, none);
        bag.writeProperty(QStringLiteral("Count"), qlonglong(1) << 40, none);
        bag.writeProperty(QStringLiteral("Ratio"), 2.0, none);
        bag.writeProperty(QStringLiteral("Limit"), std::numeric_limits<double>::infinity(), none);
        bag.writeProperty(QStringLiteral("Caption"), QStringLiteral("Sales \"2024\"\n\u00e9"),
                          none);
        fuzz::writeSeed(QStringLiteral("bag.json"), bag.fileText());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = QStringLiteral("input.json");
    FilePropertyBag bag;
    try {
        bag.parse(fuzz::bytesOf(data, size), path);
    } catch (const platform::Error &) {
        return 0; // a refused file
    }
    const QByteArray written = bag.fileText();
    FilePropertyBag again;
    try {
        again.parse(written, path);
    } catch (const platform::Error &e) {
        std::fprintf(stderr, "written back, the bag does not read (%s):\n%s\n",
                     qPrintable(e.description()), written.constData());
        std::abort();
    }
    if (again.names() != bag.names() || again.fileText() != written) {
        std::fprintf(stderr, "written back, the bag reads as another:\n%s\n", written.constData());
        std::abort();
    }
    return 0;
}
