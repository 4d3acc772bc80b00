// Routes of the program that write the user's files and that no other traced test drives, run
// under the trace of layers.fileAccessTraced: the uninstaller's boot entries, written and then
// written again with a second path when two listed files are in use.
#include "tests/support/FixtureWork.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/uninstaller/UninstallFixture.h"
#include "uninstaller/BootRemoval.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <optional>

using testing_support::FixtureWork;
namespace forms = platform::forms;

TEST(TracedRoutes, TheUninstallersBootEntriesOfFilesInUse)
{
    std::optional<uninstall_test::FakeProduct> product;
    const QStringList busy = {QStringLiteral("opt/fake/bin/fake"),
                              QStringLiteral("opt/fake/readme")};
    {
        const FixtureWork fixture;
        product.emplace();
        uninstaller::UninstallContent content = product->standardContent();
        content.backups.clear(); // the run asks nothing about a copy to put back
        for (const QString &file : busy)
            product->fileSystem.fileErrors[QFile::encodeName(product->path(file))] = EBUSY;
        product->install(content);
    }
    testing_support::ScriptedMsgBox boxes;
    boxes.answer({forms::Yes, forms::No}); // continue; no restart
    testing_support::ScriptedModalRunner dialogs;
    const uninstall_test::Outcome outcome = uninstall_test::runAndClose(*product, {}, dialogs);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.details.toStdString();

    const FixtureWork fixture;
    const QString entry = product->bootEntryText();
    for (const QString &file : busy) {
        EXPECT_TRUE(entry.contains(QString::fromUtf8(
            uninstaller::BootRemoval::escaped(QFile::encodeName(product->path(file))))))
            << entry.toStdString();
    }
}
