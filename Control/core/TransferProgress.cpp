#include "Control/core/TransferProgress.h"

#include "Control/core/FormParts.h"
#include "platform/automation/Download.h"
#include "platform/forms/InputHold.h"
#include "platform/runtime/CallWait.h"
#include "platform/runtime/TransferBounds.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>

using platform::automation::Download;
using platform::runtime::CallWait;
using platform::runtime::sizeText;

namespace {

constexpr int addressWidth = 420;

// A wait's window, once on screen, takes the input the hold keeps from the rest of the
// program; an Escape pressed for the wait before the window came cancels it.
void serveWaitWindow(platform::forms::InputHold &hold, TransferProgress &window)
{
    hold.admit(&window);
    if (platform::forms::InputHold::takeKey(Qt::Key_Escape))
        window.reject();
}

} // namespace

TransferProgress::TransferProgress(int languageId, const QString &address, QWidget *parent,
                                   Kind kind)
    : QDialog(parent), m_languageId(languageId)
{
    const bool spanish = languageId == 1;
    const bool server = kind == Server;
    const bool statement = kind == Statement;
    setObjectName(server      ? QStringLiteral("ServerProgress")
                  : statement ? QStringLiteral("StatementProgress")
                              : QStringLiteral("DownloadProgress"));
    if (server)
        setWindowTitle(spanish ? QStringLiteral("Servidor") : QStringLiteral("Server"));
    else if (statement)
        setWindowTitle(spanish ? QStringLiteral("Consulta") : QStringLiteral("Statement"));
    else
        setWindowTitle(spanish ? QStringLiteral("Descarga") : QStringLiteral("Download"));
    lblAddress = new QLabel(this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setTextFormat(Qt::PlainText);
    QString lead;
    if (server)
        lead = spanish ? QStringLiteral("Esperando al servidor ")
                       : QStringLiteral("Waiting for the server ");
    else if (statement)
        lead = spanish ? QStringLiteral("Calculando la consulta sobre el archivo de cubo ")
                       : QStringLiteral("Computing the statement on the cube file ");
    else
        lead = spanish ? QStringLiteral("Descargando ") : QStringLiteral("Downloading ");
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
    showBytes(0, -1);
    // A statement brings no bytes: the busy bar alone says that it runs.
    lblBytes->setVisible(!statement);
}

void TransferProgress::showBytes(qint64 received, qint64 expected)
{
    const bool spanish = m_languageId == 1;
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

DelayedProgress::DelayedProgress(QWidget *owner, int delayMs,
                                 std::function<TransferProgress *(QWidget *)> make,
                                 std::function<void(TransferProgress &)> shown)
    : m_owner(owner), m_make(std::move(make)), m_shown(std::move(shown))
{
    m_delay.setSingleShot(true);
    QObject::connect(&m_delay, &QTimer::timeout, [this] { show(); });
    m_delay.start(delayMs);
}

DelayedProgress::~DelayedProgress()
{
    delete m_window.data();
}

void DelayedProgress::show()
{
    // A window of its own when the owner is not on screen yet (a view still opening).
    QWidget *parent = m_owner && m_owner->window()->isVisible() ? m_owner->window() : nullptr;
    m_window = m_make(parent);
    if (!m_window)
        return;
    m_window->setWindowModality(Qt::ApplicationModal);
    pelmora::centreOnScreen(*m_window);
    m_window->show();
    if (m_shown)
        m_shown(*m_window);
}

DownloadWait::DownloadWait(Download &download, int languageId, QWidget *owner, int delayMs)
    : m_download(&download),
      m_progress(owner, delayMs, [this, languageId](QWidget *parent) -> TransferProgress * {
          if (!m_download || !m_download->isRunning())
              return nullptr;
          auto *window =
              new TransferProgress(languageId, m_download->url().toDisplayString(), parent);
          window->showBytes(m_download->received(), m_download->expected());
          QObject::connect(m_download, &Download::progress, window,
                           &TransferProgress::showBytes);
          QObject::connect(window, &QDialog::rejected, m_download, &Download::cancel);
          return window;
      },
      [this](TransferProgress &window) { serveWaitWindow(m_hold, window); })
{}

namespace {

// The program's presenter of server calls and statements on cube files. From its first moment a
// call holds the user's input (platform::forms::InputHold), to be delivered once it has ended,
// after Cancel too; a call that lasts a second gets its window, which alone takes input then
// (being modal, it keeps it from the rest): Escape pressed for the wait before the window came
// cancels it.
class ServerWaitPresenter : public CallWait::Presenter
{
public:
    ~ServerWaitPresenter() override { CallWait::setPresenter(nullptr); }

    int languageId = 0;

    void begun(CallWait &wait) override
    {
        const int language = languageId;
        CallWait *call = &wait;
        auto presented = std::make_unique<Presented>();
        platform::forms::InputHold *hold = &presented->hold;
        presented->progress = std::make_unique<DelayedProgress>(
            QApplication::activeWindow(), 1000,
            [call, language](QWidget *parent) {
                auto *window = new TransferProgress(
                    language, call->what(), parent,
                    call->kind() == CallWait::Kind::Computation ? TransferProgress::Statement
                                                                : TransferProgress::Server);
                window->showBytes(call->bytes(), -1);
                QObject::connect(window, &QDialog::rejected, window, [call] { call->cancel(); });
                return window;
            },
            [hold](TransferProgress &window) { serveWaitWindow(*hold, window); });
        m_waits[call] = std::move(presented);
        // The hold keeps the input from the rest of the program from now on.
        wait.setAcceptsInput(true);
    }

    void progressed(CallWait &wait) override
    {
        const auto found = m_waits.find(&wait);
        if (found != m_waits.end() && found->second->progress->window())
            found->second->progress->window()->showBytes(wait.bytes(), -1);
    }

    // The call has left its event loop: the window's own signals (Cancel) have returned.
    void ended(CallWait &wait) override { m_waits.erase(&wait); }

private:
    struct Presented
    {
        platform::forms::InputHold hold;
        std::unique_ptr<DelayedProgress> progress;
    };
    std::map<CallWait *, std::unique_ptr<Presented>> m_waits;
};

} // namespace

void installServerWait(int languageId)
{
    static ServerWaitPresenter presenter;
    presenter.languageId = languageId;
    CallWait::setPresenter(&presenter);
}
