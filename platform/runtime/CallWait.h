#pragma once

#include "platform/runtime/Error.h"

#include <QEventLoop>
#include <QString>

#include <functional>

namespace platform::runtime {

// The error of a call the user cancelled while it waited.
class CallCancelled : public platform::Error
{
public:
    using platform::Error::Error;
};

// A call that waits for something outside the program (a server) while the event loop runs.
// The program may install one presenter that is told when such a call begins, how far it has
// come and when it ends: it shows the wait and lets the user cancel it. Without a presenter a
// wait takes no user input at all.
class CallWait
{
public:
    class Presenter
    {
    public:
        virtual ~Presenter() = default;
        virtual void begun(CallWait &wait) = 0;
        virtual void progressed(CallWait &wait) = 0;
        // Runs before the wait is gone; the presenter lets go of it there.
        virtual void ended(CallWait &wait) = 0;
    };

    // What is waited for: a server, or a computation of the program's own on another thread.
    enum class Kind { Server, Computation };

    // `what` names what the call waits for (a server's address, the file a statement runs on);
    // `cancel` ends the call soon after, from the event loop (the call then fails as
    // cancelled).
    CallWait(const QString &what, std::function<void()> cancel, Kind kind = Kind::Server);
    ~CallWait();
    CallWait(const CallWait &) = delete;
    CallWait &operator=(const CallWait &) = delete;

    const QString &what() const { return m_what; }
    Kind kind() const { return m_kind; }
    qint64 bytes() const { return m_bytes; }
    void setBytes(qint64 bytes);
    bool cancelled() const { return m_cancelled; }
    // Asks the call to end; its own code sees cancelled() afterwards.
    void cancel();

    // Whether user input may be handled while the call waits: only once the presenter keeps
    // it from the rest of the program itself (it holds it for later, or shows a modal window
    // of its own). Before that, input waits for the call's end.
    bool acceptsInput() const { return m_acceptsInput; }
    void setAcceptsInput(bool accepts) { m_acceptsInput = accepts; }
    // What the event loop may handle now.
    QEventLoop::ProcessEventsFlags loopFlags() const;

    // Whether any call waits now: commands that could delete what a waiting call uses are
    // refused until it ends.
    static bool anyWaiting();
    static void setPresenter(Presenter *presenter);

private:
    QString m_what;
    std::function<void()> m_cancel;
    Kind m_kind = Kind::Server;
    qint64 m_bytes = 0;
    bool m_cancelled = false;
    bool m_acceptsInput = false;
};

} // namespace platform::runtime
