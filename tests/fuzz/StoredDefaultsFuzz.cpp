// The conversions of the control's stored defaults on any texts, one a line, given in turn to
// the values of the format, 2-D chart and preview sections in the order the reader reads them;
// as the reader does, a section stops at its first value that cannot be converted. Then every
// value of the three sections, taken as its writer stores it, reads again and gives the same
// text. The seed is every value of a new control's defaults as the writers store them.
#include "FuzzSupport.h"

#include "Control/settings/StoredDefaults.h"
#include "platform/forms/FontObject.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace pelmora::defaults;

namespace {

// What the three sections read into and write from.
struct Defaults
{
    pelmora::GridFormat grid;
    pelmora::ValueFormat values;
    platform::forms::FontObject font;
    platform::chart::Chart2DModel chart;
    pelmora::PreviewOptions preview;

    std::vector<Section> sections()
    {
        std::vector<Section> all;
        all.push_back(formatSection(grid, values, font));
        all.push_back(chartSection(Chart2DParts::of(chart)));
        all.push_back(previewSection(preview));
        return all;
    }
};

[[noreturn]] void fail(const StoredValue &value, const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s\\%s: %s: %s\n", qUtf8Printable(value.key), qUtf8Printable(value.name),
                 what, qUtf8Printable(detail));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The fonts' defaults come from the platform's fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    if (fuzz::seedsWanted()) {
        Defaults defaults;
        QByteArray lines;
        for (const Section &section : defaults.sections()) {
            for (const StoredValue &value : section.readOrder)
                lines += value.get().toUtf8() + '\n';
        }
        fuzz::writeSeed(QStringLiteral("defaults.txt"), lines);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArray> lines = fuzz::bytesOf(data, size).split('\n');
    qsizetype next = 0;
    const auto defaults = std::make_unique<Defaults>();
    const std::vector<Section> sections = defaults->sections();
    for (const Section &section : sections) {
        fuzz::expectingErrors([&] {
            for (const StoredValue &value : section.readOrder) {
                // Past the last line every value is missing, which reads as "Error".
                value.set(next < lines.size() ? QString::fromUtf8(lines[next++])
                                              : QStringLiteral("Error"));
            }
        });
    }
    for (const Section &section : sections) {
        for (const StoredValue &value : section.values) {
            QString stored;
            try {
                stored = value.get();
            } catch (const platform::Error &e) {
                fail(value, "a value that was read cannot be stored", e.description());
            }
            try {
                value.set(stored);
            } catch (const platform::Error &e) {
                fail(value, "the stored text does not read", stored + u' ' + e.description());
            }
            if (value.get() != stored)
                fail(value, "the stored text reads as another value", stored);
        }
    }
    return 0;
}
