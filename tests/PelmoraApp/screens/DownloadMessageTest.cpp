// A cube file at a web address that does not come, on the open chooser's route of the host, on
// a real display: the address typed into the chooser, a download that fails (the server answers
// 404) or that the user cancels in its progress window; either way a message says why, no view
// window is left, and the program goes on.
#include "Control/core/TransferProgress.h"
#include "PelmoraApp/frmMain.h"
#include "tests/PelmoraApp/HostTestSupport.h"
#include "tests/platform/olap/xmla/FakeXmlaServer.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/ShownDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using testing_support::clickOn;
using testing_support::pressKey;
using testing_support::typeInto;
using testing_support::whenShown;
using xmlatest::FakeReply;
using xmlatest::FakeXmlaServer;

namespace {

class DownloadMessage : public hosttest::HostTest
{
};

TEST_F(DownloadMessage, AFailedAndACancelledDownloadSayWhyAndTheProgramGoesOn)
{
    testing_support::EnvironmentGuard cache("XDG_CACHE_HOME", dirPath("cache").toLocal8Bit());
    const struct
    {
        const char *name;
        bool cancel;
        const char *reason;
    } cases[] = {
        {"not found", false, "failed: the server answered 404 Not Found"},
        {"cancelled", true, "was cancelled."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeXmlaServer server([&](const xmlatest::FakeRequest &) {
            FakeReply reply;
            reply.body = QByteArray(40000, 'c');
            if (c.cancel) {
                reply.dripMs = 10;
            } else {
                reply.status = 404;
                reply.reason = "Not Found";
            }
            return reply;
        });
        const QString address = server.url(QStringLiteral("/cubes/sales.cub")).toString();
        auto main = makeMain(nullptr);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

        QString message;
        const auto readMessage = [&] {
            whenShown([&](QWidget &window) {
                auto *box = qobject_cast<QMessageBox *>(&window);
                ASSERT_NE(box, nullptr) << window.objectName().toStdString();
                message = box->text();
                const QString dir = QStringLiteral(PELMORA_SCREENS_DIR);
                QDir().mkpath(dir);
                box->grab().save(
                    QDir(dir).filePath(QStringLiteral("download-%1.png").arg(c.cancel ? "cancelled"
                                                                                      : "failed")));
                pressKey(*box, Qt::Key_Return);
            });
        };
        // The chooser: Web address, the address typed, Enter.
        whenShown([&](QWidget &chooser) {
            EXPECT_EQ(chooser.objectName(), "frmOpen");
            whenShown([&](QWidget &input) {
                typeInto(input, address);
                pressKey(input, Qt::Key_Return);
            });
            clickOn(chooser.findChild<QPushButton *>(QStringLiteral("cmdWWW")));
            if (!c.cancel) {
                readMessage();
                return;
            }
            // The progress window comes after a second; its Cancel is clicked.
            whenShown([&](QWidget &window) {
                auto *progress = qobject_cast<TransferProgress *>(&window);
                ASSERT_NE(progress, nullptr) << window.objectName().toStdString();
                readMessage();
                clickOn(progress->cmdCancel);
            });
        });
        main->MDIForm_Load({});
        (void)QTest::qWaitFor([&] { return !message.isEmpty(); }, 15000);

        EXPECT_TRUE(message.startsWith("Parameter error: Can't open chosen cube.\r\nThe download of "
                                       + address))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << message.toStdString();
        EXPECT_TRUE(main->childWindows().isEmpty());
        EXPECT_TRUE(main->isVisible());
        EXPECT_TRUE(QDir(dirPath("cache/pelmora/downloads")).entryList(QDir::Files).isEmpty());
    }
}

} // namespace
