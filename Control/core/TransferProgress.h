#pragma once

#include "platform/forms/InputHold.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform::automation {
class Download;
}

// The small window of a transfer under way: a download (its address) or a call to a server (the
// server waited for), the bytes so far (of the whole when the length is known) and Cancel; or
// of a statement computed on a cube file (the file), without bytes. Cancel, Escape and the
// close box reject it.
class TransferProgress : public QDialog
{
    Q_OBJECT

public:
    enum Kind { Download, Server, Statement };

    TransferProgress(int languageId, const QString &address, QWidget *parent = nullptr,
                     Kind kind = Download);

    void showBytes(qint64 received, qint64 expected);

    QLabel *lblAddress;
    QLabel *lblBytes;
    QProgressBar *prgBytes;
    QPushButton *cmdCancel;

private:
    int m_languageId;
};

// Shows a TransferProgress after a delay, the same way for every wait: application modal, so
// that while it is up nothing but Cancel takes the user's input, in the owner's window when
// that is on screen (a window of its own otherwise), centred. `make` creates the window;
// `shown` runs once it is on screen. The window goes with this object.
class DelayedProgress
{
public:
    DelayedProgress(QWidget *owner, int delayMs,
                    std::function<TransferProgress *(QWidget *parent)> make,
                    std::function<void(TransferProgress &)> shown = {});
    ~DelayedProgress();
    DelayedProgress(const DelayedProgress &) = delete;
    DelayedProgress &operator=(const DelayedProgress &) = delete;

    TransferProgress *window() const { return m_window; }

private:
    void show();

    QPointer<QWidget> m_owner;
    std::function<TransferProgress *(QWidget *)> m_make;
    std::function<void(TransferProgress &)> m_shown;
    QTimer m_delay;
    QPointer<TransferProgress> m_window;
};

// Shows the progress of a running download once it has lasted `delayMs`, keeps it up to date,
// and cancels the download when the user cancels the window. The user's input meanwhile is
// held, to be delivered once the wait has ended (platform::forms::InputHold); only the window
// takes input, and an Escape pressed before it came cancels it.
class DownloadWait
{
public:
    DownloadWait(platform::automation::Download &download, int languageId, QWidget *owner,
                 int delayMs = 1000);

    TransferProgress *window() const { return m_progress.window(); }

private:
    platform::forms::InputHold m_hold;
    QPointer<platform::automation::Download> m_download;
    DelayedProgress m_progress;
};

// Holds the user's input during every call to a server and every statement computed on a cube
// file (platform::runtime::CallWait), to be delivered after it, and shows a call that lasts more
// than a second in a TransferProgress of its own, whose Cancel (or Escape, pressed before or
// after it came) cancels the call. Installed once per process;
// the language is the one of the control that installed it last.
void installServerWait(int languageId);
