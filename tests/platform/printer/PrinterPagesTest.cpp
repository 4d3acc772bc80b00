// The printer control's pages: a table wider than the text goes on in bands of columns with
// its header columns in front, a table longer than a page heads each page with its header
// rows, and a print takes the pages, copies and page order that its printer asks for. Pages
// are read back from PDF files.
#include "platform/printer/Printer.h"
#include "platform/runtime/Error.h"
#include "tests/platform/printer/PrinterTables.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using platform::printer::ColumnBands;
using platform::printer::columnBands;
using platform::printer::Printer;
using testing_support::pdfPageCount;
using testing_support::pdfPageTexts;
using printer_test::addTable;
using printer_test::startLikeTheView;

namespace {

using Bands = QList<std::pair<int, int>>;

Bands bandsOf(const ColumnBands &cut)
{
    Bands bands;
    for (const auto &band : cut.bands)
        bands.append({band.from, band.to});
    return bands;
}

} // namespace

TEST(ColumnBands, EveryColumnInOneBandInOrder)
{
    struct Case
    {
        const char *what;
        QList<int> widths;
        int headerCols;
        int available;
        int repeated;
        Bands bands;
    };
    const Case cases[] = {
        {"fits", {100, 200, 300}, 1, 600, 0, {{0, 3}}},
        {"the header column leads each band", {100, 200, 200, 200}, 1, 500, 1, {{1, 3}, {3, 4}}},
        {"two header columns", {100, 100, 300, 300}, 2, 500, 2, {{2, 3}, {3, 4}}},
        {"headers too wide to repeat", {400, 200, 200}, 1, 500, 0, {{0, 1}, {1, 3}}},
        {"a column wider than the text stands alone",
         {100, 900, 200},
         1,
         500,
         0,
         {{0, 1}, {1, 2}, {2, 3}}},
        {"no header columns", {300, 300, 300}, 0, 500, 0, {{0, 1}, {1, 2}, {2, 3}}},
        {"only header columns", {300, 300}, 2, 500, 0, {{0, 1}, {1, 2}}},
        {"one column", {900}, 0, 500, 0, {{0, 1}}},
        {"no columns", {}, 0, 500, 0, {{0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ColumnBands cut = columnBands(c.widths, c.headerCols, c.available);
        EXPECT_EQ(cut.repeated, c.repeated);
        EXPECT_EQ(bandsOf(cut), c.bands);
    }
}

TEST(PrintOrder, PagesCopiesCollationAndPageOrder)
{
    struct Case
    {
        const char *what;
        int pages;
        QList<std::pair<int, int>> ranges;
        int copies;
        bool collate;
        bool lastFirst;
        QList<int> order;
    };
    const Case cases[] = {
        {"all pages", 3, {}, 1, true, false, {1, 2, 3}},
        {"ranges, cut at the last page", 5, {{2, 3}, {5, 9}}, 1, true, false, {2, 3, 5}},
        {"collated copies", 2, {}, 2, true, false, {1, 2, 1, 2}},
        {"copies not collated", 2, {}, 2, false, false, {1, 1, 2, 2}},
        {"last page first", 3, {{1, 2}}, 2, true, true, {2, 1, 2, 1}},
        {"no copies counts as one", 2, {}, 0, true, false, {1, 2}},
        {"a range past the end", 2, {{4, 5}}, 1, true, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Printer::printOrder(c.pages, c.ranges, c.copies, c.collate, c.lastFirst),
                  c.order);
    }
}

// 40 columns do not fit across a letter page, 60 rows do not fit down it: every cell is printed
// once, on a page that also shows its row's title and its column's header.
TEST(PrinterPages, AWideLongTableKeepsEveryCellWithItsTitles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Printer printer;
    startLikeTheView(printer);
    const int rows = 60;
    const int cols = 40;
    addTable(printer, rows, cols);
    printer.endDoc();
    ASSERT_GE(printer.pageCount(), 4);

    const QString pdf = dir.filePath("wide.pdf");
    ASSERT_TRUE(printer.writePdf(pdf));
    EXPECT_EQ(pdfPageCount(pdf), printer.pageCount());
    const QStringList pages = pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), printer.pageCount());

    static const QRegularExpression cell(QStringLiteral("r(\\d\\d)c(\\d\\d)"));
    QMultiHash<QString, int> seen; // a cell's text and the pages it is on
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString &text = pages[p];
        EXPECT_TRUE(text.contains("Row") && text.contains("Col")) << "the titles head every page";
        for (auto it = cell.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            seen.insert(m.captured(0), p);
            EXPECT_TRUE(text.contains("Row" + m.captured(1))) << m.captured(0).toStdString();
            EXPECT_TRUE(text.contains("Col" + m.captured(2))) << m.captured(0).toStdString();
        }
    }
    for (int r = 1; r < rows; ++r) {
        for (int c = 1; c < cols; ++c) {
            const QString text =
                QStringLiteral("r%1c%2").arg(r, 2, 10, QChar(u'0')).arg(c, 2, 10, QChar(u'0'));
            EXPECT_EQ(seen.count(text), 1) << text.toStdString();
        }
    }
    // The title paragraph is printed once, before the table.
    EXPECT_TRUE(pages.first().contains("A wide view"));
    EXPECT_EQ(pages.join(QString()).count("A wide view"), 1);
}

// A header row of titles (texts in its first columns only, as the names of the column
// dimensions stand above the column headers) names them again over every later band; other
// header rows and the data show their own cells.
TEST(PrinterPages, EveryBandRepeatsTheTitlesOverItsColumns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Printer printer;
    startLikeTheView(printer);
    const int rows = 12;
    const int cols = 40;
    printer.startTable();
    printer.setTableCols(cols);
    printer.setTableRows(rows);
    printer.setCellText(1, 1, QStringLiteral(" "));
    printer.setCellText(1, 2, QStringLiteral("Year"));
    printer.setCellText(1, 3, QStringLiteral("Region"));
    for (int c = 1; c < cols; ++c)
        printer.setCellText(2, c + 1, QStringLiteral("Col%1").arg(c, 2, 10, QChar(u'0')));
    printer.setCellText(2, 1, QStringLiteral("Store"));
    for (int r = 2; r < rows; ++r) {
        printer.setCellText(r + 1, 1, QStringLiteral("Row%1").arg(r, 2, 10, QChar(u'0')));
        for (int c = 1; c < cols; ++c)
            printer.setCellText(r + 1, c + 1, QStringLiteral("%1").arg(r * 100 + c));
    }
    printer.setDataArea(3, 2, rows, cols, 8);
    printer.endTable();
    printer.endDoc();
    ASSERT_GE(printer.pageCount(), 3);

    const QString pdf = dir.filePath("titles.pdf");
    ASSERT_TRUE(printer.writePdf(pdf));
    const QStringList pages = pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), printer.pageCount());
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        for (const char *title : {"Year", "Region", "Store", "Row02", "Row11"})
            EXPECT_EQ(pages[p].count(QLatin1String(title)), 1) << title;
        EXPECT_EQ(pages[p].contains("Year, Region"), p > 0);
    }

    // Which rows show titles over which bands: only a row of titles, on a later band.
    platform::printer::TableBlock table;
    table.resize(3, 8);
    const QStringList texts[] = {{" ", "Year", "Region", "", "", "", "", ""},
                                 {" ", "Q1", "", "", "Q2", "", "", ""},
                                 {"Store", "a", "b", "c", "d", "e", "f", "g"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 8; ++c)
            table.cell(r, c).text = texts[r][c];
    }
    table.headerRows = 2;
    table.headerCols = 1;
    struct Case
    {
        int row, repeated, from;
        const char *shown;
    };
    const Case cases[] = {
        {0, 1, 1, ""},  {0, 1, 3, "Year, Region"}, {0, 1, 7, "Year, Region"},
        {0, 1, 2, ""},  {1, 1, 4, ""},             {2, 1, 4, ""},
        {0, 0, 4, ""},  {0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(platform::printer::bandTitles(table, c.row, c.repeated, c.from).toStdString(),
                  c.shown)
            << c.row << " from " << c.from << " after " << c.repeated;
    }
}

// A table that fits keeps its single page, and the text after it follows on that page.
TEST(PrinterPages, ATableThatFitsStaysOnePage)
{
    Printer printer;
    startLikeTheView(printer);
    addTable(printer, 5, 4);
    const int below = printer.currentY();
    printer.setText("after");
    printer.endDoc();
    EXPECT_EQ(printer.pageCount(), 1);
    EXPECT_GT(printer.currentY(), below);
}

TEST(PrinterPages, APrintTakesThePrintersRangeCopiesAndOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Printer printer;
    startLikeTheView(printer);
    addTable(printer, 60, 40);
    printer.endDoc();
    const int pages = printer.pageCount();
    ASSERT_GE(pages, 3);

    QPrinter out(QPrinter::HighResolution);
    out.setOutputFormat(QPrinter::PdfFormat);
    out.setOutputFileName(dir.filePath("range.pdf"));
    out.setPrintRange(QPrinter::PageRange);
    QPageRanges ranges;
    ranges.addRange(2, 3);
    out.setPageRanges(ranges);
    out.setCopyCount(2);
    out.setCollateCopies(false);
    out.setPageOrder(QPrinter::LastPageFirst);
    printer.print(out);
    const QStringList texts = pdfPageTexts(out.outputFileName());
    ASSERT_EQ(texts.size(), 4);
    // Pages 3, 3, 2, 2 of the document: the same text twice, then the other page's twice.
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[2], texts[3]);
    EXPECT_NE(texts[1], texts[2]);
    EXPECT_FALSE(texts[0].contains("A wide view"));

    // A file that cannot be written is an error, not a silent nothing.
    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName(dir.filePath("missing/dir/out.pdf"));
    try {
        printer.print(nowhere);
        ADD_FAILURE() << "printed to a folder that is not there";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.description(), "Cannot write the file "
                                           + dir.filePath("missing/dir/out.pdf")
                                           + ": No such file or directory.");
    }
}

// The preview's Print button: the print dialog goes through the modal runner; a cancelled
// dialog prints nothing and says nothing, a file that cannot be written is said in a message,
// and an accepted dialog prints the pages it chose.
TEST(PrinterPages, ThePreviewsPrintButtonReportsWhatItCouldNotPrint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testing_support::ScriptedMsgBox boxes;
    testing_support::ScriptedModalRunner dialogs;
    Printer printer;
    printer.setPreview(true);
    startLikeTheView(printer);
    addTable(printer, 60, 40);
    printer.endDoc();
    auto *print = printer.findChild<QPushButton *>("printPages");
    ASSERT_TRUE(print);

    // The dialog's choice as it leaves it on the printer: a PDF file, pages 2 to 3.
    const auto toFile = [](const QString &path, bool range) {
        return [path, range](QDialog &d) {
            auto *dialog = qobject_cast<QPrintDialog *>(&d);
            EXPECT_TRUE(dialog);
            if (!dialog)
                return int(QDialog::Rejected);
            QPrinter *out = dialog->printer();
            out->setOutputFormat(QPrinter::PdfFormat);
            out->setOutputFileName(path);
            if (range) {
                out->setPrintRange(QPrinter::PageRange);
                out->setFromTo(2, 3);
            }
            return int(QDialog::Accepted);
        };
    };
    const QString good = dir.filePath("good.pdf");
    dialogs.then([](QDialog &) { return int(QDialog::Rejected); });
    dialogs.then(toFile(dir.filePath("missing/out.pdf"), false));
    dialogs.then(toFile(good, true));
    for (int i = 0; i < 3; ++i)
        print->click();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(dialogs.shown(), QStringList({"printDialog", "printDialog", "printDialog"}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().first(), "Cannot write the file " + dir.filePath("missing/out.pdf")
                                         + ": No such file or directory.");
    EXPECT_EQ(pdfPageCount(good), 2);
}
