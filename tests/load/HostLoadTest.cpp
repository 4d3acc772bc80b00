// One host with many views of a large cube, browsed by script as a user would for two spans of
// time (a minute each by default): drilling down and up on headers, nesting and un-nesting a
// dimension, swapping the axes, a format chosen in the format dialog, the view saved. No
// message may appear, and the resident memory may grow by less than 5% over the second span.
// Not part of the suite: scripts/load builds the cube and runs it under Xvfb.
//   PELMORA_LOAD_CUBE     the cube file (required)
//   PELMORA_LOAD_VIEWS    views opened (default 20)
//   PELMORA_LOAD_SECONDS  length of each span (default 60)
#include "Control/core/GestureRules.h"
#include "Control/core/PelmoraC02.h"
#include "Control/presentation/FormatDialog.h"
#include "PelmoraApp/frmMain.h"
#include "PelmoraApp/frmPelmoraXpalOmrf.h"
#include "platform/grid/FlexGrid.h"
#include "platform/olap/local/LocalProvider.h"
#include "tests/PelmoraApp/HostTestSupport.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cstdio>
#include <malloc.h>
#include <functional>
#include <optional>
#include <set>

using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;

namespace {

// A variable that is unset, not a number, zero or negative gives the fallback:
// PELMORA_LOAD_VIEWS=0 or =abc both open 20 views.
int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// The resident set of this process, in kB.
long residentKb()
{
    // Linux procfs; if the file can't be opened the answer is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line reads like "VmRSS:   51200 kB": mid(6) drops the label, trimmed drops the blanks
    // before the number, and the first word of what is left, "51200", is the kB count.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    // A status file without a VmRSS line also gives -1.
    return -1;
}

// A header cell of the data grid that is in view and satisfies `wanted`.
struct HeaderCell
{
    // Grid coordinates of the cell; hit is what layoutState says lies there, which browse uses to
    // choose a gesture.
    int row = 0;
    int col = 0;
    pelmora::GridHit hit;
};

// Scans at most the first 40 rows and 12 columns, row by row, and returns the first header cell
// whose rectangle is non-empty and whose centre lies inside the viewport, so that a click at that
// centre lands on it; with no such cell the answer is nullopt.
std::optional<HeaderCell> findHeader(const PelmoraC02 &control,
                                     const std::function<bool(const pelmora::GridHit &)> &wanted)
{
    const platform::grid::FlexGrid &grid = *control.grdResults;
    const QRect view = grid.viewport()->rect();
    for (int row = 0; row < std::min(grid.rows(), 40); ++row) {
        for (int col = 0; col < std::min(grid.cols(), 12); ++col) {
            // The hit comes from the control's layout state, not from the grid's text, so it says
            // what a click on the cell will act on.
            const pelmora::GridHit hit = pelmora::gridHit(control.layoutState, row, col);
            const QRect cell = grid.cellRect(row, col);
            if (hit.isHeader() && !cell.isEmpty() && view.contains(cell.center()) && wanted(hit))
                return HeaderCell{row, col, hit};
        }
    }
    return std::nullopt;
}

// The cell's rectangle is taken in the viewport's coordinates, the same ones findHeader checks
// against viewport()->rect().
void click(platform::grid::FlexGrid &grid, int row, int col,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, grid.cellRect(row, col).center());
}

// The fixture owns the main window, created in the test body, and the scripted message boxes and
// modal runner that every gesture shares; the runner answers dialogs with the handlers queued by
// then(), in order.
class HostLoad : public hosttest::HostTest
{
protected:
    // The cells the views' engines keep, and how many copies of the cube file they read.
    std::pair<std::int64_t, std::size_t> engineCells()
    {
        // Views with no connection, or whose provider is not a LocalProvider, add nothing. Copies
        // are counted by the address of each view's cube-file object, so twenty views that hold
        // the same object count as one.
        std::int64_t cells = 0;
        std::set<const void *> files;
        for (frmPelmoraXpalOmrf *child : main->childWindows()) {
            const auto &connection = child->control()->connState.connection;
            if (!connection)
                continue;
            auto *local =
                dynamic_cast<platform::olap::local::LocalProvider *>(connection->provider().get());
            if (local) {
                cells += local->engine().statistics().cachedCells;
                files.insert(local->cubeFile().get());
            }
        }
        return {cells, files.size()};
    }

    // The view of window `index`, brought to the front and filling the main window.
    PelmoraC02 &activate(int index)
    {
        // The child's parent is its QMdiSubWindow. processEvents lets the maximised layout settle
        // before findHeader measures cells against the viewport.
        frmPelmoraXpalOmrf *child = main->childWindows().at(index);
        auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget());
        main->mdiArea->setActiveSubWindow(sub);
        sub->showMaximized();
        QCoreApplication::processEvents();
        return *child->control();
    }

    // One gesture of the browse on the active view; answers what it was.
    const char *browse(PelmoraC02 &control, int index, int step)
    {
        // The total number of dimensions on rows and columns; nesting is tried only while it is
        // below 4.
        const int axes =
            control.countOrderDims(pelmora::Rows) + control.countOrderDims(pelmora::Columns);
        // The step picks one of seven gestures. Cases 0 and 2 fall through when they find nothing
        // to act on, so a drill down becomes a drill up and a nest becomes an un-nest. Example:
        // step 9 gives 9 % 7 = 2, a nest, or an un-nest once the axes already hold 4 dimensions or
        // the slicer has no title.
        switch (step % 7) {
        case 0:
            if (const auto cell =
                    findHeader(control, [](const auto &h) { return !h.firstPosition; })) {
                click(*control.grdResults, cell->row, cell->col);
                return "drill down";
            }
            [[fallthrough]];
        case 1:
            if (const auto cell =
                    findHeader(control, [](const auto &h) { return h.firstPosition; })) {
                click(*control.grdResults, cell->row, cell->col);
                return "drill up";
            }
            return "nothing to drill";
        case 2:
            // A slicer title picked up and dropped with Ctrl on a header: nested there.
            if (axes < 4 && control.grdTitulos->rows() > 0) {
                if (const auto cell = findHeader(control, [](const auto &) { return true; })) {
                    click(*control.grdTitulos, 0, 0);
                    click(*control.grdResults, cell->row, cell->col, Qt::ControlModifier);
                    return "nest";
                }
            }
            [[fallthrough]];
        case 3:
            // Ctrl on a header of an axis with more than one dimension: back to the slicer.
            if (const auto cell = findHeader(control, [&control](const pelmora::GridHit &h) {
                    return control.countOrderDims(h.place) > 1;
                })) {
                click(*control.grdResults, cell->row, cell->col, Qt::ControlModifier);
                return "un-nest";
            }
            return "nothing to nest";
        case 4:
            trigger(*main, "mnuActionsSwapXY");
            return "swap";
        case 5:
            // The answer is queued before trigger, because the dialog opens inside trigger and
            // takes the next queued handler. Row step % count means successive format gestures
            // walk through the list. Any other dialog is rejected.
            runner.then([step](QDialog &dialog) {
                auto *form = qobject_cast<frmFormato *>(&dialog);
                if (!form)
                    return int(QDialog::Rejected);
                form->lstFormat->setCurrentRow(step % form->lstFormat->count());
                ScriptedModalRunner::click(dialog, QStringLiteral("cmdAceptar"));
                return dialog.result();
            });
            trigger(*main, "mnuEditFormat");
            return "format";
        default: {
            // Gesture 6. The replace works on a copy, so "view 3.vcg" also yields "view 3.oc2" and
            // "view 3.oc3". Removing all three first means that the exists check proves this save
            // wrote the file.
            const QString view = dirPath(QStringLiteral("view %1.vcg").arg(index));
            for (const char *suffix : {".vcg", ".oc2", ".oc3"})
                QFile::remove(QString(view).replace(QStringLiteral(".vcg"), suffix));
            // chooseFile answers the save dialog with the view's path.
            runner.then(chooseFile(view));
            trigger(*main, "mnuFileSave");
            EXPECT_TRUE(QFile::exists(view));
            return "save";
        }
        }
    }

    std::unique_ptr<frmMain> main;
    ScriptedMsgBox boxes;
    ScriptedModalRunner runner;
};

} // namespace

TEST_F(HostLoad, ManyViewsOfALargeCubeBrowseWithoutErrorsOrGrowingMemory)
{
    // The test stops at once unless the variable names an existing file.
    const QString cube = qEnvironmentVariable("PELMORA_LOAD_CUBE");
    ASSERT_TRUE(QFile::exists(cube)) << "PELMORA_LOAD_CUBE names no file: " << cube.toStdString();
    const int views = environmentNumber("PELMORA_LOAD_VIEWS", 20);
    const int span = environmentNumber("PELMORA_LOAD_SECONDS", 60);

    // The clock times the opening of all the views; it is restarted for the spans.
    QElapsedTimer clock;
    clock.start();
    main = makeMain(nullptr);
    main->resize(1280, 1000);
    // The first view is loaded directly; the others go through File Open with two queued answers,
    // cmdCubo in the first dialog and the cube file in the second.
    hosttest::load(*main, {cube});
    main->show();
    ASSERT_EQ(main->childWindows().size(), 1) << boxes.texts().join('\n').toStdString();
    while (main->childWindows().size() < views) {
        const qsizetype before = main->childWindows().size();
        runner.then([](QDialog &dialog) {
            ScriptedModalRunner::click(dialog, QStringLiteral("cmdCubo"));
            return dialog.result();
        });
        runner.then(chooseFile(cube));
        trigger(*main, "mnuFileOpen");
        // Asserting one more window each round stops the test when an open fails; without it a
        // failed open would keep the while loop running forever.
        ASSERT_EQ(main->childWindows().size(), before + 1)
            << boxes.texts().join('\n').toStdString();
    }
    const double opening = clock.elapsed() / 1000.0;
    const long opened = residentKb();
    const std::size_t copies = engineCells().second;
    // Every view opens the same file, so a count above 1 means the views hold separate loaded
    // copies.
    EXPECT_EQ(copies, 1u) << "the views of one cube file share one loaded copy";

    // Index 0 is the first span and index 1 the second.
    long spanEnd[2] = {0, 0};
    std::int64_t spanCells[2] = {0, 0};
    qint64 spanRows[2] = {0, 0};
    qint64 spanCols[2] = {0, 0};
    std::size_t spanHeap[2] = {0, 0};
    int steps[2] = {0, 0};
    QMap<QString, int> gestures;
    clock.restart();
    int step = 0;
    for (int s = 0; s < 2; ++s) {
        // The clock runs from the restart, so span s ends at span × (s + 1) seconds: with 60, the
        // first span ends at 60 s and the second at 120 s. The product is computed in 64 bits.
        while (clock.elapsed() < qint64(span) * 1000 * (s + 1)) {
            // Views take turns. The gesture number step / views + index gives each view its own
            // offset into the seven gestures: with 20 views, step 45 is view 5 and gesture (2 + 5)
            // % 7 = 0, a drill down.
            const int index = step % views;
            PelmoraC02 &control = activate(index);
            ++gestures[QString::fromLatin1(browse(control, index, step / views + index))];
            QCoreApplication::processEvents();
            // Any message box or unexpected dialog ends the test at the step that raised it.
            ASSERT_EQ(boxes.count(), 0)
                << "step " << step << ": " << boxes.texts().join('\n').toStdString();
            ASSERT_EQ(runner.unexpected(), 0)
                << "step " << step << ": " << runner.shown().last().toStdString();
            ASSERT_GT(control.grdResults->rows(), 1) << "step " << step;
            ++step;
            ++steps[s];
        }
        // Taken at the end of each span: the resident set, the engines' cached cells, and the heap
        // in use according to glibc's mallinfo2 (bytes in ordinary blocks plus bytes in mmap'd
        // blocks).
        spanEnd[s] = residentKb();
        spanCells[s] = engineCells().first;
        const struct mallinfo2 heap = mallinfo2();
        spanHeap[s] = heap.uordblks + heap.hblkhd;
        // Rows and columns summed over every view's grid.
        for (frmPelmoraXpalOmrf *child : main->childWindows()) {
            spanRows[s] += child->control()->grdResults->rows();
            spanCols[s] += child->control()->grdResults->cols();
        }
    }
    EXPECT_TRUE(runner.done());

    // "cop%s" prints "copy" or "copies".
    std::printf("%d views opened in %.1f s, resident %.0f MB, %zu loaded cop%s of the cube\n",
                views, opening, opened / 1024.0, copies, copies == 1 ? "y" : "ies");
    for (int s = 0; s < 2; ++s)
        std::printf("span %d (%d s): %d gestures; at its end resident %.0f MB, %lld cells in "
                    "the engines' caches, %lld rows and %lld columns in the views' grids, "
                    "%.0f MB allocated\n",
                    s + 1, span, steps[s], spanEnd[s] / 1024.0, qlonglong(spanCells[s]),
                    qlonglong(spanRows[s]), qlonglong(spanCols[s]),
                    double(spanHeap[s]) / (1 << 20));
    for (auto it = gestures.cbegin(); it != gestures.cend(); ++it)
        std::printf("  %-16s %d\n", qPrintable(it.key()), it.value());
    // Only the second span is judged. Growth during opening and during the first span is reported
    // but not tested. Example: 800000 kB at the first span's end and 830000 kB at the second's
    // gives 3.75%, which passes.
    const double growth = 100.0 * double(spanEnd[1] - spanEnd[0]) / double(spanEnd[0]);
    std::printf("growth over the second span: %.2f%%\n", growth);
    EXPECT_LT(growth, 5.0);
    main->close();
}
