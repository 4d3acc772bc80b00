#include "platform/forms/InputHold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace platform::forms {

namespace {

struct Held
{
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

// The top-level windows that block input to the others now.
std::vector<QWindow *> modalWindows()
{
    std::vector<QWindow *> result;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->modality() != Qt::NonModal)
            result.push_back(window);
    }
    return result;
}

// The one filter of the program's input while holds last, and the queue of what it held.
class Holder : public QObject
{
public:
    explicit Holder(QObject *parent) : QObject(parent)
    {
        connect(&m_retry, &QTimer::timeout, this, [this] { deliver(); });
    }

    static Holder *instance()
    {
        static QPointer<Holder> holder;
        if (!holder && qobject_cast<QApplication *>(QCoreApplication::instance()))
            holder = new Holder(QCoreApplication::instance());
        return holder;
    }

    void begin(InputHold *hold)
    {
        if (m_holds.empty()) {
            // A batch of held input is delivered past the modal windows up at its start.
            if (m_held.empty()) {
                m_modalAtStart.clear();
                for (QWindow *window : modalWindows())
                    m_modalAtStart.emplace_back(window);
            }
            QCoreApplication::instance()->installEventFilter(this);
        }
        m_holds.push_back({hold, {}});
    }

    void end(InputHold *hold)
    {
        std::erase_if(m_holds, [hold](const Hold &h) { return h.hold == hold; });
        if (!m_holds.empty())
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        // Delivered from the event loop, once the waiting procedure has gone on.
        if (!m_held.empty())
            m_retry.start(0);
    }

    void admit(InputHold *hold, QWidget *window)
    {
        for (Hold &h : m_holds) {
            if (h.hold == hold)
                h.windows.emplace_back(window);
        }
    }

    bool takeKey(int key)
    {
        bool pressed = false;
        const QKeySequence sequence(key);
        std::erase_if(m_held, [&](const Held &held) {
            const QEvent::Type type = held.event->type();
            if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
                if (static_cast<const QKeyEvent &>(*held.event).key() != key)
                    return false;
                pressed = pressed || type == QEvent::KeyPress;
                return true;
            }
            if (type == QEvent::Shortcut
                && static_cast<const QShortcutEvent &>(*held.event).key() == sequence) {
                pressed = true;
                return true;
            }
            return false;
        });
        return pressed;
    }

    bool pending() const { return !m_holds.empty() || !m_held.empty(); }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (m_holds.empty() || event == m_delivering)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Close:
            // What the desktop sends to a window; the program's own events go their way.
            if (!receiver->isWindowType() || !event->spontaneous())
                return false;
            break;
        case QEvent::Shortcut:
            // Set off by a key: sent to the action, the shortcut or the widget it belongs to.
            break;
        default:
            return false;
        }
        if (admitted(receiver))
            return false;
        m_held.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        // A window asked to close stays open until its close is delivered.
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }

private:
    struct Hold
    {
        InputHold *hold;
        std::vector<QPointer<QWidget>> windows;
    };

    // Whether `receiver` is an admitted window, or a widget or shortcut inside one.
    bool admitted(QObject *receiver) const
    {
        const QWindow *window = qobject_cast<QWindow *>(receiver);
        const QWidget *widget = qobject_cast<QWidget *>(receiver);
        if (auto *shortcut = qobject_cast<QShortcut *>(receiver))
            widget = qobject_cast<QWidget *>(shortcut->parent());
        for (const Hold &h : m_holds) {
            for (const QPointer<QWidget> &admittedWindow : h.windows) {
                if (!admittedWindow)
                    continue;
                if (window && admittedWindow->windowHandle() == window)
                    return true;
                if (widget && widget->window() == admittedWindow)
                    return true;
            }
        }
        return false;
    }

    // A modal window that came up after the batch's start (a message, a dialog a delivered
    // key opened) takes its input first: the rest waits for it to go.
    bool newModalUp() const
    {
        for (QWindow *window : modalWindows()) {
            if (std::none_of(m_modalAtStart.begin(), m_modalAtStart.end(),
                             [window](const QPointer<QWindow> &w) { return w == window; }))
                return true;
        }
        return false;
    }

    // A held press comes after the wait: meanwhile the wait window may have taken the pointer
    // from the widget under it (a title bar's close box, a tool button), which then no longer
    // knows the pointer is over it and would ignore the click. The pointer is brought back to
    // where it was pressed first, as the desktop would have done.
    static void pointAt(const Held &held)
    {
        const QEvent::Type type = held.event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return;
        const auto &press = static_cast<const QMouseEvent &>(*held.event);
        QMouseEvent move(QEvent::MouseMove, press.position(), press.scenePosition(),
                         press.globalPosition(), Qt::NoButton, Qt::NoButton, press.modifiers(),
                         press.pointingDevice());
        QCoreApplication::sendEvent(held.receiver, &move);
    }

    void deliver()
    {
        m_retry.stop();
        // One delivery at a time: an event delivered may run a dialog of its own, and the
        // input after it waits for it.
        if (m_delivering || !m_holds.empty())
            return;
        while (!m_held.empty() && m_holds.empty() && !newModalUp()) {
            Held held = std::move(m_held.front());
            m_held.pop_front();
            if (!held.receiver)
                continue;
            m_delivering = held.event.get();
            pointAt(held);
            if (held.receiver)
                QCoreApplication::sendEvent(held.receiver, held.event.get());
            m_delivering = nullptr;
        }
        if (!m_held.empty() && m_holds.empty())
            m_retry.start(100);
    }

    std::vector<Hold> m_holds;
    std::deque<Held> m_held;
    std::vector<QPointer<QWindow>> m_modalAtStart;
    QEvent *m_delivering = nullptr;
    QTimer m_retry;
};

} // namespace

InputHold::InputHold()
{
    if (Holder *holder = Holder::instance())
        holder->begin(this);
}

InputHold::~InputHold()
{
    if (Holder *holder = Holder::instance())
        holder->end(this);
}

void InputHold::admit(QWidget *window)
{
    if (Holder *holder = Holder::instance())
        holder->admit(this, window);
}

bool InputHold::takeKey(int key)
{
    Holder *holder = Holder::instance();
    return holder && holder->takeKey(key);
}

bool InputHold::pending()
{
    Holder *holder = Holder::instance();
    return holder && holder->pending();
}

} // namespace platform::forms
