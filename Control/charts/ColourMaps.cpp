/*
 * Builds the two built-in colour tables and applies a table, or a map file's colours, to the
 * series of a chart group. Both table appliers go through paintSeries: it picks the entry for each
 * series, reduces its components, and writes the line colour and one fill colour. A map file is
 * decoded once by readMapText and read item by item, and elColor turns each item into a colour.
 * Colours are packed as red + 256 green + 65536 blue.
 */
#include "Control/charts/ColourMaps.h"

#include "platform/chart/ChartModel.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Items.h"

#include <QStringDecoder>

using platform::chart::ChartGroup;
using platform::chart::SeriesStyle;

namespace {

// Entries 0 to 255 of the default colour table (256 stays black). A component above 255 is
// reduced Mod 256 where the table is applied.
constexpr qint16 defaultEntries[256][3] = {
    // clang-format off
    {0,0,255}, {0,255,0}, {255,0,0}, {255,255,0}, {0,255,255}, {255,0,255},
    {127,127,127}, {127,127,255}, {127,255,127}, {255,127,127}, {255,255,127}, {127,255,255},
    {255,127,255}, {191,191,191}, {0,0,127}, {0,127,0}, {127,0,0}, {127,127,0},
    {0,127,127}, {127,0,127}, {63,63,63}, {127,127,191}, {127,191,127}, {191,127,127},
    {191,191,127}, {127,191,191}, {191,127,191}, {223,233,233}, {63,63,191}, {63,191,63},
    {191,63,63}, {191,191,63}, {63,191,191}, {191,63,191}, {31,31,31}, {31,31,229},
    {31,223,31}, {223,31,31}, {223,223,31}, {31,223,223}, {223,31,223}, {95,95,95},
    {191,191,255}, {191,255,191}, {255,191,191}, {255,255,191}, {191,255,255}, {255,191,255},
    {159,159,159}, {95,95,191}, {95,191,95}, {191,95,95}, {191,191,95}, {95,191,191},
    {191,95,191}, {0,0,0}, {63,63,127}, {63,127,63}, {127,63,63}, {127,127,63},
    {63,127,127}, {127,127,159}, {127,127,31}, {255,255,255}, {127,223,127}, {31,0,31},
    {127,159,127}, {127,95,127}, {191,191,127}, {127,31,127}, {0,0,159}, {127,223,223},
    {31,0,0}, {127,159,159}, {127,95,95}, {159,159,0}, {127,31,31}, {0,0,95},
    {223,127,127}, {95,95,0}, {159,127,127}, {95,127,127}, {127,127,95}, {31,127,127},
    {0,0,63}, {223,127,223}, {127,191,191}, {159,127,191}, {95,127,95}, {63,191,191},
    {31,127,31}, {95,0,95}, {223,223,127}, {63,63,0}, {159,159,127}, {95,95,127},
    {63,63,127}, {31,31,127}, {31,0,0}, {191,191,223}, {191,191,159}, {127,63,127},
    {191,191,95}, {191,191,63}, {63,63,191}, {63,0,0}, {191,223,191}, {191,159,191},
    {159,0,0}, {191,95,191}, {63,191,63}, {191,31,191}, {159,0,159}, {191,223,223},
    {191,159,159}, {191,95,95}, {191,63,63}, {191,31,31}, {95,0,0}, {223,191,191},
    {159,191,191}, {191,127,191}, {95,191,191}, {63,127,63}, {31,191,191}, {0,159,0},
    {223,191,223}, {159,191,159}, {95,191,95}, {63,191,63}, {31,191,31}, {0,0,31},
    {223,223,191}, {159,159,191}, {95,95,191}, {191,191,31}, {31,31,191}, {0,31,31},
    {63,63,223}, {63,63,191}, {63,63,159}, {31,31,31}, {63,63,95}, {63,63,31},
    {191,127,191}, {63,223,63}, {191,63,191}, {63,159,63}, {127,127,223}, {63,95,63},
    {63,31,63}, {0,95,95}, {63,223,223}, {63,159,159}, {63,95,95}, {63,31,31},
    {0,159,159}, {223,63,63}, {159,63,63}, {95,63,63}, {31,63,63}, {0,63,63},
    {223,63,223}, {159,63,159}, {95,63,95}, {31,63,31}, {63,0,63}, {223,223,63},
    {159,159,63}, {95,95,63}, {31,31,63}, {127,191,255}, {127,191,180}, {127,191,63},
    {127,191,75}, {191,127,255}, {191,127,180}, {191,127,63}, {191,127,75}, {127,255,191},
    {127,180,191}, {127,63,191}, {127,75,191}, {191,255,127}, {191,180,127}, {191,63,127},
    {191,75,127}, {255,127,191}, {180,127,191}, {63,127,191}, {75,127,191}, {255,191,127},
    {180,191,127}, {63,191,127}, {75,191,127}, {63,191,255}, {63,191,180}, {63,191,75},
    {191,63,255}, {191,63,180}, {191,63,127}, {191,63,75}, {63,255,191}, {63,180,191},
    {63,127,191}, {63,75,191}, {191,255,63}, {191,180,63}, {191,127,63}, {191,75,63},
    {255,63,191}, {180,63,191}, {127,63,191}, {75,63,191}, {255,191,63}, {180,191,63},
    {127,191,63}, {75,191,63}, {63,127,2255}, {63,127,180}, {63,127,75}, {127,63,255},
    {127,63,180}, {127,63,75}, {63,255,127}, {63,180,127}, {63,75,127}, {127,255,63},
    {127,180,63}, {127,75,63}, {255,63,127}, {180,63,127}, {75,63,127}, {255,127,63},
    {180,127,63}, {75,127,63}, {180,75,255}, {180,75,191}, {180,75,127}, {180,75,63},
    {75,180,255}, {75,180,191}, {75,180,127}, {75,180,63}, {180,255,75}, {180,191,75},
    {180,127,75}, {180,63,75}, {75,255,180}, {75,191,180}, {75,127,180}, {75,63,180},
    {255,75,180}, {191,75,180}, {127,75,180}, {63,75,180},
    // clang-format on
};

// Mod with the sign of the dividend, as the forms runtime computes it.
int mod(int value, int divisor)
{
    // C++ % truncates toward zero, so -1 Mod 255 gives -1, not 254.
    return value % divisor;
}

qint32 rgb(int red, int green, int blue)
{
    // Components are not clamped here: paintSeries reduces them Mod its modulus and elColor caps
    // them at 255. Worked: rgb(15, 15, 15) = 15 + 3840 + 983040 = 986895.
    return red + 256 * green + 65536 * blue;
}

// The map file's text: UTF-8, else Windows-1252 as older files are.
bool readMapText(const QString &path, QString &text, QString *reason)
{
    // The file layer checks the file against the colour-map kind and may refuse it. Its reason is
    // passed on unchanged, and `text` is left as it was.
    const platform::files::ReadResult read =
        platform::files::readFile(path, platform::files::kinds::colourMap);
    if (!read.ok()) {
        if (reason)
            *reason = read.reason;
        return false;
    }
    const QByteArray &bytes = read.bytes;
    // Decoding the whole buffer at once means one invalid UTF-8 sequence anywhere sends the whole
    // file to the fallback decoder.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8);
    text = utf8(bytes);
    if (utf8.hasError()) {
        auto latin = QStringDecoder("Windows-1252");
        // Latin-1 is used only when QStringDecoder has no Windows-1252 codec.
        text = latin.isValid() ? latin(bytes) : QString::fromLatin1(bytes);
    }
    return true;
}

// Series s gets table entry s - 1 + first (entries first to 256, over again past the end),
// each component Mod `modulus`, as its line colour and the fill colour `paint` sets.
template <typename Paint>
void paintSeries(ChartGroup &group, const pelmora::MapTable &table, int first, int modulus,
                 Paint paint)
{
    const int n = group.data().numSeries();
    // With first 0 the cycle has 257 entries (0 to 256); with first 1 it has 256 (1 to 256).
    const int entries = int(table.size()) - first;
    for (int s = 1; s <= n; ++s) {
        // Worked: with first 1, series 257 gives (256 % 256) + 1 = entry 1. With first 0, series
        // 257 gives entry 256, which both tables leave at 0 (black).
        const pelmora::MapEntry &entry = table[std::size_t((s - 1) % entries + first)];
        const qint32 colour =
            rgb(mod(entry.red, modulus), mod(entry.green, modulus), mod(entry.blue, modulus));
        // The styles are addressed by series number from 1, the same numbering numSeries counts.
        SeriesStyle &style = group.styles().item(s);
        paint(style, colour);
        style.line().setColor(colour);
    }
}

} // namespace

namespace pelmora {

MapTable defaultColourTable()
{
    // Value-initialised, so entry 256, which the loop never touches, stays (0, 0, 0).
    MapTable table{};
    for (int i = 0; i < 256; ++i)
        table[i] = {defaultEntries[i][0], defaultEntries[i][1], defaultEntries[i][2]};
    return table;
}

MapTable greyTable()
{
    MapTable table{};
    for (int i = 0; i < 256; ++i) {
        // Worked: i = 1 gives 15, i = 16 gives 255 Mod 255 = 0, and i = 17 gives 271 Mod 255 = 16.
        // i = 0 gives -1, an entry applyGreyMap never reads because it starts at entry 1.
        const auto level = qint16(mod(16 * i - 1, 255));
        table[i] = {level, level, level};
    }
    return table;
}

qint32 elColor(QString &linea)
{
    // Only spaces are stripped, and the caller's string is changed in place.
    qsizetype blanks = 0;
    while (blanks < linea.size() && linea.at(blanks) == u' ')
        ++blanks;
    linea.remove(0, blanks);

    int numbers[3] = {0, 0, 0};
    int k = 0;
    bool inNumber = false;
    for (const QChar c : std::as_const(linea)) {
        if (c >= u'0' && c <= u'9') {
            // Other characters, a minus sign included, only end a number, so " -5" reads as 5.
            numbers[k] = numbers[k] * 10 + (c.unicode() - u'0');
            // Checked after every digit, so a long run of digits returns before the int can
            // overflow; "40000" gives black.
            if (numbers[k] > 32767)
                return 0; // overflows the 16-bit number: black
            inNumber = true;
        } else if (inNumber) {
            // Any non-digit after a number, such as a comma or a blank, ends that component and
            // moves to the next.
            ++k;
            inNumber = false;
        }
        // Once the third number has ended, the rest of the line is not looked at.
        if (k == 3)
            break;
    }
    // Worked: "12, 300 x" reads 12, then 300, with the third number missing (0). That gives
    // rgb(12, 255, 0) = 12 + 65280 = 65292.
    return rgb(qMin(numbers[0], 255), qMin(numbers[1], 255), qMin(numbers[2], 255));
}

void applyDefaultMap(ChartGroup &group, const MapTable &table)
{
    // First entry 0 and modulus 256: entries 0 to 256 are used, and a component from 0 to 255
    // passes unchanged.
    paintSeries(group, table, 0, 256, [](SeriesStyle &style, qint32 colour) {
        style.fill().interior().setBackground(colour);
    });
}

void applyGreyMap(ChartGroup &group, const MapTable &table)
{
    // First entry 1 and modulus 255: grey entry 0 is skipped, and the ramp's values 0 to 254 pass
    // unchanged.
    paintSeries(group, table, 1, 255, [](SeriesStyle &style, qint32 colour) {
        style.fill().interior().setForeground(colour);
    });
}

bool applyMapFile(ChartGroup &group, const QString &archivo, QString *reason)
{
    int s = 1;
    // The file is read once; its items are taken over again while series are left.
    QString text;
    // A group with no series reads no file and answers true.
    if (group.data().numSeries() >= 1 && !readMapText(archivo, text, reason))
        return false;
    while (s <= group.data().numSeries()) {
        // A new reader on each pass restarts at the first item. So a file of 3 items colours
        // series 1 to 3, then series 4 to 6 with the same colours, and so on.
        platform::runtime::ItemReader reader(text);
        // Counts the items of this pass only, so that an empty pass can be told apart from the
        // passes before it.
        int coloured = 0;
        while (s <= group.data().numSeries() && !reader.atEnd()) {
            QString item = reader.readItem();
            const qint32 colour = elColor(item);
            auto &style = group.styles().item(s);
            style.fill().interior().setBackground(colour);
            style.line().setColor(colour);
            ++s;
            ++coloured;
        }
        if (coloured == 0)
            return false; // a file without items would be read again for ever
    }
    return true;
}

} // namespace pelmora
