// The uninstaller: removes the product that the information appended to this program file
// describes. "/SILENT" runs without a window or a question; "/NOREMOVE" keeps this file.
#include "uninstaller/BootRemoval.h"
#include "uninstaller/Run.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <memory>
#include <pwd.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Run by root with a user's environment kept (sudo -E), the toolkit would load plugins
    // and modules from folders that the user names, and read (or wait on a pipe in place of)
    // the user's configuration, fonts and caches: only the system's own and root's are used.
    if (::geteuid() == 0) {
        for (const char *name :
             {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "GTK_MODULES", "GTK2_MODULES",
              "GTK3_MODULES", "GTK_PATH", "GIO_EXTRA_MODULES", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
              "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",
              "FONTCONFIG_FILE", "FONTCONFIG_PATH", "TMPDIR"})
            qunsetenv(name);
        const passwd *user = ::getpwuid(0);
        qputenv("HOME", user && user->pw_dir ? QByteArray(user->pw_dir) : QByteArray("/root"));
    }
    // A silent run needs no display.
    std::unique_ptr<QCoreApplication> app;
    if (uninstaller::hasSwitch(arguments, QStringLiteral("/SILENT")))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    app->setApplicationName(QStringLiteral("uninstaller"));

    uninstaller::RunSettings settings;
    settings.programPath = QFile::encodeName(QCoreApplication::applicationFilePath());
    settings.bootDirectory = uninstaller::BootRemoval::directoryFromEnvironment();
    settings.restartSystem = uninstaller::restartThroughSystemd;
    return uninstaller::runUninstaller(arguments, settings);
}
