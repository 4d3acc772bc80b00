// The pictures of the help pages: the program on the sample cube, worked as the pages teach it
// (a view, a drill, a nest, the dialogs of the Actions, Edit and File menus, two views side by
// side, the Spanish menus). They are written to $PELMORA_HELP_PICTURES when it is set
// (scripts/help-pictures sets it to the help pages' own folder), else among the test pictures.
#include "Control/core/TransferProgress.h"
#include "Control/dimension-options/frmPareto.h"
#include "Control/presentation/FormatDialog.h"
#include "platform/chart/Chart2D.h"
#include "platform/chart/Chart3D.h"
#include "platform/widgets/TabStrip.h"
#include "platform/widgets/TreeView.h"
#include "tests/Control/core/GestureTestSupport.h"
#include "tests/PelmoraApp/screens/SampleHost.h"
#include "tests/support/ShownDialogs.h"
#include "tests/support/SlowStatement.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using gesturetest::clickCell;
using gesturetest::ctrlClickCell;
using testing_support::ScriptedModalRunner;

namespace {

class HelpPictures : public hosttest::SampleHost
{
protected:
    HelpPictures() : SampleHost(QSize(1000, 720)) {}

    void SetUp() override
    {
        SampleHost::SetUp();
        m_out = qEnvironmentVariable("PELMORA_HELP_PICTURES");
        if (m_out.isEmpty())
            m_out = QDir(QStringLiteral(PELMORA_SCREENS_DIR)).filePath("help");
        QDir().mkpath(m_out);
    }

    std::unique_ptr<frmMain> startNamed(const QStringList &options = {})
    {
        auto main = start(options);
        name(*main, main->childWindows().value(0));
        return main;
    }

    // The pictures show the cube's name rather than the test's folder.
    static void name(frmMain &main, frmPelmoraXpalOmrf *child)
    {
        ASSERT_TRUE(child && child->control());
        child->control()->setProperty("Caption", QStringLiteral("Sales"));
        child->setWindowTitle(QStringLiteral("Sales"));
        // The 2-D chart keeps the title it was given first.
        child->control()->grf2d->header().setText(QStringLiteral("Sales"));
        main.mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(child->parentWidget()));
        trigger(main, "mnuActionsSwapXY");
        trigger(main, "mnuActionsSwapXY");
    }

    // A picture no wider than 760 pixels, so that the pages stay light.
    void keep(QWidget &widget, const QString &name)
    {
        settle();
        QTest::qWait(50);
        keep(widget.grab().toImage(), name);
    }

    // The widget as the display shows it: the 3-D chart's graph is a window of its own, which
    // grabbing the widget leaves out.
    void keepFromScreen(QWidget &widget, const QString &name)
    {
        settle();
        QTest::qWait(500);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        keep(screen.copy(QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size())), name);
    }

    void keep(QImage image, const QString &name)
    {
        if (image.width() > 760)
            image = image.scaledToWidth(760, Qt::SmoothTransformation);
        const QString file = QDir(m_out).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

    // A dialog step: the dialog is shown, `work` fills it, its picture is kept, then it is
    // cancelled (or answered by `work`'s result when that is not -1).
    ScriptedModalRunner::Step snap(const QString &name,
                                   std::function<int(QDialog &)> work = nullptr)
    {
        return [this, name, work](QDialog &dialog) {
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            const int answer = work ? work(dialog) : -1;
            keep(dialog, name);
            dialog.hide();
            return answer != -1 ? answer : int(QDialog::Rejected);
        };
    }

    QString m_out;
};

TEST_F(HelpPictures, TheProgramAsThePagesShowIt)
{
    auto main = startNamed();
    frmPelmoraXpalOmrf *child = main->childWindows().value(0);
    ASSERT_NE(child, nullptr);
    PelmoraC02 *control = child->control();
    ASSERT_NE(control, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget());
    sub->showMaximized();
    keep(*main, "view");

    // The 3-D chart of the view, with its value axis beside the box; then the 2-D chart again.
    trigger(*main, "mnuActionsChart3d");
    ASSERT_TRUE(PelmoraC02::chartVisible(control->grf3d));
    // With OpenGL the ticks are small windows over the graph, shown once it is laid out.
    const auto ticksShown = [&] {
        const QList<QLabel *> labels = control->grf3d->findChildren<QLabel *>();
        const auto shown = std::count_if(labels.begin(), labels.end(), [&](const QLabel *l) {
            return l->parentWidget() != control->grf3d && l->isVisible();
        });
        return shown >= 2;
    };
    if (platform::chart::Chart3D::openGLAvailable()) {
        ASSERT_TRUE(QTest::qWaitFor(ticksShown, 5000));
    }
    keepFromScreen(*main, "chart-3d");
    trigger(*main, "mnuActionsChart2d");
    ASSERT_FALSE(PelmoraC02::chartVisible(control->grf3d));

    // A drill into the first quarter (its months replace the rows), and back up.
    platform::grid::FlexGrid &results = *control->grdResults;
    platform::grid::FlexGrid &titles = *control->grdTitulos;
    const int first = results.fixedRows();
    ASSERT_TRUE(clickCell(results, first + 1, 0));
    keep(*main, "drilled");
    ASSERT_TRUE(clickCell(results, first, 0));
    ASSERT_TRUE(clickCell(results, first, 0));

    // Product picked up from the titles and nested under Time with Ctrl.
    ASSERT_TRUE(clickCell(titles, 0, 0));
    ASSERT_TRUE(ctrlClickCell(results, results.fixedRows(), 0));
    keep(*main, "nested");
    trigger(*main, "mnuActionsSwapXY");
    keep(*main, "swapped");
    trigger(*main, "mnuActionsSwapXY");
    // Product back to the header.
    ASSERT_TRUE(ctrlClickCell(results, results.fixedRows(), 1));
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();

    m_runner.then(snap("layout"));
    trigger(*main, "mnuActionsLayout");

    m_runner.then(snap("dimension-elements", [](QDialog &dialog) {
        auto &f = static_cast<frmPareto &>(dialog);
        f.cmbDimension->setCurrentIndex(f.cmbDimension->findText("Time"));
        f.cmbElementosTipo->setCurrentIndex(1); // "Field's list"
        return -1;
    }));
    trigger(*main, "mnuActionsDimension");
    m_runner.then(snap("dimension-ranking", [](QDialog &dialog) {
        auto &f = static_cast<frmPareto &>(dialog);
        f.cmbDimension->setCurrentIndex(f.cmbDimension->findText("Time"));
        f.TabOne1->setCurrentTab(1);
        f.cmbOpcionTipo->setCurrentIndex(1);
        f.txtOpcionValor->setText("2");
        return -1;
    }));
    trigger(*main, "mnuActionsDimension");
    m_runner.then(snap("dimension-order", [](QDialog &dialog) {
        auto &f = static_cast<frmPareto &>(dialog);
        f.cmbDimension->setCurrentIndex(f.cmbDimension->findText("Time"));
        f.TabOne1->setCurrentTab(2);
        f.cmbOrdenTipo->setCurrentIndex(4);
        return -1;
    }));
    trigger(*main, "mnuActionsDimension");

    // Time's years are reached through its options: a Field's list of all three shows them
    // side by side; the view then starts from 2021 again.
    const auto timeFrom = [](int type, const QStringList &members) {
        return [type, members](QDialog &dialog) {
            auto &f = static_cast<frmPareto &>(dialog);
            f.cmbDimension->setCurrentIndex(f.cmbDimension->findText("Time"));
            f.cmbElementosTipo->setCurrentIndex(type);
            // "<" takes out the members the list holds.
            while (f.lstElementosCampos[0]->count() > 0) {
                f.lstElementosCampos[0]->setCurrentRow(0);
                if (!ScriptedModalRunner::click(dialog, "cmdElementosRegresa"))
                    break;
            }
            for (const QString &key : members) {
                platform::widgets::TreeNode *node = f.trvElementosCampos->node(key);
                EXPECT_NE(node, nullptr) << key.toStdString();
                f.trvElementosCampos->setSelectedNode(node);
                EXPECT_TRUE(ScriptedModalRunner::click(dialog, "cmdElementosPasa"));
            }
            EXPECT_TRUE(ScriptedModalRunner::click(dialog, "cmdPareto"));
            return int(QDialog::Accepted);
        };
    };
    m_runner.then(timeFrom(1, {"[Time].[2021]", "[Time].[2022]", "[Time].[2023]"}));
    trigger(*main, "mnuActionsDimension");
    ASSERT_EQ(results.rows() - results.fixedRows(), 3);
    keep(*main, "years");
    m_runner.then(timeFrom(0, {"[Time].[2021]"}));
    trigger(*main, "mnuActionsDimension");
    ASSERT_EQ(results.rows() - results.fixedRows(), 5);

    // The Format tab with cents chosen: the sample grid shows two decimals.
    m_runner.then(snap("format", [](QDialog &dialog) {
        auto &f = static_cast<frmFormato &>(dialog);
        f.TabOne2->setCurrentTab(2);
        const QList<QListWidgetItem *> cents =
            f.lstFormat->findItems("#,##0.00", Qt::MatchExactly);
        EXPECT_EQ(cents.size(), 1);
        if (!cents.isEmpty()) {
            f.lstFormat->setCurrentItem(cents.first());
            f.lstFormat_Click();
        }
        return -1;
    }));
    trigger(*main, "mnuEditFormat");

    m_runner.then(snap("chart-editor"));
    control->grf2d_DblClick();

    m_runner.then(snap("print-options", [](QDialog &dialog) {
        ScriptedModalRunner::click(dialog, "cmdAceptar");
        return int(QDialog::Accepted);
    }));
    m_runner.then(snap("preview"));
    trigger(*main, "mnuFilePrint");

    m_runner.then(snap("open"));
    trigger(*main, "mnuFileOpen");

    m_runner.then(snap("mdx"));
    trigger(*main, "mnuActionsMDXDirect");

    // A second view beside the first.
    openAnother(*main);
    ASSERT_EQ(main->childWindows().size(), 2) << m_boxes.texts().join('\n').toStdString();
    name(*main, main->childWindows().value(1));
    trigger(*main, "mnuWindowTileVertical");
    keep(*main, "tiled");
    EXPECT_TRUE(m_runner.done());
    EXPECT_EQ(m_runner.unexpected(), 0);
    EXPECT_EQ(m_boxes.count(), 0) << m_boxes.texts().join('\n').toStdString();
    main->close();

    auto spanish = startNamed({"/L", "Spanish"});
    keep(*spanish, "spanish");
    spanish->close();
}

// The wait window of a statement on a cube file that runs past a second (one that takes
// minutes); the picture is kept and the statement cancelled.
TEST_F(HelpPictures, TheWaitOfALongStatement)
{
    platform::olap::local::writeSampleCube(m_cube, testing_support::slowCubeFacts,
                                           testing_support::slowCubeSeed);
    auto main = startNamed();
    PelmoraC02 *control = main->childWindows().value(0)->control();
    bool shown = false;
    testing_support::whenShown([&](QWidget &window) {
        auto *progress = qobject_cast<TransferProgress *>(&window);
        ASSERT_NE(progress, nullptr) << window.objectName().toStdString();
        shown = true;
        keep(*progress, "statement-wait");
        testing_support::clickOn(progress->cmdCancel);
    });
    EXPECT_FALSE(control->MDXExecute(testing_support::slowStatement()));
    EXPECT_TRUE(shown);
    ASSERT_EQ(m_boxes.count(), 1) << m_boxes.texts().join('\n').toStdString();
    EXPECT_TRUE(m_boxes.texts().first().contains("was cancelled"))
        << m_boxes.texts().first().toStdString();
    main->close();
}

} // namespace
