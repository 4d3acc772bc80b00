// Print, preview and export of a small fixed view: the options dialog, the export file dialog,
// the HTML and RTF written (against golden files), the chart's room rule and its picture.
#include "Control/core/PelmoraC02.h"
#include "Control/presentation/PreviewDialogs.h"
#include "Control/settings/StoredDefaults.h"
#include "platform/chart/Chart2D.h"
#include "platform/chart/Chart3D.h"
#include "platform/printer/Printer.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

using platform::printer::Printer;
using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;

namespace {

// The parts an RTF reader sees: whether the groups balance, and the tables and pictures met.
struct RtfRead
{
    bool balanced = true;
    int rows = 0;
    int pictures = 0;
    int headers = 0;
};

// Scans the bytes once: a backslash starts a control word made of the letters after it, and braces
// move the group depth. Only the exact words trowd, pict, header and footer are counted, so a
// longer word such as headerl counts nothing.
RtfRead readRtf(const QByteArray &rtf)
{
    RtfRead read;
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char ch = rtf[i];
        if (ch == '\\') {
            qsizetype j = i + 1;
            // Only letters make up the word, so in "\tx5400" the word is "tx" and the digits are
            // then scanned as plain text, which holds no braces.
            while (j < rtf.size() && std::isalpha(uchar(rtf[j])))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            if (word == "trowd")
                ++read.rows;
            else if (word == "pict")
                ++read.pictures;
            else if (word == "header" || word == "footer")
                ++read.headers;
            // For a real word, i lands on its last letter so the loop's ++i continues at the byte
            // after it; e.g. "\pict{" gives j = 5, i = 4, and the brace at 5 is still read as a
            // group.
            i = word.isEmpty() ? i + 1 : j - 1; // "\{" and "\\" are text
        } else if (ch == '{') {
            ++depth;
        } else if (ch == '}') {
            // A closing brace with no open group marks the text unbalanced for good, even if later
            // groups even out.
            if (--depth < 0)
                read.balanced = false;
        }
    }
    // Groups left open at the end also make the text unbalanced.
    read.balanced = read.balanced && depth == 0;
    return read;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file reads as an empty array, so a missing golden only matches an
    // empty export.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's text with the day's date and the temporary folder put as fixed words.
QByteArray comparable(QByteArray bytes, const QString &dir)
{
    // The folder's path is replaced wherever it appears, then its percent-encoded file URL form.
    bytes.replace(dir.toUtf8(), "DIR");
    bytes.replace(QUrl::fromLocalFile(dir).toString(QUrl::FullyEncoded).toUtf8(), "DIRURL");
    // Matches one uppercase and two lowercase letters, two digits and four digits, joined by
    // dashes.
    static const QRegularExpression date(QStringLiteral("[A-Z][a-z]{2}-\\d\\d-\\d{4}"));
    // The Latin-1 round trip maps each byte to one character and back, so non-ASCII bytes pass the
    // regex replace unchanged.
    return QString::fromLatin1(bytes).replace(date, QStringLiteral("DATE")).toLatin1();
}

int acceptOptions(QDialog &d)
{
    EXPECT_EQ(d.objectName(), "frmPreviewParams");
    // Accepted only when the cmdAceptar button was found and clicked.
    return ScriptedModalRunner::click(d, "cmdAceptar") ? QDialog::Accepted : QDialog::Rejected;
}

class PrintExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The C locale keeps number formatting in the goldens the same on every host.
        QLocale::setDefault(QLocale::c());
        // Braces, a backslash and a non-ASCII letter in the title exercise the RTF escaping
        // checked in the extended RTF test.
        control.lblCubo->setText(QStringLiteral("Sales {north} \\ Año"));
        platform::grid::FlexGrid *t = control.grdTitulos;
        t->setRows(2);
        t->setTextMatrix(0, 0, "Store");
        t->setTextMatrix(0, 1, "All Stores");
        t->setTextMatrix(1, 0, "Product");
        t->setTextMatrix(1, 1, "Drink");
        platform::grid::FlexGrid *g = control.grdResults;
        g->setRows(3);
        g->setCols(3);
        g->setFixedRows(1);
        g->setFixedCols(1);
        // One header row, then two data rows; "<135>" must be escaped in HTML.
        const char *cells[3][3] = {
            {"", "Sales", "Cost"}, {"1997", "120", "80"}, {"1998", "<135>", "90"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                g->setTextMatrix(r, c, QString::fromLatin1(cells[r][c]));
        // A background colour on the "<135>" cell, so the exports carry a cell colour.
        g->setCell(platform::grid::CellSetting::BackColor, 2, 1, 0x0000FF);
        control.grf2d->resize(400, 300);
        // Only the 2-D chart takes part in the exports.
        control.grf3d->setVisible(false);
        control.previewOptions.PreviewComments = true;
        // The comment holds "&" and "<" for the HTML escaping.
        control.previewOptions.PreviewComment = QStringLiteral("Figures & <notes>");
    }

    // Exports through the options dialog and the file dialog (filter `index`) into the
    // temporary folder; answers the file written.
    QString exportAs(const QString &name, int index)
    {
        const QString path = QDir(dir.path()).filePath(name);
        // The options dialog is answered first; the export file dialog opened after it takes the
        // second step.
        dialogs.then(acceptOptions);
        dialogs.then([&, path, index](QDialog &d) {
            auto *files = qobject_cast<QFileDialog *>(&d);
            EXPECT_TRUE(files);
            if (!files)
                return int(QDialog::Rejected);
            // `index` is 1-based; value() yields an empty filter for an index out of range.
            files->selectNameFilter(files->nameFilters().value(index - 1));
            files->selectFile(path);
            d.accept();
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(control.doAction("EXPORTVIEW"));
        // The export is expected not to leave a target file set on the printer control.
        EXPECT_EQ(control.vpLocal->exportFile(), QString());
        return path;
    }

    void expectGolden(const QString &file, const QString &golden)
    {
        const QByteArray got = comparable(readAll(file), dir.path());
        const QString goldenPath = QStringLiteral(PELMORA_FIXTURES "/print/") + golden;
        // With PELMORA_WRITE_GOLDEN set, the golden is overwritten with the current output before
        // comparing, so the comparison then passes.
        if (qEnvironmentVariableIsSet("PELMORA_WRITE_GOLDEN")) {
            QFile out(goldenPath);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(got);
        }
        EXPECT_EQ(got, readAll(goldenPath)) << golden.toStdString();
    }

    QTemporaryDir dir;
    ScriptedMsgBox boxes;
    ScriptedModalRunner dialogs;
    PelmoraC02 control;
};

} // namespace

TEST_F(PrintExport, GoldenHtmlAndRtfWithEachOptionOffInTurn)
{
    struct Case
    {
        const char *golden;
        int index;
        // A pointer to the one option this case turns off; nullptr leaves all on.
        bool pelmora::PreviewOptions::*off;
    };
    const Case cases[] = {
        {"view.htm", 1, nullptr},
        {"view.rtf", 2, nullptr},
        {"view-bw.htm", 1, &pelmora::PreviewOptions::PreviewChart},
        {"no-header.rtf", 2, &pelmora::PreviewOptions::PreviewHeaderAndFooter},
        {"no-title.htm", 1, &pelmora::PreviewOptions::PreviewTitle},
        {"no-headings.htm", 1, &pelmora::PreviewOptions::PreviewHeadings},
        {"no-data.rtf", 2, &pelmora::PreviewOptions::PreviewData},
        {"no-comment.htm", 1, &pelmora::PreviewOptions::PreviewComments},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.golden);
        pelmora::PreviewOptions &o = control.previewOptions;
        // Back to defaults each round, so an option switched off by an earlier case does not carry
        // over.
        o = pelmora::PreviewOptions();
        o.PreviewComments = true;
        o.PreviewComment = QStringLiteral("Figures & <notes>");
        if (c.off)
            o.*(c.off) = false;
        // Black and white only for the golden named with "bw".
        o.PreviewBW = QByteArray(c.golden).contains("bw");
        // A fresh printer control: headers of an earlier document do not carry over.
        delete control.vpLocal;
        control.vpLocal = new Printer(&control);
        const QString file = exportAs(QString::fromLatin1(c.golden), c.index);
        expectGolden(file, QString::fromLatin1(c.golden));
        // Only the first case, view.htm with every option on, is rendered to a picture.
        if (c.index == 1 && !c.off) {
            // The page as a browser-like reader draws it, kept for a look.
            QTextDocument html;
            html.setHtml(QString::fromUtf8(readAll(file)));
            html.setTextWidth(800);
            // One extra row so the image is never zero high for an empty document.
            QImage page(800, int(html.size().height()) + 1, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            html.drawContents(&painter);
            painter.end();
            QDir().mkpath(QStringLiteral(PELMORA_TEST_PICTURES));
            page.save(QStringLiteral(PELMORA_TEST_PICTURES "/export-html.png"));
        }
        if (c.index == 2) {
            const RtfRead read = readRtf(readAll(file));
            EXPECT_TRUE(read.balanced);
            // Two rows from the two-row titles grid, plus three from the results grid unless data
            // is off.
            EXPECT_EQ(read.rows, (c.off == &pelmora::PreviewOptions::PreviewData ? 0 : 3) + 2);
            // One header and one footer unless that option is off.
            EXPECT_EQ(read.headers,
                      c.off == &pelmora::PreviewOptions::PreviewHeaderAndFooter ? 0 : 2);
        }
        // The picture of an HTML or RTF export stays beside it.
        EXPECT_EQ(QFile::exists(file.left(file.lastIndexOf(u'.')) + ".jpg"),
                  !(c.off == &pelmora::PreviewOptions::PreviewChart));
    }
    // No message box in any of the eight cases.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PrintExport, ExtendedRtfEmbedsThePictureAndKeepsTheClipboard)
{
    QApplication::clipboard()->setText(QStringLiteral("the user's text"));
    // Filter 3: RTF with the picture embedded in the file, not written beside it.
    const QString file = exportAs("view.rtf", 3);
    const QByteArray rtf = readAll(file);
    const RtfRead read = readRtf(rtf);
    EXPECT_TRUE(read.balanced);
    EXPECT_EQ(read.pictures, 1);
    EXPECT_TRUE(rtf.contains("\\jpegblip"));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("view.jpg")));
    EXPECT_EQ(QApplication::clipboard()->text(), "the user's text");
    // Title braces, backslash and non-ASCII letters are escaped in the header, tabs whole.
    EXPECT_TRUE(rtf.contains("Sales \\{north\\} \\\\ A\\u241?o"));
    // A centred tab stop at 5400 twips and a right one at 10800.
    EXPECT_TRUE(rtf.contains("\\tqc\\tx5400\\tqr\\tx10800"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PrintExport, CancelledDialogsSayNothingAndChangeNothing)
{
    // The options dialog: boxes and comment changed, then Cancel.
    dialogs.then([](QDialog &d) {
        auto &form = static_cast<frmPreviewParams &>(d);
        form.chkSeccion[2]->setChecked(false);
        form.txtComentario->setText("changed");
        form.chkSave->setChecked(true);
        // Rejected only when the Cancel click worked; -1 otherwise.
        return ScriptedModalRunner::click(d, "cmdCancelar") ? QDialog::Rejected : -1;
    });
    EXPECT_FALSE(control.doAction("EXPORTVIEW"));
    // The cancelled form's changes do not reach the control's options.
    EXPECT_TRUE(control.previewOptions.PreviewData);
    EXPECT_EQ(control.previewOptions.PreviewComment, "Figures & <notes>");
    // Only the options dialog appeared; no file dialog followed the Cancel.
    EXPECT_EQ(dialogs.shown(), QStringList({"frmPreviewParams"}));
    pelmora::PreviewOptions stored;
    // A sentinel: the test expects readSection to leave it in place when the cancelled form stored
    // nothing, so "none" shows nothing was saved.
    stored.PreviewComment = "none";
    pelmora::defaults::readSection(pelmora::defaults::previewSection(stored));
    EXPECT_EQ(stored.PreviewComment, "none");
    // The export file dialog cancelled.
    dialogs.then(acceptOptions);
    // Second round: the options are accepted and the file dialog is rejected.
    dialogs.then([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_FALSE(control.doAction("EXPORTVIEW"));
    EXPECT_EQ(boxes.count(), 0);
    // Both scripted rounds used all their steps.
    EXPECT_TRUE(dialogs.done());
}

TEST_F(PrintExport, SaveAsDefaultStoresTheOptionsAndOkAloneDoesNot)
{
    // First without saving, then with it, so the stored section is read before and after a save.
    for (const bool save : {false, true}) {
        dialogs.then([save](QDialog &d) {
            auto &form = static_cast<frmPreviewParams &>(d);
            form.chkSeccion[3]->setChecked(false); // Chart
            form.txtComentario->setText(save ? "kept" : "once");
            form.chkSave->setChecked(save);
            return acceptOptions(d);
        });
        // The second dialog's cmdAceptar click; true converts to 1, QDialog::Accepted.
        dialogs.then([](QDialog &d) { return ScriptedModalRunner::click(d, "cmdAceptar"); });
        EXPECT_TRUE(control.doAction("PRINTVIEW"));
        // OK alone still applies the options to this print.
        EXPECT_FALSE(control.previewOptions.PreviewChart);
        pelmora::PreviewOptions stored;
        pelmora::defaults::readSection(pelmora::defaults::previewSection(stored));
        EXPECT_EQ(stored.PreviewComment, save ? "kept" : "") << save;
        // Stored chart stays on until the save round stores it off.
        EXPECT_EQ(stored.PreviewChart, !save) << save;
    }
}

TEST_F(PrintExport, TheRoomRuleAsksAt2000TwipsAndNotAt2001)
{
    struct Case
    {
        int pageHeight;
        int answer; // 0: no question expected
        int pages;
    };
    const Case cases[] = {
        {6521, 0, 1}, {6520, platform::forms::Yes, 2}, {6520, platform::forms::No, 1}};
    const QSize shown = control.grf2d->size();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pageHeight);
        boxes.clear();
        if (c.answer)
            boxes.answer({c.answer});
        Printer printer;
        // The room is the height less 4520 twips (margins of 1 in, the reserve) and less the
        // position, which the empty paragraph before the picture moves down one line.
        const int line = platform::printer::lineHeight(platform::printer::paragraphFont(10));
        // 12240 twips wide; the height gets one paragraph line more to make up for the empty
        // paragraph before the picture.
        printer.setPageSize(12240, c.pageHeight + line);
        printer.startDoc();
        control.previewOptions.PreviewChartInNewPage = false;
        control.previewChart(&printer);
        printer.endDoc();
        EXPECT_EQ(boxes.count(), c.answer ? 1 : 0);
        if (c.answer) {
            // The question shown is the control's message 20.
            EXPECT_EQ(boxes.shown()[0].text, control.message(20));
        }
        EXPECT_EQ(printer.pageCount(), c.pages);
        const auto &blocks = printer.document().blocks;
        // The picture is the document's last block.
        const QRect place = blocks.last().place;
        // Without a new page the picture fits between the position and the bottom margin.
        if (c.pages == 1) {
            // Kept at least 200 twips above the bottom margin.
            EXPECT_LE(place.bottom(), printer.pageHeight() - printer.marginBottom() - 200);
        }
        EXPECT_EQ(control.grf2d->size(), shown); // the chart on the screen keeps its size
    }
}

TEST_F(PrintExport, APrintRendersToPdfPages)
{
    Printer printer;
    // The chart on its own page gives the second page.
    control.previewOptions.PreviewChartInNewPage = true;
    dialogs.then(acceptOptions);
    ASSERT_TRUE(control.loadPreview("preview", &printer));
    EXPECT_EQ(printer.pageCount(), 2);
    const QString pdf = QDir(dir.path()).filePath("print.pdf");
    ASSERT_TRUE(printer.writePdf(pdf));
    const QString prefix = QStringLiteral(PELMORA_TEST_PICTURES "/print-page");
    QDir().mkpath(QStringLiteral(PELMORA_TEST_PICTURES));
    // Needs pdftoppm on the path; QProcess::execute answers its exit code, and pages land as
    // prefix-1.png and prefix-2.png.
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", "40", pdf, prefix}), 0);
    for (const char *page : {"-1.png", "-2.png"}) {
        const QImage image(prefix + page);
        ASSERT_FALSE(image.isNull()) << page;
        // Something was drawn on both pages.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 200;
        EXPECT_GT(dark, 50) << page;
    }
}

TEST(PreviewWindow, ThePrintButtonSpeaksTheWindowsLanguage)
{
    // Language 0 expects the English caption, 1 the Spanish one.
    for (const auto &[language, caption] :
         {std::pair{0, "&Print..."}, std::pair{1, "&Imprimir..."}}) {
        frmPreview form;
        form.vLanguageId = language;
        form.Form_Load();
        // An empty document is started and ended in preview before the print button is looked up.
        form.vp->setPreview(true);
        form.vp->startDoc();
        form.vp->endDoc();
        auto *print = form.vp->findChild<QPushButton *>("printPages");
        ASSERT_TRUE(print) << language;
        EXPECT_EQ(print->text(), caption) << language;
    }
}

// A page with too little room left, and the user's No to a new page: the small picture below
// the grid holds the chart's plot alone, filling it (read from the printed PDF's pixels: the
// plot's colours are there), for the 2-D and the 3-D chart alike.
TEST_F(PrintExport, ASmallPrintedChartShowsItsPlotAlone)
{
    struct Case
    {
        const char *name;
        bool threeD;
    };
    for (const Case c : {Case{"2d", false}, Case{"3d", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.threeD ? control.showChart3d() : control.showChart2d());
        // The chart's series come from the results grid filled in SetUp.
        ASSERT_TRUE(control.refreshChart()); // filled from the grid
        boxes.clear();
        // No to the question of a new page, so the picture is squeezed onto the first page.
        boxes.answer({platform::forms::No});
        Printer printer;
        const int line = platform::printer::lineHeight(platform::printer::paragraphFont(10));
        printer.setPageSize(12240, 5000 + line); // the room rule's least picture, 720 twips high
        printer.startDoc();
        control.previewOptions.PreviewChartInNewPage = false;
        control.previewChart(&printer);
        printer.endDoc();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown()[0].text, control.message(20));
        ASSERT_EQ(printer.pageCount(), 1);
        const QRect place = printer.document().blocks.last().place;
        // 180 * 15 = 2700 twips.
        EXPECT_LT(place.height(), 180 * 15) << "a picture below the plot-alone size";
        const QString pdf = QDir(dir.path()).filePath(QStringLiteral("small-%1.pdf").arg(c.name));
        ASSERT_TRUE(printer.writePdf(pdf));
        const QString prefix = QDir(dir.path()).filePath(QStringLiteral("small-%1").arg(c.name));
        // 1440 twips make an inch, so at 288 dpi a twip is 0.2 pixel: 720 twips give 144 pixels.
        constexpr int Dpi = 288;
        ASSERT_EQ(QProcess::execute(
                      "pdftoppm", {"-png", "-singlefile", "-r", QString::number(Dpi), pdf, prefix}),
                  0);
        const QImage page(prefix + ".png");
        ASSERT_FALSE(page.isNull());
        // Rounded to the nearest pixel, so the picture's rectangle may overrun the page by one.
        const auto pixels = [&](int twips) { return int(std::lround(twips * double(Dpi) / 1440)); };
        const QRect picture(pixels(place.left()), pixels(place.top()), pixels(place.width()),
                            pixels(place.height()));
        QDir().mkpath(QStringLiteral(PELMORA_TEST_PICTURES));
        page.copy(picture).save(
            QStringLiteral(PELMORA_TEST_PICTURES "/print-small-chart-%1.png").arg(c.name));
        // The plot's coloured lines or bars, in each half of the picture: nothing but the plot
        // takes its room (a title above it would leave the upper half grey).
        int coloured[2] = {0, 0};
        // Rows and columns are also clipped to the page, as rounding can put the rectangle past
        // its edge.
        for (int y = picture.top(); y <= picture.bottom() && y < page.height(); ++y) {
            for (int x = picture.left(); x <= picture.right() && x < page.width(); ++x) {
                const QColor p = page.pixelColor(x, y);
                // Greys have equal channels, so a spread above 60 marks a plainly coloured pixel.
                const int spread = std::max({p.red(), p.green(), p.blue()})
                                   - std::min({p.red(), p.green(), p.blue()});
                if (spread > 60)
                    ++coloured[y < picture.center().y() ? 0 : 1];
            }
        }
        EXPECT_GT(coloured[0], 20) << "the upper half shows the plot";
        EXPECT_GT(coloured[1], 20) << "the lower half shows the plot";
        if (!c.threeD) {
            // The 2-D plot's axis runs across most of the picture: no legend beside it.
            int longest = 0;
            for (int y = picture.top(); y <= picture.bottom() && y < page.height(); ++y) {
                int run = 0;
                for (int x = picture.left(); x <= picture.right() && x < page.width(); ++x) {
                    // The run of dark pixels along a row restarts at each light one.
                    run = qGray(page.pixel(x, y)) < 160 ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
            }
            // The longest dark run must pass 60% of the picture's width.
            EXPECT_GT(longest, picture.width() * 6 / 10) << "the plot fills the picture";
        }
    }
}
