// The host program started for real on the X display with a cube file, a view file and a
// server view on its command line, through each route of its open chooser, and with views that
// raise a box or carry a huge title. Any box is closed by keys at a user's pace; the program must
// go on running and show its view. Its print dialog refuses an output file that is no regular
// file (one it would wait on for ever) with a message, and prints to a regular one after. A click
// on a header of a dimension showing a level's members drills it without a message.
// Each route runs several times: the faults it guards against struck in some runs only.
#include "tests/PelmoraApp/startup/HostOnScreen.h"
#include "tests/support/EnvironmentGuard.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

// A view whose title is far past what a view keeps opens as fast, with its title shortened and
// one box saying so.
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
    // The same start with a view of a short title measures what this machine takes now: a
    // loaded one takes longer for both.
    const QString plain = writeView(QStringLiteral("plain.vcg"), m_cube, QString(),
                                    [](auto &v) { v.Title = QStringLiteral("Plain"); });
    QElapsedTimer plainClock;
    plainClock.start();
    const QString plainMain = start({plain});
    ASSERT_FALSE(plainMain.isEmpty()) << "plain-title: no main window";
    EXPECT_EQ(closeBoxes(1000), 0) << "plain-title";
    expectRunningWith(plainMain, true, QStringLiteral("plain-title"));
    const qint64 plainMs = plainClock.elapsed();
    stop();
    for (int run = 1; run <= 2; ++run) {
        const QString name = QStringLiteral("huge-title-%1").arg(run);
        QElapsedTimer clock;
        clock.start();
        const QString main = start({view});
        ASSERT_FALSE(main.isEmpty()) << name.toStdString() << ": no main window";
        EXPECT_EQ(closeBoxes(1000, 1), 1) << name.toStdString();
        expectRunningWith(main, true, name);
        EXPECT_LT(clock.elapsed(), 2 * plainMs + 10000)
            << name.toStdString() << ": a view of a short title took " << plainMs << " ms";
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
        EXPECT_EQ(closeBoxes(1000, 1), 1) << name.toStdString();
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
        EXPECT_EQ(closeBoxes(3000, 1), 1) << name.toStdString();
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
        EXPECT_EQ(closeBoxes(3000, 1), 1) << name.toStdString();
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
        EXPECT_EQ(closeBoxes(3000, 1), 1) << name.toStdString();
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

namespace {

// A word tesseract read in a window's picture, and where it stands in the window.
struct Word
{
    QString text;
    QRect box;
};

// The print dialog of the preview, worked with the mouse and the keys in the running host.
class PrintFileOnScreen : public HostStartupOnScreen
{
protected:
    // The words read in a picture of `window` drawn three times larger (kept under `name`),
    // with their boxes in the window's own pixels. `sparse` reads words scattered over the
    // picture (the cells of a grid) that the reading of a page's lines misses.
    QList<Word> words(const QString &window, const QString &name, bool sparse = false)
    {
        const QImage shot = picture(window, name);
        if (shot.isNull())
            return {};
        const QString large = QDir(m_pictures).filePath(name + QStringLiteral("-x3.png"));
        shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(large);
        QString tsv;
        // One thread: tesseract's threads spin for a long time on a loaded machine.
        const testing_support::EnvironmentGuard oneThread("OMP_THREAD_LIMIT", "1");
        QStringList arguments{large, QStringLiteral("stdout")};
        if (sparse)
            arguments << QStringLiteral("--psm") << QStringLiteral("11");
        if (!testing_support::runTool(QStringLiteral("tesseract"),
                                      arguments << QStringLiteral("tsv"), 60000, &tsv))
            return {};
        QList<Word> found;
        // level page block paragraph line word left top width height confidence text
        for (const QString &line : tsv.split(u'\n')) {
            const QStringList field = line.split(u'\t');
            if (field.size() < 12 || field[0] != u'5' || field[11].trimmed().isEmpty())
                continue;
            found.append({field[11].trimmed(), QRect(field[6].toInt() / 3, field[7].toInt() / 3,
                                                     field[8].toInt() / 3, field[9].toInt() / 3)});
        }
        return found;
    }

    static QString textOf(const QList<Word> &read)
    {
        QStringList texts;
        for (const Word &word : read)
            texts.append(word.text);
        return texts.join(u' ');
    }

    // The lowest of `read` that holds `text` (a button below a label of the same word; the
    // button's icon may be read as a letter before it).
    static std::optional<QRect> lowest(const QList<Word> &read, const QString &text)
    {
        std::optional<QRect> box;
        for (const Word &word : read) {
            if (word.text.contains(text) && (!box || word.box.top() > box->top()))
                box = word.box;
        }
        return box;
    }

    // The first word of `read` right of `label` on its line, past `gap` pixels: a field's text.
    static std::optional<QRect> rightOf(const QList<Word> &read, const QRect &label, int gap)
    {
        std::optional<QRect> box;
        for (const Word &word : read) {
            if (std::abs(word.box.center().y() - label.center().y()) < label.height()
                && word.box.left() > label.right() + gap && word.text.size() > 3
                && (!box || word.box.left() < box->left()))
                box = word.box;
        }
        return box;
    }

    // A click of the mouse at `at` in `window`, after a user's pause unless `now`.
    bool click(const QString &window, const QPoint &at, bool now = false)
    {
        if (!now)
            pause(userPause);
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                        QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                        QStringLiteral("1")});
    }
};

bool makeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd); // the socket's file stays
    return bound;
}

} // namespace

// File > Print's preview, Print..., Print to File (PDF): an output file that is a pipe with no
// reader (at the dialog's default name, print.pdf in the home, and typed), a socket, a folder or a
// device is refused at Print, by the mouse or by Return, with the files layer's message at once;
// the dialog stays open. Then a regular name prints, and the host goes on to its next command.
TEST_F(PrintFileOnScreen, AnOutputFileThatIsNoRegularFileIsRefusedAndThePrintGoesOn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        GTEST_FAIL() << "tesseract is missing: scripts/install-deps installs it";
    const QString home = path(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/folder.pdf")));
    const auto inHome = [&](const char *name) { return home + u'/' + QLatin1String(name); };
    ASSERT_EQ(::mkfifo(QFile::encodeName(inHome("print.pdf")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(inHome("typed.pdf")).constData(), 0600), 0);
    ASSERT_TRUE(makeSocket(inHome("socket.pdf")));
    // The dialog's default file is print.pdf in the home, as the host runs in no folder of it.
    m_environment.insert(QStringLiteral("HOME"), home);

    const QString main = start({m_cube});
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    expectRunningWith(main, true, QStringLiteral("print-file-start"));
    ASSERT_TRUE(press(main, {QStringLiteral("ctrl+i")}));
    ASSERT_TRUE(
        answer(QStringLiteral("^Preview Parameters$"), {}, {QStringLiteral("Return")}).isEmpty());
    const QString preview = window(QStringLiteral("^Print preview$"));
    ASSERT_FALSE(preview.isEmpty()) << "no preview";
    pause(1000); // its pages drawn
    EXPECT_FALSE(picture(preview, QStringLiteral("print-file-preview")).isNull());
    ASSERT_TRUE(press(preview, {QStringLiteral("alt+p")})); // Print...
    const QString dialog = window(QStringLiteral("^Print$"));
    ASSERT_FALSE(dialog.isEmpty()) << "no print dialog";
    pause(500);
    // Print to File (PDF), the last printer, chosen with the keys; its file name then by a click
    // right of its label.
    ASSERT_TRUE(press(dialog, {QStringLiteral("alt+n"), QStringLiteral("End")}));
    const QList<Word> read = words(dialog, QStringLiteral("print-file-dialog"));
    const std::optional<QRect> label = lowest(read, QStringLiteral("Output"));
    const std::optional<QRect> printButton = lowest(read, QStringLiteral("rint"));
    ASSERT_TRUE(label && printButton) << "the dialog's output file or Print were not read";
    // The field shows the default name right of "Output file:".
    const std::optional<QRect> field = rightOf(read, *label, 2 * label->height());
    // A click on the label "Type:" closes the list the field offers as a name is typed.
    const std::optional<QRect> elsewhere = lowest(read, QStringLiteral("Type:"));
    ASSERT_TRUE(field && elsewhere) << "the dialog's output file was not read";
    const QPoint fileField = field->center();
    const auto typeName = [&](const QString &name) {
        return click(dialog, fileField) && press(dialog, {QStringLiteral("ctrl+a")})
               && type(dialog, name) && click(dialog, elsewhere->center());
    };

    const struct
    {
        const char *name;
        QString typed; // empty: the dialog's default name stays
        const char *said;
        const char *file; // a part of the file's name the message shows
        bool byMouse;     // Print clicked, or Return pressed
    } rows[] = {
        {"default-pipe", QString(), "a pipe", "print.pdf", true},
        {"typed-pipe", inHome("typed.pdf"), "a pipe", "typed.pdf", false},
        {"socket", inHome("socket.pdf"), "a socket", "socket.pdf", true},
        {"folder", inHome("folder.pdf"), "a folder", "folder.pdf", false},
        {"device", QStringLiteral("/dev/null"), "a device", "null", true},
    };
    for (const auto &row : rows) {
        const std::string name = row.name;
        if (!row.typed.isEmpty()) {
            ASSERT_TRUE(typeName(row.typed)) << name;
        }
        pause(userPause);
        QElapsedTimer clock;
        clock.start();
        const bool pressed = row.byMouse
                                 ? click(dialog, printButton->center(), true)
                                 : xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(pressed) << name;
        // The toolkit's own check would wait for ever on the pipe: bounded here.
        const QString box = window(QStringLiteral("^PelmoraApp.en$"), 15000);
        const qint64 took = clock.elapsed();
        ASSERT_FALSE(box.isEmpty()) << name << ": no message; the host waits on the file";
        EXPECT_LT(took, 3000) << name;
        std::cout << name << ": refused after " << took << " ms\n";
        pause(500);
        const QString said =
            textOf(words(box, QStringLiteral("print-file-%1").arg(row.name))).simplified();
        const std::string shown = name + ": " + said.toStdString();
        // Compared without spaces, which OCR may add or drop ("print. pdf", "isa pipe").
        const auto reads = [&](const QString &text) {
            return QString(said).remove(u' ').contains(QString(text).remove(u' '));
        };
        EXPECT_TRUE(reads(QStringLiteral("Cannot write the file"))) << shown;
        EXPECT_TRUE(reads(QStringLiteral("is %1, not a regular file").arg(row.said))) << shown;
        EXPECT_TRUE(reads(QLatin1String(row.file))) << shown;
        ASSERT_TRUE(press(box, {QStringLiteral("Return")})) << name;
        // The dialog stays for another name.
        const QDeadlineTimer gone(15000);
        while (!window(QStringLiteral("^PelmoraApp.en$"), 100).isEmpty() && !gone.hasExpired())
            pause(200);
        ASSERT_FALSE(window(QStringLiteral("^Print$"), 5000).isEmpty()) << name;
    }

    // A regular name prints the pages, and the host takes its next command.
    const QString pdf = inHome("printed.pdf");
    ASSERT_TRUE(typeName(pdf));
    ASSERT_TRUE(click(dialog, printButton->center()));
    QByteArray head;
    const QDeadlineTimer printed(60000);
    while (head.isEmpty() && !printed.hasExpired()) {
        QFile file(pdf);
        if (file.open(QIODevice::ReadOnly))
            head = file.read(5);
        else
            pause(200);
    }
    EXPECT_EQ(head, QByteArray("%PDF-"));
    ASSERT_TRUE(press(preview, {QStringLiteral("Escape")}));
    ASSERT_TRUE(press(main, {QStringLiteral("ctrl+i")}));
    EXPECT_TRUE(
        answer(QStringLiteral("^Preview Parameters$"), {}, {QStringLiteral("Escape")}).isEmpty());
    expectRunningWith(main, true, QStringLiteral("print-file-after"));
}

namespace {

// A header of the data grid clicked with the mouse in the running host, found where OCR reads
// its text; the grid read back through Edit > Copy (Ctrl+C) on the clipboard (copiedRows).
class HeaderDrillOnScreen : public PrintFileOnScreen
{
};

} // namespace

// Time showing the months of its first year (a "Level's nodes" dimension on the rows): a click
// on a month's header drills down to that month and its days; a click on the first month's
// header drills up to its quarter and the quarter's months. No box comes up, and the grid the
// host copies holds those rows.
TEST_F(HeaderDrillOnScreen, AClickOnAHeaderOfALevelsNodesDrills)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        GTEST_FAIL() << "tesseract is missing: scripts/install-deps installs it";
    const QString view =
        writeView(QStringLiteral("months.vcg"), m_cube, QString(), [](pelmora::ViewFile &v) {
            pelmora::OrderDim *time = nullptr;
            pelmora::OrderDim *rows = nullptr;
            for (pelmora::OrderDim &d : v.orderDim) {
                if (d.nombre == QStringLiteral("Time"))
                    time = &d;
                else if (d.lugar == pelmora::Rows && d.orden == 0)
                    rows = &d;
            }
            ASSERT_NE(time, nullptr);
            // Time alone on the rows; what stood there takes Time's place.
            if (rows) {
                std::swap(rows->lugar, time->lugar);
                std::swap(rows->orden, time->orden);
                rows->jerarquia = rows->lugar == pelmora::Slicer ? 7 : 0;
            }
            time->lugar = pelmora::Rows;
            time->orden = 0;
            time->jerarquia = 6;
            time->padreLlave = {QStringLiteral("[Time].[Month]")};
            time->padreTexto = {QStringLiteral("Month")};
        });
    QStringList days;
    for (int day = 1; day <= 28; ++day)
        days.append(QString::number(day));
    const struct
    {
        const char *name;
        QString clicked;
        QStringList shown; // in this order, one after the other
        QStringList gone;
    } cases[] = {
        // clang-format off
        {"month-drilled-down", QStringLiteral("February"), QStringList{"February"} + days,
         {"January", "March", "29"}},
        {"first-month-drilled-up", QStringLiteral("January"),
         {"Q1", "January", "February", "March"},
         {"April"}},
        // clang-format on
    };
    for (const auto &c : cases) {
        const std::string name = c.name;
        const QString main = start({view});
        ASSERT_FALSE(main.isEmpty()) << name << ": no main window";
        EXPECT_EQ(closeBoxes(), 0) << name << ": the view raised boxes";
        expectRunningWith(main, true, QLatin1String(c.name) + QStringLiteral("-before"));
        const QStringList before = copiedRows(main, QStringLiteral("December"));
        ASSERT_TRUE(before.contains(c.clicked)) << name << ": " << before.join(u' ').toStdString();

        // The grid stands above the chart, whose legend names the first month too; OCR may
        // read a cell's border with its text.
        std::optional<QRect> header;
        for (const Word &word :
             words(main, QLatin1String(c.name) + QStringLiteral("-months"), true)) {
            if (word.text.contains(c.clicked) && (!header || word.box.top() < header->top()))
                header = word.box;
        }
        ASSERT_TRUE(header) << name << ": the header was not read";
        ASSERT_TRUE(click(main, header->center())) << name;

        const QStringList rows = copiedRows(main, c.shown.first());
        EXPECT_TRUE(window(QStringLiteral("^PelmoraApp.en$"), 300).isEmpty())
            << name << ": a box came up";
        const qsizetype at = rows.indexOf(c.shown.first());
        EXPECT_EQ(rows.mid(at, c.shown.size()), c.shown)
            << name << ": " << rows.join(u' ').toStdString();
        for (const QString &gone : c.gone)
            EXPECT_FALSE(rows.contains(gone)) << name << ": " << gone.toStdString();
        // OCR may read a "1" as an "l", an "I" or a bar: both sides are read alike.
        const auto ocrForm = [](QString text) {
            return text.replace(u'l', u'1').replace(u'I', u'1').replace(u'|', u'1');
        };
        const QString drawn = textOf(words(main, QLatin1String(c.name), true));
        EXPECT_TRUE(ocrForm(drawn).contains(ocrForm(c.shown.first())))
            << name << ": " << drawn.toStdString();
        closeBoxes(1000);
        stop();
    }
}
