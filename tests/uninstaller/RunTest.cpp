// Whole runs over a fake product: silent and interactive, files in use, directories that
// refuse, links and paths outside the product, and information that is corrupt or cut short.
#include "tests/uninstaller/UninstallFixture.h"

#include "platform/registry/Store.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/UserInput.h"
#include "uninstaller/BootRemoval.h"
#include "uninstaller/Dialogs.h"
#include "uninstaller/InstanceLock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace uninstaller;
using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;
using uninstall_test::FakeProduct;
using uninstall_test::Outcome;
using uninstall_test::runAndClose;
using uninstall_test::sharedLib;
namespace reg = platform::registry;
namespace forms = platform::forms;

namespace {

// First line of the critical box when the information is damaged but the program file is still
// there; those cases end with exit code 0 and the box holds this line alone.
const QString corruptText = QStringLiteral("Uninstallation information corrupt. Aborting.");

// A command line that names one program, its path in quotes (it holds a blank).
QByteArray quoted(const QString &path)
{
    // The bytes come from QFile::encodeName, so the quoted path matches the file name on disk byte
    // for byte.
    return "\"" + QFile::encodeName(path) + "\"";
}

} // namespace

// The switch is given in lower case and still counts, as hasSwitch in SwitchesAndAnswers shows;
// the run ends with 1 and shows no box at all.
TEST(UninstallRun, SilentRunRemovesTheProduct)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    product.setSharedCount(sharedLib, QStringLiteral("1"));
    product.install(content);
    ScriptedMsgBox boxes;

    EXPECT_EQ(runUninstaller({QStringLiteral("/silent")}, product.settings()), 1);
    // Neither the continue question nor the restore question appears in a silent run.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(product.exists(sharedLib));
    // The count 1 loses one for the one line and reaches 0, so the file goes and its count value
    // is removed; "none" is what sharedCount gives for a path with no value.
    EXPECT_EQ(product.sharedCount(sharedLib), QStringLiteral("none"));
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/bin/fake")));
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/readme")));
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/bin")));
    // Silent: the backup is deleted without being restored.
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/backup")));
    // The file still holds what the product put in place, since the backup was deleted rather than
    // copied back.
    QFile installed(product.path(QStringLiteral("opt/fake/lib/libsystem.so")));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), "replaced");

    const reg::Store store = product.store();
    EXPECT_FALSE(
        store.keyExists(reg::Root::CurrentUser, QStringLiteral("Software\\Fake\\Settings")));
    // "Software\Fake" still holds a value nobody listed: it goes with the key, as a key
    // deletion takes its values; "Software", not flagged, stays with "Other".
    EXPECT_FALSE(store.keyExists(reg::Root::CurrentUser, QStringLiteral("Software\\Fake")));
    EXPECT_TRUE(store.keyExists(reg::Root::CurrentUser, QStringLiteral("Software\\Other")));
    EXPECT_FALSE(product.exists(QStringLiteral("uninstaller"))); // its own file goes too
    // Every removal succeeded at once, so nothing was written for boot.
    EXPECT_TRUE(product.bootEntryText().isEmpty());
}

TEST(UninstallRun, SharedFilesFollowTheirCounts)
{
    struct Case
    {
        QString count; // "" for no registered count
        bool silent;
        int answer; // shared-file question's button, 0 when not asked
        QString countAfter;
        bool fileStays;
    };
    // Traced: "5" with two lines ends at 3 and the file stays; "1" reaches 0 and asks, and No
    // keeps the file at 0 while the second line does not go below; "0" asked with Yes removes both
    // the file and its value; "many" is no number and is left untouched with its file.
    const std::vector<Case> cases = {
        {QStringLiteral("5"), true, 0, QStringLiteral("3"), true}, // one less for each line
        {QStringLiteral("1"), false, SharedFileDialog::No, QStringLiteral("0"), true},
        {QStringLiteral("0"), false, SharedFileDialog::Yes, QStringLiteral("none"), false},
        {QStringLiteral("1"), false, SharedFileDialog::NoToAll, QStringLiteral("0"), true},
        {QString(), true, 0, QStringLiteral("none"), true}, // no count: kept, even silently
        {QStringLiteral("many"), true, 0, QStringLiteral("many"), true},
    };
    for (const Case &c : cases) {
        FakeProduct product;
        UninstallContent content = product.standardContent();
        // A second line for the same path reuses the first answer without asking again.
        content.shared.push_back(content.shared.front());
        // A count for a path that no line names, set beside the listed one in the same store.
        product.setSharedCount(QStringLiteral("opt/fake/lib/other"), QStringLiteral("3"));
        if (!c.count.isEmpty())
            product.setSharedCount(sharedLib, c.count);
        product.install(content);
        ScriptedMsgBox boxes(forms::Yes);
        ScriptedModalRunner dialogs;
        // A dialog step is scripted only for the cases that expect the question; silent cases and
        // counts that stay above zero script none.
        if (c.answer)
            dialogs.then([&](QDialog &dialog) {
                auto *question = dialog.findChild<QLabel *>(QStringLiteral("question"));
                EXPECT_EQ(question->text(),
                          QStringLiteral("Shared file ") + product.path(sharedLib)
                              + QStringLiteral(" doesn't seem to be used by any programs. Do "
                                               "you want to remove this file?"));
                return c.answer;
            });
        // The non-silent cases rely on the boxes answering Yes to the continue question before any
        // shared file is reached.
        const QStringList arguments =
            c.silent ? QStringList{QStringLiteral("/SILENT")} : QStringList{};
        EXPECT_EQ(runAndClose(product, arguments, dialogs).exitCode, 1);
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(dialogs.unexpected(), 0) << c.count.toStdString();
        EXPECT_EQ(product.sharedCount(sharedLib), c.countAfter) << c.count.toStdString();
        EXPECT_EQ(product.exists(sharedLib), c.fileStays) << c.count.toStdString();
    }
}

TEST(UninstallRun, InteractiveRunAsksRestoresAndReports)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    product.install(content);
    ScriptedMsgBox boxes;
    // Answers are taken in the order the boxes appear.
    boxes.answer({forms::Yes, forms::Yes}); // continue; restore the backups
    ScriptedModalRunner dialogs;
    const Outcome closer = runAndClose(product, {}, dialogs);
    EXPECT_EQ(closer.exitCode, 1);
    // Exactly two boxes: with nothing left behind there is no third box asking for a restart.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("This will remove Fake Product from your "
                                                    "system, do you want to continue?"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Halvesk Uninstaller"));
    EXPECT_TRUE(boxes.shown()[1].text.startsWith(QStringLiteral("Halvesk Installer has taken")));
    EXPECT_EQ(closer.result, QStringLiteral("Uninstallation complete."));
    // Nothing failed, so the run does not show the Details.
    EXPECT_FALSE(closer.detailsShown);
    // The installed file was as the installer left it: the backup went back in its place.
    QFile installed(product.path(QStringLiteral("opt/fake/lib/libsystem.so")));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), "original");
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/backup/libsystem.so")));
    // No restart was asked for, so none was made.
    EXPECT_EQ(product.restarts, 0);
}

TEST(UninstallRun, AnsweringNoRemovesNothing)
{
    FakeProduct product;
    product.install(product.standardContent());
    ScriptedMsgBox boxes(forms::No);
    // The argument only holds "/SILENT" inside a path and is not the switch, so the run is
    // interactive; answering No to the first box ends it with 0 before any step.
    EXPECT_EQ(runUninstaller({QStringLiteral("C:/SILENT/not-a-switch")}, product.settings()), 0);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(product.exists(QStringLiteral("opt/fake/bin/fake")));
    EXPECT_TRUE(product.exists(QStringLiteral("uninstaller")));
}

TEST(UninstallRun, FilesInUseAreListedAndRemovedAtBoot)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    const QByteArray busy = QFile::encodeName(product.path(QStringLiteral("opt/fake/readme")));
    const QByteArray refusing = QFile::encodeName(product.path(QStringLiteral("opt/fake/bin")));
    const QByteArray backup =
        QFile::encodeName(product.path(QStringLiteral("opt/fake/backup/libsystem.so")));
    // A delete of the readme and a removal of the bin directory fail with EBUSY, as if in use.
    product.fileSystem.fileErrors[busy] = EBUSY;
    product.fileSystem.directoryErrors[refusing] = EBUSY;
    product.makeFile(QStringLiteral("opt/fake/lib/libsystem.so"), "changed after install");
    product.install(content);
    ScriptedMsgBox boxes;
    // The third Yes answers the restart question that the file left for boot brings up.
    boxes.answer({forms::Yes, forms::Yes, forms::Yes}); // continue; restore; restart
    ScriptedModalRunner dialogs;
    const Outcome closer = runAndClose(product, {QStringLiteral("/NOREMOVE")}, dialogs);
    EXPECT_EQ(closer.exitCode, 1);
    EXPECT_EQ(closer.result, QStringLiteral("Uninstallation complete.\nSome elements couldn't "
                                            "be removed."));
    EXPECT_TRUE(closer.detailsShown);
    // Each kind of failure gets its heading, its names one per line, and a blank line before the
    // next heading.
    EXPECT_EQ(closer.details, QStringLiteral("Couldn't delete following files:\n") + busy
                                  + QStringLiteral("\n\nCouldn't remove following directories:\n")
                                  + refusing + QStringLiteral("\n"));
    // The installed file changed since: it stays, and the backup is deleted all the same.
    EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(backup)));
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.shown()[2].text, QStringLiteral("To finalize the uninstallation your "
                                                    "system needs to be restarted. Do you want "
                                                    "to reboot now?"));
    EXPECT_EQ(product.restarts, 1);
    // "/NOREMOVE" keeps the program's own file.
    EXPECT_TRUE(product.exists(QStringLiteral("uninstaller")));
    // In tmpfiles.d syntax "r" removes the path and "!" limits the line to boot; the busy file
    // gets such a line, while the refusing directory is only reported and never scheduled.
    const QString entry = product.bootEntryText();
    EXPECT_TRUE(
        entry.contains(QStringLiteral("\nr! ") + BootRemoval::escaped(busy) + QStringLiteral("\n")))
        << entry.toStdString();
    EXPECT_FALSE(entry.contains(refusing + QStringLiteral("\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.trimmed().endsWith(QStringLiteral(".conf\""))) << entry.toStdString();

    // The entry does what it says when systemd-tmpfiles runs it at boot.
    ASSERT_TRUE(product.exists(QStringLiteral("opt/fake/readme")));
    // The entry file is named from the product name with its blank written as %20.
    const QString file = product.path(QStringLiteral("tmpfiles.d/hvun_Fake%20Product.conf"));
    ASSERT_TRUE(QFileInfo::exists(file));
    // Applying the entry removes the readme and then the entry file itself, so it acts only once.
    EXPECT_EQ(product.runBootRemoval(), 0);
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/readme")));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(UninstallRun, NeverLeavesTheProduct)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    product.makeFile(QStringLiteral("outside/victim"));
    product.makeFile(QStringLiteral("outside/target"));
    // A link inside the product that points at a directory outside it.
    QFile::link(product.path(QStringLiteral("outside")),
                product.path(QStringLiteral("opt/fake/link")));
    QFile::link(product.path(QStringLiteral("outside/target")),
                product.path(QStringLiteral("opt/fake/file-link")));
    content.files = {
        product.bytes(QStringLiteral("opt/fake/link/victim")), // through a link
        product.bytes(QStringLiteral("opt/fake/file-link")),   // the link itself goes
        product.bytes(QStringLiteral("outside/victim")),       // outside the roots
        product.bytes(QStringLiteral("opt/fake/../outside/victim")),
        "relative/path",
        "/etc",
    };
    // A listed directory that is a link, and system directories, are all refused.
    content.directories = {product.bytes(QStringLiteral("opt/fake/link")), "/usr/lib", "/"};
    product.install(content);
    ScriptedMsgBox boxes;
    EXPECT_EQ(runUninstaller({QStringLiteral("/SILENT"), QStringLiteral("/NOREMOVE")},
                             product.settings()),
              1);
    // The file stays whether it is reached through the link, named outside the roots, or named
    // with "..".
    EXPECT_TRUE(product.exists(QStringLiteral("outside/victim")));
    EXPECT_TRUE(product.exists(QStringLiteral("outside/target")));
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/file-link")));
    // The link is listed only as a directory, and as such it is refused and stays.
    EXPECT_TRUE(product.exists(QStringLiteral("opt/fake/link")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/etc")));
    EXPECT_TRUE(product.bootEntryText().isEmpty()); // refusals are never scheduled
}

TEST(UninstallRun, RefusesBrokenInformationBeforeAnythingIsRemoved)
{
    QFile program(QStringLiteral(UNINSTALLER_PROGRAM));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    // The program image as built, with no uninstallation information in it.
    const QByteArray plain = program.readAll();
    struct Case
    {
        std::function<QByteArray(const QByteArray &)> damage;
        QString message; // the first line; one that cannot be read names it and why below
        int exitCode = 0;
    };
    // Cases: the last 9 bytes cut off, one bit changed 30 bytes from the end, the image with no
    // information, and the program copy deleted outright.
    const std::vector<Case> cases = {
        {[](const QByteArray &image) { return image.left(image.size() - 9); }, corruptText},
        {[](const QByteArray &image) {
             QByteArray changed = image;
             // XOR with 1 flips only the lowest bit of that byte, so the size stays the same and
             // only the content check can notice.
             changed[changed.size() - 30] = char(changed[changed.size() - 30] ^ 1);
             return changed;
         },
         corruptText},
        {[&](const QByteArray &) { return plain; }, corruptText}, // no information at all
        {[](const QByteArray &) { return QByteArray(); },
         QStringLiteral("Couldn't read uninstallation information. Aborting."), 2},
    };
    for (const Case &c : cases) {
        FakeProduct product;
        product.install(product.standardContent());
        QFile copy(product.programCopy());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        const QByteArray damaged = c.damage(copy.readAll());
        copy.close();
        // An empty result stands for the deleted copy, which gives the case where the information
        // cannot be read at all.
        if (damaged.isEmpty())
            QFile::remove(product.programCopy());
        else
            product.installRaw(damaged);
        ScriptedMsgBox boxes(forms::Yes);
        // Information that was read but refused ends with 0; information that cannot be read ends
        // with 2.
        EXPECT_EQ(runUninstaller({}, product.settings()), c.exitCode);
        ASSERT_EQ(boxes.count(), 1);
        const QStringList lines = boxes.shown()[0].text.split(u'\n');
        EXPECT_EQ(lines[0], c.message);
        // The unreadable case adds a second line naming the file and the reason.
        if (c.exitCode)
            EXPECT_EQ(lines.value(1),
                      QStringLiteral("The file %1 does not exist.").arg(product.programCopy()));
        else
            EXPECT_EQ(lines.size(), 1);
        EXPECT_EQ(boxes.shown()[0].icon, forms::Critical);
        // Nothing was removed before the refusal.
        EXPECT_TRUE(product.exists(QStringLiteral("opt/fake/bin/fake")));
        EXPECT_TRUE(product.exists(sharedLib));
        // Silent: the same end without a message.
        ScriptedMsgBox silentBoxes;
        // The same product, still untouched, is run again silently.
        EXPECT_EQ(runUninstaller({QStringLiteral("/SILENT")}, product.settings()), c.exitCode);
        EXPECT_EQ(silentBoxes.count(), 0);
    }
}

TEST(UninstallRun, OneRunPerProductAndThePreUninstallCommand)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    product.install(content);
    {
        // The test holds the lock for the product name in the same folder the run uses, so the run
        // finds it taken; the braces release it before the command cases.
        InstanceLock other(product.path(QStringLiteral("run")), "Fake Product");
        ASSERT_TRUE(other.acquired());
        ScriptedMsgBox boxes;
        EXPECT_EQ(runUninstaller({}, product.settings()), 0);
        EXPECT_EQ(boxes.count(), 0);
    }
    // Two scripts that differ only in the case of their extension, readable and runnable by the
    // owner alone.
    product.makeFile(QStringLiteral("opt/fake/stop.BAT"), "#!/bin/sh\nexit 0\n");
    product.makeFile(QStringLiteral("opt/fake/stop.bat"), "#!/bin/sh\nexit 0\n");
    for (const char *script : {"opt/fake/stop.BAT", "opt/fake/stop.bat"})
        QFile::setPermissions(product.path(QString::fromLatin1(script)),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A program that would stop the run, but that someone else could change: never started,
    // since it would run with this user's rights (root's, in a root run).
    product.makeFile(QStringLiteral("opt/fake/theirs/stop"), "#!/bin/sh\nexit 0\n");
    // No first line naming an interpreter and no run permission: it runs only when passed to
    // /bin/sh.
    product.makeFile(QStringLiteral("opt/fake/stop.sh"), "exit 0\n");
    product.makeFile(QStringLiteral("opt/fake/open/stop"), "#!/bin/sh\nexit 0\n");
    const QString theirs = product.path(QStringLiteral("opt/fake/theirs/stop"));
    const QString open = product.path(QStringLiteral("opt/fake/open"));
    QFile::setPermissions(theirs, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(open + QStringLiteral("/stop"),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Anybody may write to this folder, so a program in it could be swapped by another user.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    // The chown to another owner only works for root, and only then is the case for a program
    // owned by someone else added.
    const bool someoneElse =
        ::geteuid() == 0 && ::chown(QFile::encodeName(theirs).constData(), 4343, 4343) == 0;
    // Marks the cases whose code is 100, 101 or empty: no command is started, so
    // runPreUninstallCommand is not called directly for them either.
    constexpr int none = -99; // no command runs
    struct Case
    {
        QByteArray code, command;
        int result; // of runPreUninstallCommand
        bool stops;
    };
    // With code "5" the command runs: a result of 0 stops the run, while not found (-1), not
    // trusted, or a nonzero exit (1) let it go on.
    std::vector<Case> cases = {
        {"100", "/bin/true", none, false},
        {"101", "/bin/true", none, false},
        {"", "/bin/true", none, false},
        {"5", "/bin/true", 0, true},
        {"5", "true", 0, true}, // found in the system's own folders
        {"5", "relative/true", -1, false},
        {"5", quoted(open + QStringLiteral("/stop")), commandNotTrusted, false},
        {"5", "/bin/sh " + quoted(open + QStringLiteral("/stop")), commandNotTrusted, false},
        {"5", "/bin/sh " + quoted(product.path(QStringLiteral("opt/fake/stop.sh"))), 0, true},
        // Started from the folder that anybody may write to: a relative name is not looked
        // for there.
        {"5", "/bin/sh stop", 1, false},
        {"5", "/bin/false", 1, false},
        {"5", quoted(product.path(QStringLiteral("opt/fake/stop.BAT"))), 1, false},
        {"5", quoted(product.path(QStringLiteral("opt/fake/stop.bat"))), 0, true},
        {"5", "/nonexistent/program", -1, false},
    };
    if (someoneElse)
        cases.push_back({"5", quoted(theirs), commandNotTrusted, false});
    const QString started = QDir::currentPath();
    for (const Case &c : cases) {
        ASSERT_TRUE(QDir::setCurrent(open)); // a run goes to the root folder for its steps
        if (c.result != none) {
            // The command is also run on its own first, to check its result apart from a whole
            // run.
            EXPECT_EQ(runPreUninstallCommand(c.command), c.result) << c.command.constData();
        }
        FakeProduct run;
        UninstallContent each = run.standardContent();
        each.commandCode = c.code.constData();
        each.commandLine = c.command.constData();
        run.install(each);
        ScriptedMsgBox boxes;
        // A stopped run ends with 0 and keeps the readme; one that goes on ends with 1 and removes
        // it.
        EXPECT_EQ(runUninstaller({QStringLiteral("/SILENT")}, run.settings()), c.stops ? 0 : 1);
        EXPECT_EQ(run.exists(QStringLiteral("opt/fake/readme")), c.stops) << c.command.constData();
    }
    // Restores the starting folder for the tests that follow.
    QDir::setCurrent(started);
}

// A command that outlasts one slice of the wait is reaped by the events pumped in it; the wait
// must still end. A watchdog ends the process if the wait spins on.
TEST(UninstallRun, APreUninstallCommandThatEndsDuringThePumpedEventsEndsTheWait)
{
    // Single shot at 30 seconds; it fires only while the wait pumps events, and std::_Exit ends
    // the whole test program at once, skipping any cleanup.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        std::fprintf(stderr, "the wait for the pre-uninstall command did not end\n");
        std::_Exit(1);
    });
    watchdog.start(30000);
    // Pauses around the length of one wait slice, each run four times, so the command ends before,
    // during and after the events pumped in a slice.
    for (const char *pause : {"0.01", "0.04", "0.06", "0.09", "0.12"})
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(runPreUninstallCommand(QByteArray("/bin/sleep ") + pause), 0) << pause;
}

TEST(UninstallRun, SwitchesAndAnswers)
{
    // A whole argument matches regardless of case; a path that contains the switch, or a longer
    // word that starts with it, does not.
    EXPECT_TRUE(
        hasSwitch({QStringLiteral("x"), QStringLiteral("/silent")}, QStringLiteral("/SILENT")));
    EXPECT_FALSE(hasSwitch({QStringLiteral("/opt/SILENT/x"), QStringLiteral("/SILENTLY")},
                           QStringLiteral("/SILENT")));
    EXPECT_EQ(compareVersions(1, 2, 1, 2), 0);
    // The first pair decides before the second: 0x00010002 beats 0x00010001 even against
    // 0xFFFFFFFF in the second, and the result is -1 when the first version is the newer one.
    EXPECT_EQ(compareVersions(0x00010002, 0, 0x00010001, 0xFFFFFFFF), -1);
    // With equal first values the second decides: 0 against 1 gives 1, the second version being
    // newer.
    EXPECT_EQ(compareVersions(0x00010002, 0, 0x00010002, 1), 1);
    // 12 bytes: "/a/b1", CR LF, "/a/c2"; each line is a path followed by a one-digit decision.
    const ByteString answers = ByteString::fromBytes("/a/b1\r\n/a/c2", 12);
    EXPECT_EQ(lookupSharedDecision(answers, "/a/b"), 1);
    EXPECT_EQ(lookupSharedDecision(answers, "/a/c"), 2);
    // Paths match by case and in full: "/a/C" and the prefix "/a" find nothing and give -1.
    EXPECT_EQ(lookupSharedDecision(answers, "/a/C"), -1);
    EXPECT_EQ(lookupSharedDecision(answers, "/a"), -1);
}

TEST(UninstallRun, ClosedDuringTheStepsItEndsAfterThem)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    product.setSharedCount(sharedLib, QStringLiteral("1"));
    product.install(content);
    ScriptedMsgBox boxes(forms::Yes);
    ScriptedModalRunner dialogs;
    dialogs.then([](QDialog &dialog) {
        // The user closes the progress window while the question is up, then answers.
        dialog.parentWidget()->close();
        return int(SharedFileDialog::Yes);
    });
    // The window is already closed, so the run returns after its steps without waiting for Close.
    EXPECT_EQ(runUninstaller({}, product.settings()), 1); // no Close press needed
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/readme")));
}

TEST(UninstallRun, TheProgramRunsSilentlyOnItsOwnCopy)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    content.productName = uninstall_test::ownProductName().constData();
    product.install(content);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The store, the boot-removal folder and the lock folder all point into the product's own
    // tree.
    environment.insert(QStringLiteral("PELMORA_REGISTRY"),
                       product.path(QStringLiteral("registry")));
    environment.insert(QStringLiteral("PELMORA_BOOT_REMOVAL_DIR"),
                       product.path(QStringLiteral("tmpfiles.d")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), product.path(QStringLiteral("run")));
    // Without a display the silent run must not need one.
    environment.remove(QStringLiteral("DISPLAY"));
    run.setProcessEnvironment(environment);
    run.start(product.programCopy(), {QStringLiteral("/SILENT")});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/bin")));
    EXPECT_FALSE(product.exists(QStringLiteral("uninstaller")));
    EXPECT_FALSE(
        product.store().keyExists(reg::Root::CurrentUser, QStringLiteral("Software\\Fake")));
}

TEST(UninstallRun, RunByRootTheProgramReadsNoneOfAUsersConfiguration)
{
    // sudo -E keeps the user's $HOME and $XDG_CONFIG_HOME: a pipe as the user's font
    // configuration must not hold root's window before it shows.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the environment is left as it is for anybody but root";
    FakeProduct product;
    UninstallContent content = product.standardContent();
    content.productName = uninstall_test::ownProductName().constData();
    product.install(content);
    // The configuration by $XDG_CONFIG_HOME, and by $HOME alone.
    const QString theirs = product.path(QStringLiteral("their-home"));
    // Pipes in the two places the font configuration is read from: under $XDG_CONFIG_HOME, and
    // under $HOME/.config.
    QList<QByteArray> pipes;
    for (const char *file : {"/fontconfig/fonts.conf", "/.config/fontconfig/fonts.conf"}) {
        const QString path = theirs + QLatin1String(file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        pipes.append(QFile::encodeName(path));
        ASSERT_EQ(::mkfifo(pipes.last().constData(), 0644), 0);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELMORA_REGISTRY"),
                       product.path(QStringLiteral("registry")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), product.path(QStringLiteral("run")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), theirs);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), theirs);
    QProcess run;
    run.setProcessEnvironment(environment);
    // "/NOREMOVE" without "/SILENT" shows the first question and waits there.
    run.start(product.programCopy(), {QStringLiteral("/NOREMOVE")});
    ASSERT_TRUE(run.waitForStarted());
    // A reader on the pipe lets a writer open it without waiting.
    bool opened = false;
    // Up to 30 slices of 100 ms while the program still runs; a write-only, non-blocking open of a
    // pipe fails when nobody has it open for reading, so a success means the program opened that
    // file.
    for (int i = 0; i < 30 && !opened && run.state() == QProcess::Running; ++i) {
        run.waitForFinished(100);
        for (const QByteArray &pipe : std::as_const(pipes)) {
            const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            opened = opened || fd >= 0;
            if (fd >= 0)
                ::close(fd);
        }
    }
    // The first question is never answered, so the program is ended here.
    run.kill();
    run.waitForFinished(5000);
    EXPECT_FALSE(opened);
    // The first question was never answered.
    EXPECT_TRUE(product.exists(QStringLiteral("opt/fake/readme")));
}

TEST(UninstallRun, AnyProductNameGetsItsLockAndBootEntry)
{
    // 300 bytes is beyond the 255-byte limit of a file name.
    const QByteArray longName(300, 'n');
    const QByteArray longSibling = longName + "2"; // the same long start, another product
    // 120 bytes at three each make 360, also beyond the limit.
    const QByteArray wideName(120, '\xE9');        // each byte takes three in a file name
    struct Case
    {
        QByteArray name;
        QString lockFile; // as it is made in the lock folder; empty: a digest stands in
    };
    const std::vector<Case> cases = {
        {"Fake Product", QStringLiteral("hvun_Fake%20Product_mutex.lock")},
        {longName, QString()},
        {longSibling, QString()},
        {wideName, QString()},
    };
    FakeProduct product;
    const QString folder = product.path(QStringLiteral("run"));
    for (const Case &c : cases) {
        // The first lock is held to the end of the round, so the second lock on the same name must
        // fail.
        InstanceLock first(folder, c.name);
        EXPECT_TRUE(first.acquired()) << c.name.size();
        EXPECT_FALSE(InstanceLock(folder, c.name).acquired()) << c.name.size();
        // Only the same name is held: a name with the same long start is free.
        EXPECT_TRUE(InstanceLock(folder, c.name == longName ? longSibling : longName).acquired())
            << c.name.size();
        if (!c.lockFile.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + c.lockFile));
        }
        // The entry file name also stays within 255 bytes for these names.
        BootRemoval removal(product.path(QStringLiteral("tmpfiles.d")), c.name);
        EXPECT_TRUE(removal.schedule(QFile::encodeName(product.path(QStringLiteral("x")))));
        EXPECT_LE(QFileInfo(removal.entryFile()).fileName().size(), 255);
        EXPECT_TRUE(QFileInfo::exists(removal.entryFile())) << c.name.size();
    }
    // A whole run of a long-named product ends at once while another run holds its lock.
    UninstallContent content = product.standardContent();
    content.productName = longName.constData();
    product.install(content);
    // Held by the test for the rest of the test, so the run below finds the name taken.
    InstanceLock other(folder, longName);
    ScriptedMsgBox boxes;
    // Ends with 0 and no box, before any step: the readme stays.
    EXPECT_EQ(runUninstaller({}, product.settings()), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(product.exists(QStringLiteral("opt/fake/readme")));
}

TEST(UninstallRun, EscDuringTheStepsLeavesTheRunToItsEnd)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    product.setSharedCount(uninstall_test::sharedLib, QStringLiteral("1"));
    product.install(content);
    ScriptedMsgBox boxes(forms::Yes);
    ScriptedModalRunner dialogs;
    bool stillShown = false;
    dialogs.then([&](QDialog &dialog) {
        QWidget *window = dialog.parentWidget();
        // Escape goes to the progress window while the shared-file question is open.
        testing_support::keyClick(window, Qt::Key_Escape);
        QCoreApplication::processEvents();
        // Read after the key's events are handled: the window must still be shown.
        stillShown = window->isVisible();
        return int(SharedFileDialog::Yes);
    });
    // The run shows its result and waits for Close, as without the key.
    const Outcome outcome = runAndClose(product, {}, dialogs);
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.result, QStringLiteral("Uninstallation complete."));
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/readme")));
}

TEST(UninstallRun, TheProgramsFolderGoesAtTheEndWhenEmpty)
{
    struct Case
    {
        const char *what;
        bool otherFile;    // an unlisted file lies beside the program
        bool noRemove;     // "/NOREMOVE"
        bool programInUse; // the program's own file cannot go now
        bool folderStays;  // right after the run
        bool reported;     // among the directories that could not be removed
        bool scheduled;    // left for the next boot
    };
    // Traced: with only the program the folder goes; another file keeps it and it is reported;
    // "/NOREMOVE" keeps the program and so the folder; a busy program leaves the folder for boot
    // unreported, unless another file keeps it, which gets it reported instead of scheduled.
    const std::vector<Case> cases = {
        {"only the program", false, false, false, false, false, false},
        {"another file", true, false, false, true, true, false},
        {"the program kept", false, true, false, true, true, false},
        {"the program at boot", false, false, true, true, false, true},
        {"another file, the program at boot", true, false, true, true, true, false},
    };
    for (const Case &c : cases) {
        // The program lies in its own folder, and that folder is one of the listed directories.
        FakeProduct product(QStringLiteral("opt/fake/uninst/uninstaller"));
        UninstallContent content = product.standardContent();
        const QString folder = QStringLiteral("opt/fake/uninst");
        content.directories.push_back(product.bytes(folder));
        if (c.otherFile)
            product.makeFile(QStringLiteral("opt/fake/uninst/other"));
        if (c.programInUse)
            product.fileSystem.fileErrors[QFile::encodeName(product.programCopy())] = EBUSY;
        product.install(content);
        ScriptedMsgBox boxes;
        // No restore, so the backup is only deleted.
        boxes.answer({forms::Yes, forms::No}); // continue; no restore
        ScriptedModalRunner dialogs;
        const QStringList arguments =
            c.noRemove ? QStringList{QStringLiteral("/NOREMOVE")} : QStringList{};
        const Outcome outcome = runAndClose(product, arguments, dialogs);
        EXPECT_EQ(outcome.exitCode, 1) << c.what;
        EXPECT_EQ(product.exists(folder), c.folderStays) << c.what;
        EXPECT_EQ(outcome.details.contains(product.path(folder) + QLatin1Char('\n')), c.reported)
            << c.what << outcome.details.toStdString();
        const QString entry = product.bootEntryText();
        EXPECT_EQ(entry.contains(BootRemoval::escaped(QFile::encodeName(product.path(folder)))
                                 + QLatin1Char('\n')),
                  c.scheduled)
            << c.what << entry.toStdString();
        EXPECT_EQ(product.exists(QStringLiteral("opt/fake/uninst/other")), c.otherFile) << c.what;
        // Applying the boot entry takes the folder along with the program that was busy.
        if (c.scheduled) {
            EXPECT_EQ(product.runBootRemoval(), 0);
            EXPECT_FALSE(product.exists(folder)) << c.what;
        }
    }
}
