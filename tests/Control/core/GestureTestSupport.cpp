/*
 * Drives a grid control with synthetic mouse and key events and reads its layout back, for gesture
 * tests over a cube built in a temporary directory. Cell clicks go through cellCentre, which takes
 * the centre of the cell's rectangle and records a test failure when that point is outside the
 * viewport; the events are then sent to the viewport, in whose coordinates cellRect is measured.
 * Placed and layoutOf turn the layout records into values and strings to compare, and statement
 * and descendants build the query text a test expects. SalesControl builds the cube once per suite
 * and shows a control over it in every SetUp, and lay rewrites the records' places and regenerates
 * the statement.
 */
#include "tests/Control/core/GestureTestSupport.h"

#include "tests/platform/olap/CubeFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

using platform::grid::FlexGrid;

namespace gesturetest {

namespace {

// Press and double-click events carry the left button in the buttons state, and a release carries
// none because the button has just gone up; the global position is mapped from the widget point.
void sendMouse(QWidget &widget, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(&widget, &event);
}

// Gives false when the rectangle is empty or its centre lies outside the viewport; ADD_FAILURE
// marks the test failed but lets it go on, so the caller must stop on false.
bool cellCentre(FlexGrid &grid, int row, int col, QPoint &centre)
{
    const QRect rect = grid.cellRect(row, col);
    centre = rect.center();
    if (rect.isEmpty() || !grid.viewport()->rect().contains(centre)) {
        ADD_FAILURE() << "cell " << row << "," << col << " of " << grid.objectName().toStdString()
                      << " is not in view";
        return false;
    }
    return true;
}

} // namespace

bool clickCell(FlexGrid &grid, int row, int col, Qt::KeyboardModifiers modifiers)
{
    QPoint centre;
    if (!cellCentre(grid, row, col, centre))
        return false;
    clickAt(grid, centre, modifiers);
    return true;
}

bool doubleClickCell(FlexGrid &grid, int row, int col)
{
    QPoint centre;
    if (!cellCentre(grid, row, col, centre))
        return false;
    doubleClickAt(grid, centre);
    return true;
}

// Press, release, double-click, release is the sequence Qt delivers for a real double click, so
// the grid sees one ordinary click before the double-click.
void doubleClickAt(FlexGrid &grid, QPoint point)
{
    QWidget &viewport = *grid.viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, point, Qt::NoModifier);
    sendMouse(viewport, QEvent::MouseButtonRelease, point, Qt::NoModifier);
    sendMouse(viewport, QEvent::MouseButtonDblClick, point, Qt::NoModifier);
    sendMouse(viewport, QEvent::MouseButtonRelease, point, Qt::NoModifier);
}

void clickAt(FlexGrid &grid, QPoint point, Qt::KeyboardModifiers modifiers)
{
    QWidget &viewport = *grid.viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, point, modifiers);
    sendMouse(viewport, QEvent::MouseButtonRelease, point, modifiers);
}

void clickWidget(QWidget &widget)
{
    const QPoint centre = widget.rect().center();
    sendMouse(widget, QEvent::MouseButtonPress, centre, Qt::NoModifier);
    sendMouse(widget, QEvent::MouseButtonRelease, centre, Qt::NoModifier);
}

void doubleClickWidget(QWidget &widget)
{
    const QPoint centre = widget.rect().center();
    sendMouse(widget, QEvent::MouseButtonPress, centre, Qt::NoModifier);
    sendMouse(widget, QEvent::MouseButtonRelease, centre, Qt::NoModifier);
    sendMouse(widget, QEvent::MouseButtonDblClick, centre, Qt::NoModifier);
    sendMouse(widget, QEvent::MouseButtonRelease, centre, Qt::NoModifier);
}

// Key events go to the grid itself, not to its viewport as the mouse events do.
void ctrlKey(FlexGrid &grid, bool down)
{
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                    down ? Qt::ControlModifier : Qt::NoModifier);
    QApplication::sendEvent(&grid, &event);
}

// Ctrl goes down before the click and up after it, so the grid sees it both as key state and as
// the click's modifier; the key is released even when the cell was not in view.
bool ctrlClickCell(FlexGrid &grid, int row, int col)
{
    ctrlKey(grid, true);
    const bool clicked = clickCell(grid, row, col, Qt::ControlModifier);
    ctrlKey(grid, false);
    return clicked;
}

// Both lists are joined with commas, so a record holding "[A]" and "[B]" gives "[A],[B]" and one
// holding none gives an empty string.
Placed placed(const PelmoraC02 &control, int record)
{
    const pelmora::OrderDim &d = pelmora::orderDimAt(control.layoutState, record);
    return Placed{d.lugar, d.orden, d.jerarquia, d.padreLlave.join(u','), d.padreTexto.join(u',')};
}

// One "lugar/orden/jerarquia/llave" string for each record up to NumDims, in record index order.
QStringList layoutOf(const PelmoraC02 &control)
{
    QStringList records;
    for (int i = 0; i < control.layoutState.NumDims; ++i) {
        const Placed p = placed(control, i);
        records << QStringLiteral("%1/%2/%3/%4")
                       .arg(p.lugar)
                       .arg(p.orden)
                       .arg(p.jerarquia)
                       .arg(p.llave);
    }
    return records;
}

// The rows go on AXIS(1) only when there are columns, otherwise on AXIS(0), and the ", " separator
// is written only when both are present; for example columns "C", no rows and slicer {"S"} give
// "SELECT \r\nC ON AXIS(0) FROM [Sales]\r\n WHERE (S)\r\n\r\n".
QString statement(const QString &columns, const QString &rows, const QStringList &slicer)
{
    QString s = QStringLiteral("SELECT \r\n");
    if (!columns.isEmpty())
        s += columns + QStringLiteral(" ON AXIS(0)");
    if (!columns.isEmpty() && !rows.isEmpty())
        s += QStringLiteral(", \r\n");
    if (!rows.isEmpty())
        s += rows + QStringLiteral(" ON AXIS(") + (columns.isEmpty() ? u'0' : u'1')
             + QStringLiteral(")\r\n");
    s += QStringLiteral(" FROM [Sales]\r\n");
    if (!slicer.isEmpty())
        s += QStringLiteral(" WHERE (") + slicer.join(QStringLiteral(", "))
             + QStringLiteral(")\r\n");
    return s + QStringLiteral("\r\n");
}

QString descendants(const QString &member, const QString &level)
{
    return QStringLiteral("Descendants(%1, %2, SELF_AND_BEFORE)").arg(member, level);
}

// Gives null when no cellset was kept or when it is not open, so a test can tell a failed run from
// an empty result.
std::shared_ptr<const platform::olap::CellsetData> lastResult(const PelmoraC02 &control)
{
    const std::optional<platform::olap::Cellset> &cellset = control.queryState.cellset;
    if (!cellset || cellset->state() != platform::olap::Cellset::StateOpen)
        return nullptr;
    return cellset->data();
}

// The sets the control is expected to build for these start members, each reaching one level below
// with its ancestors kept.
const QString measuresSet =
    descendants(QStringLiteral("[Measures].[Sales]"), QStringLiteral("[Measures].[MeasuresLevel]"));
const QString yearSet =
    descendants(QStringLiteral("[Time].[1997]"), QStringLiteral("[Time].[Quarter]"));
const QString productSet =
    descendants(QStringLiteral("[Product].[All Products]"), QStringLiteral("[Product].[Family]"));
const QString storeSet =
    descendants(QStringLiteral("[Store].[All Stores]"), QStringLiteral("[Store].[Country]"));

// Shared by every test of the suite; set once in SetUpTestSuite.
QString SalesControl::s_cube;
std::unique_ptr<QTemporaryDir> SalesControl::s_dir;

void SalesControl::SetUpTestSuite()
{
    s_dir = std::make_unique<QTemporaryDir>();
    // The temporary directory must outlive the cube file built in it, so it is released only in
    // TearDownTestSuite.
    s_cube = testing_support::buildFixtureCube(s_dir->path(), QStringLiteral("sales"));
}

void SalesControl::TearDownTestSuite()
{
    s_dir.reset();
}

void SalesControl::SetUp()
{
    // Tall enough for every cell of the grids to be in view.
    control.resize(900, 1400);
    // The file must be set before show, which starts the connection.
    control.openParams.OpenFile = s_cube;
    control.show(); // connects and runs the first statement, once the show has returned
    // Delivering the queued meta-call runs the start-up now, so the connection state can be
    // checked before the test body.
    QCoreApplication::sendPostedEvents(&control, QEvent::MetaCall); // its start-up
    ASSERT_TRUE(control.connState.connected);
    // Any message box shown during start-up fails the test and prints its texts.
    ASSERT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
}

// Records take the given places in index order, and records past the list keep theirs; slicer
// records get element type 7 and axis records 0; the statement is regenerated and must raise no
// message box.
void SalesControl::lay(std::initializer_list<std::pair<int, int>> places)
{
    int i = 0;
    for (const auto &[lugar, orden] : places) {
        pelmora::OrderDim &record = pelmora::orderDimAt(control.layoutState, i++);
        record.lugar = lugar;
        record.orden = orden;
        record.jerarquia = lugar == pelmora::Slicer ? 7 : 0;
    }
    ASSERT_TRUE(control.genSelect());
    ASSERT_EQ(boxes.count(), 0) << boxes.texts().join(u';').toStdString();
}

} // namespace gesturetest
