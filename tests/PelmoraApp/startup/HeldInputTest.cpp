// Clicks given while the program waits, in the host program on the X display, under a window
// manager (openbox) and without: a click on what acts on its release (a view's close box, the
// Swap XY button, a header of another view's grid, a button of the dialog that waits) or on its
// press (a menu title), given 0.3 s into a wait (a statement on a cube file, a server that
// answers after 3 s, a silent server then Cancel), acts once after the wait, as the same click
// with no wait acts at once. The wait's window comes up meanwhile and takes the pointer; the
// click is held and delivered when the wait has ended.
#include "tests/PelmoraApp/startup/HostOnScreen.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <optional>

using namespace hostscreen;

namespace {

enum class Wait { None, Statement, SlowServer, SilentServer };
enum class Target { CloseBox, SwapXY, MenuTitle, GridDrill, DialogButton };

const char *waitName(Wait wait)
{
    switch (wait) {
    case Wait::None:
        return "no-wait";
    case Wait::Statement:
        return "statement";
    case Wait::SlowServer:
        return "slow-server";
    case Wait::SilentServer:
        return "silent-server";
    }
    return "";
}

const char *targetName(Target target)
{
    switch (target) {
    case Target::CloseBox:
        return "close-box";
    case Target::SwapXY:
        return "swap-xy";
    case Target::MenuTitle:
        return "menu-title";
    case Target::GridDrill:
        return "grid-drill";
    case Target::DialogButton:
        return "dialog-button";
    }
    return "";
}

// The active view's title bar in a picture of the main window: the rows below the toolbar that
// are mostly of the highlight's blue.
std::optional<QRect> titleBar(const QImage &main)
{
    int top = -1;
    int bottom = -1;
    int right = -1;
    for (int y = 40; y < main.height() / 2; ++y) {
        int blue = 0;
        int last = -1;
        for (int x = 0; x < main.width(); ++x) {
            const QColor c = main.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 120 && c.blue() - c.red() > 60) {
                ++blue;
                last = x;
            }
        }
        if (blue >= 150) {
            if (top < 0)
                top = y;
            bottom = y;
            right = std::max(right, last);
        } else if (top >= 0) {
            break;
        }
    }
    if (top < 0 || bottom - top < 10)
        return std::nullopt;
    return QRect(QPoint(0, top), QPoint(right, bottom));
}

// The close box at the right end of that title bar.
std::optional<QPoint> closeBoxOf(const QImage &main)
{
    const std::optional<QRect> bar = titleBar(main);
    if (!bar)
        return std::nullopt;
    return QPoint(bar->right() - bar->height() * 3 / 4 - 1, bar->center().y());
}

// The Swap XY button: the orange arrow among the toolbar's pictures.
std::optional<QPoint> swapButtonOf(const QImage &main)
{
    qint64 sx = 0;
    qint64 sy = 0;
    int count = 0;
    for (int y = 15; y < 70 && y < main.height(); ++y) {
        for (int x = 0; x < main.width(); ++x) {
            const QColor c = main.pixelColor(x, y);
            // Orange, not the red of the chart buttons' bars.
            if (c.red() > 220 && c.green() >= 100 && c.green() <= 190 && c.blue() < 90) {
                sx += x;
                sy += y;
                ++count;
            }
        }
    }
    if (count < 15)
        return std::nullopt;
    return QPoint(int(sx / count), int(sy / count));
}

// Whether the title bar of the view tiled into `half` of the main window is the active one's.
bool activeIn(const QImage &main, const QRect &half)
{
    int blue = 0;
    for (int y = 55; y < 95 && y < main.height(); ++y) {
        for (int x = half.left(); x <= half.right(); ++x) {
            const QColor c = main.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 120 && c.blue() - c.red() > 60)
                ++blue;
        }
    }
    return blue > half.width() * 5;
}

// The last push button of a dialog's bottom row (Cancel): the rightmost run of dark pixels
// that is a button's width makes the top and bottom edges of its frame.
std::optional<QPoint> lastButtonOf(const QImage &dialog)
{
    std::optional<std::pair<int, int>> bottom;
    int top = -1;
    for (int y = dialog.height() - 1; y >= 0 && y >= dialog.height() - 80; --y) {
        int end = -1;
        for (int x = dialog.width() - 1; x >= 0; --x) {
            const bool dark = qGray(dialog.pixel(x, y)) < 200;
            if (dark && end < 0)
                end = x;
            if (end >= 0 && (!dark || x == 0)) {
                const int length = end - x;
                if (length >= 40 && length < dialog.width() / 3) {
                    if (!bottom)
                        bottom = {x + 1, end};
                    else if (std::abs(end - bottom->second) <= 3)
                        top = y;
                }
                break;
            }
        }
    }
    if (!bottom || top < 0)
        return std::nullopt;
    return QPoint((bottom->first + bottom->second) / 2, top + 8);
}

// A place in the empty part of a dialog's first tree: the leftmost white box, a quarter of the
// dialog's height above its bottom edge.
std::optional<QPoint> treeOf(const QImage &dialog)
{
    const int y = dialog.height() * 3 / 4;
    for (int x = 0; x + 100 < dialog.width(); ++x) {
        int white = 0;
        while (x + white < dialog.width() && dialog.pixelColor(x + white, y) == QColor(Qt::white))
            ++white;
        if (white >= 100)
            return QPoint(x + 30, y);
        x += white;
    }
    return std::nullopt;
}

class HeldInputOnScreen : public HostOnScreen
{
protected:
    void TearDown() override
    {
        HostOnScreen::TearDown();
        stopWindowManager();
    }

    void startWindowManager()
    {
        if (m_manager.state() != QProcess::NotRunning)
            return;
        m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_manager.setStandardOutputFile(QProcess::nullDevice());
        m_manager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(m_manager.waitForStarted(10000)) << "openbox did not start";
        // Managing the display: its own window is up.
        const QDeadlineTimer deadline(30000);
        QString found;
        while (!deadline.hasExpired() && found.isEmpty()) {
            xdotool(
                {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("openbox")},
                &found);
            if (found.isEmpty())
                pause(100);
        }
        ASSERT_FALSE(found.isEmpty()) << "openbox does not manage the display";
    }
    void stopWindowManager()
    {
        if (m_manager.state() == QProcess::NotRunning)
            return;
        m_manager.terminate();
        if (!m_manager.waitForFinished(10000)) {
            m_manager.kill();
            m_manager.waitForFinished(10000);
        }
    }

    // The words tesseract reads in `region` of `picture`, with their places in the picture.
    QList<std::pair<QString, QRect>> words(const QImage &picture, const QRect &region,
                                           const QString &name)
    {
        const int scale = 3;
        const QImage part = picture.copy(region).scaled(
            region.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString file = QDir(m_pictures).filePath(name + QStringLiteral("-ocr.png"));
        part.save(file);
        QString tsv;
        testing_support::runTool(QStringLiteral("tesseract"),
                                 {file, QStringLiteral("stdout"), QStringLiteral("tsv")}, 60000,
                                 &tsv);
        QList<std::pair<QString, QRect>> found;
        for (const QString &line : tsv.split(u'\n')) {
            const QStringList cells = line.split(u'\t');
            if (cells.size() < 12 || cells[0] != u"5" || cells[11].trimmed().isEmpty())
                continue;
            const QRect box(cells[6].toInt() / scale, cells[7].toInt() / scale,
                            cells[8].toInt() / scale, cells[9].toInt() / scale);
            found.append({cells[11].trimmed(), box.translated(region.topLeft())});
        }
        return found;
    }
    std::optional<QPoint> word(const QImage &picture, const QRect &region,
                               const QRegularExpression &pattern, const QString &name)
    {
        for (const auto &[text, box] : words(picture, region, name)) {
            if (pattern.match(text).hasMatch())
                return box.center();
        }
        return std::nullopt;
    }

    // The host's visible windows now.
    int visibleWindows()
    {
        QString found;
        const QString pid = QString::number(m_host.processId());
        const QStringList arguments{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--pid"),  pid,
                                    QStringLiteral("--name"), QString()};
        xdotool(arguments, &found);
        return int(found.split(u'\n', Qt::SkipEmptyParts).size());
    }

    // Moves the pointer to `at` in `window` (xdotool places it by the window's own corner, which
    // a window manager's frame does not move) and clicks there when `click` is set.
    static bool pointer(const QString &window, QPoint at, bool click)
    {
        QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                              QString::number(at.x()), QString::number(at.y())};
        if (click)
            arguments << QStringLiteral("click") << QStringLiteral("1");
        return xdotool(arguments);
    }

    // The main window of a host started on `file`, sized and holding the keyboard, once it
    // shows its toolbar and its view's title bar (the view may be small: it takes its size
    // from the window it opened in).
    QString open(const QString &file, const QString &name)
    {
        const QString main = start({file});
        if (main.isEmpty())
            return QString();
        xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), main,
                 QStringLiteral("1000"), QStringLiteral("760")});
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
            const QImage shot = picture(main, name + QStringLiteral("-opened"));
            if (titleBar(shot) && swapButtonOf(shot))
                return main;
            pause(300);
        }
        ADD_FAILURE() << name.toStdString() << ": the view or its title bar never showed";
        return QString();
    }

    // Opens the cube file beside the view of `main` (File > Open > Local cube), tiles the two
    // views side by side (Window > Tile vertical) and makes the first one active again; answers
    // the half of the main window that the new view fills.
    std::optional<QRect> openBeside(const QString &main, const QString &name)
    {
        if (!press(main, {QStringLiteral("ctrl+o")}))
            return std::nullopt;
        const QString chooser = window(QStringLiteral("^Choose conection$"));
        if (chooser.isEmpty() || !press(chooser, {QStringLiteral("alt+l")}))
            return std::nullopt;
        const QString files = window(QStringLiteral("^Choose a cube$"));
        if (files.isEmpty() || !type(files, m_cube) || !press(files, {QStringLiteral("Return")}))
            return std::nullopt;
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            pause(300);
            if (!window(QStringLiteral("^Choose"), 100).isEmpty())
                continue;
            if (!press(main, {QStringLiteral("alt+w"), QStringLiteral("v")}))
                return std::nullopt;
            pause(500);
            const QImage tiled = picture(main, name + QStringLiteral("-tiled"));
            const QRect left(0, 0, tiled.width() / 2, tiled.height());
            const QRect right(left.right() + 1, 0, tiled.width() - left.width(), tiled.height());
            // One view alone fills both halves; the new one is active.
            if (tiled.isNull() || activeIn(tiled, left) == activeIn(tiled, right))
                continue;
            const QRect beside = activeIn(tiled, left) ? left : right;
            const QRect first = beside == left ? right : left;
            const std::optional<QRect> bar = titleBar(tiled);
            if (!bar || !pointer(main, QPoint(first.center().x(), bar->center().y()), true))
                return std::nullopt;
            const QDeadlineTimer activated(30000);
            while (!activated.hasExpired()) {
                pause(300);
                if (activeIn(picture(main, name + QStringLiteral("-first")), first))
                    return beside;
            }
            return std::nullopt;
        }
        return std::nullopt;
    }

    QString statementOfMonths(int months) const
    {
        return QStringLiteral("WITH MEMBER [Measures].[Pairs] AS 'Count(Filter(CrossJoin("
                              "[Customer].[Customer].Members, [Product].[Category].Members), "
                              "[Measures].[Unit Sales] > 0))' SELECT {[Measures].[Pairs]} ON 0, "
                              "Head([Time].[Month].Members, %1) ON 1 FROM [Sales]")
            .arg(months);
    }

    // One click on `target` 0.3 s into `wait` in a host of its own; answers what went wrong,
    // empty when the click acted once after the wait (at once with no wait).
    QString clickDuringWait(Wait wait, Target target, const QString &name)
    {
        const bool server =
            wait == Wait::SlowServer || wait == Wait::SilentServer
            || (wait == Wait::None && target != Target::CloseBox && target != Target::MenuTitle);
        xmlatest::XmlaProxy &proxy = *m_proxy;
        proxy.mode = xmlatest::XmlaProxy::Forward;
        proxy.statementDelayMs = 0;
        proxy.discoverDelayMs = 0;
        const QString main = open(server ? m_serverView : m_fileView, name);
        if (main.isEmpty())
            return QStringLiteral("no main window with its view");
        const QImage before = picture(main, name + QStringLiteral("-before"));
        std::optional<QPoint> at;
        // The window clicked in: the main one, or the dialog that waits.
        QString clicked = main;
        switch (target) {
        case Target::CloseBox:
            at = closeBoxOf(before);
            break;
        case Target::SwapXY:
            at = swapButtonOf(before);
            break;
        case Target::MenuTitle:
            at = word(before, QRect(0, 0, before.width(), 22),
                      QRegularExpression(QStringLiteral("^Act")), name);
            break;
        case Target::GridDrill: {
            // A second view beside the one that waits: its grid does not change with the wait.
            const std::optional<QRect> beside = openBeside(main, name);
            if (!beside)
                return QStringLiteral("no second view beside the first");
            const QImage tiled = picture(main, name + QStringLiteral("-beside"));
            // Its grid's row headers, above the chart (whose legend names the quarters too).
            at = word(tiled, QRect(beside->left(), 90, beside->width(), beside->height() / 2 - 90),
                      QRegularExpression(QStringLiteral("^Q2$")), name);
            break;
        }
        case Target::DialogButton: {
            if (!press(main, {QStringLiteral("alt+c"), QStringLiteral("d")}))
                return QStringLiteral("could not open the dimension options");
            clicked = window(QStringLiteral("^Dimension options$"));
            if (clicked.isEmpty())
                return QStringLiteral("no dimension options dialog");
            // Time's members in the tree (Measures, shown first, are all read already), and
            // its first year made current: Right then opens it, and its quarters' months are
            // read from the server.
            const QImage measures = picture(clicked, name + QStringLiteral("-measures"));
            if (!press(clicked, {QStringLiteral("alt+d"), QStringLiteral("t")}))
                return QStringLiteral("could not choose Time in the dialog");
            // Drawn anew, and settled.
            QImage shown;
            QImage last;
            const QDeadlineTimer drawn(30000);
            do {
                pause(300);
                last = shown;
                shown = picture(clicked, name + QStringLiteral("-dialog"));
            } while (!drawn.hasExpired() && (shown == measures || shown != last));
            const std::optional<QPoint> tree = treeOf(shown);
            at = lastButtonOf(shown);
            if (!tree || !pointer(clicked, *tree, true)
                || !press(clicked, {QStringLiteral("Home"), QStringLiteral("Down")}))
                return QStringLiteral("could not reach the dialog's tree");
            break;
        }
        }
        if (!at)
            return QStringLiteral("the target is not in its window's picture");
        // The pointer waits on the empty workspace, away from the target.
        pointer(main, QPoint(before.width() - 60, before.height() - 80), false);

        const int executesBefore = proxy.executes;
        const int windowsBefore = visibleWindows();
        // The wait begins: a statement on the cube file from Direct MDX's Execute (the view is
        // not interactive), or a statement to the server from Actions > Swap XY.
        const QString waitTitle = server ? QStringLiteral("^(Server|Servidor)$")
                                         : QStringLiteral("^(Statement|Consulta)$");
        if (wait == Wait::Statement) {
            if (!press(main, {QStringLiteral("alt+c"), QStringLiteral("m")}))
                return QStringLiteral("could not open Direct MDX");
            const QString dialog = window(QStringLiteral("^Direct MDX$"));
            if (dialog.isEmpty())
                return QStringLiteral("no Direct MDX dialog");
            pause(500);
            if (!press(dialog, {QStringLiteral("ctrl+a")})
                || !type(dialog, statementOfMonths(m_months)))
                return QStringLiteral("could not type the statement");
            pause(userPause);
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
            xdotool({QStringLiteral("key"), QStringLiteral("alt+e")});
        } else if (wait != Wait::None && target == Target::DialogButton) {
            // The dialog reads from the server as a node of its tree is opened.
            proxy.discoverDelayMs = wait == Wait::SlowServer ? 3000 : 0;
            proxy.mode = wait == Wait::SilentServer ? xmlatest::XmlaProxy::Silent
                                                    : xmlatest::XmlaProxy::Forward;
            if (!press(clicked, {QStringLiteral("Right")}))
                return QStringLiteral("could not open a node of the dialog's tree");
        } else if (wait != Wait::None) {
            proxy.statementDelayMs = wait == Wait::SlowServer ? 3000 : 0;
            proxy.mode = wait == Wait::SilentServer ? xmlatest::XmlaProxy::Silent
                                                    : xmlatest::XmlaProxy::Forward;
            if (!press(main, {QStringLiteral("alt+c"), QStringLiteral("s"), QStringLiteral("s"),
                              QStringLiteral("Return")}))
                return QStringLiteral("could not start Swap XY");
        }
        // The click, 0.3 s into the wait.
        pause(300);
        if (!pointer(clicked, *at, true))
            return QStringLiteral("could not click");

        if (wait != Wait::None) {
            const QString waitWindow = window(waitTitle, 10000);
            if (waitWindow.isEmpty())
                return QStringLiteral("no window for the wait");
            // The statement that started the wait has reached the server: what comes after it
            // is answered at once.
            proxy.statementDelayMs = 0;
            proxy.discoverDelayMs = 0;
            pause(300);
            const QImage shown = picture(waitWindow, name + QStringLiteral("-wait"));
            if (wait == Wait::SilentServer) {
                // A click on the wait's Cancel acts on the wait.
                // Read below the busy bar, whose stripes tesseract takes for text.
                const QRect buttons(0, shown.height() / 2, shown.width(),
                                    shown.height() - shown.height() / 2);
                const std::optional<QPoint> cancel =
                    shown.isNull()
                        ? std::nullopt
                        : word(shown, buttons, QRegularExpression(QStringLiteral("^Cancel")),
                               name + QStringLiteral("-wait"));
                if (!cancel)
                    return QStringLiteral("no Cancel read in the wait's window");
                if (!pointer(waitWindow, *cancel, true))
                    return QStringLiteral("could not click Cancel");
                proxy.mode = xmlatest::XmlaProxy::Forward;
                if (closeBoxes(3000, 1) != 1)
                    return QStringLiteral("Cancel did not give its one box");
            }
            QElapsedTimer waited;
            waited.start();
            while (!window(waitTitle, 200).isEmpty()) {
                if (waited.elapsed() > 180000)
                    return QStringLiteral("the wait did not end");
                pause(200);
            }
            proxy.statementDelayMs = 0;
            proxy.discoverDelayMs = 0;
            proxy.mode = xmlatest::XmlaProxy::Forward;
        }
        if (m_host.state() != QProcess::Running)
            return QStringLiteral("the host ended");

        // What the click did, once.
        const QDeadlineTimer deadline(30000);
        switch (target) {
        case Target::CloseBox: {
            QImage after;
            do {
                pause(300);
                after = picture(main, name + QStringLiteral("-after"));
            } while (!deadline.hasExpired() && (titleBar(after) || showsAView(after)));
            if (titleBar(after) || showsAView(after))
                return QStringLiteral("the view is still open");
            break;
        }
        case Target::SwapXY: {
            // The statement that started the wait, then the click's own, and no other.
            const int expected = executesBefore + (wait == Wait::None ? 1 : 2);
            while (!deadline.hasExpired() && proxy.executes < expected)
                pause(200);
            pause(2000);
            if (proxy.executes != expected)
                return QStringLiteral("%1 statements were sent, not %2")
                    .arg(proxy.executes - executesBefore)
                    .arg(expected - executesBefore);
            break;
        }
        case Target::MenuTitle: {
            // The menu's list is up, once (a second press would have closed it).
            while (!deadline.hasExpired() && visibleWindows() <= windowsBefore)
                pause(200);
            pause(1000);
            const int added = visibleWindows() - windowsBefore;
            if (added != 1)
                return QStringLiteral("the menu's list did not come up once (%1 windows)")
                    .arg(added);
            picture(main, name + QStringLiteral("-menu"));
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            break;
        }
        case Target::GridDrill: {
            // The view beside is active and shows its quarter drilled down once: the quarter
            // and its months. A second drill would have gone on to the month then under the
            // pointer and its days.
            const QStringList rows = copiedRows(main, QStringLiteral("April"), 30000);
            const QStringList once{QStringLiteral("Q2"), QStringLiteral("April"),
                                   QStringLiteral("May"), QStringLiteral("June")};
            if (rows.mid(rows.indexOf(once.first())) != once
                || rows.contains(QStringLiteral("2021")))
                return QStringLiteral("the view clicked does not show one drill: ")
                       + rows.join(u' ');
            break;
        }
        case Target::DialogButton:
            while (!deadline.hasExpired()
                   && !window(QStringLiteral("^Dimension options$"), 200).isEmpty())
                pause(300);
            if (!window(QStringLiteral("^Dimension options$"), 200).isEmpty())
                return QStringLiteral("the dialog is still open");
            break;
        }
        if (closeBoxes(1000) != 0)
            return QStringLiteral("a box came up");
        stop();
        return QString();
    }

    // Runs each row `runs` times, under openbox when `managed`, and fails with every row that
    // went wrong.
    struct Row
    {
        Wait wait;
        Target target;
        int runs;
    };
    void runRows(bool managed, const QList<Row> &rows)
    {
        const QString url = serverUrl();
        if (url.isEmpty())
            GTEST_SKIP() << "the XmlaServer fixture is not running (run the test through ctest)";
        m_proxy = std::make_unique<xmlatest::XmlaProxy>(url);
        m_fileView = writeView(QStringLiteral("file.vcg"), m_cube, QString(),
                               [](pelmora::ViewFile &v) { v.Interactive = false; });
        m_serverView = writeView(QStringLiteral("server.vcg"), QString(), m_proxy->url());
        if (managed)
            startWindowManager();
        else
            stopWindowManager();
        if (HasFatalFailure())
            return;
        for (const Row &row : rows) {
            for (int run = 1; run <= row.runs; ++run) {
                const QString name = QStringLiteral("%1-%2-%3-%4")
                                         .arg(managed ? "openbox" : "bare", waitName(row.wait),
                                              targetName(row.target))
                                         .arg(run);
                QString failed = clickDuringWait(row.wait, row.target, name);
                // A statement that ended before its window came proves nothing: a longer
                // one is tried.
                while (failed == u"no window for the wait" && row.wait == Wait::Statement
                       && m_months < 36) {
                    stop();
                    m_months = std::min(36, m_months * 2);
                    failed = clickDuringWait(row.wait, row.target, name);
                }
                EXPECT_TRUE(failed.isEmpty()) << (name + ": " + failed).toStdString();
                stop();
            }
        }
    }

    QProcess m_manager;
    std::unique_ptr<xmlatest::XmlaProxy> m_proxy;
    QString m_fileView;
    QString m_serverView;
    // Months of the statement on the cube file: about 3 s of work on the sample cube.
    int m_months = 1;
};

} // namespace

// The done-when of the held click: a view's close box clicked 0.3 s into a statement of a few
// seconds on a cube file, three times in three fresh programs, under openbox and without; the
// same click with no wait closes the view at once.
TEST_F(HeldInputOnScreen, AViewsCloseBoxClickedDuringAStatementClosesItAfterTheWait)
{
    for (const bool managed : {true, false}) {
        runRows(managed, {{Wait::None, Target::CloseBox, 1},
                          {Wait::Statement, Target::CloseBox, managed ? 3 : 2},
                          {Wait::Statement, Target::MenuTitle, 1}});
    }
}

// The same across server waits: one that answers after 3 s, and one that stays silent until
// the wait's Cancel is clicked (Cancel acts on the wait; its box is answered; then the held
// click acts). Besides the view that waits on Swap XY, a header of another view's grid is
// clicked: that view drills once. The dimension options dialog stays open while it reads a
// node's members: its Cancel, clicked meanwhile, closes it after the read.
TEST_F(HeldInputOnScreen, AClickDuringAServerWaitActsOnceAfterIt)
{
    for (const bool managed : {true, false}) {
        runRows(managed, {{Wait::None, Target::SwapXY, 1},
                          {Wait::None, Target::GridDrill, 1},
                          {Wait::None, Target::DialogButton, 1},
                          {Wait::SlowServer, Target::CloseBox, 3},
                          {Wait::SlowServer, Target::SwapXY, 1},
                          {Wait::SlowServer, Target::MenuTitle, 1},
                          {Wait::SlowServer, Target::GridDrill, 1},
                          {Wait::SlowServer, Target::DialogButton, 1},
                          {Wait::SilentServer, Target::CloseBox, 1},
                          {Wait::SilentServer, Target::SwapXY, 1}});
    }
}
