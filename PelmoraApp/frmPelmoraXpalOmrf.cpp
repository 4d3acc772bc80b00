/*
 * Hosts one control widget and keeps it filling the window. setControl reparents the control,
 * watches its move and resize events and wraps it in an Extender. Form_Resize places and sizes the
 * control through that Extender, in twips, and records the geometry that results in m_fitted. The
 * window's own resizes and outside changes to the control, caught by the event filter, both lead
 * back to Form_Resize. Closing is refused while any CallWait is waiting.
 */
#include "PelmoraApp/frmPelmoraXpalOmrf.h"

#include "Control/core/PelmoraC02.h"
#include "platform/automation/Extender.h"
#include "platform/forms/ScreenTwips.h"
#include "platform/runtime/CallWait.h"

#include <QEvent>
#include <QCloseEvent>
#include <QResizeEvent>

frmPelmoraXpalOmrf::frmPelmoraXpalOmrf(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPelmoraXpalOmrf"));
    setWindowTitle(QStringLiteral("Pelmora Application"));
    resize(640, 420);
}

void frmPelmoraXpalOmrf::setControl(QWidget *control)
{
    PelmoraC021 = control;
    if (!PelmoraC021)
        return;
    if (PelmoraC021->parentWidget() != this)
        PelmoraC021->setParent(this);
    PelmoraC021->installEventFilter(this);
    PelmoraC021->setObjectName(QStringLiteral("PelmoraC021"));
    // A second setControl replaces the Extender of the previous control.
    delete m_extender;
    m_extender = new platform::automation::Extender(PelmoraC021, this);
    Form_Resize();
}

PelmoraC02 *frmPelmoraXpalOmrf::control() const
{
    return qobject_cast<PelmoraC02 *>(PelmoraC021);
}

QSize frmPelmoraXpalOmrf::sizeHint() const
{
    // Never smaller than the control's minimum: an openingSize of 300x200 with a minimum of
    // 400x100 gives 400x200.
    return openingSize.isValid() ? openingSize.expandedTo(minimumSizeHint()) : QWidget::sizeHint();
}

QSize frmPelmoraXpalOmrf::minimumSizeHint() const
{
    if (!PelmoraC021)
        return QWidget::minimumSizeHint();
    return PelmoraC021->minimumSize().expandedTo(PelmoraC021->minimumSizeHint());
}

void frmPelmoraXpalOmrf::Form_Resize()
{
    if (!m_extender)
        return;
    using platform::forms::pixelsToTwipsX;
    using platform::forms::pixelsToTwipsY;
    // An exception from one setter is swallowed, so the remaining setters still run.
    const auto step = [](auto &&set) {
        try {
            set();
        } catch (...) {
        }
    };
    step([&] { m_extender->setLeft(0); });
    step([&] { m_extender->setTop(0); });
    step([&] { m_extender->setHeight(pixelsToTwipsY(height())); });
    step([&] { m_extender->setWidth(pixelsToTwipsX(width())); });
    // This window's own fit leaves the control at m_fitted, so the event filter can tell it apart
    // from outside changes.
    if (PelmoraC021)
        m_fitted = PelmoraC021->geometry();
}

bool frmPelmoraXpalOmrf::eventFilter(QObject *watched, QEvent *event)
{
    const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    // At most one refit is pending, and a geometry equal to m_fitted queues none, so a fit does
    // not loop on itself.
    if (moved && watched == PelmoraC021 && !m_refitQueued && PelmoraC021->geometry() != m_fitted) {
        m_refitQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before fitting, so a later outside change can queue again.
                m_refitQueued = false;
                Form_Resize();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void frmPelmoraXpalOmrf::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmPelmoraXpalOmrf::closeEvent(QCloseEvent *event)
{
    if (platform::runtime::CallWait::anyWaiting()) {
        // An ignored close event keeps the window open.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
