/*
 * Exercises the forms layer through two test doubles: while alive, ScriptedMsgBox and
 * ScriptedModalRunner take every message box and modal dialog, record what was shown and answer
 * from a script. The tests check how a style splits into buttons and icon, how a nested handler
 * restores the previous one, and once-per-piece-of-work suppression. They also cover input boxes,
 * mouse pointer overrides, clipboard round trips and application info.
 */
#include "platform/forms/AppInfo.h"
#include "platform/forms/Modal.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>

using namespace platform::forms;
using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;

TEST(MsgBox, SplitsStyleAndAnswersFromScript)
{
    ScriptedMsgBox boxes;
    boxes.answer({No, Cancel});
    // The style is buttons plus icon combined with +, and the box splits it back apart, as
    // shown[0] checks below.
    EXPECT_EQ(msgBox("Save changes?", YesNo + Question, "Title"), No);
    EXPECT_EQ(msgBox("Go on?", YesNoCancel + Exclamation), Cancel);
    EXPECT_EQ(msgBox("Done"), Ok); // script ran out: the fallback answers

    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.shown()[0].buttons, YesNo);
    EXPECT_EQ(boxes.shown()[0].icon, Question);
    EXPECT_EQ(boxes.shown()[0].title, "Title");
    EXPECT_EQ(boxes.shown()[1].buttons, YesNoCancel);
    EXPECT_EQ(boxes.shown()[1].icon, Exclamation);
    EXPECT_EQ(boxes.shown()[1].title, appTitle()); // no title: the application's
    EXPECT_EQ(boxes.texts(), QStringList({"Save changes?", "Go on?", "Done"}));
}

TEST(MsgBox, DoubleRestoresThePreviousHandler)
{
    ScriptedMsgBox outer(Yes);
    {
        ScriptedMsgBox inner(No);
        EXPECT_EQ(msgBox("inner", YesNo), No);
    }
    EXPECT_EQ(msgBox("outer", YesNo), Yes);
    // Only "outer" reached outer, because inner took every box while it lived and its destruction
    // put outer back.
    EXPECT_EQ(outer.texts(), QStringList({"outer"}));
}

TEST(MsgBox, OnceTellsEachErrorOfAPieceOfWorkOnce)
{
    ScriptedMsgBox boxes(Yes);
    QStringList shown;
    {
        // While once lives, a message without a question is shown only the first time its text
        // appears, and each shown text is added to the list.
        MsgBoxOnce once(shown);
        msgBox("Connection error: a");
        // The same text with a different style still counts as a repeat and is suppressed.
        msgBox("Connection error: a", OkOnly + Critical);
        msgBox("Connection error: b");
        // A question is asked every time: its answer matters.
        EXPECT_EQ(msgBox("Go on?", YesNo), Yes);
        EXPECT_EQ(msgBox("Go on?", YesNo), Yes);
        {
            QStringList inner;
            // A nested MsgBoxOnce keeps its own record, so "a" shows again; once it ends, the
            // outer record applies and the next "b" is suppressed.
            MsgBoxOnce innerOnce(inner);
            msgBox("Connection error: a");
        }
        msgBox("Connection error: b");
    }
    msgBox("Connection error: a"); // the piece of work has ended
    EXPECT_EQ(boxes.texts(), QStringList({"Connection error: a", "Connection error: b", "Go on?",
                                          "Go on?", "Connection error: a",
                                          "Connection error: a"}));
    // Questions and texts taken by the inner record are left out.
    EXPECT_EQ(shown, QStringList({"Connection error: a", "Connection error: b"}));
}

TEST(Modal, InputBoxGoesThroughTheModalRunner)
{
    ScriptedModalRunner runner;
    // Steps are used in order, one per modal dialog, and returning Accepted after editing makes
    // inputBox return the edited text.
    runner.then([](QDialog &dialog) {
        auto *input = qobject_cast<QInputDialog *>(&dialog);
        EXPECT_NE(input, nullptr);
        EXPECT_EQ(input->labelText(), "Name?");
        EXPECT_EQ(input->textValue(), "old");
        input->setTextValue("typed");
        return int(QDialog::Accepted);
    });
    runner.then([](QDialog &) { return int(QDialog::Rejected); });

    EXPECT_EQ(inputBox("Name?", "Ask", "old"), "typed");
    EXPECT_EQ(inputBox("Again?"), QString()); // cancelled
    // No step is left, so the dialog counts as unexpected and gives an empty string, like a
    // cancel.
    EXPECT_EQ(inputBox("Unscripted"), QString());
    EXPECT_EQ(runner.unexpected(), 1);
    EXPECT_EQ(runner.shown(), QStringList({"inputBox", "inputBox", "inputBox"}));
}

TEST(Screen, MousePointerReplacesAndRestores)
{
    EXPECT_EQ(mousePointer(), DefaultPointer);
    setMousePointer(Hourglass);
    EXPECT_EQ(mousePointer(), Hourglass);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    setMousePointer(SizeNeswPointer);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeBDiagCursor);
    // DefaultPointer clears the override, and setting it again leaves the cursor unchanged.
    setMousePointer(DefaultPointer);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // no stacked overrides left
    setMousePointer(DefaultPointer);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Screen, ClipboardTextAndPicture)
{
    // Tabs and CRLF must survive the round trip unchanged.
    clipboardSetText("a\tb\r\n1\t2");
    EXPECT_EQ(clipboardText(), "a\tb\r\n1\t2");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    clipboardSetPicture(picture);
    EXPECT_EQ(clipboardPicture().size(), QSize(4, 3));
}

TEST(AppInfo, VersionAndPaths)
{
    EXPECT_EQ(appVersion(), "2.1.10");
    EXPECT_FALSE(appPath().isEmpty());
    // A function inside the program must resolve to the same path as the application itself.
    EXPECT_EQ(modulePath(reinterpret_cast<const void *>(&appVersion)), appPath());
}
