#include "uninstaller/Startup.h"

#include "uninstaller/InstanceLock.h"

#include "platform/runtime/Files.h"

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace uninstaller {

namespace {

// Variables that name files or folders that the C library, X or the toolkit open, or load code
// from, with the rights of the running program.
const char *const droppedVariables[] = {
    // Modules, configuration, fonts, caches and temporary files.
    "GTK_MODULES", "GTK2_MODULES", "GTK3_MODULES", "GTK_PATH", "GIO_EXTRA_MODULES",
    "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_CONFIG_DIRS",
    "XDG_DATA_DIRS", "FONTCONFIG_FILE", "FONTCONFIG_PATH", "TMPDIR",
    // The session manager: the connection reads the authority file and waits for the manager.
    "SESSION_MANAGER", "ICEAUTHORITY",
    // Cursors, keyboard descriptions, compose tables, X locales and X resources.
    "XCURSOR_PATH", "XKB_CONFIG_ROOT", "XKB_CONFIG_EXTRA_PATH", "XCOMPOSEFILE", "XCOMPOSECACHE",
    "XLOCALEDIR", "XENVIRONMENT", "XAPPLRESDIR", "XUSERFILESEARCHPATH", "XFILESEARCHPATH",
    // The C library's locales, character set converters, messages and time zones.
    "LOCPATH", "GCONV_PATH", "NLSPATH", "TZDIR",
    // A Wayland compositor's socket lies in the user's runtime folder: root's window goes
    // through X.
    "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
    // The file naming the input method's bus, which its plugin opens at start.
    "IBUS_ADDRESS_FILE",
    // A KDE 4 desktop's folders, whose settings file the toolkit's KDE theme reads.
    "KDEHOME", "KDEDIRS"};

// The toolkit's variables that name no file (switches, scales, names of plugins that are looked
// for only in the system's plugin folder): every other QT_ variable is dropped (QT_PLUGIN_PATH,
// QT_LOGGING_CONF, QT_QPA_FONTDIR, QT_XKB_CONFIG_ROOT, the input device and frame buffer ones).
const char *const keptToolkitVariables[] = {"QT_QPA_PLATFORM",
                                            "QT_STYLE_OVERRIDE",
                                            "QT_IM_MODULE",
                                            "QT_SCALE_FACTOR",
                                            "QT_SCREEN_SCALE_FACTORS",
                                            "QT_ENABLE_HIGHDPI_SCALING",
                                            "QT_FONT_DPI",
                                            "QT_SCALE_FACTOR_ROUNDING_POLICY",
                                            "QT_AUTO_SCREEN_SCALE_FACTOR",
                                            "QT_ACCESSIBILITY",
                                            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                                            "QT_LOGGING_RULES",
                                            "QT_XCB_GL_INTEGRATION"};

// Whether `value` names a file by a path of its own rather than a name looked up in the
// system's folders: absolute, or stepping out with "..".
bool namesAPath(const QByteArray &value)
{
    const QByteArray name = value.startsWith(':') ? value.mid(1) : value;
    return name.startsWith('/') || name.split('/').contains("..");
}

// A descriptor of a private file, in memory, holding `bytes`; -1 when none can be made.
int privateCopy(const QByteArray &bytes)
{
    const int fd = ::memfd_create("xauthority", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ::close(fd);
            return -1;
        }
        done += count;
    }
    return fd;
}

// $XAUTHORITY as a private copy of the authority file that X would read: the named one, else
// root's own. A copy cannot be swapped for a pipe between its check and its reading, nor grow.
QStringList useOwnAuthority(const QByteArray &home)
{
    constexpr platform::files::Kind authority{"X authority file", platform::files::kinds::MiB};
    QStringList notes;
    QList<QString> candidates;
    if (const QString named = qEnvironmentVariable("XAUTHORITY"); !named.isEmpty())
        candidates.append(named);
    const QString own = QFile::decodeName(home + "/.Xauthority");
    if (!candidates.contains(own))
        candidates.append(own);
    QByteArray bytes;
    for (const QString &candidate : std::as_const(candidates)) {
        const platform::files::ReadResult read = platform::files::readFile(candidate, authority);
        if (read.ok()) {
            bytes = read.bytes;
            break;
        }
        if (read.status != platform::files::ReadResult::Missing)
            notes.append(QStringLiteral("The X authority file was not used: %1").arg(read.reason));
    }
    // With no copy the display is reached without a key: one that wants a key refuses it, and
    // displayProblem() says so.
    const int fd = privateCopy(bytes);
    if (fd >= 0)
        qputenv("XAUTHORITY", "/proc/self/fd/" + QByteArray::number(fd));
    else
        qputenv("XAUTHORITY", "/dev/null");
    return notes;
}

} // namespace

QStringList useRootsOwnEnvironment()
{
    for (const char *name : droppedVariables)
        qunsetenv(name);
    const QStringList names = QProcessEnvironment::systemEnvironment().keys();
    for (const QString &name : names)
        if (name.startsWith(QLatin1String("QT_"))
            && std::none_of(std::begin(keptToolkitVariables), std::end(keptToolkitVariables),
                            [&name](const char *kept) { return name == QLatin1String(kept); }))
            qunsetenv(name.toLatin1().constData());
    // A platform's options may name files (a frame buffer, a terminal): only a plain name stays.
    if (qgetenv("QT_QPA_PLATFORM").contains(':'))
        qunsetenv("QT_QPA_PLATFORM");
    // A cursor theme is a name looked up in the icon folders, never a path.
    if (const QByteArray theme = qgetenv("XCURSOR_THEME");
        theme.contains('/') || theme == "." || theme == "..")
        qunsetenv("XCURSOR_THEME");
    if (namesAPath(qgetenv("TZ")))
        qunsetenv("TZ");

    const passwd *root = ::getpwuid(0);
    const QByteArray home = root && root->pw_dir ? QByteArray(root->pw_dir) : QByteArray("/root");
    qputenv("HOME", home);
    const QString runtime = InstanceLock::rootRuntimeFolder();
    if (runtime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    return useOwnAuthority(home);
}

QString displayProblem()
{
    // Only where the toolkit will take X: asked for, or by default outside a Wayland session.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() ? qgetenv("XDG_SESSION_TYPE") == "wayland" : !platform.startsWith("xcb"))
        return QString();
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("The uninstaller cannot show its window: no X display is named "
                              "(DISPLAY is not set). Run it with /SILENT to uninstall without "
                              "a window.");
    // The connection is tried in a child, which can be stopped: a display that never answers
    // would otherwise hold the run for ever.
    const pid_t child = ::fork();
    if (child == 0) {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        ::_exit(xcb_connection_has_error(connection) == 0 ? 0 : 1);
    }
    if (child < 0)
        return QString(); // the toolkit tries it itself
    constexpr int boundSeconds = 10;
    int status = 0;
    pid_t done = 0;
    for (int waited = 0; waited < boundSeconds * 20 && done == 0; ++waited) {
        done = ::waitpid(child, &status, WNOHANG);
        if (done == 0) {
            const timespec pause{0, 50 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    QString why;
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        why = QStringLiteral("did not answer within %1 seconds").arg(boundSeconds);
    } else if (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = QStringLiteral("cannot be reached, or refused the connection");
    }
    if (why.isEmpty())
        return QString();
    return QStringLiteral("The uninstaller cannot show its window: the X display \"%1\" %2. "
                          "Run it with /SILENT to uninstall without a window.")
        .arg(QString::fromLocal8Bit(display), why);
}

} // namespace uninstaller
