// Building the statement of the layout and running statements.
#include "Control/core/ErrorTrap.h"
#include "Control/core/MdxGen.h"
#include "Control/core/PelmoraC02.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "platform/runtime/CallWait.h"

using pelmora::trapped;
using platform::forms::setMousePointer;
using platform::olap::Cellset;

namespace {

const QString crlf = QStringLiteral("\r\n");

pelmora::CubeAccess openCubeOf(pelmora::ConnState &state)
{
    return [&state] {
        if (!state.catalog)
            state.catalog.emplace();
        return state.catalog->cubeDefs().item(state.numCube);
    };
}

} // namespace

bool PelmoraC02::genSelect()
{
    const bool result = trapped(QStringLiteral("genSelect: "), [&] {
        gestureState.movingDim = false;
        setMousePointer(platform::forms::Hourglass);
        const int c = countOrderDims(pelmora::Columns);
        const int r = countOrderDims(pelmora::Rows);
        const QString columns = c > 0 ? drillDown(pelmora::Columns) : QString();
        const QString rows = r > 0 ? drillDown(pelmora::Rows) : QString();
        const QString s =
            pelmora::selectStatement(c, columns, r, rows, openParams.openCube, genWhere());
        return runStatement(s, true);
    });
    // The statement's run resets the pointer; a control without a cube runs none.
    setMousePointer(platform::forms::DefaultPointer);
    return result;
}

bool PelmoraC02::openingQuery(const QString &fixed)
{
    // A view file read by this open sets Interactive and the statement as they were saved.
    const bool savedReport =
        !openParams.OpenView.isEmpty() && !controlFlags.Interactive && fixed.isEmpty();
    const QString statement = savedReport ? queryState.currentMDX : fixed;
    if (statement.isEmpty())
        return genSelect();
    if (!MDXExecute(statement))
        return false;
    // A fixed statement makes the view a report: no gestures, no layout commands.
    controlFlags.Interactive = false;
    showLayoutButtons(false);
    return true;
}

void PelmoraC02::headerOnOneMember()
{
    // Without an open cube no top member is read and the records stay as they are.
    pelmora::passOver([this] {
        pelmora::headerOnOneMember(layoutState, pelmora::dimensionLookupOf(openCubeOf(connState)));
    });
}

QString PelmoraC02::genWhere()
{
    return trapped(QStringLiteral("genWhere: "), [&] {
        // A header record may hold a level or a set (a view file's, say): it stands on one
        // member.
        headerOnOneMember();
        return pelmora::genWhere(layoutState);
    });
}

QString PelmoraC02::drillDown(int axis)
{
    return trapped(QStringLiteral("drillDown: "), [&] {
        return pelmora::drillDown(layoutState, axis,
                                  [this, axis](int k) { return drillDownDimension(axis, k); });
    });
}

QString PelmoraC02::drillDownDimension(int axis, int position)
{
    return trapped(QStringLiteral("drillDownDimension: "), [&] {
        return pelmora::drillDownDimension(layoutState, openCubeOf(connState), axis, position);
    });
}

QString PelmoraC02::bringLevelName(int d, int n)
{
    return pelmora::bringLevelName(layoutState, openCubeOf(connState), d, n);
}

bool PelmoraC02::MDXExecute(const QString &strSource)
{
    return runStatement(strSource, false);
}

void PelmoraC02::showStatementSource(bool fromLayout)
{
    m_statementFromLayout = fromLayout;
    // The layout's header is the filter of the layout's statement only: over the result of any
    // other statement it would name members that statement does not slice on. It is hidden
    // then, and comes back with the next statement built from the layout.
    if (!fromLayout && !grdTitulos->isHidden()) {
        grdTitulos->setVisible(false);
        m_headerHiddenForStatement = true;
    } else if (fromLayout && m_headerHiddenForStatement) {
        grdTitulos->setVisible(true);
        m_headerHiddenForStatement = false;
    }
}

bool PelmoraC02::runStatement(const QString &strSource, bool fromLayout)
{
    // A statement that arrives while a web address downloads is ignored.
    if (connState.waitingForDownload)
        return false;
    try {
        if (!connState.connected)
            return false;
        MDXExe(strSource);
        if (m_statementCancelled) {
            setMousePointer(platform::forms::DefaultPointer);
            return false;
        }
        // A result of more than two axes is refused by the painting and leaves the grid
        // showing the earlier result, whose header stays with it.
        const std::optional<Cellset> &shown = queryState.cellset;
        if (!shown || shown->state() != Cellset::StateOpen || shown->axes().count() <= 2)
            showStatementSource(fromLayout);
    } catch (...) {
        platform::forms::msgBox(QStringLiteral("MDXExecute: ")
                                    + pelmora::errorDescription(std::current_exception()) + crlf
                                    + message(8) + strSource,
                                platform::forms::OkOnly);
        return false;
    }
    // Errors of the painting reach the caller.
    setMousePointer(platform::forms::Hourglass);
    if (queryState.cellset && queryState.cellset->state() == Cellset::StateOpen) {
        headerPaint();
        selectPaint();
        refreshChart();
    } else {
        // The statement failed and has been reported: nothing of the result is read, so that
        // no painting step reports its own error about it.
        paintEmptyResult();
    }
    setMousePointer(platform::forms::DefaultPointer);
    return true;
}

void PelmoraC02::MDXExe(const QString &s)
{
    m_statementCancelled = false;
    std::optional<Cellset> &cellset = queryState.cellset;
    Cellset next;
    try {
        setMousePointer(platform::forms::Hourglass);
        if (!connState.catalog)
            connState.catalog.emplace();
        next.setActiveConnection(connState.catalog->activeConnection());
        if (!connState.connection)
            connState.connection.emplace();
        next.open(s, *connState.connection);
        if (cellset && cellset->state() == Cellset::StateOpen)
            cellset->close();
        cellset = std::move(next);
        setMousePointer(platform::forms::DefaultPointer);
        queryState.currentMDX = s;
        m_shownLayout = layoutState;
    } catch (...) {
        // A statement the user cancelled while it waited leaves the result shown as it was;
        // any other failure leaves no result.
        const std::exception_ptr error = std::current_exception();
        try {
            std::rethrow_exception(error);
        } catch (const platform::runtime::CallCancelled &) {
            m_statementCancelled = true;
            // The gesture that asked for the statement is undone with it.
            if (m_shownLayout)
                layoutState = *m_shownLayout;
        } catch (...) {
        }
        if (!m_statementCancelled) {
            if (cellset && cellset->state() == Cellset::StateOpen)
                cellset->close();
            cellset = std::move(next);
        }
        // The pointer stays the hourglass until MDXExecute has painted.
        QString kept;
        if (m_statementCancelled && cellset && cellset->state() == Cellset::StateOpen)
            kept = (language.LanguageID == 1
                        ? QStringLiteral("La vista conserva el resultado que mostraba.")
                        : QStringLiteral("The view keeps the result it showed."))
                   + crlf;
        platform::forms::msgBox(QStringLiteral("MDXExe: ") + pelmora::errorDescription(error)
                                    + crlf + kept + QStringLiteral("MDX: ") + s,
                                platform::forms::OkOnly);
    }
}
