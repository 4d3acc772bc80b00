#include "platform/forms/InputHold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace platform::forms {

namespace {

// A mouse button or wheel event kept by its values. Qt's own copy of such an event shares its
// point (the place, the scene place, the state) with the pointing device's current point, which
// the next pointer event of the device rewrites: a click's release held across a wait window
// came back placed elsewhere, and the box or button pressed never saw its release. A held one
// is made anew when it is delivered.
struct Pointer
{
    QEvent::Type type = QEvent::None;
    QPointF position;
    QPointF scenePosition;
    QPointF globalPosition;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseEventSource source = Qt::MouseEventNotSynthesized;
    QPointer<const QPointingDevice> device;
    quint64 timestamp = 0;
    QPoint pixelDelta;
    QPoint angleDelta;
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
    bool inverted = false;
    // The widget a press was given to, when the window is a widget's: the press and its
    // release are delivered only while it is still there, under the same place.
    bool aimed = false;
    QPointer<QWidget> target;

    static Pointer of(const QEvent &event)
    {
        Pointer p;
        const auto &input = static_cast<const QSinglePointEvent &>(event);
        p.type = event.type();
        p.position = input.position();
        p.scenePosition = input.scenePosition();
        p.globalPosition = input.globalPosition();
        p.buttons = input.buttons();
        p.modifiers = input.modifiers();
        p.device = input.pointingDevice();
        p.timestamp = input.timestamp();
        if (event.type() == QEvent::Wheel) {
            const auto &wheel = static_cast<const QWheelEvent &>(event);
            p.pixelDelta = wheel.pixelDelta();
            p.angleDelta = wheel.angleDelta();
            p.phase = wheel.phase();
            p.inverted = wheel.inverted();
            p.source = wheel.source();
        } else {
            const auto &mouse = static_cast<const QMouseEvent &>(event);
            p.button = mouse.button();
            p.source = mouse.source();
        }
        return p;
    }

    std::unique_ptr<QInputEvent> make(QEvent::Type madeType, Qt::MouseButton madeButton,
                                      Qt::MouseButtons madeButtons) const
    {
        const QPointingDevice *from =
            device ? device.data() : QPointingDevice::primaryPointingDevice();
        std::unique_ptr<QInputEvent> made;
        if (madeType == QEvent::Wheel)
            made = std::make_unique<QWheelEvent>(position, globalPosition, pixelDelta,
                                                 angleDelta, buttons, modifiers, phase, inverted,
                                                 source, from);
        else
            made = std::make_unique<QMouseEvent>(madeType, position, scenePosition,
                                                 globalPosition, madeButton, madeButtons,
                                                 modifiers, source, from);
        made->setTimestamp(timestamp);
        return made;
    }
    std::unique_ptr<QInputEvent> make() const { return make(type, button, buttons); }
};

struct Held
{
    QPointer<QObject> receiver;
    // A pointer event is kept as values (see Pointer), any other as Qt's copy of it.
    std::unique_ptr<QEvent> event;
    std::optional<Pointer> pointer;
};

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

// The widget at `position` in `window`, when that window is a widget's.
QWidget *widgetAt(QObject *window, const QPointF &position, bool *isWidgets = nullptr)
{
    QWidget *top = nullptr;
    if (auto *handle = qobject_cast<QWindow *>(window)) {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == handle) {
                top = widget;
                break;
            }
        }
    }
    if (isWidgets)
        *isWidgets = top != nullptr;
    if (!top)
        return nullptr;
    QWidget *child = top->childAt(position.toPoint());
    return child ? child : top;
}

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
            if (!held.event)
                return false;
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
        Held held{receiver, nullptr, std::nullopt};
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick || type == QEvent::Wheel) {
            held.pointer = Pointer::of(*event);
            if (isPress(type))
                held.pointer->target =
                    widgetAt(receiver, held.pointer->position, &held.pointer->aimed);
        } else {
            held.event.reset(event->clone());
        }
        m_held.push_back(std::move(held));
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
        if (!held.pointer || !isPress(held.pointer->type))
            return;
        const std::unique_ptr<QInputEvent> move =
            held.pointer->make(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        QCoreApplication::sendEvent(held.receiver, move.get());
    }

    // Whether a held pointer event is still meant for what is under it now: a press whose
    // widget has gone (its view closed meanwhile) or no longer stands under the place is
    // dropped, with the rest of that click.
    bool stillAimed(QObject *receiver, const Pointer &pointer)
    {
        const int button = int(pointer.button);
        if (isPress(pointer.type)) {
            if (pointer.aimed) {
                QWidget *now = widgetAt(receiver, pointer.position);
                const bool there = pointer.target && now
                                   && (now == pointer.target || pointer.target->isAncestorOf(now));
                if (!there) {
                    m_dropped |= button;
                    return false;
                }
            }
            m_dropped &= ~button;
            return true;
        }
        if (pointer.type == QEvent::MouseButtonRelease && (m_dropped & button)) {
            m_dropped &= ~button;
            return false;
        }
        return true;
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
            if (held.pointer && !stillAimed(held.receiver, *held.pointer))
                continue;
            pointAt(held);
            if (!held.receiver)
                continue;
            // Made last: a pointer event made takes the device's current point until the next.
            std::unique_ptr<QEvent> made;
            if (held.pointer)
                made = held.pointer->make();
            m_delivering = made ? made.get() : held.event.get();
            QCoreApplication::sendEvent(held.receiver, m_delivering);
            m_delivering = nullptr;
        }
        if (!m_held.empty() && m_holds.empty())
            m_retry.start(100);
    }

    std::vector<Hold> m_holds;
    std::deque<Held> m_held;
    std::vector<QPointer<QWindow>> m_modalAtStart;
    QEvent *m_delivering = nullptr;
    // The buttons whose held press was dropped: their release goes too.
    int m_dropped = 0;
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
