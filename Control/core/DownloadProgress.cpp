/*
 * A dialog shows how far a download has got: the address, the bytes received, a progress bar and a
 * Cancel button. DownloadWait opens that dialog for a running Download only after a delay, so that
 * short downloads show no window. Once the dialog is open, the download's progress signal feeds
 * showBytes, and rejecting the dialog cancels the download. Language 1 gives Spanish texts and any
 * other value English. The window is deleted when the DownloadWait that made it is destroyed.
 */
#include "Control/core/DownloadProgress.h"

#include "Control/core/FormParts.h"
#include "platform/automation/Download.h"
#include "platform/runtime/TransferBounds.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

using platform::automation::Download;
using platform::runtime::sizeText;

namespace {

// This width in pixels limits the elided address and is also the progress bar's minimum width.
constexpr int addressWidth = 420;

} // namespace

DownloadProgress::DownloadProgress(int languageId, const QString &address, QWidget *parent)
    : QDialog(parent), m_languageId(languageId)
{
    const bool spanish = languageId == 1;
    setObjectName(QStringLiteral("DownloadProgress"));
    setWindowTitle(spanish ? QStringLiteral("Descarga") : QStringLiteral("Download"));
    lblAddress = new QLabel(this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setTextFormat(Qt::PlainText);
    const QString lead = spanish ? QStringLiteral("Descargando ") : QStringLiteral("Downloading ");
    // Middle elision keeps the start and the end of a long address; the full address is in the
    // tool tip.
    lblAddress->setText(
        lead + lblAddress->fontMetrics().elidedText(address, Qt::ElideMiddle, addressWidth));
    // A tool tip takes markup: the address goes in as text.
    lblAddress->setToolTip(Qt::convertFromPlainText(address));
    lblBytes = new QLabel(this);
    lblBytes->setObjectName(QStringLiteral("lblBytes"));
    lblBytes->setTextFormat(Qt::PlainText);
    prgBytes = new QProgressBar(this);
    prgBytes->setObjectName(QStringLiteral("prgBytes"));
    prgBytes->setTextVisible(false);
    prgBytes->setMinimumWidth(addressWidth);
    cmdCancel = pelmora::formButton(
        this, "cmdCancel", spanish ? QStringLiteral("Cancelar") : QStringLiteral("Cancel"));
    cmdCancel->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblAddress);
    layout->addWidget(prgBytes);
    layout->addWidget(lblBytes);
    layout->addLayout(pelmora::buttonRow({cmdCancel}));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog starts in the busy state, reading "0 … so far", until the first report arrives.
    showBytes(0, -1);
}

void DownloadProgress::showBytes(qint64 received, qint64 expected)
{
    const bool spanish = m_languageId == 1;
    // An expected size of zero or less means the size is unknown. For example, 250 of 1000 bytes
    // gives 250 per mille, and a received count above the expected size is clamped to 1000.
    if (expected > 0) {
        lblBytes->setText(sizeText(received)
                          + (spanish ? QStringLiteral(" de ") : QStringLiteral(" of "))
                          + sizeText(expected));
        // Per mille, so that sizes past the range of int fit.
        prgBytes->setRange(0, 1000);
        prgBytes->setValue(int(std::clamp<qint64>(received * 1000 / expected, 0, 1000)));
    } else {
        lblBytes->setText(sizeText(received)
                          + (spanish ? QStringLiteral(" hasta ahora") : QStringLiteral(" so far")));
        prgBytes->setRange(0, 0); // busy: the end is not known
    }
}

DownloadWait::DownloadWait(Download &download, int languageId, QWidget *owner, int delayMs)
    : m_download(&download), m_languageId(languageId), m_owner(owner)
{
    m_delay.setSingleShot(true);
    // The timer fires only once, so the window is shown after delayMs at most one time.
    QObject::connect(&m_delay, &QTimer::timeout, [this] { show(); });
    m_delay.start(delayMs);
}

DownloadWait::~DownloadWait()
{
    // The window is deleted together with the wait object, so it closes once the caller's wait
    // ends.
    delete m_window.data();
}

void DownloadWait::show()
{
    // A download that is gone or has already finished when the delay ends gets no window.
    if (!m_download || !m_download->isRunning())
        return;
    // A window of its own when the owner is not on screen yet (a view still opening).
    QWidget *parent = m_owner && m_owner->window()->isVisible() ? m_owner->window() : nullptr;
    m_window = new DownloadProgress(m_languageId, m_download->url().toDisplayString(), parent);
    m_window->setWindowModality(Qt::ApplicationModal);
    // The bytes already received are shown before the progress signal is connected, so the bar
    // does not start blank.
    m_window->showBytes(m_download->received(), m_download->expected());
    QObject::connect(m_download, &Download::progress, m_window, &DownloadProgress::showBytes);
    // Anything that rejects the dialog, such as Cancel, Escape or the close button, cancels the
    // download.
    QObject::connect(m_window, &QDialog::rejected, m_download, &Download::cancel);
    pelmora::centreOnScreen(*m_window);
    m_window->show();
}
