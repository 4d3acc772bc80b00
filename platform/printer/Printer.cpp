/*
 * Collects the printer control's document as blocks, lays each out on pages as it arrives, and
 * paints, prints, exports or previews the result. A document runs from startDoc to endDoc; add
 * stamps each block, appends it to m_doc and places it at once through layOut, which moves m_y
 * down the last page and starts pages, while an open table gathers cells in m_table until endTable
 * makes it one block. endDoc either commits the export files together or shows the preview.
 * Painting works in twips: renderPages and pageImage scale the painter from the device resolution,
 * and paintPage draws each page's items from the blocks they index.
 */
#include "platform/printer/Printer.h"

#include "platform/forms/MsgBox.h"
#include "platform/forms/PdfFile.h"
#include "platform/printer/PrintDialog.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Files.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace platform::printer {

namespace {

const QColor gridLine(0xC0, 0xC0, 0xC0);

// "left|centre|right" of a header or footer with the page number in place of "%d".
QStringList headerParts(const QString &text, int page)
{
    // Example: "Report|Page %d" on page 2 gives "Report", "Page 2" and an empty third part;
    // missing parts are empty and any part past the third is dropped.
    QStringList parts =
        QString(text).replace(QStringLiteral("%d"), QString::number(page)).split(u'|');
    while (parts.size() < 3)
        parts.append(QString());
    return parts.mid(0, 3);
}

void paintHeaderLine(QPainter &p, const QRect &area, const QString &text, int page)
{
    const QStringList parts = headerParts(text, page);
    // The three parts share one area, each aligned to its own edge.
    const int flags[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i)
        p.drawText(area, flags[i] | Qt::AlignVCenter | Qt::TextSingleLine, parts[i]);
}

// Fonts are sized in points; the painter works in twips, so a font is drawn at 20 twips to
// the point whatever the device's resolution.
QFont twipsFont(const QFont &font)
{
    QFont f = font;
    // The painter is scaled so one unit is one twip and a point is 20 units: a 10-point font gets
    // pixel size 200, never below 1.
    f.setPixelSize(std::max(1, int(std::lround(font.pointSizeF() * 20))));
    return f;
}

} // namespace

Printer::Printer(QWidget *parent) : QWidget(parent)
{
    m_headerFont = paragraphFont(10);
    // showPreview later casts layout() to QVBoxLayout to add the page bar and view, so this must
    // stay a vertical layout.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

Printer::~Printer() = default;

int Printer::twipsOf(const QString &length)
{
    // A non-negative number with an optional unit, matched on lowered text so "2IN" is accepted;
    // no unit means twips. Example: "2.54 cm" gives 2.54 × 1440 / 2.54 = 1440, "10pt" gives 200.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9]*\\.?[0-9]+)\\s*(in|cm|mm|pt|tw)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(length.toLower());
    if (!m.hasMatch())
        throw Error(QStringLiteral("Invalid length: ") + length);
    const double value = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    double factor = 1;
    if (unit == u"in")
        factor = 1440;
    else if (unit == u"cm")
        factor = 1440 / 2.54;
    else if (unit == u"mm")
        factor = 144 / 2.54;
    else if (unit == u"pt")
        factor = 20;
    return int(std::lround(value * factor));
}

void Printer::setPageSize(int widthTwips, int heightTwips)
{
    // On a bad size the stored size is left as it was.
    if (widthTwips <= 0 || heightTwips <= 0)
        throw Error(QStringLiteral("Invalid page size"));
    m_pageWidth = widthTwips;
    m_pageHeight = heightTwips;
}

void Printer::startDoc()
{
    // Everything from a former document goes, including export attachments and a table left open;
    // the first page starts at the top margin.
    m_attachments.clear();
    m_doc = PrintDocument();
    m_pages.clear();
    m_table.reset();
    m_open = true;
    startPage();
}

void Printer::startPage()
{
    m_pages.append(Page());
    // m_y is the next free position down the last page, in twips.
    m_y = m_margins.top;
}

void Printer::newPage()
{
    Block block;
    block.kind = Block::PageBreak;
    add(std::move(block));
}

void Printer::setText(const QString &text)
{
    Block block;
    block.kind = Block::Paragraph;
    block.text = text;
    block.fontSize = m_fontSize;
    add(std::move(block));
}

void Printer::insertRawText(const QString &text)
{
    Block block;
    block.kind = Block::RawText;
    block.text = text;
    add(std::move(block));
}

void Printer::drawPicture(const QImage &picture, int x, int y, int widthTwips, int heightTwips)
{
    if (picture.isNull())
        throw Error(QStringLiteral("Invalid picture"));
    Block block;
    block.kind = Block::Picture;
    block.picture = picture;
    // Sizes below one twip become 1; the place is absolute on whichever page is current when the
    // picture is added.
    block.place = QRect(x, y, std::max(widthTwips, 1), std::max(heightTwips, 1));
    add(std::move(block));
}

void Printer::add(Block block)
{
    if (!m_open)
        throw Error(QStringLiteral("No document is open"));
    // Each block is laid out once, when added, with the settings current then; page items keep its
    // index into m_doc.blocks.
    block.setting108 = m_setting108;
    m_doc.blocks.append(std::move(block));
    layOut(m_doc.blocks.last(), int(m_doc.blocks.size()) - 1);
}

void Printer::layOut(const Block &block, int index)
{
    const int left = textLeft() + m_indentLeft;
    const int width = std::max(textRight() - left, 1);
    switch (block.kind) {
    case Block::Paragraph: {
        const QFont font = paragraphFont(block.fontSize);
        // Lines are estimated from the unwrapped width: 15000 twips of text in a 9000-twip column
        // gives (15000 + 8999) / 9000 = 2 lines, and empty text still 1.
        const int lines = std::max(1, (textWidth(font, block.text) + width - 1) / width);
        const int height = lines * lineHeight(font);
        // A page starts only when the current one already has items, so a paragraph taller than a
        // page still lands on an empty page instead of breaking again and again.
        if (m_y + height > bottomLimit() && !m_pages.last().items.isEmpty())
            startPage();
        m_pages.last().items.append({index, -1, QRect(left, m_y, width, height)});
        m_y += height;
        break;
    }
    case Block::Table:
        layOutTable(block.table, index, left, width);
        break;
    case Block::Picture:
        m_pages.last().items.append({index, -1, block.place});
        // A picture never breaks the page; it only pushes m_y below its bottom edge when that is
        // lower. Raw text gets no place on a page and reaches only the exports.
        m_y = std::max(m_y, block.place.bottom() + 1);
        break;
    case Block::PageBreak:
        startPage();
        break;
    case Block::RawText:
        break;
    }
}

// A table wider than the text goes on in bands of columns, each band from a new page, each
// with the header columns in front. A table longer than a page goes on on the next page under
// its header rows again; the header rows are kept with the first row under them.
void Printer::layOutTable(const TableBlock &table, int index, int left, int width)
{
    // endTable has already stored measured widths, so these match the widths paintPage draws with.
    const QList<int> widths = columnWidths(table);
    const ColumnBands cut = columnBands(widths, table.headerCols, width);
    QList<int> heights(table.rows);
    for (int r = 0; r < table.rows; ++r)
        heights[r] = rowHeight(table, r);
    const int headerRows = std::min(table.headerRows, table.rows);
    int headerHeight = 0;
    for (int r = 0; r < headerRows; ++r)
        headerHeight += heights[r];
    // The room a page gives below the top margin.
    const int body = bottomLimit() - m_margins.top;
    int tallest = 0;
    for (int r = headerRows; r < table.rows; ++r)
        tallest = std::max(tallest, heights[r]);
    // Header rows that would leave no room on a page are not repeated.
    const bool repeatHeaders = headerRows > 0 && headerHeight + tallest <= body;
    for (qsizetype b = 0; b < cut.bands.size(); ++b) {
        const ColumnBand band = cut.bands[b];
        int bandWidth = 0;
        for (int c : bandColumns(cut, band))
            bandWidth += widths[c];
        // Each band after the first begins on a fresh page unless the current one is still empty.
        if (b > 0 && !m_pages.last().items.isEmpty())
            startPage();
        const auto place = [&](int r) {
            m_pages.last().items.append({index, r, QRect(left, m_y, bandWidth, heights[r]),
                                         cut.repeated, band.from, band.to});
            m_y += heights[r];
        };
        for (int r = 0; r < table.rows; ++r) {
            // The headers and the first row under them start together.
            int needed = heights[r];
            // Example: header rows 300 and 300 high and a first body row of 400 need 1000 twips
            // together; with less left, the whole group moves to the next page.
            if (r == 0 && repeatHeaders && table.rows > headerRows)
                needed = headerHeight + heights[headerRows];
            if (m_y + needed > bottomLimit() && !m_pages.last().items.isEmpty()) {
                startPage();
                // Headers repeat only before body rows; a header row that itself spills over goes
                // on without them.
                if (repeatHeaders && r >= headerRows) {
                    for (int h = 0; h < headerRows; ++h)
                        place(h);
                }
            }
            place(r);
        }
    }
}

// --- Tables ----------------------------------------------------------------------------------

void Printer::startTable()
{
    // A table started while another is open discards the open one.
    if (!m_open)
        throw Error(QStringLiteral("No document is open"));
    m_table = TableBlock();
}

void Printer::requireTable() const
{
    if (!m_table)
        throw Error(QStringLiteral("No table is open"));
}

TableBlock &Printer::table()
{
    requireTable();
    return *m_table;
}

void Printer::endTable()
{
    requireTable();
    Block block;
    block.kind = Block::Table;
    block.table = std::move(*m_table);
    m_table.reset();
    // Natural widths are measured once here, not again for each row laid out or painted.
    block.table.widths = columnWidths(block.table);
    // Headers are found from the data marks as they stand when the table closes.
    block.table.findHeaders();
    add(std::move(block));
}

void Printer::setTableRows(int rows)
{
    TableBlock &t = table();
    t.resize(rows, t.cols);
}

void Printer::setTableCols(int cols)
{
    TableBlock &t = table();
    t.resize(t.rows, cols);
}

namespace {

// The 0-based cells of a 1-based inclusive range, or an error when it leaves the table.
template <typename Apply>
void forRange(TableBlock &t, int row1, int col1, int row2, int col2, Apply apply)
{
    // Example: rows 2 to 3 of a 3-row table cover 0-based rows 1 and 2; a reversed or outside
    // range throws before any cell changes.
    if (row1 < 1 || col1 < 1 || row2 > t.rows || col2 > t.cols || row1 > row2 || col1 > col2)
        throw Error(QStringLiteral("Invalid table range"));
    for (int r = row1 - 1; r < row2; ++r) {
        for (int c = col1 - 1; c < col2; ++c)
            apply(t.cell(r, c));
    }
}

} // namespace

void Printer::setColumnWidth(int col, int twips)
{
    TableBlock &t = table();
    if (col < 1 || col > t.cols)
        throw Error(QStringLiteral("Invalid table column"));
    // A negative width is stored as 0, which endTable replaces with the natural width.
    t.widths[col - 1] = std::max(twips, 0);
}

void Printer::setColumnSetting31(int col, int value)
{
    TableBlock &t = table();
    if (col < 1 || col > t.cols)
        throw Error(QStringLiteral("Invalid table column"));
    t.setting31[col - 1] = value;
}

void Printer::setCellText(int row, int col, const QString &text)
{
    forRange(table(), row, col, row, col, [&](TableCell &cell) { cell.text = text; });
}

void Printer::setDataArea(int row1, int col1, int row2, int col2, int value)
{
    forRange(table(), row1, col1, row2, col2, [&](TableCell &cell) { cell.data = value != 0; });
}

void Printer::setCellBack(int row1, int col1, int row2, int col2, const QColor &c)
{
    forRange(table(), row1, col1, row2, col2, [&](TableCell &cell) { cell.back = c; });
}

void Printer::setCellFore(int row1, int col1, int row2, int col2, const QColor &c)
{
    forRange(table(), row1, col1, row2, col2, [&](TableCell &cell) { cell.fore = c; });
}

void Printer::setCellFont(int row1, int col1, int row2, int col2, const QFont &f)
{
    forRange(table(), row1, col1, row2, col2, [&](TableCell &cell) { cell.font = f; });
}

// --- Output ----------------------------------------------------------------------------------

void Printer::endDoc()
{
    if (!m_open)
        throw Error(QStringLiteral("No document is open"));
    // A table still open is closed into the document first.
    if (m_table)
        endTable();
    m_open = false;
    if (!m_exportFile.isEmpty()) {
        // The HTML title is the export file's name without folder and last suffix.
        const QByteArray bytes = m_exportFormat == Rtf
                                     ? rtfText(m_doc, m_pageWidth, m_pageHeight, m_margins.left,
                                               m_margins.right, m_margins.top, m_margins.bottom)
                                     : htmlText(m_doc, QFileInfo(m_exportFile).completeBaseName());
        // The export and the files it refers to are put in place together, or none of them.
        std::vector<std::unique_ptr<files::PendingFile>> written;
        const auto add = [&](const QString &path, const QByteArray &content) {
            written.push_back(std::make_unique<files::PendingFile>(path));
            if (written.back()->open())
                written.back()->write(content);
        };
        add(m_exportFile, bytes);
        for (const auto &[path, content] : std::as_const(m_attachments))
            add(path, content);
        // Attachments belong to this export only.
        m_attachments.clear();
        std::vector<files::PendingFile *> group;
        for (const auto &file : written)
            group.push_back(file.get());
        QString reason;
        if (!files::commitTogether(group, &reason))
            throw Error(reason);
        // An export replaces the preview: endDoc returns without showing it.
        return;
    }
    if (m_preview)
        showPreview();
}

void Printer::render(QPagedPaintDevice &device) const
{
    // Every page once, first to last.
    renderPages(device, printOrder(pageCount(), {}, 1, true, false));
}

void Printer::renderPages(QPagedPaintDevice &device, const QList<int> &pages) const
{
    // Full-page mode and zero margins put page coordinates at the paper's corner; the page size is
    // the document's own, twips turned into inches.
    if (auto *printer = dynamic_cast<QPrinter *>(&device))
        printer->setFullPage(true);
    device.setPageSize(
        QPageSize(QSizeF(m_pageWidth / 1440.0, m_pageHeight / 1440.0), QPageSize::Inch));
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&device)) {
        const auto *printer = dynamic_cast<QPrinter *>(&device);
        const QString target = !printer ? QString()
                               : printer->outputFormat() == QPrinter::PdfFormat
                                   ? printer->outputFileName()
                                   : printer->printerName();
        // The message names the PDF file or the printer; any other device gives an empty name.
        throw Error(QStringLiteral("Cannot print to ") + target);
    }
    // One painter unit becomes one twip: at 600 dpi the scale is 600 / 1440. The list holds
    // 1-based page numbers while paintPage takes 0-based indexes.
    const double scale = device.logicalDpiX() / 1440.0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        painter.save();
        painter.scale(scale, device.logicalDpiY() / 1440.0);
        paintPage(painter, pages[i] - 1);
        painter.restore();
    }
}

QList<int> Printer::printOrder(int pageCount, const QList<std::pair<int, int>> &ranges, int copies,
                               bool collate, bool lastFirst)
{
    // Pages are tested one by one, so overlapping ranges never repeat a page and numbers outside
    // 1..pageCount are ignored.
    QList<int> chosen;
    for (int page = 1; page <= pageCount; ++page) {
        const bool in = ranges.isEmpty() || std::any_of(ranges.begin(), ranges.end(), [&](auto r) {
                            return page >= r.first && page <= r.second;
                        });
        if (in)
            chosen.append(page);
    }
    if (lastFirst)
        std::reverse(chosen.begin(), chosen.end());
    copies = std::max(copies, 1);
    QList<int> order;
    // Example: pages 2 and 3, two copies: collated 2, 3, 2, 3; uncollated 2, 2, 3, 3. lastFirst
    // reverses the chosen pages first, giving 3, 2, 3, 2 collated.
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            order += chosen;
    } else {
        for (int page : chosen)
            order += QList<int>(copies, page);
    }
    return order;
}

void Printer::print(QPrinter &printer) const
{
    QList<std::pair<int, int>> ranges;
    // Any other print range leaves ranges empty, which selects every page.
    if (printer.printRange() == QPrinter::CurrentPage) {
        ranges.append({shownPage(), shownPage()});
    } else if (printer.printRange() == QPrinter::PageRange) {
        for (const QPageRanges::Range &range : printer.pageRanges().toRangeList())
            ranges.append({range.from, range.to});
    }
    // A printer that makes its own copies (and keeps its own page order) gets each page once;
    // a PDF file gets them all.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    const QList<int> pages = printOrder(pageCount(), ranges, copies, printer.collateCopies(),
                                        toFile && printer.pageOrder() == QPrinter::LastPageFirst);
    if (pages.isEmpty())
        throw Error(QStringLiteral("No page to print"));
    // Qt's own engines would write the file in place, so that a full disk leaves a broken one.
    if (!printer.outputFileName().isEmpty()) {
        // Any output file name goes through writePdfPages, which takes the printer's resolution,
        // title, creator and PDF version.
        QString reason;
        if (!writePdfPages(printer.outputFileName(), pages, &printer, &reason))
            throw Error(reason);
        return;
    }
    renderPages(printer, pages);
}

bool Printer::printWithDialog()
{
    // The dialog starts with the document's page size; its page bounds never drop below 1, so an
    // empty document still offers a valid range.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(
        QPageSize(QSizeF(m_pageWidth / 1440.0, m_pageHeight / 1440.0), QPageSize::Inch));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintCurrentPage);
    dialog.setMinMax(1, std::max(pageCount(), 1));
    dialog.setFromTo(1, std::max(pageCount(), 1));
    // A cancelled dialog returns false with nothing printed; an Error from print reaches the
    // caller.
    if (showPrintDialog(dialog) != QDialog::Accepted)
        return false;
    print(printer);
    return true;
}

void Printer::printFromPreview()
{
    try {
        // Only Error is caught and shown in a message box; anything else propagates.
        printWithDialog();
    } catch (const Error &error) {
        forms::msgBox(error.description(), forms::OkOnly);
    }
}

void Printer::setPrintText(const QString &text)
{
    // Kept so the print button that showPreview makes later carries it too.
    m_printText = text;
    if (m_printButton)
        m_printButton->setText(text);
}

bool Printer::writePdf(const QString &path, QString *reason) const
{
    // Every page once, at 600 dpi and without a title.
    return writePdfPages(path, printOrder(pageCount(), {}, 1, true, false), nullptr, reason);
}

bool Printer::writePdfPages(const QString &path, const QList<int> &pages, const QPrinter *printer,
                            QString *reason) const
{
    return forms::writePdfFile(
        path,
        [&](QPdfWriter &writer) {
            // A dialog's printer lends its resolution and PDF metadata; without one the file is
            // drawn at 600 dpi.
            writer.setResolution(printer ? printer->resolution() : 600);
            if (printer) {
                writer.setTitle(printer->docName());
                writer.setCreator(printer->creator());
                writer.setPdfVersion(printer->pdfVersion());
            }
            try {
                renderPages(writer, pages);
            } catch (const Error &) {
                // renderPages throws when its painter can't begin; the callback reports that as
                // false.
                return false;
            }
            return true;
        },
        reason);
}

QImage Printer::pageImage(int index, double dpi) const
{
    const double scale = dpi / 1440.0;
    // Example: a page 12240 twips wide at 96 dpi is 12240 × 96 / 1440 = 816 pixels. An index
    // outside the pages leaves a blank white image.
    QImage image(std::max(1, int(m_pageWidth * scale)), std::max(1, int(m_pageHeight * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    if (index >= 0 && index < m_pages.size()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        paintPage(painter, index);
    }
    return image;
}

void Printer::paintPage(QPainter &p, int index) const
{
    const int textWidthTwips = textRight() - textLeft();
    p.setPen(Qt::black);
    p.setFont(twipsFont(m_headerFont));
    // Header and footer are centred in the top and bottom margins: the footer's top is pageHeight
    // − (bottom + height) / 2, the middle of the bottom margin less half a line. Page numbers
    // shown are 1-based.
    const int headerHeight = lineHeight(m_headerFont);
    if (!m_header.isEmpty())
        paintHeaderLine(
            p, QRect(textLeft(), (m_margins.top - headerHeight) / 2, textWidthTwips, headerHeight),
            m_header, index + 1);
    if (!m_footer.isEmpty())
        paintHeaderLine(p,
                        QRect(textLeft(), m_pageHeight - (m_margins.bottom + headerHeight) / 2,
                              textWidthTwips, headerHeight),
                        m_footer, index + 1);
    for (const PageItem &item : m_pages[index].items) {
        const Block &block = m_doc.blocks[item.block];
        switch (block.kind) {
        case Block::Paragraph:
            p.setPen(Qt::black);
            p.setFont(twipsFont(paragraphFont(block.fontSize)));
            p.drawText(item.place, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, block.text);
            break;
        case Block::Table: {
            // The widths endTable stored; the item's repeated columns come first, then its band,
            // left to right from the item's left edge.
            const QList<int> &widths = block.table.widths;
            int x = item.place.left();
            const auto paintCell = [&](int c) {
                const TableCell &cell = block.table.cell(item.row, c);
                const QRect box(x, item.place.top(), widths[c], item.place.height());
                if (cell.back.isValid())
                    p.fillRect(box, cell.back);
                p.setPen(gridLine);
                p.drawRect(box);
                p.setPen(cell.fore.isValid() ? cell.fore : QColor(Qt::black));
                p.setFont(twipsFont(cell.font.value_or(paragraphFont(10))));
                // 60 twips off each side mirror the padding columnWidths adds; data cells align
                // right.
                p.drawText(box.adjusted(60, 0, -60, 0),
                           (cell.data ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter
                               | Qt::TextSingleLine,
                           cell.text);
                x += widths[c];
            };
            for (int c = 0; c < item.repeated; ++c)
                paintCell(c);
            const int bandLeft = x;
            for (int c = item.from; c < item.to; ++c)
                paintCell(c);
            const QString titles =
                bandTitles(block.table, item.row, item.repeated, item.from);
            if (!titles.isEmpty()) {
                // Over the blank cells of a later band, across the band.
                const QRect across(bandLeft + 60, item.place.top(), x - bandLeft - 120,
                                   item.place.height());
                // The titles take the font and colour of the band's first cell and are cut with an
                // ellipsis to the band's width.
                const TableCell &first = block.table.cell(item.row, item.from);
                const QFont font = twipsFont(first.font.value_or(paragraphFont(10)));
                p.setPen(first.fore.isValid() ? first.fore : QColor(Qt::black));
                p.setFont(font);
                p.drawText(across, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           QFontMetrics(font).elidedText(titles, Qt::ElideRight, across.width()));
            }
            break;
        }
        case Block::Picture:
            p.drawImage(QRectF(item.place), block.picture);
            break;
        case Block::PageBreak:
        case Block::RawText:
            break;
        }
    }
}

// --- Preview ---------------------------------------------------------------------------------

void Printer::showPreview()
{
    // Built on the first call only; later calls just refresh, and updatePreview asks for
    // paintRequested, so every page is rendered again.
    if (!m_view) {
        m_view = new QPrintPreviewWidget(this);
        m_view->setObjectName(QStringLiteral("previewPages"));
        connect(m_view, &QPrintPreviewWidget::paintRequested, this,
                [this](QPrinter *printer) { render(*printer); });
        auto *bar = new QHBoxLayout;
        // Every button may move to another page: the counter is read again after each.
        const auto button = [&](const char *name, const QString &text, auto action) {
            auto *b = new QPushButton(text, this);
            b->setObjectName(QLatin1String(name));
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, action] {
                action();
                // Read after every button, since each may move to another page.
                showPageNumber();
            });
            bar->addWidget(b);
            return b;
        };
        button("firstPage", QStringLiteral("|<"), [this] { m_view->setCurrentPage(1); });
        button("previousPage", QStringLiteral("<"),
               [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
        button("nextPage", QStringLiteral(">"),
               [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
        button("lastPage", QStringLiteral(">|"),
               [this] { m_view->setCurrentPage(m_view->pageCount()); });
        button("zoomIn", QStringLiteral("+"), [this] { m_view->zoomIn(); });
        button("zoomOut", QStringLiteral("-"), [this] { m_view->zoomOut(); });
        button("fitPage", QStringLiteral("[ ]"), [this] { m_view->fitInView(); });
        // Kept so setPrintText can relabel it.
        m_printButton = button("printPages", m_printText, [this] { printFromPreview(); });
        m_pageLabel = new QLabel(this);
        m_pageLabel->setObjectName(QStringLiteral("pageNumber"));
        m_pageLabel->setTextFormat(Qt::PlainText);
        bar->addStretch();
        bar->addWidget(m_pageLabel);
        connect(m_view, &QPrintPreviewWidget::previewChanged, this, &Printer::showPageNumber);
        // Keys, the wheel and zooming move the pages by scrolling the view that shows them;
        // the preview tells of a new page only on some of these moves.
        for (auto *pages : m_view->findChildren<QAbstractScrollArea *>()) {
            for (QScrollBar *bar : {pages->verticalScrollBar(), pages->horizontalScrollBar()}) {
                connect(bar, &QScrollBar::valueChanged, this, &Printer::showPageNumber);
                connect(bar, &QScrollBar::rangeChanged, this, &Printer::showPageNumber);
            }
        }
        // Relies on the QVBoxLayout installed by the constructor.
        auto *box = static_cast<QVBoxLayout *>(layout());
        box->addLayout(bar);
        box->addWidget(m_view, 1);
    }
    m_view->updatePreview();
}

void Printer::showPageNumber()
{
    // Reached only through connections made after showPreview has built the view and label.
    m_pageLabel->setText(
        QStringLiteral("%1 / %2").arg(m_view->currentPage()).arg(m_view->pageCount()));
}

int Printer::shownPage() const
{
    // Without a preview page 1 counts as shown, so CurrentPage printing and copyPage use it.
    return m_view ? m_view->currentPage() : 1;
}

void Printer::copyPage()
{
    // shownPage is 1-based while pageImage takes an index; the image is drawn at 96 dpi.
    QApplication::clipboard()->setImage(pageImage(shownPage() - 1, 96));
}

} // namespace platform::printer
