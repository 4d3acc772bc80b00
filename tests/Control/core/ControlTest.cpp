/*
 * Tests PelmoraC02 apart from real connections: what construction fills in (message tables, panel
 * panes, toolbar buttons and pictures), how commands run through doAction and the toolbar, when
 * the show start-up runs, how mouse input raises Click and DblClick, how download completion is
 * stored, and how the save dialog answers. Commands are swapped for recorders bound in
 * actionTable, so a test sees which keywords ran and in what order. Message boxes and modal
 * dialogs are captured by ScriptedMsgBox and ScriptedModalRunner instead of shown. The start-up
 * that a show raises is posted as a meta call, so tests flush it with sendPostedEvents before
 * checking.
 */
#include "Control/core/PelmoraC02.h"
#include "Control/core/ToolbarButtons.h"
#include "platform/automation/Download.h"
#include "platform/runtime/Error.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/ElasticPanel.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/Toolbar.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/ShownDialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <functional>
#include <new>
#include <stdexcept>

using pelmora::ActionKeyword;
using platform::widgets::ButtonStyle;
using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;

namespace {

// Binds a command of the control to a recorder that notes its keyword and answers `answer`.
void record(PelmoraC02 &control, QStringList &ran, ActionKeyword keyword, bool answer)
{
    // The recorder captures `ran` by reference, so the list must outlive every run of the binding.
    // It logs the keyword's text, which is upper case (for example "READREGISTRY").
    control.actionTable.bind(keyword, [&ran, keyword, answer] {
        ran << pelmora::actionKeywordText(keyword);
        return answer;
    });
}

// Counts the visible toolbar buttons, numbered 1 to buttonCount.
QList<int> visibleItems(const PelmoraC02 &control)
{
    QList<int> visible;
    for (int i = 1; i <= control.tbToolBar->buttonCount(); ++i) {
        if (control.tbToolBar->button(i)->isVisible())
            visible << i;
    }
    return visible;
}

void sendMouse(QWidget &widget, QEvent::Type type, QPoint at,
               Qt::MouseButton button = Qt::LeftButton)
{
    // The button state is empty on a release and holds the button otherwise. The global position
    // is mapped from the widget, so a point outside it (such as x 400 on a 300-wide control) is
    // still sent to it.
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    // sendEvent delivers at once, so the test sees the raised signals as soon as the call returns.
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(ControlCreation, FillsTheTablesAndBuildsItsChildren)
{
    ScriptedMsgBox boxes;
    PelmoraC02 control;
    EXPECT_EQ(control.objectName(), "PelmoraC02");
    EXPECT_EQ(control.controlFlags.logging, 0);
    EXPECT_FALSE(control.connState.interactiveRequested);
    // Index 0 of each table is the cube-opening error that the start-up shows. Spanish index 18 is
    // the export caption.
    EXPECT_EQ(control.messageTables.msgEnglish[0], "Parameter error: Can't open chosen cube.");
    EXPECT_EQ(control.messageTables.msgSpanish[18], "Exportar vista");
    EXPECT_EQ(control.lblCubo->text(), "Cubo");

    // The panel stacks title, titles grid, data grid and chart area, in that order.
    platform::widgets::ElasticPanel &el1 = *control.el1;
    ASSERT_EQ(el1.paneCount(), 4);
    EXPECT_EQ(el1.paneWidget(PelmoraC02::TitlePane), control.lblCubo);
    EXPECT_EQ(el1.paneWidget(PelmoraC02::HeadingsPane), control.grdTitulos);
    EXPECT_EQ(el1.paneWidget(PelmoraC02::MatrixPane), control.grdResults);
    EXPECT_EQ(el1.paneWidget(PelmoraC02::ChartPane), control.chartArea);
    // Pane 0, the title, takes its natural size and pane 1 a fixed positive size. Panes 2 and 3
    // are elastic and take the height left over.
    const int size = platform::widgets::ElasticPanel::PaneSizeValue;
    EXPECT_EQ(el1.paneValue(size, 0), platform::widgets::ElasticPanel::NaturalSize);
    EXPECT_GT(el1.paneValue(size, 1), 0);
    EXPECT_EQ(el1.paneValue(size, 2), platform::widgets::ElasticPanel::ElasticSize);
    EXPECT_EQ(el1.paneValue(size, 3), platform::widgets::ElasticPanel::ElasticSize);

    // The panel follows the control's size.
    control.resize(500, 400);
    control.show();
    const int before = control.grdResults->height();
    control.resize(500, 600);
    // Activating the layout applies the new size now, so the heights compared are the laid-out
    // ones.
    control.layout()->activate();
    EXPECT_GT(control.grdResults->height(), before);
    EXPECT_EQ(control.el1->width(), 500);
    EXPECT_EQ(boxes.count(), 0);
}

TEST(ControlToolbar, IsBuiltWithItsKeysTooltipsAndPictures)
{
    const struct
    {
        int index;
        QString key;
        QString toolTip;
    } buttons[] = {
        {1, "openOlap", "Abrir conexión a un cubo cubo"},
        {2, "saveView", "Guarda la vista actual"},
        {4, "printView", "Imprimir"},
        {5, "exportView", "Exportar"},
        {6, "copyView", "Copiar"},
        {8, "directMDX", "Pantalla de SQL directo"},
        {9, "showElements", "Muestra o esconde elementos de la forma"},
        {10, "showChart2d", "Muestra gráfica 2d"},
        {11, "showChart3d", "Muestra gráfica 2d"},
        {13, "doSwapXY", "Rota el cubo en su eje"},
        {14, "showLayout", "Cambia el layout del cubo"},
        {15, "dimensionOptions", "Cambia opciones de dimensiones"},
        {17, "doFormat", "Formato del cubo"},
        {19, "aboutBox", "Muestra la ventana Acerca de.."},
    };
    PelmoraC02 control;
    // Nineteen buttons, of which 14 are real ones sharing ImageList1's 14 pictures.
    ASSERT_EQ(control.tbToolBar->buttonCount(), 19);
    EXPECT_EQ(control.tbToolBar->imageList(), control.ImageList1);
    ASSERT_EQ(control.ImageList1->count(), 14);
    QList<int> separators;
    for (int i = 1; i <= 19; ++i) {
        if (control.tbToolBar->button(i)->style() == ButtonStyle::Separator)
            separators << i;
    }
    EXPECT_EQ(separators, QList<int>({3, 7, 12, 16, 18}));
    // Pictures are numbered 1 to 14 across the real buttons in toolbar order, with separators
    // skipped. The counter therefore advances once per table row.
    int image = 0;
    for (const auto &b : buttons) {
        const platform::widgets::ToolbarButton *button = control.tbToolBar->button(b.index);
        SCOPED_TRACE(b.key.toStdString());
        EXPECT_EQ(button->key(), b.key);
        EXPECT_EQ(button->toolTipText(), b.toolTip);
        EXPECT_EQ(button->image(), ++image);
        // Every button shows a picture: the theme's, or the drawn one.
        EXPECT_FALSE(button->action()->icon().pixmap(16, 16).isNull());
    }
    EXPECT_EQ(visibleItems(control).size(), 19);
}

TEST(ControlToolbar, DrawsItsOwnPicturesWhereTheThemeHasNone)
{
    QList<QImage> pictures;
    // Picture indices run from 1 to toolbarImageCount. At 32×32, each needs more than 50 pixels
    // that are not fully transparent and must differ from every picture before it. Indices 0 and
    // count + 1 give a null icon.
    for (int image = 1; image <= pelmora::toolbarImageCount; ++image) {
        const QImage picture = pelmora::drawnToolbarImage(image).pixmap(32, 32).toImage();
        ASSERT_FALSE(picture.isNull()) << image;
        int opaque = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                opaque += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(opaque, 50) << image; // a picture, not a blank
        EXPECT_FALSE(pictures.contains(picture)) << image << " looks like another one";
        pictures << picture;
    }
    EXPECT_TRUE(pelmora::drawnToolbarImage(0).isNull());
    EXPECT_TRUE(pelmora::drawnToolbarImage(pelmora::toolbarImageCount + 1).isNull());
}

TEST(ControlToolbar, ShowsAndHidesTheCubeAndLayoutGroups)
{
    PelmoraC02 control;
    // With the cube group hidden, only buttons 1 (openOlap) and 19 (aboutBox) remain.
    control.showCubeButtons(false);
    EXPECT_EQ(visibleItems(control), QList<int>({1, 19}));
    control.showCubeButtons(true);
    EXPECT_EQ(visibleItems(control).size(), 19);

    // Hiding the layout group removes 13, 14, 15 and 17, while separators 12, 16 and 18 stay. The
    // second call below shows separators follow the cube group only.
    control.showLayoutButtons(false);
    EXPECT_EQ(visibleItems(control),
              QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 18, 19}));
    control.showCubeButtons(false);
    control.showLayoutButtons(true); // the layout group alone, separators stay hidden
    EXPECT_EQ(visibleItems(control), QList<int>({1, 13, 14, 15, 17, 19}));
}

TEST(ControlToolbar, AButtonRunsItsCommandThenRaisesClick)
{
    ScriptedMsgBox boxes;
    PelmoraC02 control;
    QStringList ran;
    record(control, ran, ActionKeyword::ReadRegistry, true);
    record(control, ran, ActionKeyword::ShowLayout, true);
    record(control, ran, ActionKeyword::AboutBox, false);
    QObject::connect(&control, &PelmoraC02::Click, [&] { ran << "Click"; });
    QObject::connect(&control, &PelmoraC02::DblClick, [&] { ran << "DblClick"; });

    // Button 14 is showLayout. As the control's first command, it is preceded by READREGISTRY, the
    // settings read, and Click comes after the command.
    control.tbToolBar->button(14)->action()->trigger();
    EXPECT_EQ(ran, QStringList({"READREGISTRY", "SHOWLAYOUT", "Click"}));
    ran.clear();
    // The settings are read only before the first command, so READREGISTRY does not run again.
    control.tbToolBar->button(19)->action()->trigger(); // the result is not looked at
    EXPECT_EQ(ran, QStringList({"ABOUTBOX", "Click"}));

    // A failing command is reported by doAction; the click is still raised.
    ran.clear();
    // Rebinding a keyword replaces its command. The throw is caught and reported inside doAction,
    // so the trigger still goes on to raise Click.
    control.actionTable.bind(ActionKeyword::DoFormat,
                             []() -> bool { throw platform::Error("Overflow"); });
    control.tbToolBar->button(17)->action()->trigger();
    EXPECT_EQ(ran, QStringList({"Click"}));
    EXPECT_EQ(boxes.texts(), QStringList({"doAction: Overflow"}));
}

// Whatever a command throws (an allocation that failed among them) is that command's error:
// one box, False, and the control runs the next command as before.
TEST(ControlCommands, AnyExceptionOfACommandIsItsError)
{
    const struct
    {
        const char *name;
        std::function<bool()> command;
        const char *box;
    } cases[] = {
        {"platform error", []() -> bool { throw platform::Error("Overflow"); },
         "doAction: Overflow"},
        {"allocation", []() -> bool { throw std::bad_alloc(); }, "doAction: Out of memory"},
        {"standard exception", []() -> bool { throw std::length_error("vector too long"); },
         "doAction: vector too long"},
        {"anything else", []() -> bool { throw 42; }, "doAction: Unknown error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMsgBox boxes;
        PelmoraC02 control;
        QStringList ran;
        record(control, ran, ActionKeyword::ReadRegistry, true);
        record(control, ran, ActionKeyword::ShowLayout, true);
        control.actionTable.bind(ActionKeyword::DoFormat, c.command);
        EXPECT_FALSE(control.doAction("doFormat"));
        EXPECT_EQ(boxes.texts(), QStringList({c.box}));
        EXPECT_TRUE(control.doAction("showLayout"));
        // READREGISTRY ran before the failing doFormat, which was the first command, and not again
        // before showLayout. The failure left the control able to run the next command.
        EXPECT_EQ(ran, QStringList({"READREGISTRY", "SHOWLAYOUT"}));
    }
}

// The show handler with the connection recorded instead of made.
class ControlShowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both recorders answer false: the settings read fails silently, and the failed connection
        // makes start-up show message 0.
        record(control, ran, ActionKeyword::ReadRegistry, false);
        record(control, ran, ActionKeyword::ConectaCuboNI, false);
    }

    bool connectionTried() const { return ran.contains("CONECTACUBONI"); }

    ScriptedMsgBox boxes;
    PelmoraC02 control;
    QStringList ran;
};

TEST_F(ControlShowTest, ConnectsOnlyWhenTheOpenParametersNameASource)
{
    const struct
    {
        const char *name;
        pelmora::OpenParams params;
        bool connects;
    } cases[] = {
        {"nothing", {}, false},
        {"server and cube without database", {"olap1", "", "Sales", "", "", "", ""}, false},
        {"server and database without cube", {"olap1", "FoodMart", "", "", "", "", ""}, false},
        {"database and cube only", {"", "FoodMart", "Sales", "", "", "", ""}, false},
        {"a statement only", {"", "", "", "", "", "", "SELECT"}, false},
        {"server, database and cube", {"olap1", "FoodMart", "Sales", "", "", "", ""}, true},
        {"cube file", {"", "", "", "/c/sales.cub", "", "", ""}, true},
        {"web address", {"", "", "", "", "http://h/s.cub", "", ""}, true},
        {"view file", {"", "", "", "", "", "/v/a.vcg", ""}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        boxes.clear();
        control.openParams = c.params;
        // The free function and the start-up agree. A connection is wanted for a cube file, a web
        // address, a view file, or a server with both database and cube; a statement alone is not
        // enough.
        EXPECT_EQ(pelmora::connectionWanted(c.params), c.connects);
        // Called directly, the handler runs at once; only show() posts it.
        control.UserControl_Show();
        EXPECT_EQ(connectionTried(), c.connects);
        // The recorded connection fails: message 0, OK only.
        EXPECT_EQ(boxes.texts(), c.connects ? QStringList{"Parameter error: Can't open chosen "
                                                          "cube."}
                                            : QStringList());
    }
}

TEST_F(ControlShowTest, RunsOnEveryShowAndReadsSettingsFirst)
{
    control.openParams.OpenFile = "/c/sales.cub";
    control.language.LanguageID = pelmora::Spanish;
    control.show();
    // show() posts the start-up, so it runs only once the posted meta calls are flushed.
    QCoreApplication::sendPostedEvents(&control, QEvent::MetaCall);
    EXPECT_EQ(ran, QStringList({"READREGISTRY", "CONECTACUBONI"}));
    control.hide();
    control.show();
    QCoreApplication::sendPostedEvents(&control, QEvent::MetaCall);
    // The settings are read once per control. The connection is tried again after every hide and
    // show, and each failure shows message 0 in Spanish.
    EXPECT_EQ(ran, QStringList({"READREGISTRY", "CONECTACUBONI", "CONECTACUBONI"}));
    EXPECT_EQ(boxes.texts(),
              QStringList(2, "Error en parametros: No se puede abrir el cubo deseado."));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].buttons, platform::forms::OkOnly);
}

// Inside a window: the window hidden and shown again with the control (as a view window is
// when it is minimised, arranged or maximised) keeps the view; the control itself hidden by
// its container and shown again starts up again, also when its window was hidden meanwhile.
TEST(ControlShowInWindow, OnlyTheFirstShowAndAShowAfterTheContainerHidItStartUp)
{
    ScriptedMsgBox boxes;
    QWidget window;
    auto *control = new PelmoraC02(&window);
    QStringList ran;
    record(*control, ran, ActionKeyword::ReadRegistry, false);
    record(*control, ran, ActionKeyword::ConectaCuboNI, false);
    control->openParams.OpenFile = "/c/sales.cub";
    // The start-up waits for the show that raised it to return, then runs from the event loop.
    const auto settle = [control] {
        QCoreApplication::sendPostedEvents(control, QEvent::MetaCall);
    };
    window.show();
    // The start-up waits for the event loop, so nothing has run directly after show().
    EXPECT_EQ(ran, QStringList());
    settle();
    EXPECT_EQ(ran, QStringList({"READREGISTRY", "CONECTACUBONI"}));
    // Hiding, showing, maximising and restoring the window do not run the start-up again.
    window.hide();
    window.show();
    window.showMaximized();
    window.showNormal();
    settle();
    EXPECT_EQ(ran.count("CONECTACUBONI"), 1);

    // The control hidden and shown by itself starts up again.
    control->hide();
    control->show();
    settle();
    EXPECT_EQ(ran.count("CONECTACUBONI"), 2);
    // The control was hidden before its window, so showing both starts up again.
    control->hide();
    window.hide();
    control->show();
    window.show();
    settle();
    EXPECT_EQ(ran.count("CONECTACUBONI"), 3);
    // Only the window was hidden this time, so no new start-up.
    window.hide();
    window.show();
    settle();
    EXPECT_EQ(ran.count("CONECTACUBONI"), 3);
    EXPECT_EQ(boxes.count(), 3); // each failed connection says so

    // A control that goes before its start-up has run leaves nothing to run.
    auto *gone = new PelmoraC02(&window);
    gone->openParams.OpenFile = "/c/sales.cub";
    gone->show();
    // Deleting the control removes its posted start-up. Flushing all posted events afterwards runs
    // nothing of it.
    delete gone;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(boxes.count(), 3);
}

// An open and the start-up of the show that follows it are one open for the user: an error
// both meet is told once; the next open tells it again.
TEST(ControlShowInWindow, AnOpenAndItsStartUpTellAnErrorOnce)
{
    ScriptedMsgBox boxes;
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).filePath("missing.cub");
    QWidget window;
    auto *control = new PelmoraC02(&window);
    control->hide();
    // The file is set by property name. Its path appears in the connection error, which is how the
    // test recognises that error later.
    control->setProperty("OpenFile", missing);
    EXPECT_FALSE(control->doAction("openParam"));
    ASSERT_EQ(boxes.count(), 1);
    const QString connectionError = boxes.texts().first();
    EXPECT_TRUE(connectionError.contains(missing)) << connectionError.toStdString();
    // The window and the control are shown, and the start-up is flushed. It meets the same
    // connection error, which is not told again.
    window.show();
    control->show();
    QCoreApplication::sendPostedEvents(control, QEvent::MetaCall);
    // The start-up fails on the same error: only its own message 0 is new.
    EXPECT_EQ(boxes.texts(), QStringList({connectionError, control->message(0)}));

    // A new open is a new open for the user: the connection error is told again, making three
    // boxes.
    EXPECT_FALSE(control->doAction("openParam"));
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.texts().last(), connectionError);
}

TEST_F(ControlShowTest, ADisabledControlDoesNothing)
{
    control.openParams.OpenFile = "/c/sales.cub";
    // A disabled control runs neither command on show and shows no box.
    control.setEnabledProperty(false);
    control.show();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ControlShowTest, AfterConnectingTheQueryRuns)
{
    // Replaces SetUp's binding, so this connection succeeds.
    record(control, ran, ActionKeyword::ConectaCuboNI, true);
    control.openParams.OpenFile = "/c/sales.cub";
    control.UserControl_Show();
    EXPECT_EQ(boxes.count(), 0);

    // A fixed statement that does not run leaves the control interactive.
    control.openParams.MDX = "SELECT FROM [Sales]";
    control.UserControl_Show();
    EXPECT_EQ(boxes.count(), 0);
    // The statement failed, so the control stays interactive, with its layout button and titles
    // grid shown.
    EXPECT_TRUE(control.controlFlags.Interactive);
    EXPECT_TRUE(control.tbToolBar->button(14)->isVisible());
    EXPECT_FALSE(control.grdTitulos->isHidden());
}

TEST(ControlEvents, SurfaceClicksRaiseClickAndDblClick)
{
    PelmoraC02 control;
    control.resize(300, 200);
    QStringList raised;
    QObject::connect(&control, &PelmoraC02::Click, [&] { raised << "Click"; });
    QObject::connect(&control, &PelmoraC02::DblClick, [&] { raised << "DblClick"; });
    const QPoint at(150, 150);

    sendMouse(control, QEvent::MouseButtonPress, at);
    sendMouse(control, QEvent::MouseButtonRelease, at);
    EXPECT_EQ(raised, QStringList({"Click"}));

    // A double click: press, release, double click, release.
    raised.clear();
    sendMouse(control, QEvent::MouseButtonPress, at);
    sendMouse(control, QEvent::MouseButtonRelease, at);
    sendMouse(control, QEvent::MouseButtonDblClick, at);
    sendMouse(control, QEvent::MouseButtonRelease, at);
    EXPECT_EQ(raised, QStringList({"Click", "DblClick"}));

    // A double click whose release went elsewhere (a dialog opened on DblClick): the next
    // click is a click.
    raised.clear();
    // A double-click event with no press before it raises DblClick at once. The press and release
    // that follow make an ordinary Click.
    sendMouse(control, QEvent::MouseButtonDblClick, at);
    sendMouse(control, QEvent::MouseButtonPress, at);
    sendMouse(control, QEvent::MouseButtonRelease, at);
    EXPECT_EQ(raised, QStringList({"DblClick", "Click"}));

    raised.clear();
    // A right-button click raises nothing, and a left press released at x 400, outside the
    // 300-wide control, raises nothing either.
    sendMouse(control, QEvent::MouseButtonPress, at, Qt::RightButton);
    sendMouse(control, QEvent::MouseButtonRelease, at, Qt::RightButton);
    sendMouse(control, QEvent::MouseButtonPress, at);
    sendMouse(control, QEvent::MouseButtonRelease, QPoint(400, 150)); // let go outside
    EXPECT_TRUE(raised.isEmpty());
}

TEST(ControlEvents, DownloadCompletionStoresTheLocalFileOfOpenWwwDirOnly)
{
    ScriptedMsgBox boxes;
    PelmoraC02 control;
    using Async = PelmoraC02::AsyncProperty;
    const struct
    {
        const char *name;
        Async completion;
        QString openFile;
        int downloadState;
    } cases[] = {
        {"done", {"OpenWWWDir", "/cache/sales.cub", false, ""}, "/cache/sales.cub", 1},
        {"failed", {"OpenWWWDir", "", true, "HTTP 404"}, "before.cub", -1},
        {"another property", {"Picture", "/cache/p.png", false, ""}, "before.cub", 0},
        {"another property failing", {"Picture", "", true, "lost"}, "before.cub", 0},
        {"name in another case", {"openwwwdir", "/cache/x.cub", false, ""}, "before.cub", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        control.openParams.OpenFile = "before.cub";
        control.connState.downloadState = pelmora::DownloadWaiting;
        control.UserControl_AsyncReadComplete(c.completion);
        EXPECT_EQ(control.openParams.OpenFile, c.openFile);
        EXPECT_EQ(control.connState.downloadState, c.downloadState);
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST(ControlEvents, AsyncReadDownloadsIntoTheCache)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = QDir(dir.path()).filePath("sales.cub");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("cube data");
    file.close();

    ScriptedMsgBox boxes;
    PelmoraC02 control;
    // Runs the event loop until the state leaves DownloadWaiting, for at most 10 seconds.
    auto waitForDownload = [&] {
        QElapsedTimer timer;
        timer.start();
        while (control.connState.downloadState == pelmora::DownloadWaiting
               && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };

    // A file URL is enough for AsyncRead. The copy lands in the download cache, and OpenFile is
    // set to it.
    control.AsyncRead(QUrl::fromLocalFile(source).toString(), "OpenWWWDir");
    waitForDownload();
    ASSERT_EQ(control.connState.downloadState, pelmora::DownloadDone);
    EXPECT_TRUE(
        control.openParams.OpenFile.startsWith(platform::automation::Download::cacheDirectory()));
    QFile copy(control.openParams.OpenFile);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "cube data");

    control.connState.downloadState = pelmora::DownloadWaiting;
    const QString downloaded = control.openParams.OpenFile;
    // A source that does not exist fails the download. OpenFile keeps the earlier copy, and no box
    // is shown.
    control.AsyncRead(QUrl::fromLocalFile(source + ".missing").toString(), "OpenWWWDir");
    waitForDownload();
    EXPECT_EQ(control.connState.downloadState, pelmora::DownloadFailed);
    EXPECT_EQ(control.openParams.OpenFile, downloaded);
    EXPECT_EQ(boxes.count(), 0); // a failed download is silent
}

TEST(ControlDialogs, SaveDialogAnswersTheChosenName)
{
    ScriptedMsgBox boxes;
    ScriptedModalRunner runner;
    PelmoraC02 control;
    control.dlg->setFileName("/old/name.vcg");
    QTemporaryDir dir;
    const QString chosen = QDir(dir.path()).filePath("view.vcg");
    // Dialogs other than a file dialog are rejected. The file dialog must carry message 1 as its
    // title, message 2 turned into a Qt name filter, and save mode, and it must start without the
    // old name.
    runner.then([&](QDialog &dialog) {
        auto *files = qobject_cast<QFileDialog *>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        EXPECT_EQ(files->windowTitle(), "Choose a view file Name");
        EXPECT_EQ(files->nameFilters(), QStringList({"Pelmora view (*.vcg)"}));
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(files->selectedFiles().value(0).endsWith("name.vcg")); // name cleared
        files->selectFile(chosen);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(control.saveDialog(control.message(1), control.message(2)), chosen);
    EXPECT_EQ(boxes.count(), 0);
}

TEST(ControlDialogs, CancellingTheSaveDialogIsReportedAndGivesNoName)
{
    ScriptedMsgBox boxes;
    ScriptedModalRunner runner;
    runner.then([](QDialog &) { return int(QDialog::Rejected); });
    PelmoraC02 control;
    // The filter is given as "description|pattern"; it shows as "Pelmora view (*.vcg)" above. A
    // cancel answers an empty name and is reported in a box.
    EXPECT_EQ(control.saveDialog("Title", "Pelmora view (*.vcg)|*.vcg"), QString());
    EXPECT_EQ(boxes.texts(), QStringList({"saveDialog: Cancel was selected."}));
    EXPECT_EQ(runner.shown(), QStringList({"saveFileDialog"}));
}

// The same dialog shown for real: a name typed and Enter give it; Escape is the cancel that is
// reported.
TEST(ControlDialogsOnScreen, TheSaveDialogTakesATypedNameOrEscape)
{
    using testing_support::pressKey;
    using testing_support::typeInto;
    using testing_support::whenShown;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chosen = QDir(dir.path()).filePath("typed.vcg");
    ScriptedMsgBox boxes;
    PelmoraC02 control;
    QString title;
    // whenShown acts on the real dialog once it appears: the full path is typed and Return accepts
    // it.
    whenShown([&](QWidget &files) {
        title = files.windowTitle();
        typeInto(files, chosen);
        pressKey(files, Qt::Key_Return);
    });
    EXPECT_EQ(control.saveDialog(control.message(1), control.message(2)), chosen);
    EXPECT_EQ(title, "Choose a view file Name");
    EXPECT_EQ(boxes.count(), 0);

    // Escape cancels the dialog, reported as the same cancel box.
    whenShown([](QWidget &files) { pressKey(files, Qt::Key_Escape); });
    EXPECT_EQ(control.saveDialog("Title", "Pelmora view (*.vcg)|*.vcg"), QString());
    EXPECT_EQ(boxes.texts(), QStringList({"saveDialog: Cancel was selected."}));
}
