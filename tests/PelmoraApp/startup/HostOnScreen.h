#pragma once

// The host program started for real on the X display (Xvfb), found and driven with xdotool and
// looked at through pictures of its windows: what the shown tests of the host share.
#include "Control/core/PelmoraC02.h"
#include "Control/settings/ViewFileFormat.h"
#include "tests/platform/olap/xmla/FakeXmlaServer.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/ScreenTools.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hostscreen {

inline constexpr int runsPerRoute = 3;
// A user's pace between two key presses.
inline constexpr int userPause = 600;

inline QString serverUrl()
{
    QFile file(QStringLiteral(PELMORA_XMLA_URL_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Waits `ms` milliseconds with the test's own event loop running (it serves the web server).
inline void pause(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Runs xdotool while the test's event loop keeps running: answers whether it succeeded, and
// its output.
inline bool xdotool(const QStringList &arguments, QString *output = nullptr)
{
    return testing_support::runTool(QStringLiteral("xdotool"), arguments, 10000, output);
}

class HostOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_cube = QStringLiteral(PELMORA_SAMPLE_CUBE);
        ASSERT_TRUE(QFile::exists(m_cube)) << "the sample cube fixture is missing";
        QDir().mkpath(m_pictures);
    }
    void TearDown() override { stop(); }

    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    // A view of the cube at `cube` (a file) or on `server`, with `change` applied to it.
    QString writeView(const QString &name, const QString &cube, const QString &server,
                      const std::function<void(pelmora::ViewFile &)> &change = {})
    {
        testing_support::ScriptedMsgBox boxes;
        PelmoraC02 control;
        if (server.isEmpty())
            control.openParams.OpenFile = cube;
        else
            control.openParams = {server, "Pelmora Sample", "Sales", "", "", "", ""};
        EXPECT_TRUE(control.cubeConnect(false)) << boxes.texts().join('\n').toStdString();
        pelmora::ViewFile view = control.viewFileOf();
        if (change)
            change(view);
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(pelmora::viewFileText(view));
        return file;
    }

    // Starts the host with `arguments` and answers its main window once it is on the screen.
    QString start(const QStringList &arguments)
    {
        if (m_host.state() != QProcess::NotRunning)
            return QString();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PELMORA_REGISTRY"), path(QStringLiteral("registry")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
            environment.insert(it.key(), it.value());
        m_host.setProcessEnvironment(environment);
        m_host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_host.start(QStringLiteral(PELMORA_HOST_PROGRAM), arguments);
        if (!m_host.waitForStarted(30000))
            return QString();
        // A loaded machine may take long to show it (the wait ends when it shows).
        return window(QStringLiteral("^Pelmora Application$"), 90000);
    }

    // Kills the host and waits for its end: a loaded machine may take many seconds to reap a
    // sanitizer build's large address space, and the next start needs the process object free.
    void stop()
    {
        if (m_host.state() == QProcess::NotRunning)
            return;
        m_host.kill();
        m_host.waitForFinished(90000);
        EXPECT_EQ(m_host.state(), QProcess::NotRunning) << "the killed host did not end";
    }

    // The first visible window of the host whose title matches `title`, waited for up to
    // `ms` milliseconds; empty when none came. (xdotool also matches the window's class, which
    // is the program's name: the title is checked here.)
    QString window(const QString &title, int ms = 30000)
    {
        const QRegularExpression pattern(title);
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && m_host.state() == QProcess::Running) {
            QString found;
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(m_host.processId()),
                     QStringLiteral("--name"), title},
                    &found);
            for (const QString &id : found.split(u'\n', Qt::SkipEmptyParts)) {
                QString name;
                if (xdotool({QStringLiteral("getwindowname"), id}, &name)
                    && pattern.match(name).hasMatch())
                    return id;
            }
            pause(100);
        }
        return QString();
    }

    // Gives `window` the keyboard, waits a user's pause and presses `keys` (xdotool names).
    bool press(const QString &window, const QStringList &keys)
    {
        pause(userPause);
        if (!xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}))
            return false;
        return xdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150")}
            + keys);
    }
    bool type(const QString &window, const QString &text)
    {
        pause(userPause);
        if (!xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}))
            return false;
        return xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }

    // Waits for the host's window titled `title`, then types `text` into it (when given) and
    // presses `keys`; answers what went wrong, empty when nothing did.
    QString answer(const QString &title, const QString &text, const QStringList &keys)
    {
        const QString found = window(title);
        if (found.isEmpty())
            return QStringLiteral("no window titled ") + title;
        pause(500); // drawn
        if (!text.isEmpty() && !type(found, text))
            return QStringLiteral("could not type into ") + title;
        if (!keys.isEmpty() && !press(found, keys))
            return QStringLiteral("could not press keys in ") + title;
        return QString();
    }

    // The visible windows of the host.
    QStringList visibleWindows()
    {
        QString found;
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(m_host.processId())},
                &found);
        return found.split(u'\n', Qt::SkipEmptyParts);
    }

    // A picture of `window`, kept under `name`; a null image when the window is gone. On a
    // loaded machine a picture may fail while the window is still there: it is taken again.
    QImage picture(const QString &window, const QString &name)
    {
        const QString file = QDir(m_pictures).filePath(name + QStringLiteral(".png"));
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (testing_support::takeWindowPicture(window, file))
                return QImage(file);
            if (m_host.state() != QProcess::Running || !visibleWindows().contains(window))
                break;
        }
        return QImage();
    }

    // Whether the main window shows a view: the white of a result grid covers part of the
    // workspace, which is dark when empty.
    static bool showsAView(const QImage &main)
    {
        if (main.isNull())
            return false;
        int white = 0;
        for (int y = main.height() / 4; y < main.height(); y += 2) {
            for (int x = 0; x < main.width(); x += 2) {
                if (main.pixelColor(x, y) == QColor(Qt::white))
                    ++white;
            }
        }
        return white > 2000;
    }

    // The host has lived on for a while after its start-up, no box is left open, and its main
    // window shows a view (or, when `view` is false, shows none).
    void expectRunningWith(const QString &main, bool view, const QString &name)
    {
        pause(2000);
        ASSERT_EQ(m_host.state(), QProcess::Running)
            << name.toStdString() << ": the host ended, exit status " << m_host.exitStatus()
            << " code " << m_host.exitCode();
        EXPECT_TRUE(window(QStringLiteral("^PelmoraApp.en$"), 300).isEmpty())
            << name.toStdString() << ": a box is still open";
        // A loaded machine (or a sanitizer build) may paint the view late: a view is awaited
        // for a bounded while, its absence is read once.
        QImage shot = picture(main, name);
        QElapsedTimer clock;
        clock.start();
        while (view && !shot.isNull() && !showsAView(shot) && clock.elapsed() < 20000) {
            pause(500);
            shot = picture(main, name);
        }
        ASSERT_EQ(m_host.state(), QProcess::Running)
            << name.toStdString() << ": the host ended while its window was looked at";
        ASSERT_FALSE(shot.isNull()) << name.toStdString() << ": the main window is gone";
        EXPECT_EQ(showsAView(shot), view) << name.toStdString();
    }

    // Closes every box the host shows, one at a time and by Enter, a second apart, and
    // answers how many there were. Until `expected` boxes are answered a box is waited for as
    // long as a loaded host may take to show it, then for `settleMs`. A loaded host may still
    // show a box for a while after its Enter: that box is waited for. But an Enter given as
    // another window of the host came up (the wait window of a statement run under the box)
    // went to that window: a box still up well after its Enter, with no window but the main
    // one beside it, is answered again.
    int closeBoxes(int settleMs = 3000, int expected = 0)
    {
        const int awaitMs = 90000;
        const int answerAgainMs = 10000;
        QStringList answered;
        QElapsedTimer clock;
        QElapsedTimer sinceEnter;
        clock.start();
        while (answered.size() < 5 && clock.elapsed() < 240000) {
            const QString box = window(QStringLiteral("^PelmoraApp.en$"),
                                       answered.size() < expected ? awaitMs : settleMs);
            if (box.isEmpty())
                break;
            pause(500); // drawn, or gone
            if (answered.contains(box)) {
                if (box == answered.last() && sinceEnter.elapsed() > answerAgainMs
                    && visibleWindows().size() <= 2) {
                    if (!press(box, {QStringLiteral("Return")}))
                        break;
                    sinceEnter.start();
                }
                continue;
            }
            // A window that went meanwhile is looked for again.
            if (picture(box, QStringLiteral("startup-box")).isNull())
                continue;
            if (!press(box, {QStringLiteral("Return")}))
                break;
            answered.append(box);
            sinceEnter.start();
            pause(1000);
        }
        return int(answered.size());
    }

    // The first words of the rows of the grid the host copies from its active view through
    // Edit > Copy (Ctrl+C), once the copy holds the first word `awaited` (the clipboard is
    // polled, within `ms`); empty when a box of the host came up instead, or the copy never
    // held it.
    QStringList copiedRows(const QString &main, const QString &awaited, int ms = 60000)
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (!window(QStringLiteral("^PelmoraApp.en$"), 300).isEmpty())
                return {};
            clipboard->clear();
            if (!press(main, {QStringLiteral("ctrl+c")}))
                return {};
            QStringList rows;
            const QDeadlineTimer copied(5000);
            while (rows.isEmpty() && !copied.hasExpired()) {
                pause(200);
                for (const QString &line : clipboard->text().split(u'\n', Qt::SkipEmptyParts))
                    rows.append(line.section(u'\t', 0, 0).trimmed());
            }
            if (rows.contains(awaited))
                return rows;
        }
        return {};
    }

    QTemporaryDir m_dir;
    // Set in the host's environment besides the test's own.
    QHash<QString, QString> m_environment;
    QString m_cube;
    QString m_pictures = QStringLiteral(PELMORA_TEST_PICTURES "/startup");
    QProcess m_host;
};

} // namespace hostscreen
