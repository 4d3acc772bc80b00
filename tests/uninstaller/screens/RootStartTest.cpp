// The uninstaller's own program started by root with its window, in an environment kept from a
// user (sudo -E, su without "-"): whatever files that environment names for the C library, X
// and the toolkit, the question shows, or the run ends at once saying why.
#include "tests/uninstaller/UninstallFixture.h"

#include "tests/support/ScreenTools.h"
#include "uninstaller/BootRemoval.h"
#include "uninstaller/InstanceLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testing_support::runTool;

// A pipe at `path`, its folders made: a reader that opens it waits for a writer for ever.
bool makePipe(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// A socket at `path` that takes connections and never answers: a session manager that does
// not reply.
int silentListener(const QString &path)
{
    const QByteArray at = QFile::encodeName(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (fd < 0 || at.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    std::memcpy(address.sun_path, at.constData(), size_t(at.size()));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The text of the X window `window`, read back from its pixels; empty when it cannot be read.
QString readWindow(const QString &window)
{
    const QString picture = QDir::temp().filePath(
        QStringLiteral("hvun-root-start-%1.png").arg(QCoreApplication::applicationPid()));
    QString read;
    if (testing_support::takeWindowPicture(window, picture))
        read = uninstall_test::readPictureText(picture);
    QFile::remove(picture);
    return read;
}

// What a start came to.
struct Start
{
    bool questionShown = false;
    QString question; // read back from the window's pixels
    bool ended = false;
    int exitCode = -1;
    QString errors; // standard error
};

// Starts the program and waits until its question reads on the screen or it ends, for at most
// 60 s of the program's own time (a sanitized build on a loaded machine starts slowly).
// `whileShown` runs while the question is up; the run is then stopped unanswered.
Start start(uninstall_test::FakeProduct &product, const QProcessEnvironment &environment,
            const std::function<void()> &whileShown)
{
    Start seen;
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(product.programCopy(), {});
    if (!run.waitForStarted(10000))
        return seen;
    QString window;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && window.isEmpty()) {
        if (run.waitForFinished(100) || run.state() == QProcess::NotRunning) {
            seen.ended = true;
            seen.exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
            break;
        }
        QString windows;
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(run.processId())},
                5000, &windows);
        window = windows.section(u'\n', 0, 0);
    }
    // The window may be mapped before it is drawn: read until the question is there, a few
    // times (each reading takes its own time on a loaded machine).
    for (int attempt = 0; !window.isEmpty() && !seen.questionShown && attempt < 20; ++attempt) {
        seen.question = readWindow(window);
        seen.questionShown = seen.question.contains(QStringLiteral("This will remove"));
        if (!seen.questionShown)
            run.waitForFinished(250);
    }
    if (seen.questionShown && whileShown)
        whileShown();
    if (run.state() != QProcess::NotRunning) {
        run.kill();
        run.waitForFinished(5000);
    }
    seen.errors = QString::fromLocal8Bit(run.readAllStandardError());
    return seen;
}

} // namespace

TEST(UninstallRootStart, NothingTheEnvironmentNamesHoldsTheWindow)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the environment is judged only for root";
    if (qEnvironmentVariable("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs an X display";
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);

    // Each case names, by a variable of a user's environment, a pipe where the start would
    // open a file (a folder of pipes where it opens files in a folder).
    struct Case
    {
        const char *variable;
        // Makes what the variable names in `folder` and sets it (and any other it needs).
        std::function<void(const QString &folder, QProcessEnvironment &environment)> make;
        bool mayEnd = false; // the display may refuse a run without the user's X key
    };
    // A pipe at each of `files` in `folder`, and `variable` set to `value`.
    const auto pipes = [](const char *variable, QStringList files, QString value) {
        return [=](const QString &folder, QProcessEnvironment &environment) {
            for (const QString &file : files)
                makePipe(folder + QLatin1Char('/') + file);
            environment.insert(QLatin1String(variable), QString(value).replace(u'@', folder));
        };
    };
    std::vector<int> listeners;
    // What the toolkit's KDE theme reads in a KDE 4 desktop's folders, `variable` naming them.
    const auto kdeFolders = [&](const char *variable) {
        return [=](const QString &folder, QProcessEnvironment &environment) {
            pipes(variable, {"share/config/kdeglobals"}, "@")(folder, environment);
            environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
            environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("4"));
        };
    };
    const std::vector<Case> cases = {
        {"XAUTHORITY", pipes("XAUTHORITY", {"Xauthority"}, "@/Xauthority"), true},
        {"XENVIRONMENT", pipes("XENVIRONMENT", {"Xdefaults"}, "@/Xdefaults")},
        {"QT_LOGGING_CONF", pipes("QT_LOGGING_CONF", {"qtlogging.ini"}, "@/qtlogging.ini")},
        {"TZ", pipes("TZ", {"zone"}, ":@/zone")},
        {"XCURSOR_PATH",
         pipes("XCURSOR_PATH", {"default/index.theme", "default/cursors/left_ptr"}, "@")},
        {"XCURSOR_THEME",
         pipes("XCURSOR_THEME", {"index.theme", "cursors/left_ptr"}, "../../../../../../../..@")},
        {"XLOCALEDIR", pipes("XLOCALEDIR", {"locale.alias", "locale.dir"}, "@")},
        {"LOCPATH", pipes("LOCPATH",
                          {"de_DE.UTF-8/LC_IDENTIFICATION", "de_DE.utf8/LC_IDENTIFICATION",
                           "de_DE/LC_IDENTIFICATION", "de.UTF-8/LC_IDENTIFICATION",
                           "de.utf8/LC_IDENTIFICATION", "de/LC_IDENTIFICATION"},
                          "@")},
        {"SESSION_MANAGER and ICEAUTHORITY",
         [&](const QString &folder, QProcessEnvironment &environment) {
             pipes("ICEAUTHORITY", {"ICEauthority"}, "@/ICEauthority")(folder, environment);
             listeners.push_back(silentListener(folder + QStringLiteral("/ice")));
             environment.insert(QStringLiteral("SESSION_MANAGER"),
                                QStringLiteral("local/%1:%2/ice").arg(QLatin1String(host), folder));
         }},
        {"IBUS_ADDRESS_FILE",
         [&](const QString &folder, QProcessEnvironment &environment) {
             pipes("IBUS_ADDRESS_FILE", {"ibus-address"}, "@/ibus-address")(folder, environment);
             environment.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus"));
         }},
        {"KDEHOME", kdeFolders("KDEHOME")},
        {"KDEDIRS", kdeFolders("KDEDIRS")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variable);
        uninstall_test::FakeProduct product;
        uninstaller::UninstallContent content = product.standardContent();
        content.productName = uninstall_test::ownProductName().constData();
        product.install(content);
        const QString folder = product.path(QStringLiteral("theirs"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        environment.remove(QStringLiteral("LC_ALL"));
        environment.insert(QStringLiteral("PELMORA_REGISTRY"),
                           product.path(QStringLiteral("registry")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        c.make(folder, environment);
        const Start seen = start(product, environment, {});
        for (const int listener : listeners) {
            if (listener >= 0)
                ::close(listener);
        }
        listeners.clear();
        if (c.mayEnd && seen.ended) {
            // Without the user's key the display refused root: said on standard error, and
            // nothing removed.
            EXPECT_EQ(seen.exitCode, 2);
            EXPECT_TRUE(seen.errors.contains(QStringLiteral("cannot show its window")))
                << seen.errors.toStdString();
        } else {
            EXPECT_TRUE(seen.questionShown)
                << "ended: " << seen.ended << ", read: " << seen.question.toStdString() << "\n"
                << seen.errors.toStdString();
        }
        // The file that was not read is named, whichever way the run went.
        if (c.mayEnd) {
            EXPECT_TRUE(seen.errors.contains(QStringLiteral("is a pipe")))
                << seen.errors.toStdString();
        }
        EXPECT_TRUE(product.exists(QStringLiteral("opt/fake/readme")));
    }
}

TEST(UninstallRootStart, NothingInARuntimeFolderThatOnlyTheEnvironmentNames)
{
    // sudo -E keeps the user's XDG_RUNTIME_DIR: a folder of root's that it names gets no lock,
    // one that is missing is not made, and the run's lock lies in root's own runtime folder.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the environment is judged only for root";
    if (qEnvironmentVariable("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs an X display";
    const QString own = uninstaller::InstanceLock::rootRuntimeFolder();
    ASSERT_FALSE(own.isEmpty());
    const QString lock = own + QLatin1Char('/')
                         + QString::fromLatin1(uninstaller::productFileName(
                             "hvun_", uninstall_test::ownProductName(), "_mutex.lock"));
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "a folder of root's" : "a missing folder");
        uninstall_test::FakeProduct product;
        uninstaller::UninstallContent content = product.standardContent();
        content.productName = uninstall_test::ownProductName().constData();
        product.install(content);
        const QString named = product.path(QStringLiteral("named-runtime"));
        if (exists) {
            ASSERT_TRUE(QDir().mkpath(named));
            ASSERT_EQ(::chmod(QFile::encodeName(named).constData(), 0700), 0);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), named);
        environment.insert(QStringLiteral("PELMORA_REGISTRY"),
                           product.path(QStringLiteral("registry")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QFile::remove(lock);
        bool lockedInOwn = false;
        const Start seen =
            start(product, environment, [&] { lockedInOwn = QFileInfo::exists(lock); });
        EXPECT_TRUE(seen.questionShown) << seen.question.toStdString() << seen.errors.toStdString();
        EXPECT_TRUE(lockedInOwn) << lock.toStdString();
        EXPECT_EQ(QFileInfo::exists(named), exists);
        EXPECT_EQ(QDir(named).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                        | QDir::NoDotAndDotDot),
                  QStringList());
        QFile::remove(lock);
    }
}
