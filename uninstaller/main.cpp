// The uninstaller: removes the product that the information appended to this program file
// describes. "/SILENT" runs without a window or a question; "/NOREMOVE" keeps this file.
#include "uninstaller/BootRemoval.h"
#include "uninstaller/Run.h"
#include "uninstaller/Startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Run by root with a user's environment kept (sudo -E, su without "-"), the toolkit and X
    // would load and read (or wait on a pipe in place of) what the user names: only the
    // system's own and root's are used.
    if (::geteuid() == 0)
        for (const QString &note : uninstaller::useRootsOwnEnvironment())
            std::fprintf(stderr, "%s\n", qPrintable(note));
    // A silent run needs no display; a run with its window ends, saying why, when it cannot
    // show one. Nothing has been removed then.
    std::unique_ptr<QCoreApplication> app;
    if (uninstaller::hasSwitch(arguments, QStringLiteral("/SILENT"))) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        if (const QString problem = uninstaller::displayProblem(); !problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return uninstaller::windowlessExitCode;
        }
        app = std::make_unique<QApplication>(argc, argv);
    }
    app->setApplicationName(QStringLiteral("uninstaller"));

    uninstaller::RunSettings settings;
    settings.programPath = QFile::encodeName(QCoreApplication::applicationFilePath());
    settings.bootDirectory = uninstaller::BootRemoval::directoryFromEnvironment();
    settings.restartSystem = uninstaller::restartThroughSystemd;
    return uninstaller::runUninstaller(arguments, settings);
}
