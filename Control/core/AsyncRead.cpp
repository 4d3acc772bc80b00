/*
 * Downloads a target address in the background and passes the outcome to
 * UserControl_AsyncReadComplete under the given property name: a local file on success, or an
 * error flag with a description on failure or cancellation. Each outcome handler hands the
 * Download to deleteLater before reporting.
 */
#include "Control/core/PelmoraC02.h"

#include "platform/automation/Download.h"

#include <QUrl>

using platform::automation::Download;

void PelmoraC02::AsyncRead(const QString &target, const QString &propertyName)
{
    auto *download = new Download(this);
    connect(
        download, &Download::finished, this,
        [this, download, propertyName](const QString &localFile) {
            download->deleteLater();
            UserControl_AsyncReadComplete(AsyncProperty{propertyName, localFile, false, QString()});
        });
    connect(download, &Download::failed, this,
            [this, download, propertyName](const QString &description) {
                download->deleteLater();
                UserControl_AsyncReadComplete(
                    AsyncProperty{propertyName, QString(), true, description});
            });
    // A cancelled download is a failed one.
    connect(download, &Download::cancelled, this, [this, download, propertyName] {
        download->deleteLater();
        // deleteLater waits for the event loop, so the download's address can still be read for
        // the message.
        UserControl_AsyncReadComplete(AsyncProperty{
            propertyName, QString(), true,
            QStringLiteral("The download of %1 was cancelled.").arg(download->url().toDisplayString())});
    });
    // If start throws, no outcome signal will come to delete the download, so it is deleted here
    // before the error passes on.
    try {
        download->start(QUrl::fromUserInput(target));
    } catch (...) {
        delete download;
        throw;
    }
}
