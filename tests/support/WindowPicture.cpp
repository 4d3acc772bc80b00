/*
 * Takes a window picture with ImageMagick's import under a deadline, running the event loop in 20
 * ms slices meanwhile. It answers true only for a normal exit with code 0 that left the file in
 * place.
 */
#include "tests/support/WindowPicture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

namespace testing_support {

bool takeWindowPicture(const QString &window, const QString &file, int ms)
{
    QFile::remove(file);
    QProcess import;
    import.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-silent"), QStringLiteral("-window"), window, file});
    if (!import.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(ms);
    while (import.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        import.waitForFinished(20);
    }
    if (import.state() != QProcess::NotRunning) {
        import.kill();
        import.waitForFinished(5000);
        // A killed run may have left a partial file, which is removed.
        QFile::remove(file);
        return false;
    }
    return import.exitStatus() == QProcess::NormalExit && import.exitCode() == 0
           && QFile::exists(file);
}

} // namespace testing_support
