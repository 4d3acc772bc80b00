/*
 * Measures and cuts the printer control's document in twips. A fixed 1440-dpi image gives the font
 * metrics, from which paragraph lines, row heights and natural column widths follow. TableBlock
 * keeps its cells in one row-major list, so resize rebuilds that list, and findHeaders derives the
 * header area from the cells marked as data. columnBands splits a table too wide for the text into
 * bands of columns, which bandColumns expands and bandTitles labels.
 */
#include "platform/printer/PrintDocument.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace platform::printer {

namespace {

// Font metrics in twips: a paint device of 1440 dots per inch.
const QImage &twipsDevice()
{
    // Built once and shared by every measurement; 1440 / 0.0254 dots per metre makes one dot one
    // twip.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(std::lround(1440 / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(1440 / 0.0254)));
        return image;
    }();
    return device;
}

const int cellPadding = 60; // twips on each side of a cell's text

} // namespace

void TableBlock::resize(int newRows, int newCols)
{
    // The cells are copied because a cell's index depends on the column count: (r, c) moves from r
    // * cols + c to r * newCols + c. Only the overlap survives, negative sizes count as 0, and new
    // widths and setting31 entries are 0.
    QList<TableCell> kept(qsizetype(std::max(newRows, 0)) * std::max(newCols, 0));
    for (int r = 0; r < std::min(rows, newRows); ++r) {
        for (int c = 0; c < std::min(cols, newCols); ++c)
            kept[r * newCols + c] = cell(r, c);
    }
    cells = kept;
    rows = std::max(newRows, 0);
    cols = std::max(newCols, 0);
    widths.resize(cols);
    setting31.resize(cols);
}

void TableBlock::findHeaders()
{
    // Each bound is the least row or column of any data cell, found separately: data at (2, 3) and
    // (4, 1) gives 2 header rows and 1 header column.
    headerRows = rows;
    headerCols = cols;
    bool any = false;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (!cell(r, c).data)
                continue;
            any = true;
            headerRows = std::min(headerRows, r);
            headerCols = std::min(headerCols, c);
        }
    }
    if (!any)
        headerRows = headerCols = 0;
}

ColumnBands columnBands(const QList<int> &widths, int headerCols, int available)
{
    const int n = int(widths.size());
    headerCols = std::clamp(headerCols, 0, n);
    ColumnBands result;
    qint64 total = 0;
    for (int w : widths)
        total += w;
    if (total <= available || n <= 1) {
        result.bands.append({0, n});
        return result;
    }
    qint64 headerWidth = 0;
    for (int c = 0; c < headerCols; ++c)
        headerWidth += widths[c];
    int widest = 0;
    for (int c = headerCols; c < n; ++c)
        widest = std::max(widest, widths[c]);
    // Example: widths 1000, 2000, 3000, 2500, one header column, 5000 available: 1000 + 3000 fits,
    // so column 0 repeats and the loop makes bands [1,2), [2,3), [3,4).
    if (headerCols < n && headerWidth + widest <= available)
        result.repeated = headerCols;
    else
        headerWidth = 0;
    for (int from = result.repeated; from < n;) {
        // A band always takes its first column, even an over-wide one, so the loop always
        // advances.
        qint64 used = headerWidth + widths[from];
        int to = from + 1;
        while (to < n && used + widths[to] <= available)
            used += widths[to++];
        result.bands.append({from, to});
        from = to;
    }
    return result;
}

QList<int> bandColumns(const ColumnBands &cut, const ColumnBand &band)
{
    QList<int> columns;
    columns.reserve(cut.repeated + band.to - band.from);
    for (int c = 0; c < cut.repeated; ++c)
        columns.append(c);
    for (int c = band.from; c < band.to; ++c)
        columns.append(c);
    return columns;
}

QString bandTitles(const TableBlock &table, int row, int repeated, int from)
{
    if (row < 0 || row >= table.headerRows || from <= repeated)
        return {};
    const auto blank = [&](int c) { return table.cell(row, c).text.trimmed().isEmpty(); };
    int run = repeated;
    while (run < table.cols && !blank(run))
        ++run;
    // The run must hold a text and end at or before this band's first column. Example: repeated 1,
    // "Year" and "Region" in columns 1 and 2, the rest blank: run is 3, so a band from 3 shows
    // "Year, Region".
    if (run == repeated || run > from)
        return {};
    for (int c = run; c < table.cols; ++c) {
        if (!blank(c))
            return {}; // not a row of titles
    }
    QStringList titles;
    for (int c = repeated; c < run; ++c)
        titles.append(table.cell(row, c).text.trimmed());
    return titles.join(QStringLiteral(", "));
}

QFont paragraphFont(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points > 0 ? points : 10);
    return font;
}

int lineHeight(const QFont &font)
{
    return int(std::ceil(QFontMetricsF(font, &twipsDevice()).height()));
}

int textWidth(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font, &twipsDevice()).horizontalAdvance(text)));
}

QList<int> columnWidths(const TableBlock &table)
{
    QList<int> widths(table.cols, 0);
    const QFont plain = paragraphFont(10);
    for (int c = 0; c < table.cols; ++c) {
        // A given width wins; otherwise the widest text plus padding on both sides. A column
        // without rows stays 0.
        if (table.widths.value(c) > 0) {
            widths[c] = table.widths[c];
            continue;
        }
        for (int r = 0; r < table.rows; ++r) {
            const TableCell &cell = table.cell(r, c);
            widths[c] = std::max(widths[c],
                                 textWidth(cell.font.value_or(plain), cell.text) + 2 * cellPadding);
        }
    }
    return widths;
}

int rowHeight(const TableBlock &table, int row)
{
    // The 10-point line is the floor; padding is added once per row.
    int height = lineHeight(paragraphFont(10));
    for (int c = 0; c < table.cols; ++c) {
        if (const std::optional<QFont> &font = table.cell(row, c).font)
            height = std::max(height, lineHeight(*font));
    }
    return height + cellPadding;
}

} // namespace platform::printer
