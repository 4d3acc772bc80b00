/*
 * Describes each stored default of the control's look as an entry that pairs a key and a value
 * name with a getter, which turns a live setting into text, and a setter, which converts text
 * back. The Values helper appends these entries to a section's list and picks the encoding by
 * which of its methods is called. formatSection, chartSection and previewSection build their lists
 * over objects captured by reference or pointer, so a section may only be used while those objects
 * live. writeSection runs every getter and hands the texts to the store in one call. readSection
 * checks a probe value first and then runs the setters in read order.
 */
#include "Control/settings/StoredDefaults.h"

#include "Control/settings/Registry.h"
#include "platform/chart/Chart2D.h"
#include "platform/forms/FontObject.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/BoolWords.h"
#include "platform/runtime/Error.h"
#include "platform/registry/Store.h"
#include "platform/runtime/Numbers.h"

#include <algorithm>
#include <limits>
#include <set>

namespace pelmora::defaults {

using platform::runtime::toDouble;
using platform::runtime::toInteger;
using platform::runtime::toLong;

// Every value's key is appended to this root, so a StoredValue key of "" addresses the base key
// itself and "\\Font" addresses a subkey directly below it.
QString baseKey()
{
    return QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Keswire\\PelmoraApp");
}

// --- Encodings -------------------------------------------------------------------------------

namespace {

// The description becomes the tail of writeSection's report after the value's name, so `why` reads
// as a predicate, giving for example "the value Weight is out of range".
[[noreturn]] void overflow(const QString &why = QStringLiteral("is out of range"))
{
    throw platform::Error(why);
}

// The longest text a stored value is written or taken with: far more than a format or a font
// name needs. A longer one is refused like any other bad value: its writer skips it, and one
// found on reading stops the reading of its section.
constexpr qsizetype storedTextLimit = 4096;

} // namespace

// The cast to unsigned makes a negative colour print as its bit pattern rather than with a minus
// sign: -1 gives "FFFFFFFF", and 255 gives "FF".
QString colourText(qint32 colour)
{
    return QString::number(quint32(colour), 16).toUpper();
}

// The "&H" prefix makes the runtime's long conversion take the stored text as hexadecimal. A text
// it cannot convert throws, and that ends the reading of the section.
qint32 colourFromText(const QString &text)
{
    return toLong(QStringLiteral("&H") + text);
}

QString flagText(bool on)
{
    return on ? QStringLiteral("FFFF") : QStringLiteral("0");
}

// This uses the same hexadecimal reading as colours. Any non-zero text counts as set, so a
// hand-edited "1" reads the same as the written "FFFF".
bool flagFromText(const QString &text)
{
    return toLong(QStringLiteral("&H") + text) != 0;
}

QString booleanText(bool value)
{
    return platform::runtime::boolWord(value);
}

// Only the first character counts, after upper-casing: "false" and "Fx" read as false, while "0"
// or "No" read as true.
bool booleanFromText(const QString &text)
{
    return text.left(1).toUpper() != QLatin1String("F");
}

// The range is checked before formatting: 2147483647 is written, and 2147483648 throws, so
// writeSection skips that value and reports it.
QString longText(qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        overflow();
    return QString::number(value);
}

// This is the same check for 16 bits: 32767 is written, and 32768 throws. A font weight or charset
// beyond that range is therefore skipped on writing instead of being stored truncated.
QString integerText(qint64 value)
{
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        overflow();
    return QString::number(value);
}

QString realText(double value)
{
    return platform::runtime::numberText(value);
}

// --- Building the value lists ----------------------------------------------------------------

namespace {

// Adds the values of one key; each helper names an encoding.
class Values
{
public:
    // The list is held by reference, not owned, so a Values must not outlive the vector it fills.
    // Every entry it adds carries m_key.
    Values(std::vector<StoredValue> &out, QString key) : m_out(out), m_key(std::move(key)) {}

    // The length check wraps both directions. A text of 4097 characters throws on writing, so only
    // that value is skipped, and throws on reading, which stops readSection there. 4096 characters
    // still pass.
    void text(const QString &name, std::function<QString()> get,
              std::function<void(const QString &)> set)
    {
        // The writer refuses what the reader would: a longer text is not stored at all.
        const auto bounded = [](const QString &t) {
            if (t.size() > storedTextLimit)
                overflow(QStringLiteral("is longer than %1 characters").arg(storedTextLimit));
            return t;
        };
        add(
            name, name, [get = std::move(get), bounded] { return bounded(get()); },
            [set = std::move(set), bounded](const QString &t) { set(bounded(t)); });
    }

    // The getter's result is widened to qint64 for longText's range check. The setter receives
    // toLong's 32-bit result, so Set must accept it.
    template <typename Get, typename Set>
    void whole(const QString &name, Get get, Set set) // 32-bit
    {
        add(
            name, name, [get] { return longText(get()); },
            [set](const QString &t) { set(toLong(t)); });
    }

    // The setter receives toInteger's result. The getter is checked against the 16-bit range only
    // when writing.
    template <typename Get, typename Set>
    void integer(const QString &name, Get get, Set set) // 16-bit
    {
        add(
            name, name, [get] { return integerText(get()); },
            [set](const QString &t) { set(toInteger(t)); });
    }

    template <typename Get, typename Set>
    void colour(const QString &name, Get get, Set set)
    {
        add(
            name, name, [get] { return colourText(get()); },
            [set](const QString &t) { set(colourFromText(t)); });
    }

    template <typename Get, typename Set>
    void flag(const QString &name, Get get, Set set)
    {
        add(
            name, name, [get] { return flagText(get()); },
            [set](const QString &t) { set(flagFromText(t)); });
    }

    template <typename Get, typename Set>
    void boolean(const QString &name, Get get, Set set)
    {
        add(
            name, name, [get] { return booleanText(get()); },
            [set](const QString &t) { set(booleanFromText(t)); });
    }

    template <typename Get, typename Set>
    void real(const QString &name, Get get, Set set)
    {
        add(
            name, name, [get] { return realText(get()); },
            [set](const QString &t) { set(toDouble(t)); });
    }

    // The eight font values in their stored order. The underline and weight names are written
    // as `underline` and `weight` spell them and always read as "Underline" and "Weight".
    // Charset, size and weight are converted as the font object converts a text given to it.
    template <typename FontOf>
    void font(FontOf fontOf, const QString &underline = QStringLiteral("Underline"),
              const QString &weight = QStringLiteral("Weight"))
    {
        // Each of the eight values calls fontOf() again at every get and set. The font is
        // therefore looked up at each access rather than once when the list is built.
        boolean(
            QStringLiteral("Bold"), [fontOf] { return fontOf().bold(); },
            [fontOf](bool on) { fontOf().setBold(on); });
        integer(
            QStringLiteral("Charset"), [fontOf] { return fontOf().charset(); },
            [fontOf](qint16 value) { fontOf().setCharset(value); });
        boolean(
            QStringLiteral("Italic"), [fontOf] { return fontOf().italic(); },
            [fontOf](bool on) { fontOf().setItalic(on); });
        text(
            QStringLiteral("Name"), [fontOf] { return fontOf().name(); },
            [fontOf](const QString &name) { fontOf().setName(name); });
        real(
            QStringLiteral("Size"), [fontOf] { return fontOf().size(); },
            [fontOf](double size) { fontOf().setSize(size); });
        boolean(
            QStringLiteral("Strikethrough"), [fontOf] { return fontOf().strikethrough(); },
            [fontOf](bool on) { fontOf().setStrikethrough(on); });
        // This entry is added directly rather than through boolean() so that the written name,
        // `underline`, can differ from the read name, which is always "Underline".
        add(
            underline, QStringLiteral("Underline"),
            [fontOf] { return booleanText(fontOf().underline()); },
            [fontOf](const QString &t) { fontOf().setUnderline(booleanFromText(t)); });
        // Weight goes through integerText, so a weight outside the 16-bit range throws on writing
        // and is skipped, like any other integer value.
        add(
            weight, QStringLiteral("Weight"), [fontOf] { return integerText(fontOf().weight()); },
            [fontOf](const QString &t) { fontOf().setWeight(toInteger(t)); });
    }

private:
    // Every entry is created here. `name` is what writeSection stores under, and `readName` is
    // what readSection looks up.
    void add(const QString &name, const QString &readName, std::function<QString()> get,
             std::function<void(const QString &)> set)
    {
        m_out.push_back({m_key, name, readName, std::move(get), std::move(set)});
    }

    std::vector<StoredValue> &m_out;
    QString m_key;
};

// Accessors of a member for the helpers above.
// clang-format off
#define MEMBER(object, member)                                                                 \
    [&object] { return object.member; },                                                        \
        [&object](auto value) { object.member = value; }
// clang-format on

} // namespace

// Values are listed in written order: grid colours at the base key, then four fonts in subkeys,
// then the format, grid lines and thresholds. The probe is "Appearance" at the base key, which is
// also the first value written.
Section formatSection(GridFormat &grid, ValueFormat &values,
                      platform::forms::FontObject &controlFont)
{
    // The empty probe key makes readSection test "Appearance" directly under the base key.
    Section section{QString(), QStringLiteral("Appearance"), {}, {}};
    std::vector<StoredValue> &out = section.values;
    using platform::forms::FontObject;

    // `base` adds its values with an empty key, which places them in the base key itself.
    Values base(out, QString());
    base.whole(QStringLiteral("Appearance"), MEMBER(grid, Appearance));
    base.colour(QStringLiteral("BackColor"), MEMBER(grid, BackColor));
    base.colour(QStringLiteral("ForeColor"), MEMBER(grid, ForeColor));
    base.colour(QStringLiteral("BackColorSubtotal"), MEMBER(grid, BackColorSubtotal));
    base.colour(QStringLiteral("ForeColorSubtotal"), MEMBER(grid, ForeColorSubtotal));
    base.colour(QStringLiteral("GridColor"), MEMBER(grid, GridColor));
    base.colour(QStringLiteral("BackColorData"), MEMBER(grid, BackColorData));
    base.colour(QStringLiteral("ForeColorData"), MEMBER(grid, ForeColorData));
    base.colour(QStringLiteral("BackColorDataSubtotal"), MEMBER(grid, BackColorDataSubtotal));
    base.colour(QStringLiteral("ForeColorDataSubtotal"), MEMBER(grid, ForeColorDataSubtotal));
    base.colour(QStringLiteral("GridColorData"), MEMBER(grid, GridColorData));

    // Grid fonts write "UnderLine" with a capital L and "Weight" as it is read.
    const QString underLine = QStringLiteral("UnderLine");
    const QString weight = QStringLiteral("Weight");
    // The lambda copies this pointer, so it stays usable after formatSection returns, for as long
    // as the control's font object lives.
    FontObject *own = &controlFont;
    Values(out, QStringLiteral("\\Font"))
        .font([own]() -> FontObject & { return *own; }, underLine, weight);
    Values(out, QStringLiteral("\\FontData"))
        .font([&grid]() -> FontObject & { return fontOf(grid.FontData); }, underLine, weight);
    Values(out, QStringLiteral("\\FontDataSubtotal"))
        .font([&grid]() -> FontObject & { return fontOf(grid.FontDataSubtotal); }, underLine,
              weight);
    Values(out, QStringLiteral("\\FontSubtotal"))
        .font([&grid]() -> FontObject & { return fontOf(grid.FontSubtotal); }, underLine, weight);

    // A missing data format reads as "Error", which would show in every cell: it gives the
    // format of a new control instead.
    base.text(
        QStringLiteral("DataFormat"), [&grid] { return grid.DataFormat; },
        [&grid](const QString &format) {
            // A default GridFormat is built only to take its data format. Any other stored text,
            // the empty one included, is used as stored.
            grid.DataFormat = format == QLatin1String("Error") ? GridFormat().DataFormat : format;
        });
    base.whole(QStringLiteral("ValueType"), MEMBER(values, ValueType));
    base.whole(QStringLiteral("GridLinesData"), MEMBER(grid, GridLinesData));
    base.whole(QStringLiteral("GridLines"), MEMBER(grid, GridLines));
    // A stored width past what the grid draws is taken as the widest it draws.
    base.integer(
        QStringLiteral("GridLinesWidth"), [&grid] { return grid.GridLinesWidth; },
        [&grid](qint16 width) {
            // The comparison is made in int, so the qint16 is not narrowed again. A stored -3
            // becomes 0, and a width above maxGridLineWidth becomes maxGridLineWidth.
            grid.GridLinesWidth = std::clamp<int>(width, 0, platform::grid::maxGridLineWidth);
        });
    base.boolean(QStringLiteral("FormatSubtotal"), MEMBER(grid, FormatSubtotal));
    base.integer(QStringLiteral("FormatSubtotalLevel"), MEMBER(grid, FormatSubtotalLevel));
    base.real(QStringLiteral("SemaphoreMinValue"), MEMBER(values, SemaphoreMinValue));
    base.real(QStringLiteral("SemaphoreMaxValue"), MEMBER(values, SemaphoreMaxValue));
    base.colour(QStringLiteral("ThresholdMinBackColor"), MEMBER(values, ThresholdMinBackColor));
    base.colour(QStringLiteral("ThresholdMedBackColor"), MEMBER(values, ThresholdMedBackColor));
    base.colour(QStringLiteral("ThresholdMaxBackColor"), MEMBER(values, ThresholdMaxBackColor));
    base.colour(QStringLiteral("ThresholdMinForeColor"), MEMBER(values, ThresholdMinForeColor));
    base.colour(QStringLiteral("ThresholdMedForeColor"), MEMBER(values, ThresholdMedForeColor));
    base.colour(QStringLiteral("ThresholdMaxForeColor"), MEMBER(values, ThresholdMaxForeColor));
    base.flag(QStringLiteral("ActThresholdMinBackColor"), MEMBER(values, ActThresholdMinBackColor));
    base.flag(QStringLiteral("ActThresholdMedBackColor"), MEMBER(values, ActThresholdMedBackColor));
    base.flag(QStringLiteral("ActThresholdMaxBackColor"), MEMBER(values, ActThresholdMaxBackColor));
    base.flag(QStringLiteral("ActThresholdMinForeColor"), MEMBER(values, ActThresholdMinForeColor));
    base.flag(QStringLiteral("ActThresholdMedForeColor"), MEMBER(values, ActThresholdMedForeColor));
    base.flag(QStringLiteral("ActThresholdMaxForeColor"), MEMBER(values, ActThresholdMaxForeColor));

    // The reader takes the fixed-area grid lines before the data area's.
    section.readOrder = section.values;
    // This searches readOrder by the written name. Both names searched for were added above, so
    // neither iterator can be end().
    auto find = [&section](const QString &name) {
        return std::find_if(section.readOrder.begin(), section.readOrder.end(),
                            [&name](const StoredValue &v) { return v.name == name; });
    };
    // Only these two entries trade places. Writing goes GridLinesData then GridLines, and reading
    // goes GridLines then GridLinesData, with every other value in the same position.
    std::iter_swap(find(QStringLiteral("GridLinesData")), find(QStringLiteral("GridLines")));
    return section;
}

#undef MEMBER

// Accessors of an object's property for the helpers above, the object looked up afresh.
#define PROP(object, getter, setter)                                                               \
    [c] { return c.object.getter(); }, [c](auto value) { c.object.setter(value); }

// The parts refer straight to the model's members, so the model must outlive every section built
// from them.
Chart2DParts Chart2DParts::of(platform::chart::Chart2DModel &model)
{
    return {model.header,   model.footer,    model.legend,     model.border,
            model.interior, model.chartArea, model.chartGroups};
}

// The struct's members are non-const references, so they bind to what the chart's accessors
// return. The chart must outlive the parts and any section built from them.
Chart2DParts Chart2DParts::of(platform::chart::Chart2D &chart)
{
    return {chart.header(),   chart.footer(),    chart.legend(),     chart.border(),
            chart.interior(), chart.chartArea(), chart.chartGroups()};
}

// The probe is BorderType under "\\Chart2D". Counted by hand, the section holds 125 values: 13
// top, 3 area, 17 for each title, 18 for the legend, 26 for X and 31 for Y.
Section chartSection(const Chart2DParts &chart)
{
    using platform::chart::Font;
    Section section{QStringLiteral("\\Chart2D"), QStringLiteral("BorderType"), {}, {}};
    std::vector<StoredValue> &out = section.values;
    // Copying the struct copies its references, not the chart objects. PROP's lambdas capture this
    // copy by value, so they keep pointing at the same objects after `chart` itself is gone.
    const Chart2DParts c = chart;

    Values top(out, QStringLiteral("\\Chart2d"));
    top.whole(QStringLiteral("BorderType"), PROP(border, borderType, setBorderType));
    top.whole(QStringLiteral("BorderWidth"), PROP(border, borderWidth, setBorderWidth));
    // item(1) is evaluated at each get and set, so stacking and chart type always address whatever
    // the group collection holds then.
    top.boolean(QStringLiteral("IsStacked"), PROP(chartGroups.item(1), isStacked, setIsStacked));
    top.boolean(QStringLiteral("IsHorizontal"), PROP(chartArea, isHorizontal, setIsHorizontal));
    top.whole(QStringLiteral("FileImageLayout"),
              PROP(interior.image(), fileImageLayout, setFileImageLayout));
    top.text(QStringLiteral("FileName"), PROP(interior.image(), fileName, setFileName));
    top.whole(QStringLiteral("ChartType"), PROP(chartGroups.item(1), chartType, setChartType));
    top.colour(QStringLiteral("Background"), PROP(interior, background, setBackground));
    top.colour(QStringLiteral("Foreground"), PROP(interior, foreground, setForeground));
    top.integer(QStringLiteral("Shading"), PROP(chartArea.effect3D(), shading, setShading));
    top.whole(QStringLiteral("Depth"), PROP(chartArea.effect3D(), depth, setDepth));
    top.whole(QStringLiteral("Elevation"), PROP(chartArea.effect3D(), elevation, setElevation));
    top.whole(QStringLiteral("Rotation"), PROP(chartArea.effect3D(), rotation, setRotation));

    Values area(out, QStringLiteral("\\Chart2d\\Area"));
    area.boolean(QStringLiteral("IsBoxed"), PROP(chartArea.areaBox(), isBoxed, setIsBoxed));
    area.whole(QStringLiteral("BorderType"), PROP(chartArea.border(), borderType, setBorderType));
    area.whole(QStringLiteral("BorderWidth"),
               PROP(chartArea.border(), borderWidth, setBorderWidth));

    // Titles and the legend write the font's last two names in lower case.
    const QString underline = QStringLiteral("underline");
    const QString weight = QStringLiteral("weight");
    // The lambda captures `out` and the two names by reference, which is sound because it runs
    // only inside chartSection. Each call adds nine values and then the eight font values under
    // `key`.
    const auto title = [&out, &underline, &weight](const QString &key, platform::chart::Title &t) {
        Values v(out, key);
        // Every getter and setter captures this pointer by value, so the entries keep working
        // after the title lambda has returned.
        platform::chart::Title *p = &t;
        v.whole(
            QStringLiteral("BorderType"), [p] { return p->border().borderType(); },
            [p](qint32 x) { p->border().setBorderType(x); });
        v.whole(
            QStringLiteral("BorderWidth"), [p] { return p->border().borderWidth(); },
            [p](qint32 x) { p->border().setBorderWidth(x); });
        v.whole(
            QStringLiteral("Alignment"), [p] { return p->alignment(); },
            [p](qint32 x) { p->setAlignment(x); });
        v.boolean(
            QStringLiteral("IsShowing"), [p] { return p->isShowing(); },
            [p](bool x) { p->setIsShowing(x); });
        v.whole(
            QStringLiteral("FileImageLayout"),
            [p] { return p->interior().image().fileImageLayout(); },
            [p](qint32 x) { p->interior().image().setFileImageLayout(x); });
        v.text(
            QStringLiteral("FileName"), [p] { return p->interior().image().fileName(); },
            [p](const QString &x) { p->interior().image().setFileName(x); });
        v.colour(
            QStringLiteral("Background"), [p] { return p->interior().background(); },
            [p](qint32 x) { p->interior().setBackground(x); });
        v.colour(
            QStringLiteral("Foreground"), [p] { return p->interior().foreground(); },
            [p](qint32 x) { p->interior().setForeground(x); });
        v.text(
            QStringLiteral("Text"), [p] { return p->text(); },
            [p](const QString &x) { p->setText(x); });
        Values(out, key + QStringLiteral("\\Font"))
            .font([p]() -> Font & { return p->font(); }, underline, weight);
    };
    // The footer's seventeen values are written and read before the header's.
    title(QStringLiteral("\\Chart2d\\Footer"), c.footer);
    title(QStringLiteral("\\Chart2d\\Header"), c.header);

    Values legend(out, QStringLiteral("\\Chart2d\\Legend"));
    legend.whole(QStringLiteral("BorderType"), PROP(legend.border(), borderType, setBorderType));
    legend.whole(QStringLiteral("BorderWidth"), PROP(legend.border(), borderWidth, setBorderWidth));
    legend.boolean(QStringLiteral("IsShowing"), PROP(legend, isShowing, setIsShowing));
    legend.whole(QStringLiteral("Orientation"), PROP(legend, orientation, setOrientation));
    legend.whole(QStringLiteral("FileImageLayout"),
                 PROP(legend.interior().image(), fileImageLayout, setFileImageLayout));
    legend.text(QStringLiteral("FileName"), PROP(legend.interior().image(), fileName, setFileName));
    legend.colour(QStringLiteral("Background"), PROP(legend.interior(), background, setBackground));
    legend.colour(QStringLiteral("Foreground"), PROP(legend.interior(), foreground, setForeground));
    legend.text(QStringLiteral("Text"), PROP(legend, text, setText));
    legend.whole(QStringLiteral("Anchor"), PROP(legend, anchor, setAnchor));
    Values(out, QStringLiteral("\\Chart2d\\Legend\\Font"))
        .font([c]() -> Font & { return c.legend.font(); }, underline, weight);

    // The Y axis stores every row, the X axis the rows that apply to a point axis.
    for (const int item : {1, 2}) {
        const bool y = item == 2;
        const QString key = y ? QStringLiteral("\\Chart2d\\Y") : QStringLiteral("\\Chart2d\\X");
        // The axes collection is taken once per axis. `a` looks up the item again at every access,
        // the same way fontOf does for fonts.
        platform::chart::Axes *axes = &c.chartArea.axes();
        const auto a = [axes, item]() -> platform::chart::Axis & { return axes->item(item); };
        Values v(out, key);
        v.boolean(
            QStringLiteral("IsShowing"), [a] { return a().isShowing(); },
            [a](bool x) { a().setIsShowing(x); });
        if (y) {
            v.boolean(
                QStringLiteral("IsLogarithmic"), [a] { return a().isLogarithmic(); },
                [a](bool x) { a().setIsLogarithmic(x); });
            v.boolean(
                QStringLiteral("Is100Percente"), [a] { return a().is100Percente(); },
                [a](bool x) { a().setIs100Percente(x); });
        }
        v.boolean(
            QStringLiteral("IsReversed"), [a] { return a().isReversed(); },
            [a](bool x) { a().setIsReversed(x); });
        if (y) {
            v.text(
                QStringLiteral("LabelFormat"), [a] { return a().labelFormat(); },
                [a](const QString &x) { a().setLabelFormat(x); });
            v.integer(
                QStringLiteral("LabelCategory"), [a] { return a().labelCategory(); },
                [a](qint16 x) { a().setLabelCategory(x); });
        }
        v.whole(
            QStringLiteral("LineStyle"), [a] { return a().lineStyle(); },
            [a](qint32 x) { a().setLineStyle(x); });
        v.whole(
            QStringLiteral("GridStyle"), [a] { return a().gridStyle(); },
            [a](qint32 x) { a().setGridStyle(x); });
        if (y) {
            v.whole(
                QStringLiteral("TitleRotation"), [a] { return a().titleRotation(); },
                [a](qint32 x) { a().setTitleRotation(x); });
        }
        v.colour(
            QStringLiteral("LineColor"), [a] { return a().lineColor(); },
            [a](qint32 x) { a().setLineColor(x); });
        v.colour(
            QStringLiteral("GridColor"), [a] { return a().gridColor(); },
            [a](qint32 x) { a().setGridColor(x); });
        v.real(
            QStringLiteral("Spacing"), [a] { return a().spacing(); },
            [a](double x) { a().setSpacing(x); });
        v.whole(
            QStringLiteral("LineWidth"), [a] { return a().lineWidth(); },
            [a](qint32 x) { a().setLineWidth(x); });
        v.whole(
            QStringLiteral("GridWidth"), [a] { return a().gridWidth(); },
            [a](qint32 x) { a().setGridWidth(x); });
        v.real(
            QStringLiteral("Rotation"), [a] { return a().rotation(); },
            [a](double x) { a().setRotation(x); });
        // The axis fonts keep the default "Underline" and "Weight" names. The titles and the
        // legend write those two names in lower case instead.
        Values(out, key + QStringLiteral("\\Font")).font([a]() -> Font & { return a().font(); });
        Values(out, key + QStringLiteral("\\TitleFont")).font([a]() -> Font & {
            return a().titleFont();
        });
    }

    // No reordering is needed here: the chart is read in exactly the order it is written.
    section.readOrder = section.values;
    return section;
}

#undef PROP

// The probe is the comment, which is also the first value written, so a preview section never
// written reads as Absent.
Section previewSection(PreviewOptions &preview)
{
    Section section{QStringLiteral("\\Preview"), QStringLiteral("Comment"), {}, {}};
    Values v(section.values, QStringLiteral("\\Preview"));
    PreviewOptions *p = &preview;
    v.text(
        QStringLiteral("Comment"), [p] { return p->PreviewComment; },
        [p](const QString &x) { p->PreviewComment = x; });
    // Each row of this table becomes one boolean value in table order, using the name as written
    // and the member it reads and sets.
    const std::pair<const char *, bool PreviewOptions::*> switches[] = {
        {"ShowHeaderAndFooter", &PreviewOptions::PreviewHeaderAndFooter},
        {"ShowComments", &PreviewOptions::PreviewComments},
        {"ShowTitle", &PreviewOptions::PreviewTitle},
        {"ShowHeadings", &PreviewOptions::PreviewHeadings},
        {"ShowData", &PreviewOptions::PreviewData},
        {"ShowChart", &PreviewOptions::PreviewChart},
        {"ShowChartInNewPage", &PreviewOptions::PreviewChartInNewPage},
        {"ShowBW", &PreviewOptions::PreviewBW},
    };
    for (const auto &[name, member] : switches) {
        v.boolean(
            QString::fromLatin1(name), [p, member = member] { return p->*member; },
            [p, member = member](bool x) { p->*member = x; });
    }
    section.readOrder = section.values;
    return section;
}

// --- Writing and reading ---------------------------------------------------------------------

bool writeSection(const Section &section, QString *reason)
{
    // Without a root found in the base key, nothing is written, and `reason` is left as it was.
    QString base = baseKey();
    std::optional<platform::registry::Root> root;
    registry::splitRegPath(base, root);
    if (!root)
        return false;
    QList<platform::registry::Store::KeyValue> values;
    // A value that cannot be taken is skipped, the others are written; the first is told.
    QString skipped;
    bool all = true;
    for (const StoredValue &value : section.values) {
        try {
            // get() runs here, so any range or length error from the encodings surfaces in the
            // catches below, and only this value is lost.
            values.append({base + value.key, value.name, value.get()});
        } catch (const platform::Error &error) {
            all = false;
            // Only the first failure is recorded. If two values fail, the message names the first
            // of them.
            if (skipped.isEmpty())
                skipped = QStringLiteral("the value %1 %2").arg(value.name, error.description());
        } catch (...) {
            all = false;
            if (skipped.isEmpty())
                skipped = QStringLiteral("the value %1 cannot be taken").arg(value.name);
        }
    }
    platform::registry::Store store;
    // When the store file cannot be written, setValues sets `reason` itself. That text is kept,
    // and false is returned.
    if (!store.setValues(*root, values, reason))
        return false;
    // If the file was written but a value was skipped, the report names the file and the first
    // skipped value, as in "Cannot write the file P: the value Weight is out of range.".
    if (!all && reason)
        *reason =
            QStringLiteral("Cannot write the file %1: %2.").arg(store.filePath(*root), skipped);
    return all;
}

SectionRead readSection(const Section &section)
{
    // The probe is read as text. When it is absent, nothing is set and the control keeps its
    // current settings.
    const QString probe =
        registry::getRegValue(baseKey() + section.probeKey, section.probeName).toString();
    if (probe.toUpper() == QLatin1String("ERROR"))
        return SectionRead::Absent;
    try {
        // Each value is fetched from the store at its turn and handed to its setter as text. The
        // setter's conversion or range check may throw at any point.
        for (const StoredValue &value : section.readOrder)
            value.set(registry::getRegValue(baseKey() + value.key, value.readName).toString());
    } catch (...) {
        return SectionRead::Failed;
    }
    return SectionRead::Read;
}

} // namespace pelmora::defaults
