// What a run may touch: exactly the listed paths, at once or at the next boot, and only inside
// the product's install roots; the folders of its shared files widen the shared files step
// alone, and information naming a system folder as the product's own is refused whole. What it
// leaves behind a link is reported, and the boot removal takes no path that someone else could
// turn elsewhere.
#include "tests/uninstaller/UninstallFixture.h"

#include "tests/support/EnvironmentGuard.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"
#include "uninstaller/BootRemoval.h"
#include "uninstaller/Dialogs.h"
#include "uninstaller/InstanceLock.h"
#include "uninstaller/PathPolicy.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace uninstaller;
using testing_support::EnvironmentGuard;
using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;
using uninstall_test::FakeProduct;
namespace forms = platform::forms;

namespace {

const QString corruptText = QStringLiteral("Uninstallation information corrupt. Aborting.");

// A file of the product that cannot go now (as if in use), with the unlisted neighbours that
// a pattern reading of its path would also match.
struct LockedFile
{
    QString path;
    QStringList neighbours;
};

} // namespace

TEST(UninstallConfinement, BootRemovalTakesExactlyTheListedPaths)
{
    // The program itself sits in a folder whose name reads as a pattern matching another
    // product's folder.
    FakeProduct product(QStringLiteral("opt/prod[1]/bin/uninstaller"));
    UninstallContent content = product.standardContent();
    product.makeFile(QStringLiteral("opt/prod1/bin/uninstaller"));
    const std::vector<LockedFile> locked = {
        {QStringLiteral("opt/fake/a*"),
         {QStringLiteral("opt/fake/ab"), QStringLiteral("opt/fake/a")}},
        {QStringLiteral("opt/fake/q?"), {QStringLiteral("opt/fake/qz")}},
        {QStringLiteral("opt/fake/x[1]"), {QStringLiteral("opt/fake/x1")}},
        {QStringLiteral("opt/fake/c[1]*?"), {QStringLiteral("opt/fake/c1zz")}},
        {QStringLiteral("opt/fake/{b,c}"),
         {QStringLiteral("opt/fake/b"), QStringLiteral("opt/fake/c")}},
        {QStringLiteral("opt/fake/back\\slash"), {QStringLiteral("opt/fake/backslash")}},
        {QStringLiteral("opt/fake/p%c \"q\"\tt"), {}},
    };
    content.files.clear();
    for (const LockedFile &file : locked) {
        product.makeFile(file.path);
        for (const QString &neighbour : file.neighbours)
            product.makeFile(neighbour);
        content.files.push_back(product.bytes(file.path));
        product.fileSystem.fileErrors[QFile::encodeName(product.path(file.path))] = EBUSY;
    }
    // A line break (tmpfiles also ends a line at CR) cannot be written in an entry: such a
    // file is left and reported, never scheduled as the paths its pieces would name.
    const QStringList broken = {QStringLiteral("opt/fake/nl\nopt"),
                                QStringLiteral("opt/fake/cr\ropt")};
    for (const QString &file : broken) {
        product.makeFile(file);
        product.makeFile(file.left(file.size() - 4));
        content.files.push_back(product.bytes(file));
        product.fileSystem.fileErrors[QFile::encodeName(product.path(file))] = EBUSY;
    }
    content.roots.push_back(product.bytes(QStringLiteral("opt/prod[1]")));
    content.directories.push_back(product.bytes(QStringLiteral("opt/prod[1]/bin")));
    product.fileSystem.fileErrors[QFile::encodeName(product.programCopy())] = EBUSY;
    product.install(content);

    ScriptedMsgBox boxes;
    boxes.answer({forms::Yes, forms::No, forms::No}); // continue; no restore; no restart
    ScriptedModalRunner dialogs;
    const uninstall_test::Outcome outcome = uninstall_test::runAndClose(product, {}, dialogs);
    EXPECT_EQ(outcome.exitCode, 1);
    for (QString file : broken) // one line each, the break escaped
        EXPECT_TRUE(outcome.details.contains(
            product.path(file.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
                             .replace(QLatin1Char('\n'), QStringLiteral("\\n")))
            + QLatin1Char('\n')))
            << outcome.details.toStdString();
    // The folder waits for the program's file at boot: not reported.
    EXPECT_FALSE(outcome.details.contains(QStringLiteral("prod[1]/bin\n")));
    ASSERT_TRUE(product.exists(QStringLiteral("opt/prod[1]/bin/uninstaller")));

    ASSERT_EQ(product.runBootRemoval(), 0) << product.bootEntryText().toStdString();
    for (const LockedFile &file : locked) {
        EXPECT_FALSE(product.exists(file.path)) << file.path.toStdString();
        for (const QString &neighbour : file.neighbours)
            EXPECT_TRUE(product.exists(neighbour)) << neighbour.toStdString();
    }
    for (const QString &file : broken) {
        EXPECT_TRUE(product.exists(file)) << file.toStdString();
        EXPECT_TRUE(product.exists(file.left(file.size() - 4))) << file.toStdString();
    }
    EXPECT_FALSE(product.exists(QStringLiteral("opt/prod[1]/bin/uninstaller")));
    EXPECT_FALSE(product.exists(QStringLiteral("opt/prod[1]/bin")));
    EXPECT_TRUE(product.exists(QStringLiteral("opt/prod[1]"))); // not listed
    EXPECT_TRUE(product.exists(QStringLiteral("opt/prod1/bin/uninstaller")));
}

TEST(UninstallConfinement, BootRemovalOnlyWhereNobodyElseCanChangeTheFolders)
{
    FakeProduct product;
    UninstallContent content;
    content.productName = "Fake Product";
    content.roots = {product.bytes(QStringLiteral("opt/fake"))};
    const uid_t someoneElse = 65534; // nobody
    struct Case
    {
        QString folder;
        mode_t mode;
        bool folderTheirs; // needs root to be made
        bool fileTheirs;
        bool scheduled;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("own"), 0755, false, false, true},
        {QStringLiteral("group"), 0775, false, false, false},
        {QStringLiteral("others"), 0757, false, false, false},
        {QStringLiteral("sticky"), 01777, false, false, true},
        {QStringLiteral("sticky-theirs"), 01777, false, true, false},
        {QStringLiteral("theirs"), 0755, true, false, false},
    };
    std::vector<Case> tried;
    for (const Case &c : cases) {
        if ((c.folderTheirs || c.fileTheirs) && ::geteuid() != 0)
            continue; // only root gives a file away
        const QString file = QStringLiteral("opt/fake/") + c.folder + QStringLiteral("/file");
        product.makeFile(file, "the product's");
        product.makeFile(QStringLiteral("elsewhere/") + c.folder + QStringLiteral("/file"),
                         "someone's");
        const QByteArray folder = QFile::encodeName(product.path(QFileInfo(file).path()));
        ASSERT_EQ(::chmod(folder.constData(), c.mode), 0);
        const QByteArray given = c.folderTheirs ? folder
                                 : c.fileTheirs ? QFile::encodeName(product.path(file))
                                                : QByteArray();
        if (!given.isEmpty()) {
            ASSERT_EQ(::chown(given.constData(), someoneElse, someoneElse), 0);
        }
        content.files.push_back(product.bytes(file));
        product.fileSystem.fileErrors[QFile::encodeName(product.path(file))] = EBUSY;
        tried.push_back(c);
    }
    product.install(content);
    ScriptedMsgBox boxes;
    boxes.answer({forms::Yes, forms::No}); // continue; no restart
    ScriptedModalRunner dialogs;
    const uninstall_test::Outcome outcome =
        uninstall_test::runAndClose(product, {QStringLiteral("/NOREMOVE")}, dialogs);
    EXPECT_EQ(outcome.exitCode, 1);
    const QString entry = product.bootEntryText();
    for (const Case &c : tried) {
        const QString file = product.path(QStringLiteral("opt/fake/") + c.folder);
        EXPECT_TRUE(outcome.details.contains(file + QStringLiteral("/file\n")))
            << c.folder.toStdString();
        EXPECT_EQ(entry.contains(BootRemoval::escaped(QFile::encodeName(file + "/file"))),
                  c.scheduled)
            << c.folder.toStdString() << entry.toStdString();
        // Someone who can write to the folder swaps it for a link to a folder elsewhere.
        if (!c.scheduled) {
            ASSERT_TRUE(QDir().rename(file, file + QStringLiteral("-moved")));
            ASSERT_TRUE(QFile::link(product.path(QStringLiteral("elsewhere/") + c.folder), file));
        }
    }
    ASSERT_EQ(product.runBootRemoval(), 0) << entry.toStdString();
    for (const Case &c : tried) {
        const QString folder = QStringLiteral("opt/fake/") + c.folder;
        EXPECT_TRUE(product.exists(QStringLiteral("elsewhere/") + c.folder + "/file"))
            << c.folder.toStdString();
        EXPECT_EQ(product.exists(folder + (c.scheduled ? "/file" : "-moved/file")), !c.scheduled)
            << c.folder.toStdString();
    }
}

TEST(UninstallConfinement, BootEntriesOnlyInAFolderNobodyElseCanChange)
{
    // The entries' folder may come from the environment (kept by sudo -E): one that somebody
    // else could turn elsewhere would have the entries written where they point.
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    const QString path = top.filePath(QStringLiteral("opt/file"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    const struct
    {
        const char *folder;
        mode_t mode;
        bool theirs; // needs root to be made
        bool link;   // reached through a link to an own folder
        bool written;
    } rows[] = {
        {"own", 0755, false, false, true},
        {"missing/entries", 0755, false, false, true},
        {"others", 0777, false, false, false},
        {"theirs", 0755, true, false, false},
        {"linked", 0755, false, true, false},
    };
    for (const auto &row : rows) {
        if (row.theirs && ::geteuid() != 0)
            continue; // only root gives a folder away
        const QString folder = top.filePath(QString::fromLatin1(row.folder));
        const QString made = row.link ? folder + QStringLiteral("-target") : folder;
        if (!QString::fromLatin1(row.folder).contains(QLatin1Char('/'))) {
            ASSERT_TRUE(QDir().mkpath(made));
            ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), row.mode), 0);
        }
        if (row.theirs) {
            ASSERT_EQ(::chown(QFile::encodeName(made).constData(), 65534, 65534), 0);
        }
        if (row.link) {
            ASSERT_TRUE(QFile::link(made, folder));
        }
        BootRemoval removal(folder, "Fake Product");
        EXPECT_EQ(removal.schedule(QFile::encodeName(path)), row.written) << row.folder;
        EXPECT_EQ(QFileInfo::exists(removal.entryFile()), row.written) << row.folder;
    }
}

TEST(UninstallConfinement, RootTakesNoBootEntriesFolderFromTheEnvironment)
{
    const EnvironmentGuard folder("PELMORA_BOOT_REMOVAL_DIR", "/etc/profile.d");
    EXPECT_EQ(BootRemoval::directoryFromEnvironment().toStdString(),
              ::geteuid() == 0 ? "" : "/etc/profile.d");
}

TEST(UninstallConfinement, FilesBehindALinkedFolderAreListedAndKeepTheirCount)
{
    // The root t8/opt/prod where t8/opt -> var/opt, as on systems where /opt is a link.
    FakeProduct product;
    QDir(product.path(QString())).mkpath(QStringLiteral("t8/var/opt/prod"));
    ASSERT_EQ(::symlink("var/opt", QFile::encodeName(product.path(QStringLiteral("t8/opt")))), 0);
    const QString prod = QStringLiteral("t8/opt/prod/");
    const QString shared = prod + QStringLiteral("lib/libshared.so");
    const QStringList files = {prod + QStringLiteral("bin/prog"), prod + QStringLiteral("readme")};
    const QStringList directories = {prod + QStringLiteral("bin"), prod + QStringLiteral("lib"),
                                     prod + QStringLiteral("backup"), prod.chopped(1)};
    const QString backup = prod + QStringLiteral("backup/libsystem.so");
    for (const QString &file : files + QStringList{backup})
        product.makeFile(file);
    QDir().mkpath(product.path(prod + QStringLiteral("lib")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(UNINSTALL_TEST_SERVER), product.path(shared)));
    product.setSharedCount(shared, QStringLiteral("1"));
    // Beside it, a root whose listed files are gone: a missing folder and a plain file where a
    // folder was are "already gone", never reported.
    product.makeFile(QStringLiteral("t8/var/opt/gone/plain"));
    const QStringList gone = {QStringLiteral("t8/var/opt/gone/missing/file"),
                              QStringLiteral("t8/var/opt/gone/plain/file")};

    UninstallContent content;
    content.productName = "Fake Product";
    content.roots = {product.bytes(prod.chopped(1)),
                     product.bytes(QStringLiteral("t8/var/opt/gone"))};
    content.shared = {product.bytes(shared)};
    content.backups = {{product.bytes(backup),
                        product.bytes(prod + QStringLiteral("lib/libsystem.so")), 0, 0, 0, 0}};
    for (const QString &file : files + gone)
        content.files.push_back(product.bytes(file));
    for (const QString &directory : directories)
        content.directories.push_back(product.bytes(directory));
    product.install(content);

    const QString mark = product.path(QStringLiteral("unregistered"));
    setenv("UNINSTALL_TEST_MARK", QFile::encodeName(mark).constData(), 1);
    ScriptedMsgBox boxes;
    boxes.answer({forms::Yes, forms::No}); // continue; no restore
    ScriptedModalRunner dialogs;
    dialogs.then([](QDialog &) { return int(SharedFileDialog::Yes); });
    const uninstall_test::Outcome outcome =
        uninstall_test::runAndClose(product, {QStringLiteral("/NOREMOVE")}, dialogs);
    unsetenv("UNINSTALL_TEST_MARK");

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.result, QStringLiteral("Uninstallation complete.\nSome elements couldn't "
                                             "be removed."));
    for (const QString &kept : files + directories + QStringList{shared, backup}) {
        EXPECT_TRUE(product.exists(kept)) << kept.toStdString();
        EXPECT_TRUE(outcome.details.contains(product.path(kept) + QLatin1Char('\n')))
            << kept.toStdString() << outcome.details.toStdString();
    }
    for (const QString &file : gone)
        EXPECT_FALSE(outcome.details.contains(product.path(file))) << file.toStdString();
    EXPECT_EQ(product.sharedCount(shared),
              QStringLiteral("0"));                 // the file stays: so does its count
    EXPECT_FALSE(QFileInfo::exists(mark));          // the library behind the link was never loaded
    EXPECT_TRUE(product.bootEntryText().isEmpty()); // a refusal is not a file in use
}

TEST(UninstallConfinement, SharedFoldersConfineOnlyTheSharedStep)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    // A library that others still use and one that goes, each in a folder of its own that is
    // not the product's, with files beside them that the information lists all the same.
    const QString used = QStringLiteral("outside2/libused.so");
    const QString unused = QStringLiteral("outside3/libunused.so");
    for (const QString &file :
         {used, unused, QStringLiteral("outside2/other"), QStringLiteral("outside3/beside"),
          QStringLiteral("outside2/copy"), QStringLiteral("outside3/installed")})
        product.makeFile(file);
    product.setSharedCount(used, QStringLiteral("3"));
    product.setSharedCount(unused, QStringLiteral("1"));
    content.shared = {product.bytes(used), product.bytes(unused)};
    content.files.push_back(product.bytes(QStringLiteral("outside2/other")));
    content.files.push_back(product.bytes(QStringLiteral("outside3/beside")));
    content.directories.push_back(product.bytes(QStringLiteral("outside3")));
    content.backups.push_back({product.bytes(QStringLiteral("outside2/copy")),
                               product.bytes(QStringLiteral("outside3/installed")), 0, 0, 0, 0});
    product.install(content);

    ScriptedMsgBox boxes;
    boxes.answer({forms::Yes, forms::No, forms::No}); // continue; no restore; no restart
    ScriptedModalRunner dialogs;
    dialogs.then([](QDialog &) { return int(SharedFileDialog::Yes); });
    const uninstall_test::Outcome outcome = uninstall_test::runAndClose(product, {}, dialogs);
    EXPECT_EQ(outcome.exitCode, 1);

    EXPECT_TRUE(product.exists(used));
    EXPECT_EQ(product.sharedCount(used), QStringLiteral("2"));
    EXPECT_FALSE(product.exists(unused)); // the shared files step may act there
    const QStringList outside = {QStringLiteral("outside2/other"),
                                 QStringLiteral("outside3/beside"), QStringLiteral("outside2/copy"),
                                 QStringLiteral("outside3")};
    for (const QString &kept : outside) {
        EXPECT_TRUE(product.exists(kept)) << kept.toStdString();
        EXPECT_TRUE(outcome.details.contains(product.path(kept) + QLatin1Char('\n')))
            << kept.toStdString() << outcome.details.toStdString();
    }
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/readme"))); // the product still goes
}

TEST(UninstallConfinement, ARestoreLeavesTheFilesBesideItAlone)
{
    FakeProduct product;
    UninstallContent content = product.standardContent();
    // Named as a restore's temporary file might be named.
    const QStringList bystanders = {QStringLiteral("opt/fake/lib/.libsystem.so.restoring"),
                                    QStringLiteral("opt/fake/lib/.hvun_restoring_0")};
    for (const QString &file : bystanders)
        product.makeFile(file, "someone's");
    product.install(content);
    ScriptedMsgBox boxes;
    boxes.answer({forms::Yes, forms::Yes}); // continue; restore
    ScriptedModalRunner dialogs;
    const QStringList arguments = {QStringLiteral("/NOREMOVE")};
    EXPECT_EQ(uninstall_test::runAndClose(product, arguments, dialogs).exitCode, 1);
    QFile installed(product.path(QStringLiteral("opt/fake/lib/libsystem.so")));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), "original");
    for (const QString &file : bystanders) {
        QFile kept(product.path(file));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(kept.readAll(), "someone's");
    }
}

namespace {

// Each root accepted or refused as the case says; a refused one ends a whole run before
// anything is touched, as corrupt information, with its message.
struct RootCase
{
    QString root;
    bool accepted;
};

void expectRootsJudged(FakeProduct &product, const UninstallContent &content,
                       const std::vector<RootCase> &cases)
{
    for (const RootCase &c : cases) {
        const ByteString root(QFile::encodeName(c.root).constData());
        EXPECT_EQ(PathPolicy::acceptsRoot(root), c.accepted) << c.root.toStdString();
        if (c.accepted)
            continue;
        UninstallContent refused = content;
        refused.roots.push_back(root);
        product.install(refused);
        ScriptedMsgBox boxes(forms::Yes);
        ScriptedModalRunner dialogs; // closes a run that went on, so that the test ends
        EXPECT_EQ(uninstall_test::runAndClose(product, {}, dialogs).exitCode, 0);
        ASSERT_EQ(boxes.count(), 1) << c.root.toStdString();
        EXPECT_EQ(boxes.shown()[0].text, corruptText);
        EXPECT_EQ(boxes.shown()[0].icon, forms::Critical);
        EXPECT_TRUE(product.exists(QStringLiteral("opt/fake/readme"))) << c.root.toStdString();
        EXPECT_TRUE(product.exists(QStringLiteral("uninstaller")));
        EXPECT_TRUE(product.bootEntryText().isEmpty());
    }
}

} // namespace

TEST(UninstallConfinement, SystemFoldersAreNeverInstallRoots)
{
    FakeProduct product;
    const QString home = QDir::homePath();
    const QString temporary = QDir::tempPath();
    QFile::link(QStringLiteral("/usr"), product.path(QStringLiteral("usr-link")));
    QFile::link(home, product.path(QStringLiteral("home-link")));
    std::vector<RootCase> cases = {
        {QStringLiteral("/"), false},
        {QStringLiteral("/usr"), false},
        {QStringLiteral("/usr/"), false},
        {QStringLiteral("/usr/lib"), false},
        {QStringLiteral("/usr/local"), false},
        {QStringLiteral("/usr/local/lib"), false},
        {QStringLiteral("/usr/share"), false},
        {QStringLiteral("/lib"), false},
        {QStringLiteral("/etc"), false},
        {QStringLiteral("/home"), false},
        {QStringLiteral("/home/someone"), false}, // any user's home
        {QStringLiteral("/var"), false},
        {QStringLiteral("/var/lib"), false},
        {QStringLiteral("/opt"), false},
        {QStringLiteral("/tmp"), false},
        {QStringLiteral("/root"), false},
        {home, false},
        {home + QStringLiteral("/"), false},
        {home + QStringLiteral("/.local"), false},
        {home + QStringLiteral("/.local/share"), false},
        {temporary, false},
        {QFileInfo(home).path(), false},                   // a folder that holds one of them
        {product.path(QStringLiteral("usr-link")), false}, // compared with links resolved
        {product.path(QStringLiteral("home-link")), false},
        {QStringLiteral("relative/folder"), false},
        {QStringLiteral("/opt/fake/../../usr"), false},
        {QStringLiteral("/usr/./lib"), false},
        {QStringLiteral("//usr"), false},
        {product.path(QStringLiteral("opt/fake")), true},
        {QStringLiteral("/opt/fake"), true},
        {QStringLiteral("/usr/local/fake"), true},
        {QStringLiteral("/usr/lib/fake"), true},
        {QStringLiteral("/home/someone/apps/fake"), true},
        {home + QStringLiteral("/.local/share/fake"), true},
        {QStringLiteral("/usr/local/bin/fake"), true}, // a single file as its own root
    };
    // Every home of the user database, wherever it lies, and its dot-folders.
    ::setpwent();
    while (const passwd *user = ::getpwent()) {
        const QString userHome = QString::fromLocal8Bit(user->pw_dir);
        if (userHome.startsWith(QLatin1Char('/')) && userHome != QStringLiteral("/")) {
            cases.push_back({userHome, false});
            cases.push_back({userHome + QStringLiteral("/.ssh"), false});
        }
    }
    ::endpwent();
    UninstallContent content = product.standardContent();
    expectRootsJudged(product, content, cases);
    // Silent: the same end without a message.
    UninstallContent refused = content;
    refused.roots.push_back(ByteString(QFile::encodeName(temporary).constData()));
    product.install(refused);
    ScriptedMsgBox boxes;
    EXPECT_EQ(runUninstaller({QStringLiteral("/SILENT")}, product.settings()), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(product.exists(QStringLiteral("opt/fake/readme")));
}

TEST(UninstallConfinement, SystemFoldersAtEveryDepthAreNeverInstallRoots)
{
    FakeProduct product;
    const QString home = QDir::homePath();
    // Whether or not the targets exist here.
    QFile::link(home + QStringLiteral("/.ssh"), product.path(QStringLiteral("ssh-link")));
    QFile::link(QStringLiteral("/etc"), product.path(QStringLiteral("etc-link")));
    QFile::link(QStringLiteral("/usr/lib/x86_64-linux-gnu"),
                product.path(QStringLiteral("multiarch-link")));
    QDir(product.path(QString())).mkpath(QStringLiteral("var/opt"));
    ASSERT_EQ(::symlink("var/opt", QFile::encodeName(product.path(QStringLiteral("linked-opt")))),
              0);
    QTemporaryFile singleFile(QDir::tempPath() + QStringLiteral("/hvun-root-XXXXXX"));
    ASSERT_TRUE(singleFile.open());
    const std::vector<RootCase> cases = {
        // The system's own folders at every depth.
        {QStringLiteral("/usr/lib/x86_64-linux-gnu"), false},
        {QStringLiteral("/usr/lib/aarch64-linux-gnu/fake"), false},
        {QStringLiteral("/lib/x86_64-linux-gnu"), false},
        {QStringLiteral("/usr/lib/x86_64-linux-gnu/security"), false},
        {QStringLiteral("/usr/lib/systemd"), false},
        {QStringLiteral("/usr/lib/systemd/system"), false},
        {QStringLiteral("/usr/lib/python3/dist-packages"), false},
        {QStringLiteral("/usr/share/locale"), false},
        {QStringLiteral("/usr/share/applications"), false},
        {QStringLiteral("/usr/local/lib/systemd/system"), false},
        {QStringLiteral("/usr/local/share/dbus-1"), false},
        {QStringLiteral("/usr/games"), false},
        {QStringLiteral("/usr/somewhere/fake"), false},
        {QStringLiteral("/etc/ssh"), false},
        {QStringLiteral("/etc/pam.d"), false},
        {QStringLiteral("/etc/sudoers.d"), false},
        {QStringLiteral("/etc/cron.d"), false},
        {QStringLiteral("/etc/profile.d"), false},
        {QStringLiteral("/etc/default"), false},
        {QStringLiteral("/etc/apt"), false},
        {QStringLiteral("/etc/init.d"), false},
        {QStringLiteral("/etc/systemd/system"), false},
        {QStringLiteral("/etc/xdg/autostart"), false},
        {QStringLiteral("/etc/fake"), false}, // /etc is the system's: products use /etc/opt
        {QStringLiteral("/etc/opt"), false},
        {QStringLiteral("/var/lib/dpkg"), false},
        {QStringLiteral("/var/lib/apt/lists"), false},
        {QStringLiteral("/var/lib/fake"), false},
        {QStringLiteral("/var/log/journal"), false},
        {QStringLiteral("/var/cache/apt"), false},
        {QStringLiteral("/var/opt"), false},
        {QStringLiteral("/boot/grub"), false},
        {QStringLiteral("/boot/efi"), false},
        {QStringLiteral("/run/user"), false},
        {QStringLiteral("/run/user/1000/fake"), false},
        {QStringLiteral("/srv"), false},
        {QStringLiteral("/media/someone"), false},
        {QStringLiteral("/home/someone/.ssh"), false},
        {home + QStringLiteral("/.ssh"), false},
        {home + QStringLiteral("/.gnupg"), false},
        {home + QStringLiteral("/.config/autostart"), false},
        {home + QStringLiteral("/.config/systemd"), false},
        {home + QStringLiteral("/.config/systemd/user"), false},
        {home + QStringLiteral("/.config/fake"), false},
        {home + QStringLiteral("/.local/share/applications"), false},
        // Folders that the system's packages own, installed here or not.
        {QStringLiteral("/usr/lib/openssh"), false},
        {QStringLiteral("/usr/lib/dbus-1.0"), false},
        {QStringLiteral("/usr/lib/policykit-1"), false},
        {QStringLiteral("/usr/lib/git-core"), false},
        {QStringLiteral("/usr/lib/jvm"), false},
        {QStringLiteral("/usr/share/bash-completion"), false},
        {QStringLiteral("/usr/local/lib/node_modules"), false},
        // Every home's folders of the user's own files, this user's and anybody's.
        {home + QStringLiteral("/Documents"), false},
        {QStringLiteral("/home/someone/Documents"), false},
        {QStringLiteral("/home/someone/Desktop"), false},
        {QStringLiteral("/root/Downloads"), false},
        {QStringLiteral("/home/someone/Documents/fake"), true}, // a folder of the user's own
        {home + QStringLiteral("/.local/share/systemd/user"), false},
        {home + QStringLiteral("/.local/share/keyrings"), false},
        {home + QStringLiteral("/opt"), false},
        {product.path(QStringLiteral("ssh-link")), false}, // links to them, resolved
        {product.path(QStringLiteral("etc-link/ssh")), false},
        {product.path(QStringLiteral("multiarch-link")), false},
        // The library folders of every layout and the system's program folders, whole.
        {QStringLiteral("/usr/lib64/x"), false},
        {QStringLiteral("/usr/lib32/x"), false},
        {QStringLiteral("/usr/libx32/x"), false},
        {QStringLiteral("/lib64/x"), false},
        {QStringLiteral("/usr/local/lib64/fake"), false},
        {QStringLiteral("/usr/local/libx32/fake"), false},
        {QStringLiteral("/usr/lib64/libc.so.6"), false},
        {QStringLiteral("/usr/lib/libfake.so"), false}, // a library directly in /usr/lib
        {QStringLiteral("/usr/bin/sudo"), false},
        {QStringLiteral("/usr/sbin/sshd"), false},
        {QStringLiteral("/usr/bin/fake/tool"), false},
        {QStringLiteral("/sbin/fake"), false},
        {singleFile.fileName(), false}, // a file that exists, where folders go
        // Folders a product may own.
        {QStringLiteral("/var/opt/fake"), true},
        {QStringLiteral("/etc/opt/fake"), true},
        {QStringLiteral("/srv/fake"), true},
        {QStringLiteral("/usr/share/fake"), true},
        {QStringLiteral("/usr/local/lib/fake"), true},
        {QStringLiteral("/usr/local/fake/lib/systemd"), true}, // inside the product's own
        {QStringLiteral("/usr/lib/fake/libfake.so"), true},
        {QStringLiteral("/usr/local/lib/libfake.so"), true}, // as the program's own install
        {QStringLiteral("/usr/local/bin/help"), true},
        {QStringLiteral("/opt/fake/bin/tool"), true},
        {home + QStringLiteral("/.local/lib/fake"), true},
        {home + QStringLiteral("/opt/fake"), true},
        {product.path(QStringLiteral("linked-opt/fake")), true}, // a link to a products' folder
    };
    expectRootsJudged(product, product.standardContent(), cases);
}

TEST(UninstallConfinement, ARestoreNeverMakesASetuidProgram)
{
    // Each backup lies in a folder that the product's user could write to; a restore run by
    // root must not turn it into a program that runs with root's rights.
    const uid_t self = ::geteuid();
    struct Case
    {
        QString name;
        mode_t mode;
        bool theirs; // owned by somebody else: needs root to be made
        bool restored;
        mode_t restoredMode;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("setuid"), 04755, false, true, 0755},
        {QStringLiteral("setgid-sticky"), 03750, false, true, 0750},
        {QStringLiteral("plain"), 0644, false, true, 0644},
        {QStringLiteral("theirs"), 0755, true, false, 0},
        {QStringLiteral("theirs-setuid"), 04755, true, false, 0},
    };
    FakeProduct product;
    UninstallContent content;
    content.productName = "Fake Product";
    content.roots = {product.bytes(QStringLiteral("opt/fake"))};
    std::vector<Case> tried;
    for (const Case &c : cases) {
        if (c.theirs && self != 0)
            continue; // only root gives a file away
        const QString copy = QStringLiteral("opt/fake/backup/") + c.name;
        const QString installed = QStringLiteral("opt/fake/lib/") + c.name;
        product.makeFile(copy, "backup of " + c.name.toUtf8());
        const QByteArray copyPath = QFile::encodeName(product.path(copy));
        if (c.theirs) {
            ASSERT_EQ(::chown(copyPath.constData(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(copyPath.constData(), c.mode), 0);
        content.backups.push_back({product.bytes(copy), product.bytes(installed), 0, 0, 0, 0});
        tried.push_back(c);
    }
    product.install(content);
    ScriptedMsgBox boxes;
    boxes.answer({forms::Yes, forms::Yes}); // continue; restore
    ScriptedModalRunner dialogs;
    const uninstall_test::Outcome outcome =
        uninstall_test::runAndClose(product, {QStringLiteral("/NOREMOVE")}, dialogs);
    EXPECT_EQ(outcome.exitCode, 1);
    for (const Case &c : tried) {
        const QString copy = product.path(QStringLiteral("opt/fake/backup/") + c.name);
        const QByteArray installed =
            QFile::encodeName(product.path(QStringLiteral("opt/fake/lib/") + c.name));
        struct stat info;
        const bool there = ::lstat(installed.constData(), &info) == 0;
        EXPECT_EQ(there, c.restored) << c.name.toStdString();
        // A copy that is not restored stays, listed: it may be the only one of the original.
        EXPECT_EQ(QFileInfo::exists(copy), !c.restored) << c.name.toStdString();
        EXPECT_EQ(outcome.details.contains(copy + QLatin1Char('\n')), !c.restored)
            << c.name.toStdString() << outcome.details.toStdString();
        if (!there)
            continue;
        EXPECT_EQ(info.st_mode & 07777, c.restoredMode) << c.name.toStdString();
        EXPECT_EQ(info.st_uid, self) << c.name.toStdString();
    }
}

TEST(UninstallConfinement, WhatStaysIsListedAndOnlyAFileInUseWaitsForTheBoot)
{
    // The program's own file fails as the case says; its folder is listed and keeps only it.
    struct Case
    {
        const char *name;
        int error;
        bool scheduled;
    };
    const std::vector<Case> cases = {
        {"in use", ETXTBSY, true},
        {"no rights", EACCES, false},
        {"not permitted", EPERM, false},
        {"read-only", EROFS, false},
    };
    const QString restartText = QStringLiteral("To finalize the uninstallation your system needs "
                                               "to be restarted. Do you want to reboot now?");
    for (const Case &c : cases) {
        FakeProduct product(QStringLiteral("opt/prod/bin/uninstaller"));
        UninstallContent content = product.standardContent();
        content.backups.clear();
        content.roots.push_back(product.bytes(QStringLiteral("opt/prod")));
        content.directories = {product.bytes(QStringLiteral("opt/fake/bin")),
                               product.bytes(QStringLiteral("opt/prod/bin"))};
        const QByteArray program = QFile::encodeName(product.programCopy());
        product.fileSystem.fileErrors[program] = c.error;
        product.install(content);
        ScriptedMsgBox boxes;
        boxes.answer({forms::Yes, forms::No}); // continue; no restart
        ScriptedModalRunner dialogs;
        const uninstall_test::Outcome outcome = uninstall_test::runAndClose(product, {}, dialogs);
        EXPECT_EQ(outcome.exitCode, 1) << c.name;
        const QString folder = product.path(QStringLiteral("opt/prod/bin"));
        const QString entry = product.bootEntryText();
        EXPECT_EQ(entry.contains(BootRemoval::escaped(program)), c.scheduled) << c.name;
        EXPECT_EQ(entry.contains(BootRemoval::escaped(QFile::encodeName(folder)) + '\n'),
                  c.scheduled)
            << c.name << entry.toStdString();
        // Whatever stays and is not scheduled is told.
        EXPECT_EQ(outcome.details.contains(program + '\n'), !c.scheduled) << c.name;
        EXPECT_EQ(outcome.details.contains(folder + '\n'), !c.scheduled) << c.name;
        EXPECT_EQ(outcome.result.contains(QStringLiteral("Some elements couldn't be removed.")),
                  !c.scheduled)
            << c.name;
        EXPECT_EQ(boxes.texts().contains(restartText), c.scheduled) << c.name;
        EXPECT_EQ(product.restarts, 0) << c.name;
    }

    // Files in use that cannot be scheduled: listed, and no restart is offered for nothing.
    FakeProduct product;
    UninstallContent content = product.standardContent();
    content.backups.clear();
    const QString broken = QStringLiteral("opt/fake/line\nbreak");
    product.makeFile(broken);
    content.files = {product.bytes(broken)};
    product.fileSystem.fileErrors[QFile::encodeName(product.path(broken))] = EBUSY;
    product.install(content);
    ScriptedMsgBox boxes;
    boxes.answer({forms::Yes}); // continue
    ScriptedModalRunner dialogs;
    const uninstall_test::Outcome outcome =
        uninstall_test::runAndClose(product, {QStringLiteral("/NOREMOVE")}, dialogs);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.details.contains(QStringLiteral("line\\nbreak\n")));
    EXPECT_EQ(boxes.count(), 1) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(product.bootEntryText().isEmpty());
}

TEST(UninstallConfinement, ALockInASharedTemporaryFolderStopsNobody)
{
    // No runtime folder (a run from cron): the temporary folder is everybody's, and a
    // lock that anybody made there must not stop this user's run.
    FakeProduct product;
    const QString shared = product.path(QStringLiteral("shared-tmp"));
    QDir().mkpath(shared);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QByteArray name = uninstall_test::ownProductName();
    const QByteArray lockName = productFileName("hvun_", name, "_mutex.lock");
    const QByteArray held = QFile::encodeName(shared) + '/' + lockName;
    const int foreign = ::open(held.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(foreign, 0);
    ASSERT_EQ(::flock(foreign, LOCK_EX | LOCK_NB), 0);
    const QByteArray ownFolder =
        QFile::encodeName(shared) + "/hvun-" + QByteArray::number(::geteuid());
    const bool squatted = ::geteuid() == 0; // somebody else made this user's folder first
    int squatterLock = -1;
    if (squatted) {
        ASSERT_EQ(::mkdir(ownFolder.constData(), 0777), 0);
        ASSERT_EQ(::chmod(ownFolder.constData(), 0777), 0);
        ASSERT_EQ(::chown(ownFolder.constData(), 65534, 65534), 0);
        squatterLock =
            ::open((ownFolder + '/' + lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(squatterLock, 0);
        ASSERT_EQ(::flock(squatterLock, LOCK_EX | LOCK_NB), 0);
    }
    const QByteArray saved[] = {qgetenv("TMPDIR"), qgetenv("XDG_RUNTIME_DIR"),
                                qgetenv("XDG_CACHE_HOME")};
    const char *const names[] = {"TMPDIR", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"};
    qputenv("TMPDIR", QFile::encodeName(shared));
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(product.path(QStringLiteral("cache"))));
    const QString folder = InstanceLock::defaultDirectory();
    UninstallContent content = product.standardContent();
    content.productName = name.constData();
    product.install(content);
    RunSettings settings = product.settings();
    settings.lockDirectory.clear();
    const int exitCode = runUninstaller({QStringLiteral("/SILENT")}, settings);
    for (int i = 0; i < 3; ++i)
        saved[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
    ::close(foreign);
    if (squatterLock >= 0)
        ::close(squatterLock);

    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(product.exists(QStringLiteral("opt/fake/readme")));
    // Root takes none of these folders from the environment: its own runtime folder.
    EXPECT_EQ(folder.toStdString(),
              (squatted ? InstanceLock::rootRuntimeFolder() : QString::fromLocal8Bit(ownFolder))
                  .toStdString());
    struct stat info;
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_mode & 022, 0u);
}

TEST(UninstallConfinement, NoLockInATemporaryFolderOfAnotherUser)
{
    // Root with a user's environment kept (sudo -E): the user's temporary folder could be turned
    // elsewhere, and a runtime or cache folder that it names is not root's, even when root owns
    // it. The lock goes to root's own runtime folder.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    FakeProduct product;
    const QString foreign = product.path(QStringLiteral("their-tmp"));
    QDir().mkpath(foreign);
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    const QString named = product.path(QStringLiteral("named-runtime"));
    QDir().mkpath(named);
    ASSERT_EQ(::chmod(QFile::encodeName(named).constData(), 0700), 0);
    const QString own = InstanceLock::rootRuntimeFolder();
    ASSERT_FALSE(own.isEmpty());
    EXPECT_FALSE(own.startsWith(product.path(QString())));
    const struct
    {
        const char *variable;
        QString value;
    } rows[] = {
        {"TMPDIR", foreign},
        {"XDG_RUNTIME_DIR", named},
        {"XDG_CACHE_HOME", product.path(QStringLiteral("cache"))},
    };
    for (const auto &row : rows) {
        const EnvironmentGuard temporary("TMPDIR", QByteArray());
        const EnvironmentGuard runtime("XDG_RUNTIME_DIR", QByteArray());
        const EnvironmentGuard caches("XDG_CACHE_HOME", QByteArray());
        const EnvironmentGuard set(row.variable, QFile::encodeName(row.value));
        EXPECT_EQ(InstanceLock::defaultDirectory().toStdString(), own.toStdString())
            << row.variable;
    }
}

namespace {

const char *const namespaceFolder = "UNINSTALL_TEST_NAMESPACE";

} // namespace

TEST(UninstallConfinement, HomesFromTheUserDatabaseAndOtherMountsInANamespace)
{
    // A user whose home lies where products go, a bind mount of this user's home, of /etc and
    // of /etc/ssh into a products folder, and a file system mounted inside the product's root.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray top = QFile::encodeName(folder.path());
    QDir made(folder.path());
    for (const char *each :
         {"srv/someone/.ssh", "srv/someone/apps/fake", "home", "opt/bound", "opt/etc-bind",
          "opt/ssh-bind", "opt/fake/mnt", "opt/fake/bound", "elsewhere"})
        ASSERT_TRUE(made.mkpath(QString::fromLatin1(each)));
    QFile passwd(QStringLiteral("/etc/passwd"));
    ASSERT_TRUE(passwd.open(QIODevice::ReadOnly));
    QFile users(folder.filePath(QStringLiteral("passwd")));
    ASSERT_TRUE(users.open(QIODevice::WriteOnly));
    users.write(passwd.readAll() + "someone:x:4242:4242::" + top + "/srv/someone:/bin/sh\n");
    users.close();
    for (const char *each : {"srv/someone/.ssh/authorized_keys", "home/precious", "opt/fake/readme",
                             "elsewhere/file"}) {
        QFile file(folder.filePath(QString::fromLatin1(each)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(namespaceFolder), folder.path());
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    const int status =
        uninstall_test::runInMountNamespace("UninstallConfinement.InsideTheNamespace",
                                            {{top + "/passwd", "/etc/passwd"},
                                             {top + "/home", top + "/opt/bound"},
                                             {"/etc", top + "/opt/etc-bind"},
                                             {"/etc/ssh", top + "/opt/ssh-bind"},
                                             {top + "/elsewhere", top + "/opt/fake/bound"}},
                                            {top + "/opt/fake/mnt"}, environment);
    if (status == 77)
        GTEST_SKIP() << "no mount namespace can be made here (needs root, or user namespaces)";
    EXPECT_EQ(status, 0) << "the test inside the namespace failed: see its output above";
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("ran")))) << "it did not run";
    for (const char *each : {"srv/someone/.ssh/authorized_keys", "home/precious", "elsewhere/file"})
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QString::fromLatin1(each)))) << each;
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("opt/fake/readme"))));
}

// Run by the test above inside its namespace; skipped anywhere else.
TEST(UninstallConfinement, InsideTheNamespace)
{
    const QString top = qEnvironmentVariable(namespaceFolder);
    if (top.isEmpty())
        GTEST_SKIP() << "runs only inside the mount namespace that the test above makes";
    const auto at = [&top](const char *relative) {
        return top + QLatin1Char('/') + QString::fromLatin1(relative);
    };
    // Nothing here may ever change the system's folder.
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(at("opt/ssh-bind")).constData(), nullptr,
                      MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr),
              0);
    FakeProduct product;
    UninstallContent content = product.standardContent();
    content.files.push_back(ByteString(QFile::encodeName(at("srv/someone/.ssh/authorized_keys"))));
    content.files.push_back(ByteString(QFile::encodeName(at("opt/bound/precious"))));
    EXPECT_TRUE(
        PathPolicy::acceptsRoot(ByteString(QFile::encodeName(at("srv/someone/apps/fake")))));
    expectRootsJudged(product, content,
                      {
                          {at("srv/someone"), false},           // another user's home
                          {at("srv/someone/.ssh"), false},      // and a dot-folder in it
                          {at("srv/someone/Documents"), false}, // and the user's own files
                          {at("srv/someone/Pictures"), false},
                          {at("opt/bound"), false},    // this user's home by another path
                          {at("opt/etc-bind"), false}, // /etc by another path
                          {at("opt/etc-bind/ssh"), false},
                          // Below a bind of a folder of the system: judged by where it lies
                          // in its file system, /etc/ssh/ssh_config.d.
                          {at("opt/ssh-bind/ssh_config.d"), false},
                      });
    EXPECT_TRUE(QFileInfo::exists(at("srv/someone/.ssh/authorized_keys")));
    EXPECT_TRUE(QFileInfo::exists(at("opt/bound/precious")));

    // A file system mounted inside the product's root is not the product's, nor is a bind
    // mount of a folder elsewhere on the same file system.
    QFile mounted(at("opt/fake/mnt/file"));
    ASSERT_TRUE(mounted.open(QIODevice::WriteOnly));
    mounted.close();
    UninstallContent mounts;
    mounts.productName = "Fake Product";
    mounts.roots = {ByteString(QFile::encodeName(at("opt/fake")))};
    const QStringList kept = {at("opt/fake/mnt/file"), at("opt/fake/bound/file")};
    mounts.files = {ByteString(QFile::encodeName(at("opt/fake/readme")))};
    for (const QString &file : kept)
        mounts.files.push_back(ByteString(QFile::encodeName(file)));
    product.install(mounts);
    ScriptedMsgBox boxes(forms::Yes);
    ScriptedModalRunner dialogs;
    const uninstall_test::Outcome outcome =
        uninstall_test::runAndClose(product, {QStringLiteral("/NOREMOVE")}, dialogs);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(at("opt/fake/readme")));
    for (const QString &file : kept) {
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_TRUE(outcome.details.contains(file + QLatin1Char('\n')))
            << outcome.details.toStdString();
    }
    QFile ran(at("ran"));
    EXPECT_TRUE(ran.open(QIODevice::WriteOnly));
}

namespace {

const char *const environmentFolder = "UNINSTALL_TEST_ENVIRONMENT";

} // namespace

TEST(UninstallConfinement, AHomeOrTemporaryFolderNamedByTheEnvironmentOpensNoSystemFolder)
{
    // Root with a user's environment kept (su, sudo -E): $HOME or $TMPDIR naming a folder of the
    // system does not make it a place for products; one where products go still is.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString own = folder.path();
    const struct
    {
        const char *variable;
        QString value;
        bool accepted;
    } rows[] = {
        {"HOME", QStringLiteral("/etc/hvun-home"), false},
        {"HOME", QStringLiteral("/var/lib/hvun-home"), false},
        {"HOME", QStringLiteral("/usr/lib/openssh"), false},
        {"TMPDIR", QStringLiteral("/etc/hvun-temp"), false},
        {"TMPDIR", QStringLiteral("/usr/share/dbus-1"), false},
        {"HOME", own + QStringLiteral("/home"), true},
        {"TMPDIR", own + QStringLiteral("/temp"), true},
    };
    for (const auto &row : rows) {
        const QString root = row.value + QStringLiteral("/fake");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(environmentFolder), own);
        environment.insert(QString::fromLatin1(row.variable), row.value);
        environment.insert(QStringLiteral("UNINSTALL_TEST_ROOT"), root);
        environment.insert(QStringLiteral("UNINSTALL_TEST_ACCEPTED"),
                           row.accepted ? QStringLiteral("1") : QStringLiteral("0"));
        QFile::remove(own + QStringLiteral("/ran"));
        const int status = uninstall_test::runInMountNamespace(
            "UninstallConfinement.JudgedInTheEnvironment", {}, {}, environment);
        if (status == 77)
            GTEST_SKIP() << "no child process with its own namespace can be made here";
        EXPECT_EQ(status, 0) << row.variable << '=' << row.value.toStdString();
        EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("/ran"))) << "it did not run";
    }
}

// Run by the test above in a child with the environment of one row; skipped anywhere else.
TEST(UninstallConfinement, JudgedInTheEnvironment)
{
    const QString own = qEnvironmentVariable(environmentFolder);
    if (own.isEmpty())
        GTEST_SKIP() << "runs only in the child that the test above starts";
    const QByteArray root = qgetenv("UNINSTALL_TEST_ROOT");
    EXPECT_EQ(PathPolicy::acceptsRoot(ByteString(root.constData())),
              qgetenv("UNINSTALL_TEST_ACCEPTED") == "1")
        << root.constData();
    QFile ran(own + QStringLiteral("/ran"));
    EXPECT_TRUE(ran.open(QIODevice::WriteOnly));
}

namespace {

const char *const runtimeMark = "UNINSTALL_TEST_RUNTIME_MARK";

} // namespace

TEST(UninstallConfinement, RootsOwnRuntimeFolderInANamespace)
{
    // Root's lock folder by the system's fixed places, with /tmp, /run/user and root's home
    // made afresh in a mount namespace of its own.
    if (::geteuid() != 0)
        GTEST_SKIP() << "root's own folders are judged only for root";
    const passwd *root = ::getpwuid(0);
    ASSERT_TRUE(root && root->pw_dir && root->pw_dir[0] == '/');
    const QString mark =
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("runtime-ran-%1").arg(QCoreApplication::applicationPid()));
    QFile::remove(mark);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(runtimeMark), mark);
    const int status = uninstall_test::runInMountNamespace(
        "UninstallConfinement.RootsOwnRuntimeFolderInside", {},
        {"/tmp", "/run/user", QByteArray(root->pw_dir)}, environment);
    if (status == 77)
        GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_EQ(status, 0) << "the test inside the namespace failed: see its output above";
    EXPECT_TRUE(QFile::remove(mark)) << "it did not run";
}

// Run by the test above inside its namespace; skipped anywhere else.
TEST(UninstallConfinement, RootsOwnRuntimeFolderInside)
{
    const QString mark = qEnvironmentVariable(runtimeMark);
    if (mark.isEmpty())
        GTEST_SKIP() << "runs only inside the mount namespace that the test above makes";
    const QString home = QFile::decodeName(::getpwuid(0)->pw_dir);
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
    const QString cache = home + QStringLiteral("/.cache");
    const QByteArray own = "/tmp/hvun-0";
    struct Case
    {
        const char *what;
        std::function<void()> make;
        QString folder;
    };
    const std::vector<Case> cases = {
        {"the system's runtime folder", [] { ASSERT_EQ(::mkdir("/run/user/0", 0700), 0); },
         QStringLiteral("/run/user/0")},
        {"one that others may write to", [] { ASSERT_EQ(::chmod("/run/user/0", 0777), 0); },
         QStringLiteral("/tmp/hvun-0")},
        {"none: the temporary folder", [] { ASSERT_EQ(::rmdir("/run/user/0"), 0); },
         QStringLiteral("/tmp/hvun-0")},
        {"the temporary one made by somebody else",
         [&] { ASSERT_EQ(::chown(own.constData(), 4343, 4343), 0); }, cache},
        {"the temporary one in a folder others can change",
         [&] {
             ASSERT_EQ(::chown(own.constData(), 0, 0), 0);
             ASSERT_EQ(::chmod("/tmp", 0777), 0);
             ASSERT_EQ(::chown("/tmp", 4343, 4343), 0);
         },
         cache},
    };
    for (const Case &c : cases) {
        c.make();
        EXPECT_EQ(InstanceLock::rootRuntimeFolder().toStdString(), c.folder.toStdString())
            << c.what;
        // What the run uses, whatever the environment names.
        const EnvironmentGuard runtime("XDG_RUNTIME_DIR", QFile::encodeName(home));
        EXPECT_EQ(InstanceLock::defaultDirectory().toStdString(), c.folder.toStdString()) << c.what;
    }
    QFile ran(mark);
    EXPECT_TRUE(ran.open(QIODevice::WriteOnly));
}
