/*
 * Runs command-line tools from a test under a deadline while the caller's Qt event loop keeps
 * being served, and takes window pictures with them. runTool gives each tool one OpenMP thread,
 * then alternates short event processing with short waits until the tool exits or time runs out.
 * It kills a tool that overruns, and counts only a normal exit with code 0 as success.
 */
#include "tests/support/ScreenTools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

namespace testing_support {

bool runTool(const QString &program, const QStringList &arguments, int ms, QString *output)
{
    QProcess tool;
    // On a loaded machine the threads of an OpenMP tool (tesseract) wait on each other for
    // many times the work itself: one thread reads faster there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(ms);
    // Polling in 20 ms slices rather than one long wait lets queued events run, so a test server
    // in this process can still answer the tool.
    while (tool.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        tool.waitForFinished(20);
    }
    if (tool.state() != QProcess::NotRunning) {
        // The overrun is waited on after the kill so that no process outlives the QProcess object.
        tool.kill();
        tool.waitForFinished(5000);
        return false;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    return true;
}

bool takeWindowPicture(const QString &window, const QString &file, int ms)
{
    // Removing the old file first keeps a picture left by an earlier run from passing as a new
    // one.
    QFile::remove(file);
    const bool taken = runTool(QStringLiteral("import"),
                               {QStringLiteral("-silent"), QStringLiteral("-window"), window, file},
                               ms);
    if (!taken)
        QFile::remove(file);
    // Success needs both a clean run and the file.
    return taken && QFile::exists(file);
}

} // namespace testing_support
