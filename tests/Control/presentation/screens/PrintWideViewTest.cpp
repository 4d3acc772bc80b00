// A view of the sample cube wider than a page, made with the mouse (Product nested under Time,
// the axes swapped, Store moved onto the rows), printed from the preview through the print
// dialog into a PDF file and exported to HTML and RTF. Every dialog is shown for real and
// driven with the mouse and the keys. The PDF is read back page by page: no column may be
// missing, each page shows the row titles, the column headers and the names of the column
// dimensions over them, and the preview, the dialog's copies and the file agree on the pages.
// The preview's Print... to a full disk keeps an earlier PDF and says why.
#include "Control/core/PelmoraC02.h"
#include "Control/presentation/PreviewDialogs.h"
#include "platform/printer/Printer.h"
#include "tests/Control/core/GestureTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FixtureWork.h"
#include "tests/support/PdfText.h"
#include "tests/support/ShownDialogs.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using gesturetest::clickCell;
using gesturetest::ctrlClickCell;
using platform::grid::CellSetting;
using platform::grid::FlexGrid;
using testing_support::clickOn;
using testing_support::pressKey;
using testing_support::whenShown;

namespace {

int rowWith(const FlexGrid &grid, const QString &text)
{
    for (int r = 0; r < grid.rows(); ++r) {
        if (grid.textMatrix(r, 0) == text)
            return r;
    }
    ADD_FAILURE() << "no row " << text.toStdString();
    return 0;
}

QPushButton *buttonWithText(QWidget &window, const QString &text)
{
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void keepPicture(QWidget &window, const QString &name)
{
    QDir().mkpath(PELMORA_SCREENS_DIR);
    window.grab().save(QDir(PELMORA_SCREENS_DIR).filePath(name + ".png"));
}

// How often `text` stands in `haystack`.
qsizetype occurrences(const QString &haystack, const QString &text)
{
    return haystack.count(text);
}

class PrintWideView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(registry.isValid() && dir.isValid());
        qputenv("PELMORA_REGISTRY", registry.path().toLocal8Bit());
        control.resize(1200, 900);
        control.openParams.OpenFile = PELMORA_SAMPLE_CUBE;
        control.show();
        QCoreApplication::sendPostedEvents(&control, QEvent::MetaCall); // its start-up
        ASSERT_TRUE(control.connState.connected);
        makeTheWideView();
    }

    void TearDown() override { qunsetenv("PELMORA_REGISTRY"); }

    void makeTheWideView()
    {
        FlexGrid &results = *control.grdResults;
        FlexGrid &titulos = *control.grdTitulos;
        // Product picked up from the titles and nested under Time with Ctrl.
        ASSERT_TRUE(clickCell(titulos, rowWith(titulos, "Product"), 0));
        ASSERT_TRUE(ctrlClickCell(results, results.fixedRows(), 0));
        // The corner swaps the axes: Time and Product on the columns.
        ASSERT_TRUE(clickCell(results, 0, 0));
        // Store picked up and dropped on the Measures row header.
        ASSERT_TRUE(clickCell(titulos, rowWith(titulos, "Store"), 0));
        ASSERT_TRUE(clickCell(results, results.fixedRows(), 0));
        ASSERT_EQ(boxes.texts(), QStringList());
        ASSERT_EQ(results.fixedCols(), 1);
        ASSERT_EQ(results.textMatrix(results.fixedRows() - 1, 0), "Store");
        ASSERT_EQ(results.textMatrix(0, 1), "Time");
        ASSERT_EQ(results.textMatrix(0, 2), "Product");
        ASSERT_GE(results.cols() - results.fixedCols(), 16);
    }

    // Each text of the data grid as it is printed, with the number of cells that show it.
    QHash<QString, int> gridTexts() const
    {
        QHash<QString, int> texts;
        const FlexGrid &grid = *control.grdResults;
        for (int r = 1; r < grid.rows(); ++r) {
            for (int c = 0; c < grid.cols(); ++c) {
                const QString text = grid.cell(CellSetting::TextDisplay, r, c).toString();
                if (!text.trimmed().isEmpty())
                    ++texts[text];
            }
        }
        return texts;
    }

    // Every text of the data grid is in `document` at least as often as in the grid.
    void expectEveryCellIn(const QString &document, const char *what) const
    {
        SCOPED_TRACE(what);
        const QHash<QString, int> texts = gridTexts();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            EXPECT_GE(occurrences(document, it.key()), it.value()) << it.key().toStdString();
    }

    QTemporaryDir registry;
    QTemporaryDir dir;
    testing_support::ScriptedMsgBox boxes;
    PelmoraC02 control;
};

// The print dialog set to a PDF file with the keys: the PDF entry of the printer list and the
// file name typed in.
void choosePdf(QWidget &dialog, const QString &pdf)
{
    auto *printers = dialog.findChild<QComboBox *>("printers");
    ASSERT_TRUE(printers);
    const int pdfEntry = printers->findText("PDF", Qt::MatchContains);
    ASSERT_GE(pdfEntry, 0);
    printers->setFocus();
    QTest::keyClick(printers, Qt::Key_Home);
    for (int i = 0; i < pdfEntry; ++i)
        QTest::keyClick(printers, Qt::Key_Down);
    ASSERT_EQ(printers->currentIndex(), pdfEntry);

    auto *file = dialog.findChild<QLineEdit *>("filename");
    ASSERT_TRUE(file);
    clickOn(file);
    QTest::keySequence(file, QKeySequence::SelectAll);
    QTest::keyClicks(file, pdf);
    ASSERT_EQ(file->text(), pdf);
}

// The same with two copies; then Print.
void printToPdf(QWidget &dialog, const QString &pdf)
{
    choosePdf(dialog, pdf);
    clickOn(buttonWithText(dialog, "&Options >>"));
    auto *copies = dialog.findChild<QSpinBox *>("copies");
    ASSERT_TRUE(copies && copies->isVisible());
    clickOn(copies);
    QTest::keySequence(copies, QKeySequence::SelectAll);
    QTest::keyClicks(copies, "2");
    ASSERT_EQ(copies->value(), 2);
    keepPicture(dialog, "print-dialog-to-pdf");
    clickOn(buttonWithText(dialog, "&Print"));
}

QByteArray bytesOf(const QString &path)
{
    const testing_support::FixtureWork fixture;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Drives the print dialog: the PDF entry, the file name typed in, Print, and Yes to the
// question whether to overwrite the file. `then` runs once the dialog has closed.
void printOverPdf(QWidget &dialog, const QString &pdf, const std::function<void()> &then)
{
    choosePdf(dialog, pdf);
    const bool exists = QFileInfo::exists(pdf);
    bool asked = false;
    if (exists) {
        whenShown([&](QWidget &question) {
            auto *box = qobject_cast<QMessageBox *>(&question);
            ASSERT_TRUE(box);
            EXPECT_TRUE(box->text().contains("already exists")) << box->text().toStdString();
            asked = true;
            clickOn(box->button(QMessageBox::Yes));
        });
    }
    clickOn(buttonWithText(dialog, "&Print"));
    EXPECT_EQ(asked, exists);
    then();
}

// The message box shown next: its text, and its picture in `shown`; closed with OK.
void readMessage(QString &said, QImage &shown)
{
    whenShown([&](QWidget &window) {
        auto *box = qobject_cast<QMessageBox *>(&window);
        ASSERT_TRUE(box);
        said = box->text();
        shown = box->grab().toImage();
        clickOn(box->button(QMessageBox::Ok));
    });
}

} // namespace

TEST_F(PrintWideView, PrintedFromThePreviewToPdfWithEveryColumn)
{
    const QString pdf = dir.filePath("wide view.pdf");
    int previewPages = 0;
    QString pageNumber;
    bool printed = false;
    whenShown([&](QWidget &options) {
        whenShown([&](QWidget &window) {
            auto &preview = static_cast<frmPreview &>(window);
            platform::printer::Printer *vp = preview.vp;
            previewPages = vp->pageCount();
            auto *label = vp->findChild<QLabel *>("pageNumber");
            if (label)
                pageNumber = label->text();
            auto *print = vp->findChild<QPushButton *>("printPages");
            ASSERT_TRUE(print);
            EXPECT_EQ(print->text(), "&Print...");
            keepPicture(preview, "preview-wide-view");
            whenShown([&](QWidget &dialog) { printToPdf(dialog, pdf); });
            clickOn(print); // returns once the dialog is closed and the pages are printed
            printed = QFile::exists(pdf);
            clickOn(preview.cmdAceptar);
        });
        pressKey(options, Qt::Key_Return);
    });
    EXPECT_TRUE(control.doAction("PRINTVIEW"));
    ASSERT_TRUE(printed);
    EXPECT_EQ(boxes.texts(), QStringList());

    // The preview and the file agree: more than one page, printed twice.
    ASSERT_GT(previewPages, 1);
    EXPECT_EQ(pageNumber, QStringLiteral("1 / %1").arg(previewPages));
    EXPECT_EQ(testing_support::pdfPageCount(pdf), 2 * previewPages);
    const QStringList pages = testing_support::pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 2 * previewPages);
    for (int p = 0; p < previewPages; ++p)
        EXPECT_EQ(pages[p], pages[p + previewPages]) << "collated copies, page " << p + 1;

    // One copy holds every cell of the grid: every column with its headers.
    const QStringList copy = pages.mid(0, previewPages);
    expectEveryCellIn(copy.join(u'\n'), "the printed pages");
    // Each page shows the row titles and the column headers.
    const FlexGrid &grid = *control.grdResults;
    for (int p = 0; p < previewPages; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(copy[p].contains("Store")) << copy[p].toStdString();
        // The titles row names the dimensions on the columns over every band.
        EXPECT_TRUE(copy[p].contains("Time") && copy[p].contains("Product"))
            << copy[p].toStdString();
        EXPECT_TRUE(copy[p].contains(grid.textMatrix(grid.fixedRows(), 0)));
        EXPECT_TRUE(copy[p].contains("Q") || copy[p].contains("1997"));
    }
    for (const char *quarter : {"Q1", "Q2", "Q3", "Q4"})
        EXPECT_TRUE(copy.join(QString()).contains(quarter)) << quarter;

    // The pages of one copy as pictures, beside the screens.
    QDir().mkpath(PELMORA_SCREENS_DIR);
    EXPECT_EQ(
        QProcess::execute("pdftoppm", {"-png", "-r", "60", "-l", QString::number(previewPages), pdf,
                                       PELMORA_SCREENS_DIR "/printed-wide-view"}),
        0);
}

TEST_F(PrintWideView, ExportedToHtmlAndRtfWithEveryColumn)
{
    // A typed name without an extension gets the chosen entry's; a typed extension that the
    // dialog offers decides the format, whatever entry is chosen.
    struct Case
    {
        const char *typed;
        const char *filter; // the file dialog's entry
        const char *file;   // what is written
        const char *format;
    };
    for (const Case &c : {Case{"wide.htm", "HTML", "wide.htm", "HTML"},
                          Case{"wide.rtf", "RTF", "wide.rtf", "RTF"},
                          Case{"exp1", "HTML", "exp1.htm", "HTML"},
                          Case{"typed.htm", "RTF", "typed.htm", "HTML"}}) {
        SCOPED_TRACE(c.typed);
        const QString path = dir.filePath(c.file);
        whenShown([&](QWidget &options) {
            whenShown([&](QWidget &window) {
                auto *files = qobject_cast<QFileDialog *>(&window);
                ASSERT_TRUE(files);
                const QStringList filters = files->nameFilters();
                const auto entry = std::find_if(filters.begin(), filters.end(), [&](auto &f) {
                    return f.startsWith(QLatin1String(c.filter));
                });
                ASSERT_NE(entry, filters.end());
                files->selectNameFilter(*entry);
                testing_support::typeInto(window, dir.filePath(c.typed));
                pressKey(window, Qt::Key_Return);
            });
            pressKey(options, Qt::Key_Return);
        });
        EXPECT_TRUE(control.doAction("EXPORTVIEW"));
        EXPECT_EQ(boxes.texts(), QStringList());
        EXPECT_FALSE(QFile::exists(dir.filePath(c.typed)) && QLatin1String(c.typed) != c.file);
        QString text;
        {
            const testing_support::FixtureWork fixture;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            text = QString::fromLatin1(file.readAll());
        }
        EXPECT_EQ(text.startsWith(QLatin1String("{\\rtf")), QLatin1String(c.format) == u"RTF");
        // HTML escapes "&", "<" and ">", RTF writes the sample's plain texts as they stand.
        expectEveryCellIn(text, c.file);
        if (QLatin1String(c.format) == u"RTF") {
            // Each band of the RTF table fits between the margins.
            const int width = control.vpLocal->textRight() - control.vpLocal->textLeft();
            static const QRegularExpression cellx(QStringLiteral("\\\\cellx(\\d+)"));
            int widest = 0;
            for (auto it = cellx.globalMatch(text); it.hasNext();)
                widest = std::max(widest, it.next().captured(1).toInt());
            EXPECT_GT(widest, 0);
            EXPECT_LE(widest, width);
            EXPECT_GE(text.count("\\page"), 1);
            // Each band, after a page break, names the dimensions on the columns again.
            EXPECT_EQ(text.count("Time"), text.count("\\page") + 1);
        }
    }
}

// The preview's Print... on the display, to a PDF file over an earlier one while the disk takes
// only a few kilobytes more (a file size limit, SIGXFSZ ignored): the real print dialog is driven
// with the mouse and the keys, its question whether to overwrite is answered Yes, and then the
// earlier PDF stays byte for byte, nothing is left beside it, and the message box shown names the
// file and the cause. With room, the same print replaces the file.
TEST(PrintToFile, OnAFullDiskTheEarlierPdfStaysAndTheMessageNamesTheFileAndTheCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::printer::Printer printer;
    printer.setPreview(true);
    printer.startDoc();
    for (int i = 1; i <= 120; ++i)
        printer.setText(
            QStringLiteral("Line %1 of the printed report, with some words on it.").arg(i));
    printer.endDoc();
    printer.resize(900, 700);
    printer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&printer));
    auto *print = printer.findChild<QPushButton *>("printPages");
    ASSERT_TRUE(print);

    const QString pdf = dir.filePath("print.pdf");
    ASSERT_TRUE(printer.writePdf(pdf));
    const QByteArray earlier = bytesOf(pdf);
    ASSERT_GT(earlier.size(), 8 * 1024);
    const QStringList before = entries(dir.path());

    QString said;
    QImage shown;
    {
        const testing_support::FileSizeLimit full(4 * 1024);
        ASSERT_TRUE(full.isSet());
        whenShown(
            [&](QWidget &dialog) { printOverPdf(dialog, pdf, [&] { readMessage(said, shown); }); });
        clickOn(print); // returns once the dialog, the print and the message are done
    }
    QDir().mkpath(PELMORA_SCREENS_DIR); // the picture kept once there is room again
    shown.save(QDir(PELMORA_SCREENS_DIR).filePath("print-to-a-full-disk.png"));
    EXPECT_EQ(said, "Cannot write the file " + pdf + ": File too large.");
    EXPECT_EQ(bytesOf(pdf), earlier);
    EXPECT_EQ(entries(dir.path()), before);

    // A new name on the full disk: no file is left under it (the print dialog, which tries the
    // name by making an empty file, removes that one itself).
    const QString fresh = dir.filePath("fresh.pdf");
    {
        const testing_support::FileSizeLimit full(4 * 1024);
        whenShown([&](QWidget &dialog) {
            printOverPdf(dialog, fresh, [&] { readMessage(said, shown); });
        });
        clickOn(print);
    }
    EXPECT_EQ(said, "Cannot write the file " + fresh + ": File too large.");
    EXPECT_EQ(entries(dir.path()), before);

    // With room, the same print replaces it with the whole document.
    whenShown([&](QWidget &dialog) { printOverPdf(dialog, pdf, [] {}); });
    clickOn(print);
    EXPECT_NE(bytesOf(pdf), earlier);
    EXPECT_EQ(testing_support::pdfPageCount(pdf), printer.pageCount());
    EXPECT_EQ(entries(dir.path()), before);
}
