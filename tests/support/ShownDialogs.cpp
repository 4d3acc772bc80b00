/*
 * Drives real modal dialogs from a test, and sends mouse and keyboard input to them. whenShown
 * polls every 20 ms for a newly shown, active modal window, then runs the drive callback from
 * inside that dialog's own modal loop. It must therefore be called before the action that opens
 * the dialog. The key helpers send to the window's focus widget.
 */
#include "tests/support/ShownDialogs.h"
#include "tests/support/Timing.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace testing_support {

namespace {

QWidget *focusOf(QWidget &window)
{
    // With no focused child, keys go to the window itself rather than nowhere.
    QWidget *focus = window.focusWidget();
    return focus ? focus : &window;
}

} // namespace

void whenShown(std::function<void(QWidget &window)> drive, int timeoutMs)
{
    // The modal window already active is ignored, so a drive nested in an outer dialog waits for
    // the inner one; the QPointer turns null if that window is destroyed.
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [=, drive = std::move(drive)]() {
        QWidget *modal = QApplication::activeModalWidget();
        // Until a new visible modal window appears, each tick only checks the clock; past
        // timeoutMs the failure is reported once and the timer is stopped and deleted.
        if (!modal || modal == before || !modal->isVisible()) {
            if (clock->elapsed() > timeoutMs) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "no dialog was shown";
            }
            return;
        }
        // Stopped before driving, since the waits below process events and would otherwise let
        // this timer fire again inside them.
        timer->stop();
        timer->deleteLater();
        // Guarded because the drive may close and delete the window.
        const QPointer<QWidget> window = modal;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(modal, shownWaitMs));
        // What a window manager does with a new dialog: it gets the keyboard.
        modal->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal, shownWaitMs));
        if (window)
            drive(*window);
        // A button pressed by its key clicks a moment later.
        (void)QTest::qWaitFor([&window] { return !window || !window->isVisible(); }, shownWaitMs);
        if (window && window->isVisible()) {
            ADD_FAILURE() << "the dialog " << window->objectName().toStdString()
                          << " is still open";
            // A QDialog is rejected so that its exec returns; any other window is closed.
            if (auto *dialog = qobject_cast<QDialog *>(window.data()))
                dialog->reject();
            else
                window->close();
        }
    });
    timer->start();
}

void clickOn(QWidget *widget)
{
    ASSERT_TRUE(widget);
    mouseClick(widget);
}

void doubleClickAt(QWidget *widget, QPoint point)
{
    ASSERT_TRUE(widget);
    mouseDoubleClick(widget, point);
}

void typeInto(QWidget &window, const QString &text)
{
    QTest::keyClicks(focusOf(window), text);
}

void pressKey(QWidget &window, int key, int modifiers)
{
    QTest::keyClick(focusOf(window), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
}

} // namespace testing_support
