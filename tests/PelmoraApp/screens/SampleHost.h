#pragma once

// The host program on a small sample cube of its own, started and shown as a user starts it,
// for the tests that look at its windows.
#include "Control/core/PelmoraC02.h"
#include "PelmoraApp/Settings.h"
#include "PelmoraApp/frmMain.h"
#include "PelmoraApp/frmPelmoraXpalOmrf.h"
#include "platform/forms/ScreenTwips.h"
#include "platform/olap/local/CubeBuilder.h"
#include "tests/PelmoraApp/HostTestSupport.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QSize>
#include <QTest>

#include <memory>

namespace hosttest {

class SampleHost : public HostTest
{
protected:
    explicit SampleHost(QSize window) : m_window(window) {}

    void SetUp() override
    {
        HostTest::SetUp();
        m_cube = dirPath("sample.cub");
        platform::olap::local::writeSampleCube(m_cube, 2000, 7);
        // The main window comes back at the size given.
        using platform::forms::pixelsToTwipsX;
        using platform::forms::pixelsToTwipsY;
        pelmoraapp::writeStoredGeometry({0, 0, float(pixelsToTwipsX(m_window.width())),
                                         float(pixelsToTwipsY(m_window.height()))});
    }

    // The host started on the sample cube (after `options`) and shown, as the program starts.
    std::unique_ptr<frmMain> start(const QStringList &options = {})
    {
        auto main = makeMain(nullptr);
        hosttest::load(*main, options + QStringList{m_cube});
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // Without a window manager the main window is made active by hand, as a user's click
        // on it would make it.
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        settle();
        EXPECT_EQ(main->childWindows().size(), 1) << m_boxes.texts().join('\n').toStdString();
        return main;
    }

    // A second view of the cube, chosen in the open dialog.
    void openAnother(frmMain &main)
    {
        const QString cube = m_cube;
        m_runner.then([](QDialog &dialog) {
            testing_support::ScriptedModalRunner::click(dialog, "cmdCubo");
            return dialog.result();
        });
        m_runner.then([cube](QDialog &dialog) {
            auto *files = qobject_cast<QFileDialog *>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            files->selectFile(cube);
            return int(QDialog::Accepted);
        });
        trigger(main, "mnuFileOpen");
        settle();
        ASSERT_EQ(main.childWindows().size(), 2) << m_boxes.texts().join('\n').toStdString();
    }

    static void trigger(frmMain &main, const char *item)
    {
        QAction *action = main.menuAction(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    static QMdiSubWindow *subOf(frmPelmoraXpalOmrf *child)
    {
        return qobject_cast<QMdiSubWindow *>(child->parentWidget());
    }

    QSize m_window;
    QString m_cube;
    testing_support::ScriptedMsgBox m_boxes;
    testing_support::ScriptedModalRunner m_runner;
};

} // namespace hosttest
