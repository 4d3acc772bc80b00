#include "Control/core/FontWatch.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace pelmora {

namespace {

class FontWatch : public QObject
{
public:
    FontWatch(QWidget *widget, std::function<void()> act)
        : QObject(widget), m_widget(widget), m_act(std::move(act))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the change before the widget does: the act comes once the widget
        // has taken its new font, and once for a burst of changes.
        if (watched == m_widget && event->type() == QEvent::FontChange && !m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] {
                m_queued = false;
                if (m_widget && m_act)
                    m_act();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    std::function<void()> m_act;
    bool m_queued = false;
};

} // namespace

void whenFontChanges(QWidget *widget, std::function<void()> act)
{
    new FontWatch(widget, std::move(act));
}

} // namespace pelmora
