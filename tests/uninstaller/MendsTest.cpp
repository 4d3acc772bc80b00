// What the run keeps or reports where a plain reading would lose data or hide a failure: a
// backup whose restore fails, a shared file that cannot be deleted, registry keys that stay,
// and the shared library that is asked to undo its registration before it goes.
#include "tests/uninstaller/UninstallFixture.h"

#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/Timing.h"
#include "uninstaller/BootRemoval.h"
#include "uninstaller/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

using namespace uninstaller;
using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;
using uninstall_test::FakeProduct;
using uninstall_test::sharedLib;
namespace forms = platform::forms;
namespace reg = platform::registry;

namespace {

// The Details text of an interactive run.
QString detailsOfRun(FakeProduct &product, const QStringList &arguments)
{
    ScriptedModalRunner dialogs;
    const uninstall_test::Outcome outcome =
        uninstall_test::runAndClose(product, arguments, dialogs);
    EXPECT_EQ(outcome.exitCode, 1);
    return outcome.details;
}

} // namespace

TEST(UninstallMends, ABackupWhoseRestoreFailsIsKeptAndListed)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    const QByteArray installed =
        QFile::encodeName(product.path(QStringLiteral("opt/fake/lib/libsystem.so")));
    const QByteArray backup =
        QFile::encodeName(product.path(QStringLiteral("opt/fake/backup/libsystem.so")));
    product.fileSystem.copyErrors[installed] = ENOSPC;
    product.install(content);
    ScriptedMsgBox boxes(forms::Yes); // continue; restore
    const QString details = detailsOfRun(product, {QStringLiteral("/NOREMOVE")});
    EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(backup)));
    EXPECT_EQ(details, QStringLiteral("Couldn't delete following files:\n") + backup
                           + QStringLiteral("\n\nCouldn't remove following directories:\n")
                           + product.path(QStringLiteral("opt/fake/backup"))
                           + QStringLiteral("\n"));
}

TEST(UninstallMends, AKeptCopyIsNeverRemovedByALaterLine)
{
    // The restore of a backup fails, so its copy is the only copy of the original and stays;
    // a later line of the information that names the same copy again leaves it as well.
    struct Case
    {
        const char *what;
        bool asFile;   // a file line names the copy
        bool asBackup; // a second backup line names it, restorable elsewhere
    };
    for (const Case &c : {Case{"a file line", true, false}, Case{"a backup line", false, true}}) {
        FakeProduct product;
        UninstallContent content = product.standardContent();
        const QString copy = QStringLiteral("opt/fake/backup/libsystem.so");
        product.fileSystem.copyErrors[QFile::encodeName(
            product.path(QStringLiteral("opt/fake/lib/libsystem.so")))] = ENOSPC;
        if (c.asFile)
            content.files.push_back(product.bytes(copy));
        if (c.asBackup) {
            BackupRecord again = content.backups[0];
            again.installedPath = product.bytes(QStringLiteral("opt/fake/lib/other.so"));
            content.backups.push_back(again);
        }
        product.install(content);
        ScriptedMsgBox boxes(forms::Yes); // continue; restore
        const QString details = detailsOfRun(product, {QStringLiteral("/NOREMOVE")});
        QFile kept(product.path(copy));
        EXPECT_TRUE(kept.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(kept.readAll(), "original") << c.what;
        EXPECT_EQ(details.count(product.path(copy) + QLatin1Char('\n')), 1)
            << c.what << details.toStdString();
        EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/readme"))) << c.what;
    }
}

TEST(UninstallMends, ASharedFileThatCannotGoIsListedKeepsItsCountAndGoesAtBoot)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    const QByteArray shared = QFile::encodeName(product.path(sharedLib));
    product.fileSystem.fileErrors[shared] = EBUSY;
    product.setSharedCount(sharedLib, QStringLiteral("1"));
    product.install(content);
    ScriptedMsgBox boxes;
    EXPECT_EQ(runUninstaller({QStringLiteral("/SILENT"), QStringLiteral("/NOREMOVE")},
                             product.settings()),
              1);
    EXPECT_TRUE(product.exists(sharedLib));
    EXPECT_EQ(product.sharedCount(sharedLib), QStringLiteral("0"));
    EXPECT_TRUE(product.bootEntryText().contains(BootRemoval::escaped(shared)));
}

TEST(UninstallMends, ASharedLibraryUndoesItsRegistrationBeforeItGoes)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    QFile::remove(product.path(sharedLib));
    ASSERT_TRUE(QFile::copy(QStringLiteral(UNINSTALL_TEST_SERVER), product.path(sharedLib)));
    product.setSharedCount(sharedLib, QStringLiteral("1"));
    product.install(content);
    const QString mark = product.path(QStringLiteral("unregistered"));
    setenv("UNINSTALL_TEST_MARK", QFile::encodeName(mark).constData(), 1);
    ScriptedMsgBox boxes;
    EXPECT_EQ(runUninstaller({QStringLiteral("/SILENT")}, product.settings()), 1);
    unsetenv("UNINSTALL_TEST_MARK");
    QFile marked(mark);
    ASSERT_TRUE(marked.open(QIODevice::ReadOnly));
    EXPECT_EQ(marked.readAll(), "unregistered\n");
    EXPECT_FALSE(product.exists(sharedLib));
}

TEST(UninstallMends, RegistryKeysThatStayAreListedOnce)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    reg::Store store = product.store();
    store.createKey(reg::Root::CurrentUser, QStringLiteral("Software\\Fake\\Settings\\Later"));
    // The same key twice, spelled differently: one line in the list.
    RegistryKeyRecord again{"FAKE", true, {}, {RegistryKeyRecord{"Settings", true, {}, {}}}};
    content.registryRoots[1].keys[0].keys.push_back(again);
    // A key that does not exist is passed over without a word.
    content.registryRoots[2].keys = {RegistryKeyRecord{"Software\\Missing", true, {}, {}}};
    product.install(content);
    ScriptedMsgBox boxes(forms::Yes);
    const QString details = detailsOfRun(product, {QStringLiteral("/NOREMOVE")});
    EXPECT_EQ(details, QStringLiteral("Couldn't delete following registry keys:\n"
                                      "HKEY_CURRENT_USER\\Software\\Fake\\Settings\n"
                                      "HKEY_CURRENT_USER\\Software\\Fake\n"));
    // Its listed value went; the key stays for the subkey nobody listed.
    EXPECT_FALSE(store.queryValue(reg::Root::CurrentUser,
                                  QStringLiteral("Software\\Fake\\Settings"),
                                  QStringLiteral("Window")));
    EXPECT_TRUE(
        store.keyExists(reg::Root::CurrentUser, QStringLiteral("Software\\Fake\\Settings\\Later")));
}

TEST(UninstallMends, EveryListedNameReadsAsOneLine)
{
    struct Case
    {
        QByteArray name;
        QByteArray shown;
    };
    const std::vector<Case> cases = {
        {"/opt/fake/plain name", "/opt/fake/plain name"},
        {"/opt/a\nb\rc\td", "/opt/a\\nb\\rc\\td"},
        {QByteArray("/opt/\0\x1b\x7f", 8), "/opt/\\x00\\x1b\\x7f"},
        {"/opt/back\\n", "/opt/back\\\\n"}, // a backslash and an n, not a line break
        {"/opt/caf\xc3\xa9 \xf0\x9f\x98\x80", "/opt/caf\xc3\xa9 \xf0\x9f\x98\x80"},
        {"/opt/\xe2\x80\xa8\xe2\x80\xa9\xc2\x85", "/opt/\\u2028\\u2029\\u0085"},
        {"/opt/\xe2\x80\xae"
         "exe.txt",
         "/opt/\\u202eexe.txt"}, // turns the text around
        {"/opt/latin1 \xe9t\xe9", "/opt/latin1 \\xe9t\\xe9"},
        {"/opt/cut \xc3", "/opt/cut \\xc3"},
        {"/opt/\xc0\xaf \xed\xa0\x80", "/opt/\\xc0\\xaf \\xed\\xa0\\x80"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(oneLine(c.name), c.shown) << c.name.toStdString();
}

TEST(UninstallMends, EveryWindowShowsNamesAsOneLine)
{
    // A product name and a shared file's path that would break the line or turn the text
    // around read in every window as the Details show them.
    FakeProduct product;
    UninstallContent content = product.standardContent();
    content.backups.clear();
    content.productName = "Fake\nProduct \xe2\x80\xae"
                          "exe.txt";
    const QString odd = QStringLiteral("opt/fake/lib/a\nb\u202Ec.so");
    product.makeFile(odd);
    product.setSharedCount(odd, QStringLiteral("1"));
    content.shared = {product.bytes(odd)};
    product.install(content);
    const QString shownName = QStringLiteral("Fake\\nProduct \\u202eexe.txt");
    ScriptedMsgBox boxes(forms::Yes);
    ScriptedModalRunner dialogs;
    QString question;
    dialogs.then([&question](QDialog &dialog) {
        question = static_cast<SharedFileDialog &>(dialog).question()->text();
        return int(SharedFileDialog::No);
    });
    const uninstall_test::Outcome outcome =
        uninstall_test::runAndClose(product, {QStringLiteral("/NOREMOVE")}, dialogs);
    EXPECT_EQ(outcome.exitCode, 1);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("This will remove ") + shownName
                                         + QStringLiteral(" from your system, do you want to "
                                                          "continue?"));
    EXPECT_EQ(outcome.title,
              QStringLiteral("Removing ") + shownName + QStringLiteral(" from your system..."));
    EXPECT_TRUE(question.contains(QStringLiteral("a\\nb\\u202ec.so"))) << question.toStdString();
    for (const QString &text : {boxes.shown()[0].text, outcome.title, question})
        for (const QChar c : text)
            EXPECT_FALSE(c == QLatin1Char('\n') || c == QChar(0x202E)) << text.toStdString();
}

TEST(UninstallMends, MangledContentNeverCrashesTheReader)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    const ByteString good = composeContent(content);
    std::srand(26);
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(good.data(), good.length());
        const int changes = 1 + std::rand() % 4;
        for (int i = 0; i < changes; ++i) {
            const std::size_t at = std::size_t(std::rand()) % bytes.size();
            switch (std::rand() % 3) {
            case 0:
                bytes[at] = char(std::rand());
                break;
            case 1:
                bytes.erase(at, std::size_t(std::rand() % 8));
                break;
            default:
                bytes.resize(at);
                break;
            }
            if (bytes.empty())
                break;
        }
        UninstallInformation info;
        const ByteString mangled = ByteString::fromBytes(bytes.data(), std::uint32_t(bytes.size()));
        refused += splitUninstallContent(mangled, info) != InfoStatus::Ok;
        const ByteString stored = protectContent(mangled);
        readUninstallInformation(stored.data(), stored.length(), info);
    }
    EXPECT_GT(refused, 0);
}

TEST(UninstallMends, SharedCountsThatCannotBeWrittenAreListed)
{
    // The store's lock cannot be taken (a pipe in its place): the counts stay as they were,
    // and the Details say that the key was not changed.
    FakeProduct product;
    UninstallContent content = product.standardContent();
    product.setSharedCount(sharedLib, QStringLiteral("2"));
    product.install(content);
    const QString lock = QFileInfo(product.store().filePath(reg::Root::LocalMachine)).path()
                         + QStringLiteral("/HKEY_LOCAL_MACHINE.lock");
    QFile::remove(lock);
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    ScriptedMsgBox boxes(forms::Yes);
    const QString details = detailsOfRun(product, {QStringLiteral("/NOREMOVE")});
    EXPECT_TRUE(details.contains(QStringLiteral(
        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs\n")))
        << details.toStdString();
    EXPECT_EQ(product.sharedCount(sharedLib), QStringLiteral("2"));
}

TEST(UninstallMends, ASilentRunNeverWaitsOnAPipe)
{
    // A pipe as the shared file, as the backup copy and as the place of the original: a run
    // from a script goes through at once, never opening one; the shared file stays with its
    // count, the copy goes by its name.
    FakeProduct product;
    UninstallContent content = product.standardContent();
    const QStringList pipes = {sharedLib, QStringLiteral("opt/fake/backup/libsystem.so"),
                               QStringLiteral("opt/fake/lib/libsystem.so")};
    for (const QString &pipe : pipes) {
        QFile::remove(product.path(pipe));
        ASSERT_EQ(::mkfifo(QFile::encodeName(product.path(pipe)).constData(), 0644), 0);
    }
    product.setSharedCount(sharedLib, QStringLiteral("1"));
    product.install(content);
    ScriptedMsgBox boxes;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(runUninstaller({QStringLiteral("/SILENT"), QStringLiteral("/NOREMOVE")},
                             product.settings()),
              1);
    EXPECT_LT(timer.elapsed(), testing_support::noWaitMs);
    EXPECT_TRUE(product.exists(sharedLib));
    EXPECT_EQ(product.sharedCount(sharedLib), QStringLiteral("0"));
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/backup/libsystem.so")));
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/readme")));
}

TEST(UninstallMends, NoStoreIsLockedOrWrittenInAFolderSomebodyElseCanChange)
{
    // No settings store file yet, in a folder that anybody may write to (a store folder named
    // by a user's environment, kept by sudo -E): its lock file may then be a link anywhere, and
    // the run, which would lock and write there to remove a listed value, stops instead.
    FakeProduct product;
    const QString folder = product.store().directory();
    QFile::remove(product.store().filePath(reg::Root::LocalMachine));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QString pointed = product.path(QStringLiteral("made-by-the-run"));
    ASSERT_TRUE(QFile::link(pointed, folder + QStringLiteral("/HKEY_LOCAL_MACHINE.lock")));
    UninstallContent content;
    content.productName = "Fake Product";
    content.roots = {product.bytes(QStringLiteral("opt/fake"))};
    product.makeFile(QStringLiteral("opt/fake/readme"));
    content.files = {product.bytes(QStringLiteral("opt/fake/readme"))};
    content.registryRoots.resize(4);
    content.registryRoots[2].values.push_back({ByteString("Fake"), true});
    product.install(content);
    ScriptedMsgBox boxes;
    EXPECT_EQ(runUninstaller({QStringLiteral("/SILENT"), QStringLiteral("/NOREMOVE")},
                             product.settings()),
              2);
    EXPECT_FALSE(QFileInfo::exists(pointed));
    EXPECT_TRUE(product.exists(QStringLiteral("opt/fake/readme")));
}
