// The chart format editor: its texts in both languages, its file commands through scripted file
// dialogs, OK and Cancel, and the colour map button.
#include "Control/charts/ChartEditorTexts.h"
#include "Control/charts/frmGrf2D.h"
#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartFormat.h"
#include "platform/chart/ChartTypes.h"
#include "platform/runtime/Error.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/TabStrip.h"
#include "tests/Control/charts/ChartEditorFixture.h"
#include "tests/Control/charts/ChartTestSupport.h"
#include "tests/support/FixtureWork.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using charts_test::pick;
using testing_support::ScriptedModalRunner;
namespace texts = pelmora::charteditor;
namespace ChartType = platform::chart::ChartType;

namespace {

// Reads the visible caption of a named child control, whether it is a label or a button, so
// caption tables can be checked by object name alone.
QString captionOf(frmGrf2D &form, const char *name)
{
    QWidget *control = form.findChild<QWidget *>(QLatin1String(name));
    if (auto *l = qobject_cast<QLabel *>(control))
        return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(control))
        return b->text();
    // A missing control, or one of another type, yields a marker naming it, so the equality check
    // fails with the name in its message instead of dereferencing null.
    return QStringLiteral("<no control %1>").arg(QLatin1String(name));
}

// Collects a combo box's entries in order; an empty combo gives an empty list.
QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Collects the caption of each tab from 0 to tabCount() - 1; tests join them with '|' to compare
// against the texts' single strings.
QStringList tabCaptions(const platform::widgets::TabStrip &tabs)
{
    QStringList captions;
    for (int t = 0; t < tabs.tabCount(); ++t)
        captions << tabs.tabCaption(t);
    return captions;
}

// Returns up to `bytes` leading bytes of a file, or an empty array when it cannot be opened, so a
// missing file compares unequal instead of stopping the test.
QByteArray head(const QString &path, int bytes)
{
    const testing_support::FixtureWork fixture;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// Each test gets a fresh temporary folder holding a chart format file written by SetUp, and a
// scripted message box whose count and texts the tests check.
class ChartEditor : public ::testing::Test
{
protected:
    // Writes a known chart to load: group 1 sized 3 by 4 (three series, as the load test counts),
    // the Area type and the header "Sales".
    void SetUp() override
    {
        archivo = path(QStringLiteral("edit.oc2"));
        platform::chart::Chart2D chart;
        chart.chartGroups().item(1).data().setSize(3, 4);
        chart.chartGroups().item(1).setChartType(ChartType::Area);
        chart.header().setText(QStringLiteral("Sales"));
        // ASSERT ends the test here if the format cannot be written, since every later load
        // depends on this file.
        ASSERT_TRUE(chart.saveFormat(archivo));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // A dialog loaded on the test's file.
    std::unique_ptr<frmGrf2D> loaded(int language)
    {
        return charts_test::loadedEditor(archivo, language);
    }

    // QTemporaryDir removes the folder with the fixture, so the files each test writes do not
    // outlive it.
    QTemporaryDir dir;
    // Path the editor is loaded on; a test may repoint it before calling loaded(), as the
    // missing-file test does.
    QString archivo;
    testing_support::ScriptedMsgBox boxes;
};

} // namespace

TEST_F(ChartEditor, LoadsTheFileIntoThePreview)
{
    auto form = loaded(0);
    // Loading must make exactly these action calls on the preview, in this order; an added,
    // dropped or reordered call fails the test.
    EXPECT_EQ(form->grf2d->actionCalls(), QList<qint32>({62, 82, 83, 401, 402, 14}));
    EXPECT_EQ(form->grf2d->header().text(), "Sales");
    EXPECT_EQ(form->cmbGraficaTipo(0)->currentIndex(), 4); // Area
    EXPECT_EQ(form->lstSeries(0)->count(), 3);
    EXPECT_EQ(form->tabs->tabCount(), 10);
    EXPECT_EQ(form->mapaDef[0].blue, 255);
    EXPECT_EQ(form->mapaBN[1].red, 15);
}

TEST_F(ChartEditor, ThePreviewKeepsItsLookWhenTheFileCannotBeRead)
{
    // Nothing was written at this path: the preview's model must equal a freshly built chart's,
    // and no box may be shown.
    archivo = path(QStringLiteral("missing.oc2"));
    auto form = loaded(0);
    EXPECT_EQ(form->grf2d->model(), platform::chart::Chart2D().model());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ChartEditor, EnglishPutsEnglishCaptionsOverTheSpanishOnes)
{
    // Language 0 takes the English captions; the next test shows every other value keeps Spanish.
    auto form = loaded(0);
    EXPECT_EQ(form->windowTitle(), "Format 2D Chart");
    // Each caption in the table is checked by control name, with the name streamed into the
    // failure message to show which one differs.
    for (const texts::Caption &caption : texts::captions())
        EXPECT_EQ(captionOf(*form, caption.control), QString::fromUtf16(caption.english))
            << caption.control;
    EXPECT_EQ(captionOf(*form, "Label43"), "Ailgnment and font");
    EXPECT_EQ(captionOf(*form, "Label46"), "Alignment and font");
    // Members of control arrays are found by the name "name(index)", as in chkEjeY(3).
    EXPECT_EQ(captionOf(*form, "chkEjeY(3)"), "Reversed");
    EXPECT_EQ(captionOf(*form, "chkColor(0)"), "Color");
    EXPECT_EQ(tabCaptions(*form->tabs).join(u'|'), texts::tabsEnglish);
    EXPECT_EQ(itemsOf(form->cmb3D(0)), QStringList({"Color", "Shadow", "None"}));
    // Every combo named in the lists table must exist; ASSERT ends the test before itemsOf would
    // dereference null.
    for (const texts::ListItems &list : texts::lists()) {
        auto *combo = form->findChild<QComboBox *>(list.control);
        ASSERT_NE(combo, nullptr) << list.control.toStdString();
        EXPECT_EQ(itemsOf(combo), list.english) << list.control.toStdString();
    }
}

TEST_F(ChartEditor, AnyOtherLanguageKeepsSpanishCaptionsAndRefillsTheLists)
{
    // 1, 7 and -1 stand for any non-zero language, a negative one included, each applied to a form
    // built without loading a file.
    for (const int language : {1, 7, -1}) {
        frmGrf2D form;
        form.setLanguage(language);
        EXPECT_EQ(form.windowTitle(), "Formato gráfica 2D");
        for (const texts::Caption &caption : texts::captions())
            EXPECT_EQ(captionOf(form, caption.control), QString::fromUtf16(caption.spanish))
                << caption.control;
        EXPECT_EQ(tabCaptions(*form.tabs).join(u'|'), texts::tabsSpanish);
        EXPECT_EQ(itemsOf(form.cmb3D(0)), QStringList({"Color", "Sombra", "Ninguno"}));
        for (const texts::ListItems &list : texts::lists()) {
            auto *combo = form.findChild<QComboBox *>(list.control);
            ASSERT_NE(combo, nullptr) << list.control.toStdString();
            EXPECT_EQ(itemsOf(combo), list.spanish) << list.control.toStdString();
            // Refilling leaves no entry selected, and each Spanish list has as many entries as its
            // English one, so an index means the same item in both languages.
            EXPECT_EQ(combo->currentIndex(), -1) << list.control.toStdString();
            EXPECT_EQ(combo->count(), list.english.size()) << list.control.toStdString();
        }
        EXPECT_EQ(form.cmbFormato(0)->itemText(0), "Estandard");
        EXPECT_EQ(form.cmbPatron(2)->itemText(5), "Esttella");
        EXPECT_EQ(form.cmbPatron(2)->itemText(12), "Tache");
        EXPECT_EQ(form.cmbLinea(0)->itemText(6), "Raya y puntos");
        EXPECT_EQ(form.cmbPatron(1)->itemText(6), "Rayas y puntos");
    }
}

TEST_F(ChartEditor, EveryTabHoldsTheControlsOfItsElements)
{
    // A default-built form: only the widget tree is checked, not a loaded chart.
    frmGrf2D form;
    // Element index by tab, for the arrays the tabs share.
    EXPECT_EQ(form.chkIsShowing.indexes(), QList<int>({1, 2, 3, 4, 5}));
    EXPECT_EQ(form.cmbBorde.indexes(), QList<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(form.cmdColorFrente.indexes(),
              QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(form.cmdColorFondo.indexes(), QList<int>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(form.txtLinea.indexes(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(form.chkColor.indexes(), QList<int>({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(form.cmdArchivo.indexes(), QList<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(form.txt3D.indexes(), QList<int>({0, 1, 2}));
    // Pairs one control from each array with the tab page that must contain it; isAncestorOf also
    // accepts controls nested deeper inside the page.
    const struct
    {
        QWidget *control;
        int tab;
    } places[] = {
        {form.cmbGraficaTipo(0), 0}, {form.cmbBorde(0), 0},      {form.cmdAbrir, 0},
        {form.txtTexto(1), 1},       {form.cmbAlineacion(2), 2}, {form.cmbPosicion(0), 3},
        {form.txtRotacion(0), 4},    {form.chkEjeY(3), 4},       {form.cmbRotacion(0), 5},
        {form.txtValor(1), 5},       {form.cmdMapa(0), 6},       {form.cmdColorFrente(13), 6},
        {form.lstSeries(0), 7},      {form.cmbPatron(2), 7},     {form.chkMarco(0), 8},
        {form.cmbBorde(4), 8},       {form.txt3D(2), 8},
    };
    for (const auto &place : places)
        EXPECT_TRUE(form.tabs->page(place.tab)->isAncestorOf(place.control))
            << place.control->objectName().toStdString();
    // An index the array lacks throws platform::Error; cmbBorde ends at 4.
    EXPECT_THROW(form.cmbBorde(5), platform::Error);
}

TEST_F(ChartEditor, SaveThenOpenRoundTripsTheChart)
{
    auto form = loaded(0);
    form->grf2d->header().setText(QStringLiteral("Saved"));
    const platform::chart::Chart2DModel saved = form->grf2d->model();
    const QString file = path(QStringLiteral("copy.oc2"));
    QString saveTitle, openTitle;
    QStringList saveFilters;
    // Each then() queues the answer to the next modal dialog; pick answers with the given file and
    // fills the title and filter strings passed by pointer, and a null pointer skips one.
    ScriptedModalRunner dialogs;
    dialogs.then(pick(&saveTitle, &saveFilters, file));
    form->cmdGuardar_Click();
    ASSERT_TRUE(QFile::exists(file));

    // Changing the preview after the save makes the open observable: only reading the file back
    // can restore the saved model.
    form->grf2d->header().setText(QStringLiteral("Changed"));
    form->grf2d->chartGroups().item(1).setChartType(ChartType::Pie);
    dialogs.then(pick(&openTitle, nullptr, file));
    form->cmdAbrir_Click();
    EXPECT_EQ(form->grf2d->model(), saved);
    EXPECT_EQ(form->cmbGraficaTipo(0)->currentIndex(), 4); // the controls read it again
    EXPECT_EQ(saveTitle, "Guardar formato");
    EXPECT_EQ(openTitle, "Abrir formato");
    EXPECT_EQ(saveFilters, QStringList({"Archivo OC2 (*.oc2)"}));
    EXPECT_EQ(form->vArchivo, archivo); // OK still writes the caller's file
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

// Saving, exporting or opening where the file is a pipe: each says so, with the file and the
// cause, and the chart stays.
TEST_F(ChartEditor, AFileThatCannotBeWrittenOrReadIsTold)
{
    auto form = loaded(0);
    const platform::chart::Chart2DModel before = form->grf2d->model();
    const QString format = path(QStringLiteral("pipe.oc2"));
    const QString picture = path(QStringLiteral("pipe.jpg"));
    // Named pipes exist at both paths but are not regular files, so every write and read below
    // fails.
    for (const QString &pipe : {format, picture})
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ScriptedModalRunner dialogs;
    dialogs.then(pick(nullptr, nullptr, format));
    form->cmdGuardar_Click();
    dialogs.then(pick(nullptr, nullptr, picture));
    form->cmdExportar_Click();
    dialogs.then(pick(nullptr, nullptr, format));
    form->cmdAbrir_Click();
    // Three boxes in the order of the commands; the two write messages put the cause on a second
    // line after "\r\n".
    EXPECT_EQ(
        boxes.texts(),
        QStringList({"The chart format could not be written to " + format
                         + "\r\nCannot write the file " + format
                         + ": it is a pipe, not a regular file.",
                     "The picture could not be written to " + picture + "\r\nCannot write the file "
                         + picture + ": it is a pipe, not a regular file.",
                     "The file " + format
                         + " is a pipe, not a regular file; only a regular file is read."}));
    // None of the failed commands changed the preview.
    EXPECT_EQ(form->grf2d->model(), before);
    EXPECT_TRUE(dialogs.done());
}

TEST_F(ChartEditor, CancelInTheFileDialogsChangesNothing)
{
    auto form = loaded(1);
    // Choosing type index 1 and firing its click handler applies it to the preview, so `before`
    // differs from the file on disk and any open that read the file would show.
    form->cmbGraficaTipo(0)->setCurrentIndex(1);
    form->cmbGraficaTipo_Click(0);
    const platform::chart::Chart2DModel before = form->grf2d->model();
    ScriptedModalRunner dialogs;
    dialogs.then(pick(nullptr, nullptr, QString()));
    form->cmdAbrir_Click();
    EXPECT_EQ(form->grf2d->model(), before);
    EXPECT_EQ(form->cmbGraficaTipo(0)->currentIndex(), 1);

    // Save and export run through member pointers with the same answer; an empty file name cancels
    // the dialog.
    for (auto command : {&frmGrf2D::cmdGuardar_Click, &frmGrf2D::cmdExportar_Click}) {
        dialogs.then(pick(nullptr, nullptr, QString()));
        (form.get()->*command)();
    }
    // Only SetUp's file remains in the folder: neither cancelled command wrote anything.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"edit.oc2"}));
    EXPECT_EQ(form->grf2d->model(), before);
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(boxes.count(), 0);
}

// A name given without an extension gets the chosen filter's, as the save dialog adds it.
TEST_F(ChartEditor, EachExportFilterWritesItsFormatUnderTheNameGiven)
{
    // A case loads a form in `language`, picks one of the four offered filters by number and types
    // `given`; `file` is where the picture must land and `magic` its expected leading bytes.
    struct Case
    {
        int language;
        int filter;
        const char *given;
        const char *file;
        QByteArray magic;
    };
    // "picture-jpg" ends in "-jpg", not ".jpg", so it still counts as a name without an extension
    // and gets ".jpg" from filter 1.
    const Case cases[] = {
        {0, 1, "picture-jpg", "picture-jpg.jpg", QByteArray("\xFF\xD8", 2)},
        {0, 2, "picture", "picture.png", QByteArray("\x89PNG", 4)},
        {1, 3, "picture.bmp", "picture.bmp", QByteArray("BM")},
        {1, 4, "picture.wmf", "picture.wmf", QByteArray("\xD7\xCD\xC6\x9A", 4)},
    };
    for (const Case &c : cases) {
        auto form = loaded(c.language);
        QString title;
        QStringList filters;
        ScriptedModalRunner dialogs;
        const QString file = path(QLatin1String(c.file));
        dialogs.then(pick(&title, &filters, path(QLatin1String(c.given)), c.filter));
        form->cmdExportar_Click();
        // Only magic.size() bytes are read, so a missing or short file gives an unequal array.
        EXPECT_EQ(head(file, int(c.magic.size())), c.magic) << c.file;
        ASSERT_EQ(filters.size(), 4);
        // Only language 1 gives Spanish export texts.
        if (c.language == 1) {
            EXPECT_EQ(title, "Exporta imagen");
            EXPECT_EQ(filters[3], "Archivo windows metafile (*.wmf)");
        } else {
            EXPECT_EQ(title, "Image Export");
            EXPECT_EQ(filters[3], "Windows metafile file (*.wmf)"); // no stray quote
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ChartEditor, ExportFollowsTheLanguageWhileTheOtherDialogsStaySpanish)
{
    // Language 2 shows that every language but 1 exports in English, like 0.
    for (const int language : {0, 1, 2}) {
        auto form = loaded(language);
        QString exportTitle, openTitle, mapTitle;
        ScriptedModalRunner dialogs;
        // Three empty answers cancel export, open and the map dialog in turn, after recording each
        // dialog's title.
        dialogs.then(pick(&exportTitle, nullptr, QString()));
        dialogs.then(pick(&openTitle, nullptr, QString()));
        dialogs.then(pick(&mapTitle, nullptr, QString()));
        form->cmdExportar_Click();
        form->cmdAbrir_Click();
        form->cmdMapa_Click(0);
        EXPECT_EQ(exportTitle, language == 1 ? "Exporta imagen" : "Image Export") << language;
        EXPECT_EQ(openTitle, "Abrir formato");
        EXPECT_EQ(mapTitle, "Mapa de colores");
    }
}

TEST_F(ChartEditor, TheMapButtonColoursTheSeriesFromTheChosenFile)
{
    // Each line holds three numbers read as red, green and blue; the colour value is red + 256 *
    // green + 65536 * blue, so "255 0 0" gives 255 and "0 0 255" gives 255 * 65536 = 16711680.
    const QString map = path(QStringLiteral("two.map"));
    {
        const testing_support::FixtureWork fixture;
        QFile file(map);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("255 0 0\n0 0 255\n");
    }
    auto form = loaded(0);
    QStringList filters;
    ScriptedModalRunner dialogs;
    dialogs.then(pick(nullptr, &filters, map));
    form->cmdMapa_Click(0);
    EXPECT_EQ(form->lblMapa(0)->text(), map);
    // Background colour of series s's fill in group 1.
    auto back = [&form](int s) {
        return form->grf2d->chartGroups().item(1).styles().at(s).fill().interior().background();
    };
    // Lines apply to series in turn and wrap round: with 2 lines, series 3 takes line (3 - 1) mod
    // 2 + 1 = 1, hence 255 again.
    EXPECT_EQ(back(1), 255);
    EXPECT_EQ(back(2), 255 * 65536);
    EXPECT_EQ(back(3), 255);
    EXPECT_EQ(filters, QStringList({"Mapa de colores (*.map)", "Todos los archivos (*.*)"}));
    // The dialog's filter string is built from name|pattern pairs, so it ends with the pattern
    // "*.*", while nameFilters recovers the display names.
    EXPECT_EQ(platform::widgets::CommonDialog::nameFilters(form->dlg->filter()).last(),
              "Todos los archivos (*.*)");
    EXPECT_TRUE(form->dlg->filter().endsWith("|*.*"));

    // Cancel keeps the name and applies the same map again.
    form->grf2d->chartGroups().item(1).styles().item(1).fill().interior().setBackground(7);
    dialogs.then(pick(nullptr, nullptr, QString()));
    form->cmdMapa_Click(0);
    EXPECT_EQ(form->lblMapa(0)->text(), map);
    EXPECT_EQ(back(1), 255);
}

TEST_F(ChartEditor, OkWritesThePreviewAndCancelLeavesTheFile)
{
    // Up to 1 << 20 = 1048576 bytes are read, standing for the whole file in the before and after
    // comparison.
    const QByteArray original = head(archivo, 1 << 20);
    auto cancelled = loaded(0);
    cancelled->grf2d->header().setText(QStringLiteral("Not kept"));
    // Cancel leaves vOK false and the file byte for byte as SetUp wrote it, despite the changed
    // header.
    cancelled->cmdCancel_Click();
    EXPECT_FALSE(cancelled->vOK);
    EXPECT_EQ(head(archivo, 1 << 20), original);

    auto accepted = loaded(0);
    accepted->grf2d->header().setText(QStringLiteral("Kept"));
    // OK writes the preview to vArchivo; reading the file into a fresh chart proves the new header
    // reached it.
    accepted->cmdOK_Click();
    EXPECT_TRUE(accepted->vOK);
    platform::chart::Chart2D reread;
    ASSERT_TRUE(reread.loadFormat(archivo));
    EXPECT_EQ(reread.header().text(), "Kept");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ChartEditor, CopyPutsThePreviewOnTheClipboard)
{
    auto form = loaded(0);
    // Clearing first means a non-null image can only come from the copy command.
    QGuiApplication::clipboard()->clear();
    form->cmdCopiar_Click();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_FALSE(copied.isNull());
    // The copied image has the same size as the preview's picture.
    EXPECT_EQ(copied.size(), form->grf2d->picture().size());
}

TEST_F(ChartEditor, OkSaysWhenTheFileCannotBeWrittenAndStaysOpen)
{
    auto form = loaded(0);
    // A folder that does not exist makes the write fail.
    form->vArchivo = path(QStringLiteral("no-such-folder/edit.oc2"));
    form->cmdOK_Click();
    // A failed write leaves vOK false and shows one box ending with the path and the system's
    // cause.
    EXPECT_FALSE(form->vOK);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(
        boxes.texts().first().endsWith("no-such-folder/edit.oc2: No such file or directory."))
        << boxes.texts().first().toStdString();
}
