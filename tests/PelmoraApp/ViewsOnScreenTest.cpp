// Views saved and opened again in the real host on the X display, its dialogs worked with the
// mouse and the keys: a view fills its window whatever size it was saved at, a ranking a view
// file holds that cannot run keeps the whole set, a view saved not interactive runs its own
// statement again, a dimension with a level's nodes moved to the header stands on one member,
// a minimised view chosen from the Window menu comes back, Cascade keeps every title bar in
// sight, and a statement not built from the layout shows no header.
#include "Control/core/PelmoraC02.h"
#include "Control/core/TransferProgress.h"
#include "Control/settings/ViewFileFormat.h"
#include "PelmoraApp/Settings.h"
#include "PelmoraApp/frmMain.h"
#include "PelmoraApp/frmPelmoraXpalOmrf.h"
#include "platform/forms/ScreenTwips.h"
#include "platform/grid/FlexGrid.h"
#include "platform/olap/local/CubeBuilder.h"
#include "platform/widgets/MdxEdit.h"
#include "tests/Control/core/GridRows.h"
#include "tests/PelmoraApp/HostTestSupport.h"
#include "tests/platform/olap/CubeFixtures.h"
#include "tests/support/ScreenTools.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/ShownDialogs.h"
#include "tests/support/SlowStatement.h"
#include "tests/support/Timing.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <memory>

using controltest::gridRows;
using testing_support::clickOn;
using testing_support::pressKey;
using testing_support::ScriptedMsgBox;
using testing_support::typeInto;
using testing_support::whenShown;

namespace {

class ViewsOnScreen : public hosttest::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_cube = testing_support::buildFixtureCube(m_dir.path(), "sales");
        QDir().mkpath(m_pictures);
        // The main window comes back at a size that shows a view saved large in part only.
        using platform::forms::pixelsToTwipsX;
        using platform::forms::pixelsToTwipsY;
        pelmoraapp::writeStoredGeometry(
            {0, 0, float(pixelsToTwipsX(1000)), float(pixelsToTwipsY(760))});
    }

    // A view of the sales cube as it first opens, with `change` applied, written as the text
    // of a view file (`edit` may change that text: values no record can hold).
    QString writeView(const QString &name, const std::function<void(pelmora::ViewFile &)> &change,
                      const std::function<void(QByteArray &)> &edit = {})
    {
        PelmoraC02 control;
        control.openParams.OpenFile = m_cube;
        EXPECT_TRUE(control.cubeConnect(false)) << m_boxes.texts().join('\n').toStdString();
        pelmora::ViewFile view = control.viewFileOf();
        view.Title = name;
        if (change)
            change(view);
        QByteArray text = pelmora::viewFileText(view);
        if (edit)
            edit(text);
        const QString file = dirPath(name + ".vcg");
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        return file;
    }

    // The host shown on `arguments`.
    std::unique_ptr<frmMain> start(const QStringList &arguments)
    {
        auto main = makeMain(nullptr);
        hosttest::load(*main, arguments);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get(), testing_support::shownWaitMs));
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get(), testing_support::shownWaitMs));
        return main;
    }

    // Whether the view's control stands at 0, 0 with the window's inner size.
    static bool fills(const frmPelmoraXpalOmrf *child)
    {
        const QWidget *control = child ? child->PelmoraC021 : nullptr;
        return control && control->geometry() == QRect(QPoint(0, 0), child->size());
    }

    // Waits for view `index` of `main` to show its result (its start-up runs after its show)
    // and answers its control.
    PelmoraC02 *shown(frmMain &main, int index)
    {
        frmPelmoraXpalOmrf *child = main.childWindows().value(index);
        PelmoraC02 *control = child ? child->control() : nullptr;
        if (!control) {
            ADD_FAILURE() << "no view " << index << ": "
                          << m_boxes.texts().join('\n').toStdString();
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [control] { return control->isVisible() && control->grdResults->rows() > 1; },
            testing_support::shownWaitMs));
        // The start-up is over: nothing is left to move the control.
        QTest::qWait(300);
        return control;
    }

    // The view chosen in the open chooser, with the mouse and the keys, as the next dialogs.
    static void chooseViewInTheChooser(const QString &view)
    {
        whenShown([view](QWidget &chooser) {
            whenShown([view](QWidget &files) {
                typeInto(files, view);
                pressKey(files, Qt::Key_Return);
            });
            clickOn(chooser.findChild<QPushButton *>("cmdVista"));
        });
    }

    // `statement` typed over the one the Direct MDX dialog shows, and run with its Execute
    // button (shown in a view that is not interactive).
    static void runInDirectMdx(frmMain &main, const QString &statement)
    {
        whenShown([&statement](QWidget &dialog) {
            auto *edit = dialog.findChild<platform::widgets::MdxEdit *>();
            ASSERT_NE(edit, nullptr);
            clickOn(edit);
            pressKey(dialog, Qt::Key_A, Qt::ControlModifier);
            typeInto(dialog, statement);
            auto *run = dialog.findChild<QPushButton *>("cmdEjecutar");
            ASSERT_NE(run, nullptr);
            ASSERT_TRUE(run->isVisible());
            clickOn(run);
        });
        trigger(main, "mnuActionsMDXDirect");
    }

    // The statement the view shows in its Direct MDX dialog, read there; the dialog is closed
    // with Escape.
    static QString statementShown(frmMain &main)
    {
        QString statement;
        whenShown([&statement](QWidget &dialog) {
            auto *edit = dialog.findChild<platform::widgets::MdxEdit *>();
            ASSERT_NE(edit, nullptr);
            statement = edit->text();
            pressKey(dialog, Qt::Key_Escape);
        });
        trigger(main, "mnuActionsMDXDirect");
        return statement;
    }

    // The Sales of each row (a label and an SQL condition on the days table) over the stores
    // that `stores` (an SQL condition on the stores table) keeps, summed with SQL over the
    // cube file's own tables.
    QMap<QString, double> sqlSales(const QList<std::pair<QString, QString>> &rows,
                                   const QString &stores) const
    {
        QMap<QString, double> sums;
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(m_cube).constData(), &db, SQLITE_OPEN_READONLY,
                                  nullptr),
                  SQLITE_OK);
        for (const auto &[row, days] : rows) {
            const QByteArray sql = QStringLiteral("SELECT SUM(sales) FROM facts JOIN days USING "
                                                  "(day_id) JOIN stores USING (store_id) WHERE "
                                                  "%1 AND %2")
                                       .arg(days, stores)
                                       .toUtf8();
            sqlite3_stmt *statement = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK)
                << sql.constData();
            if (statement && sqlite3_step(statement) == SQLITE_ROW)
                sums[row] = sqlite3_column_double(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return sums;
    }
    // 1997 and its quarters Q1 and Q2, the rows a view of the sales cube opens with.
    QMap<QString, double> sqlSales1997(const QString &stores) const
    {
        return sqlSales({{"1997", "yr = 1997"},
                         {"Q1", "yr = 1997 AND qtr = 'Q1'"},
                         {"Q2", "yr = 1997 AND qtr = 'Q2'"}},
                        stores);
    }

    // The words tesseract reads in a picture of `widget` once it has painted, drawn three
    // times its size.
    static QString ocrText(QWidget &widget, const QString &file)
    {
        QTest::qWait(300);
        const QImage shot = widget.grab().toImage();
        shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(file);
        QString text;
        EXPECT_TRUE(testing_support::runTool("tesseract", {file, "stdout"}, 300000, &text));
        return text;
    }

    // The figures of the rows 1997, Q1 and Q2 as the data grid shows them (the last cell,
    // without grouping), and the sums `sql` written with as many decimals, rounded half away
    // from zero as the grid's format rounds.
    static std::pair<QStringList, QStringList> shownAndSql(const platform::grid::FlexGrid &grid,
                                                           const QMap<QString, double> &sql)
    {
        QStringList shown;
        QStringList expected;
        for (const QString &row : gridRows(grid)) {
            const QStringList cells = row.split(u'|');
            if (cells.size() < 2 || !sql.contains(cells.first()))
                continue;
            const QString text = QString(cells.last()).remove(u',');
            const int decimals =
                text.contains(u'.') ? int(text.size() - text.indexOf(u'.') - 1) : 0;
            const double scale = std::pow(10.0, decimals);
            shown << cells.first() + ' ' + text;
            expected << cells.first() + ' '
                            + QString::number(std::round(sql[cells.first()] * scale) / scale, 'f',
                                              decimals);
        }
        return {shown, expected};
    }

    // Another view of the cube, opened with File > Open and the chooser's cube button; answers
    // its control once it shows its result.
    PelmoraC02 *openAnotherView(frmMain &main)
    {
        whenShown([this](QWidget &chooser) {
            whenShown([this](QWidget &files) {
                typeInto(files, m_cube);
                pressKey(files, Qt::Key_Return);
            });
            clickOn(chooser.findChild<QPushButton *>("cmdCubo"));
        });
        const qsizetype before = main.childWindows().size();
        trigger(main, "mnuFileOpen");
        EXPECT_EQ(main.childWindows().size(), before + 1);
        return shown(main, int(before));
    }

    // The Window menu opened with a click on its title, and its entry `name` clicked. A picture
    // of the open menu is kept under `picture` when given.
    void chooseInWindowMenu(frmMain &main, const char *name, const QString &picture = {})
    {
        QMenuBar *bar = main.menuBar();
        QMenu *window = main.menu("mnuWindow");
        ASSERT_NE(window, nullptr);
        testing_support::mouseClick(bar, bar->actionGeometry(window->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->isVisible(); },
                                    testing_support::shownWaitMs));
        QAction *entry = main.findChild<QAction *>(name);
        ASSERT_NE(entry, nullptr) << name;
        if (!picture.isEmpty())
            keepPicture(*window, picture);
        testing_support::mouseClick(window, window->actionGeometry(entry).center());
        EXPECT_TRUE(QTest::qWaitFor([window] { return !window->isVisible(); },
                                    testing_support::shownWaitMs));
    }

    void keepPicture(QWidget &window, const QString &name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QDir(m_pictures).filePath(name + ".png")))
            << name.toStdString();
    }

    QString m_cube;
    ScriptedMsgBox m_boxes;
    const QString m_pictures = QDir(PELMORA_TEST_PICTURES).filePath("views");
};

} // namespace

// Saved small and large, a view opens filling its window from the command line, the chooser
// at start and File > Open, and still after it is maximised; saved again, it stores the size
// it has.
TEST_F(ViewsOnScreen, AReopenedViewFillsItsWindowWhateverSizeItWasSavedAt)
{
    using platform::forms::pixelsToTwipsX;
    using platform::forms::pixelsToTwipsY;
    const struct
    {
        const char *name;
        QSize saved;
    } sizes[] = {{"small", {325, 265}}, {"large", {1270, 920}}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(s.name);
        const QString view = writeView(s.name, [&s](pelmora::ViewFile &v) {
            v.Left = 0;
            v.Top = 0;
            v.Width = pixelsToTwipsX(s.saved.width());
            v.Height = pixelsToTwipsY(s.saved.height());
        });

        // The command line.
        {
            auto main = start({view});
            PelmoraC02 *control = shown(*main, 0);
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(fills(main->childWindows()[0]))
                << control->width() << "x" << control->height();
            keepPicture(*main, QStringLiteral("%1-view-command-line").arg(s.name));

            // File > Open, the view chosen in the chooser: the second view fills its window.
            chooseViewInTheChooser(view);
            trigger(*main, "mnuFileOpen");
            ASSERT_EQ(main->childWindows().size(), 2) << m_boxes.texts().join('\n').toStdString();
            frmPelmoraXpalOmrf *second = main->childWindows()[1];
            ASSERT_NE(shown(*main, 1), nullptr);
            EXPECT_TRUE(fills(second));
            keepPicture(*main, QStringLiteral("%1-view-file-open").arg(s.name));

            // Maximised, and saved again: the file holds the size the control has.
            qobject_cast<QMdiSubWindow *>(second->parentWidget())->showMaximized();
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return fills(second); }, testing_support::shownWaitMs));
            keepPicture(*main, QStringLiteral("%1-view-maximised").arg(s.name));
            const QString again = dirPath(QStringLiteral("%1-again.vcg").arg(s.name));
            ASSERT_TRUE(second->control()->writeView(again));
            QFile file(again);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const pelmora::ViewFile saved = pelmora::parseViewFile(file.readAll());
            EXPECT_EQ(saved.Width, pixelsToTwipsX(second->width()));
            EXPECT_EQ(saved.Height, pixelsToTwipsY(second->height()));
            main->close();
        }

        // The chooser the host shows when started without a file.
        {
            chooseViewInTheChooser(view);
            auto main = start({});
            ASSERT_NE(shown(*main, 0), nullptr);
            EXPECT_TRUE(fills(main->childWindows()[0]));
            keepPicture(*main, QStringLiteral("%1-view-chooser").arg(s.name));
            main->close();
        }
    }
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
}

// A view file whose ranking on Time cannot run (a value past a Long's range, 0, a percentage
// of 500, text, the ranking tree's own tag as its field) opens with every Time member, as the view
// without the ranking: the statement read in the Direct MDX dialog ranks nothing.
TEST_F(ViewsOnScreen, AViewFilesRankingThatCannotRunKeepsTheWholeSet)
{
    QString plainStatement;
    QStringList plainRows;
    {
        auto main = start({writeView("plain", {})});
        PelmoraC02 *control = shown(*main, 0);
        ASSERT_NE(control, nullptr);
        plainStatement = statementShown(*main);
        plainRows = gridRows(*control->grdResults);
        main->close();
    }
    ASSERT_TRUE(plainStatement.contains("[Time].[1997]")) << plainStatement.toStdString();

    const struct
    {
        const char *name;
        int kind;
        QByteArray value; // as the file holds it
        QString field;
    } cases[] = {
        {"overflowing-count", 1, "99999999999", "[Measures].[Sales]"},
        {"zero-count", 1, "0", "[Measures].[Sales]"},
        {"percentage-500", 3, "500", "[Measures].[Sales]"},
        {"field-of-the-tree-root", 1, "2", "<Cubo>"},
        {"field-of-no-member", 2, "1000", "[Measures].[Profit]"},
        {"value-of-text", 1, "abc", "[Measures].[Sales]"},
        {"value-of-quoted-text", 1, "\"abc\"", "[Measures].[Sales]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString view = writeView(
            c.name,
            [&c](pelmora::ViewFile &v) {
                pelmora::OrderDim &time = v.orderDim[1];
                ASSERT_EQ(time.nombre, "Time");
                time.opcionTipo = c.kind;
                time.opcionValor = 424242; // replaced in the text
                time.opcionCampo = c.field;
            },
            [&c](QByteArray &text) { text.replace(",424242,", "," + c.value + ","); });
        auto main = start({view});
        PelmoraC02 *control = shown(*main, 0);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(statementShown(*main), plainStatement);
        EXPECT_EQ(gridRows(*control->grdResults), plainRows);
        keepPicture(*main, QStringLiteral("ranking-%1").arg(c.name));
        // The dimension options show the stored ranking, to be mended there.
        EXPECT_EQ(pelmora::orderDimAt(control->layoutState, 1).opcionTipo, c.kind);
        main->close();
    }
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
}

// Interactive unticked, a statement typed in Direct MDX and run, the view saved with the save
// dialog: opened again (from the command line and through the chooser) it runs that statement,
// shows its figures and stays not interactive.
TEST_F(ViewsOnScreen, AViewSavedNotInteractiveRunsItsStatementAgain)
{
    const QString typed = "SELECT {[Measures].[Cost]} ON AXIS(0), [Store].[City].MEMBERS ON "
                          "AXIS(1) FROM [Sales]";
    const QString view = dirPath("report.vcg");
    QStringList figures;
    {
        auto main = start({m_cube});
        PelmoraC02 *control = shown(*main, 0);
        ASSERT_NE(control, nullptr);
        trigger(*main, "mnuActionsInteractive");
        ASSERT_FALSE(control->interactive());
        runInDirectMdx(*main, typed);
        ASSERT_EQ(control->queryState.currentMDX, typed);
        figures = gridRows(*control->grdResults);
        ASSERT_GT(figures.size(), 3);
        ASSERT_TRUE(figures.join(' ').contains("Cost")) << figures.join('\n').toStdString();

        whenShown([&view](QWidget &files) {
            typeInto(files, view);
            pressKey(files, Qt::Key_Return);
        });
        trigger(*main, "mnuFileSave");
        ASSERT_TRUE(QFile::exists(view)) << m_boxes.texts().join('\n').toStdString();
        main->close();
    }

    for (const bool chooser : {false, true}) {
        SCOPED_TRACE(chooser ? "chooser" : "command line");
        if (chooser)
            chooseViewInTheChooser(view);
        auto main = start(chooser ? QStringList() : QStringList{view});
        PelmoraC02 *control = shown(*main, 0);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->queryState.currentMDX, typed);
        EXPECT_EQ(gridRows(*control->grdResults), figures);
        EXPECT_FALSE(control->interactive());
        EXPECT_FALSE(main->menuAction("mnuActionsInteractive")->isChecked());
        keepPicture(*main, chooser ? "report-view-chooser" : "report-view-command-line");
        main->close();
    }
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
}

// Store shown by the nodes of its City level on the rows, then moved to the header with the
// layout dialog: the header stands on Store's top member, the statement runs and shows data.
TEST_F(ViewsOnScreen, ALevelsNodesDimensionMovedToTheHeaderStandsOnItsTopMember)
{
    auto main = start({m_cube});
    PelmoraC02 *control = shown(*main, 0);
    ASSERT_NE(control, nullptr);
    pelmora::OrderDim &store = pelmora::orderDimAt(control->layoutState, 3);
    ASSERT_EQ(store.nombre, "Store");
    store.lugar = pelmora::Rows;
    store.orden = 1;
    store.jerarquia = 6;
    store.padreLlave = QStringList{"[Store].[City]"};
    store.padreTexto = QStringList{"City"};
    ASSERT_TRUE(control->genSelect());
    ASSERT_TRUE(control->queryState.currentMDX.contains("[Store].[City]"));

    whenShown([this](QWidget &dialog) {
        auto *rows = dialog.findChild<QListWidget *>("lstV");
        ASSERT_NE(rows, nullptr);
        const QList<QListWidgetItem *> found = rows->findItems("Store", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        testing_support::mouseClick(rows->viewport(), rows->visualItemRect(found.first()).center());
        clickOn(dialog.findChild<QPushButton *>("cmdEncab"));
        keepPicture(dialog, "layout-store-to-header");
        clickOn(dialog.findChild<QPushButton *>("cmdLayout"));
    });
    trigger(*main, "mnuActionsLayout");
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
    const QString statement = control->queryState.currentMDX;
    EXPECT_TRUE(statement.contains(", [Store].[All Stores])")) << statement.toStdString();
    EXPECT_FALSE(statement.contains("[Store].[City]")) << statement.toStdString();
    EXPECT_EQ(store.lugar, pelmora::Slicer);
    EXPECT_EQ(store.padreLlave, QStringList({"[Store].[All Stores]"}));
    EXPECT_GT(control->grdResults->rows(), 2);
    EXPECT_TRUE(gridRows(*control->grdTitulos).join('\n').contains("All Stores"))
        << gridRows(*control->grdTitulos).join('\n').toStdString();
    keepPicture(*main, "level-nodes-moved-to-the-header");
}

// A view file whose header dimension Store lists the City level, two members or nothing, as a
// "Level's nodes", a field list or a heading field: the view opens without a message on one
// member of Store (its top member, or the first listed), with the figures of the view on that
// member, equal to SQL over the cube file, and the statement read in the Direct MDX dialog
// naming it.
TEST_F(ViewsOnScreen, AViewFilesHeaderLevelOrSetStandsOnOneMember)
{
    const struct
    {
        const char *name;
        int jerarquia;
        QStringList members; // their captions are the last part of their names
        QString member;
    } cases[] = {
        {"header-level", 6, {"[Store].[City]"}, "[Store].[All Stores]"},
        // As the layout dialog wrote a "Level's nodes" dimension moved to the header.
        {"header-field-level", 7, {"[Store].[City]"}, "[Store].[All Stores]"},
        {"header-set", 1, {"[Store].[USA]", "[Store].[Canada]"}, "[Store].[USA]"},
        {"header-field-set", 7, {"[Store].[USA]", "[Store].[Canada]"}, "[Store].[USA]"},
        {"header-nothing", 7, {}, "[Store].[All Stores]"},
    };
    const auto captionOf = [](const QString &name) { return name.section("].[", -1).chopped(1); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same view on the one member, as the layout dialog would leave it.
        QStringList expectedRows;
        {
            auto main = start({writeView(QString(c.name) + "-expected", [&](pelmora::ViewFile &v) {
                pelmora::OrderDim &store = v.orderDim[3];
                store.padreLlave = {c.member};
                store.padreTexto = {captionOf(c.member)};
            })});
            PelmoraC02 *control = shown(*main, 0);
            ASSERT_NE(control, nullptr);
            expectedRows = gridRows(*control->grdResults);
            main->close();
        }
        const QString view = writeView(c.name, [&](pelmora::ViewFile &v) {
            pelmora::OrderDim &store = v.orderDim[3];
            ASSERT_EQ(store.nombre, "Store");
            ASSERT_EQ(store.lugar, pelmora::Slicer);
            store.jerarquia = c.jerarquia;
            store.padreLlave = c.members;
            store.padreTexto.clear();
            for (const QString &member : c.members)
                store.padreTexto.append(captionOf(member));
        });
        auto main = start({view});
        PelmoraC02 *control = shown(*main, 0);
        ASSERT_NE(control, nullptr);
        const QString statement = statementShown(*main);
        EXPECT_TRUE(statement.contains(", " + c.member + ")")) << statement.toStdString();
        EXPECT_FALSE(statement.contains("[Store].[City]")) << statement.toStdString();
        EXPECT_EQ(gridRows(*control->grdResults), expectedRows);
        const QMap<QString, double> sql =
            sqlSales1997(c.member.endsWith("[USA]") ? "country = 'USA'" : "1 = 1");
        ASSERT_EQ(sql.size(), 3);
        const auto [shownFigures, sqlFigures] = shownAndSql(*control->grdResults, sql);
        EXPECT_EQ(shownFigures.size(), 3)
            << gridRows(*control->grdResults).join('\n').toStdString();
        EXPECT_EQ(shownFigures, sqlFigures);
        const pelmora::OrderDim &store = pelmora::orderDimAt(control->layoutState, 3);
        EXPECT_EQ(store.padreLlave, QStringList{c.member});
        EXPECT_EQ(store.padreTexto, QStringList{captionOf(c.member)});
        EXPECT_TRUE(gridRows(*control->grdTitulos).join('\n').contains(captionOf(c.member)))
            << gridRows(*control->grdTitulos).join('\n').toStdString();
        keepPicture(*main, c.name);
        main->close();
    }
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
}

// Of two views, the first minimised: chosen with the mouse from the Window menu, it comes back
// at its size, filled by its control, and is the active view.
TEST_F(ViewsOnScreen, AMinimisedViewChosenFromTheWindowMenuIsRestored)
{
    auto main = start({m_cube});
    ASSERT_NE(shown(*main, 0), nullptr);
    ASSERT_NE(openAnotherView(*main), nullptr);
    frmPelmoraXpalOmrf *first = main->childWindows()[0];
    auto *sub = qobject_cast<QMdiSubWindow *>(first->parentWidget());
    const QSize before = sub->size();
    sub->showMinimized();
    ASSERT_TRUE(
        QTest::qWaitFor([sub] { return sub->isMinimized(); }, testing_support::shownWaitMs));
    keepPicture(*main, "first-view-minimised");

    // The menu opened with a click on its title, the view's entry clicked in it.
    chooseInWindowMenu(*main, "mnuWindowList1", "window-menu");
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(sub->size(), before);
    EXPECT_EQ(main->mdiArea->activeSubWindow(), sub);
    EXPECT_TRUE(fills(first));
    keepPicture(*main, "first-view-restored-from-the-window-menu");
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
}

// Three views, the first made active and then cascaded from the Window menu with the mouse:
// every view's title bar is in sight (the window found under each of its corners is that
// view's own) and the first view is still the active one.
TEST_F(ViewsOnScreen, CascadeKeepsEveryTitleBarInSight)
{
    auto main = start({m_cube});
    ASSERT_NE(shown(*main, 0), nullptr);
    for (int view = 1; view < 3; ++view)
        ASSERT_NE(openAnotherView(*main), nullptr);
    QList<QMdiSubWindow *> subs;
    for (frmPelmoraXpalOmrf *child : main->childWindows()) {
        child->setWindowTitle(QStringLiteral("View %1").arg(subs.size() + 1));
        subs.append(qobject_cast<QMdiSubWindow *>(child->parentWidget()));
    }
    // The first view chosen in the Window menu, then Cascade there, each with the mouse.
    QWidget *viewport = main->mdiArea->viewport();
    chooseInWindowMenu(*main, "mnuWindowList1");
    ASSERT_EQ(main->mdiArea->activeSubWindow(), subs[0]);
    keepPicture(*main, "three-views-first-active");
    chooseInWindowMenu(*main, "mnuWindowCascade");
    keepPicture(*main, "cascaded-first-view-active");

    EXPECT_EQ(main->mdiArea->activeSubWindow(), subs[0]);
    for (QMdiSubWindow *sub : subs) {
        SCOPED_TRACE(sub->windowTitle().toStdString());
        EXPECT_TRUE(viewport->rect().contains(sub->geometry())) << sub->x() << "," << sub->y();
        const int title = sub->widget()->geometry().top();
        // Inside the frame's rounded corners.
        const QRect titleBar = QRect(sub->pos(), QSize(sub->width(), title)).adjusted(4, 4, -4, 0);
        for (const QPoint corner : {titleBar.topLeft(), titleBar.topRight(), titleBar.bottomLeft(),
                                    titleBar.bottomRight(), titleBar.center()}) {
            QWidget *found = viewport->childAt(corner);
            while (found && !qobject_cast<QMdiSubWindow *>(found))
                found = found->parentWidget();
            EXPECT_EQ(found, sub) << corner.x() << "," << corner.y();
        }
    }
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
}

// A view whose header stands on Canada: a statement sent by MDXExecute as a container does, or
// typed and run in Direct MDX once the view is not interactive, slices on no store, and the
// view shows no header over its result, neither on the screen (read back with OCR) nor in
// Edit > Copy (Ctrl+C); its figures equal SQL over all stores. A command that builds the
// statement from the layout again (Swap XY) brings the header back.
TEST_F(ViewsOnScreen, AStatementNotBuiltFromTheLayoutShowsNoHeader)
{
    const QString view = writeView("report", [](pelmora::ViewFile &v) {
        pelmora::OrderDim &store = v.orderDim[3];
        ASSERT_EQ(store.nombre, "Store");
        store.padreLlave = {"[Store].[Canada]"};
        store.padreTexto = {"Canada"};
    });
    auto main = start({view});
    PelmoraC02 *control = shown(*main, 0);
    ASSERT_NE(control, nullptr);
    const auto copied = [&] {
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get(), testing_support::shownWaitMs));
        QApplication::clipboard()->clear();
        QTest::keyClick(main->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        (void)QTest::qWaitFor([] { return !QApplication::clipboard()->text().isEmpty(); },
                              testing_support::shownWaitMs);
        return QApplication::clipboard()->text();
    };
    const auto ocr = [&](const char *name) {
        return ocrText(*control, QDir(m_pictures).filePath(QString(name) + "-ocr.png"));
    };
    ASSERT_TRUE(control->grdTitulos->isVisible());
    EXPECT_TRUE(ocr("header-on-canada").contains("Canada"));
    EXPECT_TRUE(copied().contains("Store\tCanada"));

    const QString typed = "SELECT {[Measures].[Sales]} ON AXIS(0), [Time].[Year].MEMBERS ON "
                          "AXIS(1) FROM [Sales]";
    const QMap<QString, double> allStores =
        sqlSales({{"1997", "yr = 1997"}, {"1998", "yr = 1998"}}, "1 = 1");
    const auto expectNoHeader = [&](const char *name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(control->queryState.currentMDX, typed);
        EXPECT_FALSE(control->grdTitulos->isVisible());
        EXPECT_EQ(control->grdTitulos->rows(), 0);
        const auto [figures, sql] = shownAndSql(*control->grdResults, allStores);
        EXPECT_EQ(figures.size(), 2) << gridRows(*control->grdResults).join('\n').toStdString();
        EXPECT_EQ(figures, sql);
        const QString text = ocr(name);
        EXPECT_FALSE(text.contains("Canada")) << text.toStdString();
        EXPECT_TRUE(text.contains("1998")) << text.toStdString();
        const QString copy = copied();
        EXPECT_FALSE(copy.contains("Canada")) << copy.toStdString();
        EXPECT_FALSE(copy.contains("Store")) << copy.toStdString();
        EXPECT_TRUE(copy.contains("1998")) << copy.toStdString();
        keepPicture(*main, name);
    };

    // A container's MDXExecute on the interactive view.
    bool ran = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "MDXExecute", Q_RETURN_ARG(bool, ran),
                                          Q_ARG(QString, typed)));
    EXPECT_TRUE(ran);
    expectNoHeader("mdx-execute-no-header");

    // Swap XY builds from the layout again: the header on Canada is back.
    trigger(*main, "mnuActionsSwapXY");
    EXPECT_TRUE(control->grdTitulos->isVisible());
    EXPECT_TRUE(gridRows(*control->grdTitulos).contains("Store|Canada"))
        << gridRows(*control->grdTitulos).join('\n').toStdString();
    EXPECT_TRUE(copied().contains("Store\tCanada"));
    keepPicture(*main, "layout-header-back");

    // Not interactive, the statement typed and run in Direct MDX.
    trigger(*main, "mnuActionsInteractive");
    ASSERT_FALSE(control->interactive());
    runInDirectMdx(*main, typed);
    expectNoHeader("direct-mdx-no-header");
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
}

// A long statement on a cube file: while its wait window shows, closing the view or the main
// window is refused; after Cancel both are open, the view showing the result it had.
TEST_F(ViewsOnScreen, ClosingIsRefusedWhileAStatementOnACubeFileWaits)
{
    const QString cube = dirPath("slow.cub");
    platform::olap::local::writeSampleCube(cube, testing_support::slowCubeFacts,
                                           testing_support::slowCubeSeed);
    auto main = start({cube});
    PelmoraC02 *control = shown(*main, 0);
    ASSERT_NE(control, nullptr);
    const QStringList before = gridRows(*control->grdResults);
    auto *sub = qobject_cast<QMdiSubWindow *>(main->childWindows()[0]->parentWidget());
    bool waited = false;
    whenShown(
        [&](QWidget &window) {
            auto *progress = qobject_cast<TransferProgress *>(&window);
            ASSERT_NE(progress, nullptr) << window.objectName().toStdString();
            waited = true;
            sub->close();
            main->close();
            QCoreApplication::processEvents();
            EXPECT_TRUE(sub->isVisible());
            EXPECT_TRUE(main->isVisible());
            EXPECT_EQ(main->childWindows().size(), 1);
            keepPicture(*main, "closing-refused-during-a-statement");
            clickOn(progress->cmdCancel);
        },
        testing_support::shownWaitMs);
    bool ran = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "MDXExecute", Q_RETURN_ARG(bool, ran),
                                          Q_ARG(QString, testing_support::slowStatement())));
    EXPECT_TRUE(waited);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(main->isVisible());
    ASSERT_EQ(main->childWindows().size(), 1);
    EXPECT_EQ(gridRows(*control->grdResults), before);
    // The one box says the statement was cancelled.
    EXPECT_EQ(m_boxes.count(), 1) << m_boxes.texts().join('\n').toStdString();
}
