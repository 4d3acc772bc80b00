/*
 * Implements the compact cell store of a cell set. Setters write a kind byte and a double per
 * cell; for string and error cells the double holds the index of a text in one pooled text table,
 * and value, formattedValue and property read cells back by ordinal. The style and explicit
 * formatted-value arrays stay empty until some cell needs a non-zero entry, so every reader checks
 * for emptiness before indexing them. resizeCells sizes the arrays that every setter indexes, so
 * it comes first, and selectCells compacts them afterwards. Styles are deduplicated through a text
 * key, and each distinct style builds its number format once.
 */
#include "platform/olap/CellsetData.h"

#include <cmath>
#include <cstring>

namespace platform::olap {

namespace {

const QString valueName = QStringLiteral("VALUE");
const QString formattedName = QStringLiteral("FORMATTED_VALUE");
const QString ordinalName = QStringLiteral("CELL_ORDINAL");
const QString formatName = QStringLiteral("FORMAT_STRING");
const QString foreName = QStringLiteral("FORE_COLOR");
const QString backName = QStringLiteral("BACK_COLOR");
const QString fontNameName = QStringLiteral("FONT_NAME");
const QString fontSizeName = QStringLiteral("FONT_SIZE");
const QString fontFlagsName = QStringLiteral("FONT_FLAGS");

// Each of the six properties adds its type id, a colon and its text, ended by the unit separator
// character. So an int 1 and a string "1" give different keys, and an invalid QVariant adds an
// empty entry rather than being skipped.
QString styleKey(const CellsetData::Style &style)
{
    QString key;
    for (const QVariant *v : {&style.formatString, &style.foreColor, &style.backColor,
                              &style.fontName, &style.fontSize, &style.fontFlags}) {
        key += QString::number(v->typeId());
        key += QLatin1Char(':');
        key += v->toString();
        key += QChar(0x1f);
    }
    return key;
}

} // namespace

// The list is built once, on the first call, and every caller shares it.
const QStringList &CellsetData::knownCellProperties()
{
    // clang-format off
    static const QStringList names{valueName,   formattedName, ordinalName,
                                   formatName,  foreName,      backName,
                                   fontNameName, fontSizeName, fontFlagsName};
    // clang-format on
    return names;
}

QStringList CellsetData::defaultCellProperties()
{
    return {valueName, formattedName, formatName};
}

QString formatCellNumber(double value, const runtime::NumberFormat &format)
{
    // NaN and the infinities are handled before the pattern is applied, so no format pattern ever
    // receives them.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return format.format(value);
}

void CellsetData::resizeCells(qint64 count)
{
    // Zeroed memory reads as Kind::Empty only because Empty is 0; the assert breaks the build if
    // the enum is reordered.
    static_assert(Kind::Empty == Kind(0));
    // New vectors are assigned instead of resizing, so the cells are fresh calloc zeros rather
    // than old values kept within capacity.
    m_numbers = ZeroedVector<double>(std::size_t(count));
    m_kinds = ZeroedVector<Kind>(std::size_t(count));
    // The empty state means every cell has style 0 and no explicit text. The pool is cleared so
    // text indexes restart at 0, while the style table, formats and style index are kept.
    m_styles = {};
    m_formatted = {};
    m_texts.clear();
    m_textPool.clear();
    m_sharedTexts.clear();
}

// Mixed radix with axis 0 fastest. With position counts {3, 4}, indexes {2, 1} give 2*1 + 1*3 = 5.
// With no axes, the empty span gives 0.
qint64 CellsetData::ordinal(std::span<const int> indexes) const
{
    if (indexes.size() != axes.size())
        return -1;
    qint64 result = 0;
    qint64 stride = 1;
    for (std::size_t a = 0; a < axes.size(); ++a) {
        const int count = axes[a].positionCount;
        if (indexes[a] < 0 || indexes[a] >= count)
            return -1;
        result += indexes[a] * stride;
        stride *= count;
    }
    return result;
}

QVariant CellsetData::value(qint64 ordinal) const
{
    const std::size_t i = std::size_t(ordinal);
    // There is no bounds check, so ordinal must lie in [0, cellCount()). The return after the
    // switch covers a byte outside the enumerators.
    switch (m_kinds[i]) {
    case Kind::Empty:
        return QVariant();
    case Kind::Number:
        return QVariant(m_numbers[i]);
    case Kind::Boolean:
        return QVariant(m_numbers[i] != 0);
    case Kind::String:
    case Kind::Error:
        // For String and Error the double holds a text-pool index, which converts back to an exact
        // uint32.
        return QVariant(text(std::uint32_t(m_numbers[i])));
    }
    return QVariant();
}

QString CellsetData::formattedValue(qint64 ordinal) const
{
    const std::size_t i = std::size_t(ordinal);
    // m_formatted stores index + 1 so that zero means no explicit text; hence the subtraction.
    if (!m_formatted.empty() && m_formatted[i] != 0)
        return text(m_formatted[i] - 1);
    switch (m_kinds[i]) {
    case Kind::Empty:
        return QString();
    case Kind::Number:
        // m_formats runs parallel to m_styleTable, and entry 0 is the default NumberFormat used by
        // style 0.
        return formatCellNumber(m_numbers[i], m_formats[m_styles.empty() ? 0 : m_styles[i]]);
    case Kind::Boolean:
        return m_numbers[i] != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::String:
    case Kind::Error:
        return text(std::uint32_t(m_numbers[i]));
    }
    return QString();
}

int CellsetData::propertyIndex(QStringView name) const
{
    // A linear, case-insensitive scan in which the first match wins when a name is declared twice.
    for (int i = 0; i < cellProperties.size(); ++i) {
        if (cellProperties[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant CellsetData::property(qint64 ordinal, QStringView name) const
{
    const int index = propertyIndex(name);
    if (index < 0)
        return QVariant();
    // Matching uses the declared spelling, so an undeclared known property reads as invalid, and
    // so does a declared unknown one.
    const QString &p = cellProperties[index];
    const Style &s = style(ordinal);
    if (p.compare(valueName, Qt::CaseInsensitive) == 0)
        return value(ordinal);
    if (p.compare(formattedName, Qt::CaseInsensitive) == 0)
        return formattedValue(ordinal);
    if (p.compare(ordinalName, Qt::CaseInsensitive) == 0)
        return QVariant(ordinal);
    if (p.compare(formatName, Qt::CaseInsensitive) == 0)
        return s.formatString;
    if (p.compare(foreName, Qt::CaseInsensitive) == 0)
        return s.foreColor;
    if (p.compare(backName, Qt::CaseInsensitive) == 0)
        return s.backColor;
    if (p.compare(fontNameName, Qt::CaseInsensitive) == 0)
        return s.fontName;
    if (p.compare(fontSizeName, Qt::CaseInsensitive) == 0)
        return s.fontSize;
    if (p.compare(fontFlagsName, Qt::CaseInsensitive) == 0)
        return s.fontFlags;
    return QVariant();
}

namespace {

// Texts up to this length are shared, while fewer than sharedTextsAtMost differ.
constexpr qsizetype sharedTextLength = 32;
constexpr qsizetype sharedTextsAtMost = 65536;

} // namespace

std::uint32_t CellsetData::addText(const QString &text)
{
    // Short texts are looked up first; a hit returns the earlier index without growing the pool.
    // Two cells formatted as "1,234" therefore share one stored copy.
    const bool share = text.size() <= sharedTextLength;
    if (share) {
        if (const auto it = m_sharedTexts.constFind(text); it != m_sharedTexts.constEnd())
            return it.value();
    }
    // The new index is the span count before the push.
    const auto index = std::uint32_t(m_texts.size());
    m_texts.push_back({m_textPool.size(), text.size()});
    m_textPool += text;
    // Once the map holds sharedTextsAtMost entries, new short texts are appended each time but
    // still get valid indexes.
    if (share && m_sharedTexts.size() < sharedTextsAtMost)
        m_sharedTexts.insert(text, index);
    return index;
}

QString CellsetData::text(std::uint32_t index) const
{
    const TextSpan &span = m_texts[index];
    // mid copies the span out of the pool into a new QString.
    return m_textPool.mid(span.offset, span.length);
}

void CellsetData::setEmpty(qint64 ordinal)
{
    m_kinds[std::size_t(ordinal)] = Kind::Empty;
    m_numbers[std::size_t(ordinal)] = 0;
}

bool CellsetData::hasEmptyCell() const
{
    // memchr can scan the kinds as bytes because Kind is a one-byte enum, and Empty is the zero
    // byte.
    return !m_kinds.empty()
           && std::memchr(m_kinds.data(), int(Kind::Empty), m_kinds.size()) != nullptr;
}

void CellsetData::setNumber(qint64 ordinal, double value)
{
    m_kinds[std::size_t(ordinal)] = Kind::Number;
    m_numbers[std::size_t(ordinal)] = value;
}

void CellsetData::setBoolean(qint64 ordinal, bool value)
{
    m_kinds[std::size_t(ordinal)] = Kind::Boolean;
    m_numbers[std::size_t(ordinal)] = value ? 1 : 0;
}

void CellsetData::setString(qint64 ordinal, const QString &value)
{
    m_kinds[std::size_t(ordinal)] = Kind::String;
    // A uint32 index is stored exactly in a double.
    m_numbers[std::size_t(ordinal)] = double(addText(value));
}

void CellsetData::setError(qint64 ordinal, const QString &text)
{
    m_kinds[std::size_t(ordinal)] = Kind::Error;
    m_numbers[std::size_t(ordinal)] = double(addText(text));
}

void CellsetData::setFormattedValue(qint64 ordinal, const QString &text)
{
    // Allocated on the first explicit text at the full cell count; the zeros mean the other cells
    // have no explicit text.
    if (m_formatted.empty())
        m_formatted = ZeroedVector<std::uint32_t>(m_kinds.size());
    // Adding 1 keeps zero free to mean no explicit text.
    m_formatted[std::size_t(ordinal)] = addText(text) + 1;
}

std::uint32_t CellsetData::addStyle(const Style &style)
{
    // The first call maps the key of an empty Style to 0, so a style with no properties resolves
    // to built-in style 0 instead of adding a copy.
    if (m_styleIndex.isEmpty())
        m_styleIndex.insert(styleKey(Style()), 0);
    const QString key = styleKey(style);
    if (const auto it = m_styleIndex.constFind(key); it != m_styleIndex.constEnd())
        return it.value();
    const auto index = std::uint32_t(m_styleTable.size());
    m_styleTable.push_back(style);
    // Built once per distinct style and kept parallel to m_styleTable, so style i's format is
    // m_formats[i].
    m_formats.emplace_back(style.formatString.toString());
    m_styleIndex.insert(key, index);
    return index;
}

void CellsetData::setStyle(qint64 ordinal, std::uint32_t style)
{
    // While the array is absent every cell is style 0, so setting 0 changes nothing; only the
    // first non-zero style allocates the array.
    if (m_styles.empty()) {
        if (style == 0)
            return;
        m_styles = ZeroedVector<std::uint32_t>(m_kinds.size());
    }
    m_styles[std::size_t(ordinal)] = style;
}

// Builds new arrays of keep.size() and copies old cell keep[i] into i, so keep {0, 2, 5} yields
// three cells. A repeated ordinal copies a cell twice. Text indexes and style numbers stay valid
// because the pool and style table are untouched.
void CellsetData::selectCells(std::span<const qint64> keep)
{
    ZeroedVector<double> numbers(keep.size());
    ZeroedVector<Kind> kinds(keep.size());
    // An optional array that was empty stays empty, keeping its all-zero meaning.
    ZeroedVector<std::uint32_t> styles(m_styles.empty() ? 0 : keep.size());
    ZeroedVector<std::uint32_t> formatted(m_formatted.empty() ? 0 : keep.size());
    for (std::size_t i = 0; i < keep.size(); ++i) {
        const auto from = std::size_t(keep[i]);
        numbers[i] = m_numbers[from];
        kinds[i] = m_kinds[from];
        if (!styles.empty())
            styles[i] = m_styles[from];
        if (!formatted.empty())
            formatted[i] = m_formatted[from];
    }
    m_numbers = std::move(numbers);
    m_kinds = std::move(kinds);
    m_styles = std::move(styles);
    m_formatted = std::move(formatted);
}

} // namespace platform::olap
