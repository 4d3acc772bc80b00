// The host program started for real on the X display with a cube file, a view file and a
// server view on its command line, through each route of its open chooser, and with views that
// raise a box or carry a huge title. Any box is closed by keys at a user's pace; the program must
// go on running and show its view.
// Each route runs several times: the faults it guards against struck in some runs only.
#include "tests/PelmoraApp/startup/HostOnScreen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <functional>
#include <sys/stat.h>

using namespace hostscreen;

namespace {

class HostStartupOnScreen : public HostOnScreen
{
};

} // namespace

TEST_F(HostStartupOnScreen, EveryFileOnTheCommandLineOpensItsView)
{
    const QString url = serverUrl();
    if (url.isEmpty())
        GTEST_SKIP() << "the XmlaServer fixture is not running (run the test through ctest)";
    // The server is reached through a proxy that counts the statements sent to it.
    xmlatest::XmlaProxy proxy(url);
    const QString local = writeView(QStringLiteral("local.vcg"), m_cube, QString());
    const QString server = writeView(QStringLiteral("server.vcg"), QString(), proxy.url());
    // A slicer record that names its member without a caption.
    const QString uncaptioned =
        writeView(QStringLiteral("uncaptioned.vcg"), m_cube, QString(), [](auto &view) {
            for (pelmora::OrderDim &d : view.orderDim) {
                if (d.lugar == pelmora::Slicer) {
                    d.padreTexto.clear();
                    break;
                }
            }
        });
    struct Route
    {
        const char *name;
        QString file;
    };
    const Route routes[] = {{"cube", m_cube},
                            {"local-view", local},
                            {"server-view", server},
                            {"uncaptioned-view", uncaptioned}};
    for (const Route &route : routes) {
        for (int run = 1; run <= runsPerRoute; ++run) {
            const QString name = QStringLiteral("%1-%2").arg(route.name).arg(run);
            proxy.executes = 0;
            const QString main = start({route.file});
            ASSERT_FALSE(main.isEmpty()) << name.toStdString() << ": no main window";
            EXPECT_EQ(closeBoxes(), 0) << name.toStdString() << ": the view raised boxes";
            expectRunningWith(main, true, name);
            // One open sends its statement once.
            if (route.file == server) {
                EXPECT_EQ(proxy.executes, 1) << name.toStdString();
            }
            stop();
        }
    }
}

TEST_F(HostStartupOnScreen, AViewWithAHugeTitleOpensAsFastAsAnother)
{
    // A 20 MB title, which no view the program writes holds: put in the file's text.
    const QString view = writeView(QStringLiteral("titled.vcg"), m_cube, QString(),
                                   [](auto &v) { v.Title = QStringLiteral("HUGE-TITLE"); });
    {
        QFile file(view);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        ASSERT_TRUE(text.contains("HUGE-TITLE"));
        text.replace("HUGE-TITLE", QByteArray(20 * 1024 * 1024, 'T'));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }
    for (int run = 1; run <= 2; ++run) {
        const QString name = QStringLiteral("huge-title-%1").arg(run);
        QElapsedTimer clock;
        clock.start();
        const QString main = start({view});
        ASSERT_FALSE(main.isEmpty()) << name.toStdString() << ": no main window";
        EXPECT_EQ(closeBoxes(1000), 0) << name.toStdString();
        expectRunningWith(main, true, name);
        EXPECT_LT(clock.elapsed(), 20000) << name.toStdString();
        stop();
    }
}

// The user's settings store file as a pipe (whose open would wait for a writer for ever) and
// as a link to an endless device: neither is a store file, and the host starts and shows its
// view as with no store at all, telling why in one box.
TEST_F(HostStartupOnScreen, AStoreFileOfTheWrongKindDoesNotHoldTheStart)
{
    const QString view = writeView(QStringLiteral("local.vcg"), m_cube, QString());
    const QString registry = path(QStringLiteral("registry"));
    const QString store = registry + QStringLiteral("/HKEY_CURRENT_USER.reg");
    const std::pair<QString, std::function<bool()>> kinds[] = {
        {QStringLiteral("store-pipe"),
         [&] { return ::mkfifo(QFile::encodeName(store).constData(), 0600) == 0; }},
        {QStringLiteral("store-endless"),
         [&] { return QFile::link(QStringLiteral("/dev/zero"), store); }},
    };
    for (const auto &[name, make] : kinds) {
        QDir(registry).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(registry));
        ASSERT_TRUE(make()) << name.toStdString();
        QElapsedTimer clock;
        clock.start();
        const QString main = start({view});
        ASSERT_FALSE(main.isEmpty()) << name.toStdString() << ": no main window";
        EXPECT_LT(clock.elapsed(), 20000) << name.toStdString();
        EXPECT_EQ(closeBoxes(1000), 1) << name.toStdString();
        expectRunningWith(main, true, name);
        stop();
    }
}

TEST_F(HostStartupOnScreen, AFailingViewTellsItsErrorOnceAndTheHostGoesOn)
{
    // A view of a cube file that is gone: the open fails with one box, closed by Enter.
    const QString view = writeView(QStringLiteral("gone.vcg"), m_cube, QString(), [this](auto &v) {
        v.openParams.OpenFile = path(QStringLiteral("gone.cub"));
    });
    for (int run = 1; run <= runsPerRoute; ++run) {
        const QString name = QStringLiteral("failing-view-%1").arg(run);
        const QString main = start({view});
        ASSERT_FALSE(main.isEmpty()) << name.toStdString() << ": no main window";
        EXPECT_EQ(closeBoxes(), 1) << name.toStdString();
        expectRunningWith(main, false, name);
        stop();
    }
}

TEST_F(HostStartupOnScreen, EveryRouteOfTheOpenChooserOpensItsView)
{
    const QString url = serverUrl();
    if (url.isEmpty())
        GTEST_SKIP() << "the XmlaServer fixture is not running (run the test through ctest)";
    const QString view = writeView(QStringLiteral("local.vcg"), m_cube, QString());
    xmlatest::XmlaProxy proxy(url);
    QFile cubeFile(m_cube);
    ASSERT_TRUE(cubeFile.open(QIODevice::ReadOnly));
    const QByteArray cubeBytes = cubeFile.readAll();
    xmlatest::FakeXmlaServer web([&](const xmlatest::FakeRequest &) {
        xmlatest::FakeReply reply;
        reply.body = cubeBytes;
        return reply;
    });
    const QString address = web.url(QStringLiteral("/cubes/sample.cub")).toString();

    const QString chooser = QStringLiteral("^(Choose conection|Escoger conexi.n)$");
    struct Step
    {
        QString title; // of the window the step answers
        QString text;  // typed into it
        QStringList keys;
    };
    struct Route
    {
        const char *name;
        QList<Step> steps;
    };
    const QStringList enter{QStringLiteral("Return")};
    const Route routes[] = {
        {"chooser-cube",
         {{chooser, {}, {QStringLiteral("alt+l")}},
          {QStringLiteral("^(Choose a cube|Elija un Cubo)$"), m_cube, enter}}},
        {"chooser-view",
         {{chooser, {}, {QStringLiteral("alt+v")}},
          {QStringLiteral("^(Choose an Pelmora view|Escoja una vista)$"), view, enter}}},
        {"chooser-web",
         {{chooser, {}, {QStringLiteral("alt+w")}},
          {QStringLiteral("^(WWW address|Direcci.n WWW)$"), address, enter}}},
        {"chooser-server",
         {{chooser, {}, {QStringLiteral("alt+r")}},
          {QStringLiteral("^(Connection|Conexi.n)$"), {}, {QStringLiteral("ctrl+a")}},
          {QStringLiteral("^(Connection|Conexi.n)$"), proxy.url(), enter},
          // The list has the focus: typing a name selects its item.
          {QStringLiteral("^(Database|Bases de datos)$"), QStringLiteral("Pelmora"), enter},
          {QStringLiteral("^(Cubes|Cubos)$"), QStringLiteral("Sales"), enter}}},
    };
    for (const Route &route : routes) {
        for (int run = 1; run <= runsPerRoute; ++run) {
            const QString name = QStringLiteral("%1-%2").arg(route.name).arg(run);
            proxy.executes = 0;
            const QString main = start({});
            ASSERT_FALSE(main.isEmpty()) << name.toStdString() << ": no main window";
            for (const Step &step : route.steps) {
                const QString failed = answer(step.title, step.text, step.keys);
                ASSERT_TRUE(failed.isEmpty()) << (name + ": " + failed).toStdString();
            }
            EXPECT_EQ(closeBoxes(), 0) << name.toStdString() << ": the view raised boxes";
            expectRunningWith(main, true, name);
            // One open sends its statement once.
            if (QByteArray(route.name) == "chooser-server") {
                EXPECT_EQ(proxy.executes, 1) << name.toStdString();
            }
            stop();
        }
    }
}

// A server that falls silent under a browsed view: the call's window comes up with Cancel; keys
// that would close the view or end the program meanwhile are refused (the window keeps the
// input), and Cancel gives one box, after which the program runs on with its view.
TEST_F(HostStartupOnScreen, ASilentServerIsCancelledAndTheProgramGoesOn)
{
    const QString url = serverUrl();
    if (url.isEmpty())
        GTEST_SKIP() << "the XmlaServer fixture is not running (run the test through ctest)";
    xmlatest::XmlaProxy proxy(url);
    const QString view = writeView(QStringLiteral("server.vcg"), QString(), proxy.url());
    for (int run = 1; run <= 2; ++run) {
        const QString name = QStringLiteral("silent-server-%1").arg(run);
        proxy.mode = xmlatest::XmlaProxy::Forward;
        const QString main = start({view});
        ASSERT_FALSE(main.isEmpty()) << name.toStdString() << ": no main window";
        expectRunningWith(main, true, name);

        proxy.mode = xmlatest::XmlaProxy::Silent;
        // Actions > Swap XY runs a statement ("S" also marks Show elements, above it).
        ASSERT_TRUE(press(main, {QStringLiteral("alt+c"), QStringLiteral("s"), QStringLiteral("s"),
                                 QStringLiteral("Return")}));
        const QString wait = window(QStringLiteral("^(Server|Servidor)$"), 15000);
        ASSERT_FALSE(wait.isEmpty()) << name.toStdString() << ": no window for the wait";
        pause(500);
        EXPECT_FALSE(picture(wait, name + QStringLiteral("-wait")).isNull());
        // Ctrl+F4 would close the view, File > Exit end the program: both refused.
        if (xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main}))
            xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                     QStringLiteral("ctrl+F4"), QStringLiteral("alt+f"), QStringLiteral("x")});
        pause(1500);
        ASSERT_EQ(m_host.state(), QProcess::Running) << name.toStdString();
        EXPECT_FALSE(window(QStringLiteral("^(Server|Servidor)$"), 3000).isEmpty())
            << name.toStdString() << ": the wait's window went without Cancel";

        // Cancel: one box says the call was cancelled.
        ASSERT_TRUE(press(wait, {QStringLiteral("Escape")}));
        EXPECT_EQ(closeBoxes(), 1) << name.toStdString();
        expectRunningWith(main, true, name + QStringLiteral("-after"));
        proxy.mode = xmlatest::XmlaProxy::Forward;
        stop();
    }
}

// A server that falls silent under a browsed view, and keys pressed in the call's first half
// second, before its window comes: Ctrl+O is kept and opens the open chooser once the call has
// ended, after Cancel; an Escape pressed for the wait cancels it as soon as its window comes.
TEST_F(HostStartupOnScreen, KeysPressedEarlyInAServerWaitAreKeptOrActOnTheWait)
{
    const QString url = serverUrl();
    if (url.isEmpty())
        GTEST_SKIP() << "the XmlaServer fixture is not running (run the test through ctest)";
    xmlatest::XmlaProxy proxy(url);
    const QString view = writeView(QStringLiteral("server.vcg"), QString(), proxy.url());
    const QString chooser = QStringLiteral("^(Choose conection|Escoger conexi.n)$");
    const struct
    {
        const char *name;
        QStringList early; // pressed 150 ms apart right after the statement starts
        bool cancelByHand;
    } cases[] = {
        {"ctrl-o-then-cancel", {QStringLiteral("ctrl+o")}, true},
        {"ctrl-o-and-escape", {QStringLiteral("ctrl+o"), QStringLiteral("Escape")}, false},
    };
    for (const auto &c : cases) {
        const QString name = QStringLiteral("early-keys-%1").arg(c.name);
        proxy.mode = xmlatest::XmlaProxy::Forward;
        const QString main = start({view});
        ASSERT_FALSE(main.isEmpty()) << name.toStdString() << ": no main window";
        expectRunningWith(main, true, name);

        proxy.mode = xmlatest::XmlaProxy::Silent;
        // Actions > Swap XY runs a statement; its Return starts the call.
        pause(userPause);
        ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main}));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                        QStringLiteral("150"), QStringLiteral("alt+c"),
                                        QStringLiteral("s"), QStringLiteral("s"),
                                        QStringLiteral("Return")}
                            + c.early));
        if (c.cancelByHand) {
            const QString wait = window(QStringLiteral("^(Server|Servidor)$"), 15000);
            ASSERT_FALSE(wait.isEmpty()) << name.toStdString() << ": no window for the wait";
            EXPECT_FALSE(picture(wait, name + QStringLiteral("-wait")).isNull());
            ASSERT_TRUE(press(wait, {QStringLiteral("Escape")}));
        }
        // The cancelled call's one box, well before the silence's own bounds.
        EXPECT_EQ(closeBoxes(), 1) << name.toStdString();
        EXPECT_LT(clock.elapsed(), 20000) << name.toStdString();
        proxy.mode = xmlatest::XmlaProxy::Forward;
        // Then the key kept from the wait: the open chooser.
        const QString opened = window(chooser, 15000);
        ASSERT_FALSE(opened.isEmpty()) << name.toStdString() << ": Ctrl+O was lost";
        pause(500);
        EXPECT_FALSE(picture(opened, name + QStringLiteral("-chooser")).isNull());
        ASSERT_TRUE(press(opened, {QStringLiteral("Escape")}));
        expectRunningWith(main, true, name + QStringLiteral("-after"));
        stop();
    }
}
