// Input held while something waits, on a real window: keys, a shortcut and a click given during
// a hold reach their window and action once it ends, in order; an admitted window takes its
// input at once; a modal window that came up meanwhile is served first; a key taken out for the
// wait never arrives; a click on a widget that went meanwhile is dropped.
#include "platform/forms/InputHold.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using platform::forms::InputHold;

namespace {

class InputHoldOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setObjectName("window");
        auto *layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        button = new QPushButton(QStringLiteral("Press"), &window);
        layout->addWidget(edit);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { log << "click"; });
        auto *action = new QAction(&window);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        window.addAction(action);
        QObject::connect(action, &QAction::triggered,
                         [this] { log << "shortcut:" + edit->text(); });
        window.resize(300, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }

    // Keys and a click given to the window as the desktop gives them.
    static void typeInto(QWidget &top, const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(top.windowHandle(), c.toLatin1());
    }
    void type(const QString &text) { typeInto(window, text); }
    void click()
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(&window, button->rect().center()));
    }
    static void settle() { QTest::qWait(300); }

    QWidget window;
    QLineEdit *edit = nullptr;
    QPushButton *button = nullptr;
    QStringList log;
};

} // namespace

TEST_F(InputHoldOnScreen, InputDuringAHoldArrivesAfterItInOrder)
{
    QDialog wait(&window);
    auto *waitEdit = new QLineEdit(&wait);
    {
        InputHold hold;
        EXPECT_TRUE(InputHold::pending());
        type("ab");
        QTest::keyClick(window.windowHandle(), Qt::Key_K, Qt::ControlModifier);
        type("c");
        click();
        settle();
        EXPECT_EQ(edit->text(), "");
        EXPECT_EQ(log, QStringList());

        // The wait's own window takes its keys at once.
        hold.admit(&wait);
        wait.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wait));
        wait.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&wait));
        waitEdit->setFocus();
        typeInto(wait, "w");
        EXPECT_EQ(waitEdit->text(), "w");
        wait.hide();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    settle();
    EXPECT_EQ(edit->text(), "abc");
    // The shortcut ran when it came, between "ab" and "c"; the click came last.
    EXPECT_EQ(log, QStringList({"shortcut:ab", "click"}));
    EXPECT_FALSE(InputHold::pending());
}

// A click held on a button that goes meanwhile (its view closed by input held before it, say)
// is dropped whole, not given to what took its place; the next click, on that, arrives.
TEST_F(InputHoldOnScreen, AClickOnAWidgetThatWentMeanwhileIsDropped)
{
    {
        InputHold hold;
        click();
        settle();
        auto *other = new QPushButton(QStringLiteral("Other"), &window);
        QObject::connect(other, &QPushButton::clicked, [this] { log << "other"; });
        delete window.layout()->replaceWidget(button, other);
        delete button;
        button = other;
        settle();
        click();
        settle();
        EXPECT_EQ(log, QStringList());
    }
    settle();
    EXPECT_EQ(log, QStringList({"other"}));
    EXPECT_FALSE(InputHold::pending());
}

TEST_F(InputHoldOnScreen, AModalWindowThatCameMeanwhileIsServedFirst)
{
    {
        InputHold hold;
        type("x");
    }
    // A message of the procedure that waited, up before the held keys are delivered.
    QDialog message(&window);
    message.setModal(true);
    message.show();
    settle();
    EXPECT_EQ(edit->text(), "");
    EXPECT_TRUE(InputHold::pending());
    message.hide();
    settle();
    EXPECT_EQ(edit->text(), "x");
}

TEST_F(InputHoldOnScreen, AKeyTakenForTheWaitNeverArrives)
{
    {
        InputHold hold;
        type("a");
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        type("b");
        EXPECT_TRUE(InputHold::takeKey(Qt::Key_Escape));
        EXPECT_FALSE(InputHold::takeKey(Qt::Key_Escape));
        EXPECT_FALSE(InputHold::takeKey(Qt::Key_F1));
    }
    int escapes = 0;
    QLineEdit *const target = edit;
    struct Counter : QObject
    {
        int *count;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress
                && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &escapes;
    target->installEventFilter(&counter);
    settle();
    target->removeEventFilter(&counter);
    EXPECT_EQ(edit->text(), "ab");
    EXPECT_EQ(escapes, 0);
}

// A click on a window's close box given before a wait window came and went: the box knows the
// pointer is over it only from a move, and the wait window's coming took that away; the
// pointer's later moves leave the held click as it was given.
TEST(InputHoldOnScreenMdi, AClickHeldAcrossAWaitWindowReachesTheBoxUnderIt)
{
    QMdiArea area;
    area.resize(500, 400);
    auto *inner = new QWidget;
    QMdiSubWindow *sub = area.addSubWindow(inner);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setGeometry(20, 20, 300, 200);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    sub->show();
    QTest::qWait(100);

    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.subControls = QStyle::SC_TitleBarCloseButton;
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState() | Qt::WindowActive;
    option.state |= QStyle::State_Active;
    option.rect = QRect(0, 0, sub->width(),
                        sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub));
    const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &option,
                                                   QStyle::SC_TitleBarCloseButton, sub);
    ASSERT_TRUE(box.isValid());
    const QPoint at = sub->mapTo(&area, box.center());

    QDialog wait(&area);
    wait.setModal(true);
    {
        InputHold hold;
        QTest::mouseMove(area.windowHandle(), at);
        QTest::mouseClick(area.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(100);
        EXPECT_TRUE(sub->isVisible());
        hold.admit(&wait);
        wait.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wait));
        // The wait window came up under the pointer: the view's box was told it left.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(sub, &leave);
        // The pointer goes on meanwhile, over the wait window and back: the device's later
        // points must not change the click held.
        QTest::mouseMove(wait.windowHandle(), QPoint(5, 5));
        QTest::mouseMove(area.windowHandle(), QPoint(2, 2));
        QTest::qWait(100);
        wait.hide();
    }
    QTest::qWait(300);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(InputHold::pending());
}
