/*
 * Keeps one process-wide presenter and a count of live waits. Each CallWait raises the count and
 * tells any presenter it began, reports byte progress through setBytes, and on destruction tells
 * the presenter it ended before the count drops.
 */
#include "platform/runtime/CallWait.h"

namespace platform::runtime {

namespace {

CallWait::Presenter *g_presenter = nullptr;
int g_waiting = 0;

} // namespace

CallWait::CallWait(const QString &what, std::function<void()> cancel, Kind kind)
    : m_what(what), m_cancel(std::move(cancel)), m_kind(kind)
{
    ++g_waiting;
    if (g_presenter)
        g_presenter->begun(*this);
}

CallWait::~CallWait()
{
    if (g_presenter)
        g_presenter->ended(*this);
    --g_waiting;
}

void CallWait::setBytes(qint64 bytes)
{
    m_bytes = bytes;
    if (g_presenter)
        g_presenter->progressed(*this);
}

void CallWait::cancel()
{
    // A repeated cancel returns here, so the cancel function runs at most once per wait.
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (m_cancel)
        m_cancel();
}

QEventLoop::ProcessEventsFlags CallWait::loopFlags() const
{
    QEventLoop::ProcessEventsFlags flags = QEventLoop::WaitForMoreEvents;
    if (!m_acceptsInput)
        flags |= QEventLoop::ExcludeUserInputEvents;
    return flags;
}

bool CallWait::anyWaiting()
{
    return g_waiting > 0;
}

void CallWait::setPresenter(Presenter *presenter)
{
    g_presenter = presenter;
}

} // namespace platform::runtime
