// Every role a path can play in a run against every kind of object that can be found there, as
// root and as a plain user, in a mount namespace of its own: what the run does (removes it,
// keeps and lists it, refuses the information, stops because it cannot read), that no cell
// waits, and that no library someone else can change is loaded.
#include "tests/uninstaller/UninstallFixture.h"

#include "platform/registry/Store.h"
#include "platform/runtime/Files.h"
#include "tests/support/ScriptedModalRunner.h"
#include "tests/support/ScriptedMsgBox.h"
#include "uninstaller/Dialogs.h"
#include "uninstaller/PathPolicy.h"
#include "uninstaller/Trust.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <memory>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace uninstaller;
using testing_support::ScriptedModalRunner;
using testing_support::ScriptedMsgBox;
using uninstall_test::FakeProduct;
namespace forms = platform::forms;
namespace reg = platform::registry;

namespace {

const char *const matrixFolder = "UNINSTALL_TEST_MATRIX";
const char *const matrixUser = "UNINSTALL_TEST_MATRIX_USER";
constexpr uid_t runningUser = 4242; // the plain user of the user column
constexpr uid_t someoneElse = 4343; // another user
const QString sharedKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs");

enum class Role { Root, File, Folder, Copy, Target, Shared, Program, Store };
enum class Kind {
    Regular,
    Link,
    Fifo,
    Socket,
    Device,
    Folder,
    MountPoint,
    SystemBind, // a read-only bind mount of /etc/ssh
    Theirs,     // a file another user owns
    OpenFolder, // in a folder another user owns and anybody may write to
    Package,    // where the package manager's lists name a file
    PastBound,
    Corrupt,
    Outside,    // outside the product's roots
    ManyCounts, // a store of 100 000 shared counts as the program writes it
};
enum class Outcome {
    Removed,  // gone, the run complete
    Kept,     // still there and listed in the Details
    Restored, // the backup copy is back in place and gone
    Refused,  // the information is refused whole: nothing removed, exit code 0
    Stopped,  // the run stops unread: nothing removed, exit code 2, the file named
};

struct Cell
{
    Role role;
    Kind kind;
    Outcome asRoot;
    Outcome asUser;
};

const char *roleName(Role role)
{
    const char *const names[] = {"root",           "listed file", "listed folder", "backup copy",
                                 "restore target", "shared file", "program file",  "store"};
    return names[int(role)];
}

const char *kindName(Kind kind)
{
    const char *const names[] = {"regular file",
                                 "link",
                                 "FIFO",
                                 "socket",
                                 "device",
                                 "folder",
                                 "mount point",
                                 "system bind",
                                 "another user's file",
                                 "open folder",
                                 "package's",
                                 "past the bound",
                                 "corrupt",
                                 "outside the roots",
                                 "100 000 counts"};
    return names[int(kind)];
}

using O = Outcome;
using K = Kind;
const std::vector<Cell> cells = {
    {Role::Root, K::Regular, O::Removed, O::Removed},
    {Role::Root, K::Link, O::Kept, O::Kept},
    {Role::Root, K::Fifo, O::Removed, O::Removed},
    {Role::Root, K::Socket, O::Removed, O::Removed},
    {Role::Root, K::Device, O::Removed, O::Removed},
    {Role::Root, K::Folder, O::Removed, O::Removed},
    {Role::Root, K::MountPoint, O::Refused, O::Refused},
    {Role::Root, K::SystemBind, O::Refused, O::Refused},
    {Role::Root, K::Theirs, O::Removed, O::Kept}, // only root may remove there
    {Role::Root, K::OpenFolder, O::Removed, O::Removed},
    {Role::Root, K::Package, O::Refused, O::Refused},

    {Role::File, K::Regular, O::Removed, O::Removed},
    {Role::File, K::Link, O::Removed, O::Removed}, // the link itself, never its target
    {Role::File, K::Fifo, O::Removed, O::Removed}, // removed by name, never opened
    {Role::File, K::Socket, O::Removed, O::Removed},
    {Role::File, K::Device, O::Removed, O::Removed},
    {Role::File, K::Folder, O::Kept, O::Kept},
    {Role::File, K::MountPoint, O::Kept, O::Kept},
    {Role::File, K::SystemBind, O::Kept, O::Kept},
    {Role::File, K::Theirs, O::Removed, O::Removed},
    {Role::File, K::OpenFolder, O::Removed, O::Removed},
    {Role::File, K::Package, O::Refused, O::Refused},

    {Role::Folder, K::Regular, O::Kept, O::Kept},
    {Role::Folder, K::Link, O::Kept, O::Kept},
    {Role::Folder, K::Fifo, O::Kept, O::Kept},
    {Role::Folder, K::Socket, O::Kept, O::Kept},
    {Role::Folder, K::Device, O::Kept, O::Kept},
    {Role::Folder, K::Folder, O::Removed, O::Removed},
    {Role::Folder, K::MountPoint, O::Kept, O::Kept},
    {Role::Folder, K::SystemBind, O::Kept, O::Kept},
    {Role::Folder, K::Theirs, O::Removed, O::Removed},
    {Role::Folder, K::OpenFolder, O::Removed, O::Removed},
    {Role::Folder, K::Package, O::Refused, O::Refused},

    {Role::Copy, K::Regular, O::Restored, O::Restored},
    {Role::Copy, K::Link, O::Kept, O::Kept},
    {Role::Copy, K::Fifo, O::Kept, O::Kept},
    {Role::Copy, K::Socket, O::Kept, O::Kept},
    {Role::Copy, K::Device, O::Kept, O::Kept},
    {Role::Copy, K::Folder, O::Kept, O::Kept},
    {Role::Copy, K::SystemBind, O::Kept, O::Kept},
    {Role::Copy, K::Theirs, O::Kept, O::Kept},
    {Role::Copy, K::OpenFolder, O::Kept, O::Kept},
    {Role::Copy, K::Package, O::Refused, O::Refused},

    {Role::Target, K::Regular, O::Restored, O::Restored},
    {Role::Target, K::Link, O::Kept, O::Kept},
    {Role::Target, K::Fifo, O::Kept, O::Kept},
    {Role::Target, K::Socket, O::Kept, O::Kept},
    {Role::Target, K::Device, O::Kept, O::Kept},
    {Role::Target, K::Folder, O::Kept, O::Kept},
    {Role::Target, K::SystemBind, O::Kept, O::Kept},
    {Role::Target, K::Theirs, O::Restored, O::Restored},
    {Role::Target, K::OpenFolder, O::Kept, O::Kept},
    {Role::Target, K::Outside, O::Kept, O::Kept},
    {Role::Target, K::Package, O::Refused, O::Refused},

    {Role::Shared, K::Regular, O::Removed, O::Removed}, // the one library that is loaded
    {Role::Shared, K::Link, O::Kept, O::Kept},
    {Role::Shared, K::Fifo, O::Kept, O::Kept},
    {Role::Shared, K::Socket, O::Kept, O::Kept},
    {Role::Shared, K::Device, O::Kept, O::Kept},
    {Role::Shared, K::Folder, O::Kept, O::Kept},
    {Role::Shared, K::Theirs, O::Removed, O::Removed},     // not loaded
    {Role::Shared, K::OpenFolder, O::Removed, O::Removed}, // not loaded
    {Role::Shared, K::Package, O::Kept, O::Kept},

    {Role::Program, K::Regular, O::Removed, O::Removed},
    {Role::Program, K::Link, O::Removed, O::Removed}, // the link goes, the file it names stays
    {Role::Program, K::Fifo, O::Stopped, O::Stopped},
    {Role::Program, K::Socket, O::Stopped, O::Stopped},
    {Role::Program, K::Device, O::Stopped, O::Stopped},
    {Role::Program, K::Folder, O::Stopped, O::Stopped},
    {Role::Program, K::PastBound, O::Stopped, O::Stopped},
    {Role::Program, K::Corrupt, O::Refused, O::Refused},

    {Role::Store, K::Regular, O::Removed, O::Removed},
    {Role::Store, K::Link, O::Stopped, O::Stopped},
    {Role::Store, K::Fifo, O::Stopped, O::Stopped},
    {Role::Store, K::Socket, O::Stopped, O::Stopped},
    {Role::Store, K::Device, O::Stopped, O::Stopped},
    {Role::Store, K::Folder, O::Stopped, O::Stopped},
    {Role::Store, K::Theirs, O::Stopped, O::Stopped},
    {Role::Store, K::OpenFolder, O::Stopped, O::Stopped},
    {Role::Store, K::PastBound, O::Stopped, O::Stopped},
    {Role::Store, K::Corrupt, O::Stopped, O::Stopped},
    {Role::Store, K::ManyCounts, O::Removed, O::Removed}, // read whole, within the bound
};

// One cell made ready: the product, the path whose fate is checked and the one that the
// Details name when it stays.
struct Prepared
{
    const Cell *cell = nullptr;
    std::unique_ptr<FakeProduct> product;
    QString object;  // relative to the product
    QString listed;  // what the Details list when it is kept
    QString content; // what a restored file holds
    QByteArray programPath;
    QString skipped; // why this cell cannot be made here
};

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Makes `kind` at `path`; false (and `why`) when this system does not let the test make it.
bool make(const QString &path, Kind kind, QString &why, const QString &linkTarget)
{
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray at = encoded(path);
    switch (kind) {
    case K::Link:
        return ::symlink(encoded(linkTarget).constData(), at.constData()) == 0;
    case K::Fifo:
        return ::mkfifo(at.constData(), 0644) == 0;
    case K::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (fd < 0 || at.size() >= qsizetype(sizeof address.sun_path)) {
            why = QStringLiteral("the socket's path is too long");
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        std::memcpy(address.sun_path, at.constData(), size_t(at.size()));
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    case K::Device:
        if (::mknod(at.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
            why = QStringLiteral("no device node can be made here");
            return false;
        }
        return true;
    case K::Folder:
        return QDir().mkpath(path);
    case K::MountPoint:
        if (QDir().mkpath(path) && ::mount("tmpfs", at.constData(), "tmpfs", 0, "size=1m") == 0)
            return true;
        why = QStringLiteral("no file system can be mounted here");
        return false;
    case K::SystemBind:
        // Read-only, so that nothing here can ever change the system's folder.
        if (!QDir().mkpath(path)
            || ::mount("/etc/ssh", at.constData(), nullptr, MS_BIND, nullptr) != 0) {
            why = QStringLiteral("no bind mount can be made here");
            return false;
        }
        if (::mount(nullptr, at.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr)
            != 0) {
            ::umount2(at.constData(), MNT_DETACH);
            why = QStringLiteral("no read-only bind mount can be made here");
            return false;
        }
        return true;
    default: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }
    }
}

bool giveAway(const QString &path)
{
    return ::lchown(encoded(path).constData(), someoneElse, someoneElse) == 0;
}

// A file, or for an open folder the folder that holds it, given to someone else.
bool makeOthers(const QString &path, Kind kind, QString &why)
{
    if (kind == K::Theirs && !giveAway(path)) {
        why = QStringLiteral("no file can be given to another user here");
        return false;
    }
    if (kind == K::OpenFolder) {
        const QString folder = QFileInfo(path).path();
        if (!giveAway(folder) || ::chmod(encoded(folder).constData(), 0777) != 0) {
            why = QStringLiteral("no folder can be given to another user here");
            return false;
        }
    }
    return true;
}

// The kind of object made for `kind`: another user's file, a file in an open folder and an
// object outside the roots are regular files (the first two given away afterwards); outside the
// roots, one that a restore would replace if it were looked at before it is judged.
Kind basicKind(Kind kind)
{
    switch (kind) {
    case K::Theirs:
    case K::OpenFolder:
    case K::Package:
    case K::Outside:
        return K::Regular;
    default:
        return kind;
    }
}

// The place of a cell's object inside the product, by role; an open folder's object lies in a
// folder of its own, and so does a package's.
QString placeOf(Role role, Kind kind)
{
    const QString folder = kind == K::OpenFolder ? QStringLiteral("opt/fake/open/")
                           : kind == K::Package  ? QStringLiteral("opt/fake/pkg/")
                                                 : QStringLiteral("opt/fake/");
    switch (role) {
    case Role::Root:
        return QStringLiteral("opt/object");
    case Role::File:
        return folder + QStringLiteral("object");
    case Role::Folder:
        return folder + QStringLiteral("objectdir");
    case Role::Copy:
        return folder + QStringLiteral("backup/object.so");
    case Role::Target:
        return kind == K::Outside ? QStringLiteral("outside/object.so")
                                  : folder + QStringLiteral("lib/object.so");
    case Role::Shared:
        return kind == K::Package ? QStringLiteral("pkgshared/libobject.so")
                                  : folder + QStringLiteral("lib/libobject.so");
    default:
        return QString();
    }
}

// Makes a folder another user owns, that anybody may write to unless `closed`.
bool makeTheirFolder(const QString &path, bool closed, QString &why)
{
    QDir().mkpath(path);
    if (giveAway(path) && ::chmod(encoded(path).constData(), closed ? 0755 : 0777) == 0)
        return true;
    why = QStringLiteral("no folder can be given to another user here");
    return false;
}

Prepared prepare(const Cell &cell, QList<QByteArray> &packageLists)
{
    Prepared made;
    made.cell = &cell;
    made.product = std::make_unique<FakeProduct>();
    FakeProduct &product = *made.product;
    UninstallContent content = product.standardContent();
    content.backups.clear();
    content.shared.clear();
    product.makeFile(QStringLiteral("elsewhere/target"), "someone's");
    product.makeFile(QStringLiteral("elsewhere/folder/file"), "someone's");
    const QString target = product.path(QStringLiteral("elsewhere/target"));
    const QString targetFolder = product.path(QStringLiteral("elsewhere/folder"));
    const Kind kind = cell.kind;
    const Kind basic = basicKind(kind);
    QString &why = made.skipped;
    const QString place = placeOf(cell.role, kind);
    const auto at = [&product](const QString &relative) { return product.path(relative); };
    // The object at `path` as the cell's kind, with `regular` as a regular file's content.
    const auto makeObject = [&](const QString &path, const QByteArray &regular = "x") {
        if (basic == K::Regular) {
            product.makeFile(path, regular);
            return makeOthers(at(path), kind, why);
        }
        return make(at(path), basic, why,
                    basic == K::Link && cell.role == Role::Folder ? targetFolder : target);
    };
    made.object = place;
    made.listed = place;

    switch (cell.role) {
    case Role::Root: {
        QString file = place + QStringLiteral("/file");
        bool ok = true;
        switch (kind) {
        case K::Regular:
        case K::Fifo:
        case K::Socket:
        case K::Device:
            ok = makeObject(place); // a single file as its own root
            file = place;
            break;
        case K::Link:
            ok = make(at(place), K::Link, why, targetFolder);
            break;
        case K::SystemBind:
            ok = make(at(place), K::SystemBind, why, target);
            file = place + QStringLiteral("/ssh_config");
            break;
        case K::MountPoint:
            ok = make(at(place), K::MountPoint, why, target);
            product.makeFile(file);
            break;
        case K::Theirs:
        case K::OpenFolder:
            ok = makeTheirFolder(at(place), kind == K::Theirs, why);
            product.makeFile(file);
            if (kind == K::Theirs)
                giveAway(at(file));
            break;
        default:
            product.makeFile(file);
            break;
        }
        if (!ok)
            break;
        if (kind == K::Package)
            packageLists.append(encoded(at(file)));
        made.object = file;
        made.listed = file;
        content.roots.push_back(product.bytes(place));
        content.files.push_back(product.bytes(file));
        break;
    }
    case Role::File:
    case Role::Folder: {
        const bool folderRole = cell.role == Role::Folder;
        QString path = place;
        bool ok = true;
        if (basic == K::SystemBind) {
            ok = make(at(place), K::SystemBind, why, target);
            if (!folderRole)
                path = place + QStringLiteral("/ssh_config");
        } else if (basic == K::MountPoint && !folderRole) {
            product.makeFile(place); // a file with another file bound over it
            ok = ::mount(encoded(target).constData(), encoded(at(place)).constData(), nullptr,
                         MS_BIND, nullptr)
                 == 0;
        } else if (folderRole && (kind == K::Folder || kind == K::Package)) {
            ok = QDir().mkpath(at(place));
        } else if (folderRole && kind == K::Theirs) {
            ok = makeTheirFolder(at(place), true, why);
        } else if (folderRole && kind == K::OpenFolder) {
            ok = QDir().mkpath(at(place))
                 && makeTheirFolder(at(QFileInfo(place).path()), false, why);
        } else {
            ok = makeObject(place);
        }
        if (!ok) {
            if (why.isEmpty())
                why = QStringLiteral("the object cannot be made here");
            break;
        }
        if (kind == K::Package)
            packageLists.append(encoded(at(path)));
        made.object = path;
        made.listed = path;
        (folderRole ? content.directories : content.files).push_back(product.bytes(path));
        break;
    }
    case Role::Copy:
    case Role::Target: {
        const bool copyRole = cell.role == Role::Copy;
        QString copy = copyRole ? place : QStringLiteral("opt/fake/backup/object.so");
        QString installed = copyRole ? QStringLiteral("opt/fake/lib/restored.so") : place;
        QString &object = copyRole ? copy : installed;
        bool ok = true;
        if (basic == K::SystemBind) {
            const QString bound = QFileInfo(object).path();
            QDir(at(bound)).removeRecursively();
            ok = make(at(bound), K::SystemBind, why, target);
            object = bound + QStringLiteral("/ssh_config");
        } else {
            ok = makeObject(object, copyRole ? "original" : "replaced");
        }
        if (!ok)
            break;
        if (!copyRole)
            product.makeFile(copy, "original");
        if (kind == K::Package)
            packageLists.append(encoded(at(object)));
        const std::uint64_t written =
            FileSystem().lastWriteTime(encoded(at(installed))).value_or(0);
        content.backups = {{product.bytes(copy), product.bytes(installed), 0, 0,
                            std::uint32_t(written >> 32), std::uint32_t(written)}};
        made.object = object;
        made.listed = copy;
        made.content = at(installed);
        break;
    }
    case Role::Shared: {
        if (basic == K::Regular) {
            QDir().mkpath(QFileInfo(at(place)).path());
            if (!QFile::copy(QStringLiteral(UNINSTALL_TEST_SERVER), at(place))
                || !makeOthers(at(place), kind, why)) {
                why = QStringLiteral("the test library cannot be put in place");
                break;
            }
        } else if (!makeObject(place)) {
            break;
        }
        if (kind == K::Package)
            packageLists.append(encoded(at(place)));
        product.setSharedCount(place, QStringLiteral("1"));
        content.shared = {product.bytes(place)};
        break;
    }
    case Role::Program: {
        made.object = product.programCopy().mid(product.path(QString()).size() + 1);
        made.listed = made.object;
        product.install(content);
        const QString program = product.programCopy();
        if (kind == K::Corrupt) {
            QFile file(program);
            file.open(QIODevice::ReadWrite);
            file.resize(file.size() - 9);
        } else if (kind == K::PastBound) {
            QFile::remove(program);
            QFile file(program);
            file.open(QIODevice::WriteOnly);
            file.resize(platform::files::kinds::program.maxBytes + 1); // sparse
        } else if (kind == K::Link) {
            made.object = QStringLiteral("program-link");
            make(at(made.object), K::Link, why, program);
            made.programPath = encoded(at(made.object));
        } else if (kind != K::Regular) {
            QFile::remove(program);
            make(program, basic, why, target);
        }
        return made;
    }
    case Role::Store: {
        product.setSharedCount(uninstall_test::sharedLib, QStringLiteral("1"));
        content.shared = {product.bytes(uninstall_test::sharedLib)};
        made.object = QStringLiteral("opt/fake/readme");
        const QString store = product.store().filePath(reg::Root::LocalMachine);
        made.listed = store.mid(product.path(QString()).size() + 1);
        if (kind == K::ManyCounts) {
            QList<std::pair<QString, std::optional<QString>>> counts;
            for (int i = 0; i < 100000; ++i)
                counts.append(
                    {at(QStringLiteral("opt/fake/lib/lib%1.so").arg(i)), QStringLiteral("2")});
            // As the program writes them: within what the store may hold.
            if (!product.store().changeValues(reg::Root::LocalMachine, sharedKey, counts))
                ADD_FAILURE() << "the store of 100 000 counts cannot be written";
        } else if (kind == K::PastBound) {
            QFile file(store);
            file.open(QIODevice::ReadWrite);
            file.resize(platform::files::kinds::settingsStore.maxBytes + 1);
        } else if (kind == K::Corrupt) {
            QFile file(store);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write("{ not a store");
        } else if (kind == K::Link) {
            QFile::rename(store, at(QStringLiteral("elsewhere/store.reg")));
            make(store, K::Link, why, at(QStringLiteral("elsewhere/store.reg")));
        } else if (kind == K::OpenFolder) {
            makeTheirFolder(QFileInfo(store).path(), false, why);
        } else if (kind == K::Theirs) {
            if (!giveAway(store))
                why = QStringLiteral("no file can be given to another user here");
        } else if (kind != K::Regular) {
            QFile::remove(store);
            make(store, basic, why, target);
        }
        break;
    }
    }
    product.install(content);
    return made;
}

// Gives the product's files made by root to the plain user, as if the user had installed it;
// another user's stay theirs. Never crosses into another mount.
uid_t treeOwner = 0;
int giveToUser(const char *path, const struct stat *info, int, FTW *)
{
    if (info->st_uid == 0)
        ::lchown(path, treeOwner, treeOwner);
    return 0;
}

struct Seen
{
    int exitCode = -1;
    QString result;
    QString details;
    QString boxes;
    qint64 milliseconds = 0;
};

Seen run(Prepared &made)
{
    FakeProduct &product = *made.product;
    ScriptedMsgBox boxes(forms::Yes); // continue, restore, and any other question: Yes
    ScriptedModalRunner dialogs;
    if (made.cell->role == Role::Shared)
        dialogs.then([](QDialog &) { return int(SharedFileDialog::Yes); });
    qputenv("UNINSTALL_TEST_LOADED", encoded(product.path(QStringLiteral("loaded"))));
    QElapsedTimer timer;
    timer.start();
    const uninstall_test::Outcome outcome =
        uninstall_test::runAndClose(product, {}, dialogs, made.programPath);
    Seen seen;
    seen.milliseconds = timer.elapsed();
    qunsetenv("UNINSTALL_TEST_LOADED");
    seen.exitCode = outcome.exitCode;
    seen.result = outcome.result;
    seen.details = outcome.details;
    seen.boxes = boxes.texts().join(u'|');
    return seen;
}

// The cell that runs now, named when it hangs.
char runningCell[256] = {};

// A cell that waits for ever ends the whole matrix at once, naming the cell.
void hung(int)
{
    const char text[] = "the run hung in the cell ";
    [[maybe_unused]] ssize_t written = ::write(2, text, sizeof text - 1);
    written = ::write(2, runningCell, std::strlen(runningCell));
    written = ::write(2, "\n", 1);
    ::_exit(3);
}

bool there(const QString &path)
{
    struct stat info;
    return ::lstat(encoded(path).constData(), &info) == 0;
}

} // namespace

TEST(UninstallMatrix, EveryRoleAgainstEveryKindOfObjectAsRootAndAsAUser)
{
    for (const bool asUser : {false, true}) {
        if (asUser && ::geteuid() != 0) {
            std::printf("the user column needs root to make the user\n");
            continue;
        }
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(matrixFolder), folder.path());
        environment.insert(QStringLiteral("TMPDIR"), folder.path());
        environment.insert(QString::fromLatin1(matrixUser),
                           asUser ? QStringLiteral("1") : QStringLiteral("0"));
        const int status = uninstall_test::runInMountNamespace("UninstallMatrix.InsideTheNamespace",
                                                               {}, {}, environment);
        if (status == 77)
            GTEST_SKIP() << "no mount namespace can be made here (needs root, or user namespaces)";
        EXPECT_EQ(status, 0) << (asUser ? "as a user" : "as root")
                             << ": the matrix inside the namespace failed: see its output above";
        if (!QFileInfo::exists(folder.filePath(QStringLiteral("ran"))))
            GTEST_SKIP() << "the matrix cannot be run in this namespace (see its output above)";
    }
}

// Run by the test above inside its namespace; skipped anywhere else.
TEST(UninstallMatrix, InsideTheNamespace)
{
    const QString top = qEnvironmentVariable(matrixFolder);
    if (top.isEmpty())
        GTEST_SKIP() << "runs only inside the mount namespace that the test above makes";
    const bool asUser = qEnvironmentVariable(matrixUser) == QStringLiteral("1");
    // In a user namespace of a user who is not root, root's folders belong to nobody known
    // here, so nothing in them could be trusted: the matrix needs root's own namespace.
    if (!foldersAreFixed(encoded(top)))
        GTEST_SKIP() << "the folders on the way to " << top.toStdString()
                     << " belong to a user outside this namespace";

    std::vector<Prepared> prepared;
    QList<QByteArray> packageLists;
    for (const Cell &cell : cells)
        prepared.push_back(prepare(cell, packageLists));
    // The package manager's lists, as this system would have them: made before the first root
    // is judged.
    const QString lists = top + QStringLiteral("/dpkg-info");
    QDir().mkpath(lists);
    QFile list(lists + QStringLiteral("/fake-package.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("/.\n" + packageLists.join('\n') + '\n');
    list.close();
    ASSERT_EQ(::mount(encoded(lists).constData(), "/var/lib/dpkg/info", nullptr, MS_BIND, nullptr),
              0);

    if (asUser) {
        treeOwner = runningUser;
        ::lchown(encoded(top).constData(), runningUser, runningUser);
        ::nftw(encoded(top).constData(), giveToUser, 64, FTW_PHYS | FTW_MOUNT);
        ASSERT_EQ(::setgroups(0, nullptr), 0);
        ASSERT_EQ(::setresgid(runningUser, runningUser, runningUser), 0);
        ASSERT_EQ(::setresuid(runningUser, runningUser, runningUser), 0);
    }
    const char *column = asUser ? "as a user" : "as root";

    for (Prepared &made : prepared) {
        const Cell &cell = *made.cell;
        const std::string name =
            std::string(roleName(cell.role)) + " / " + kindName(cell.kind) + " / " + column;
        if (!made.skipped.isEmpty()) {
            std::printf("%s: not made here (%s)\n", name.c_str(), qPrintable(made.skipped));
            continue;
        }
        FakeProduct &product = *made.product;
        const Outcome expected = asUser ? cell.asUser : cell.asRoot;
        std::snprintf(runningCell, sizeof runningCell, "%s", name.c_str());
        std::signal(SIGALRM, hung);
        ::alarm(cell.kind == K::ManyCounts ? 60 : 10);
        const Seen seen = run(made);
        ::alarm(0);
        const QString object = product.path(made.object);
        const QString listed = product.path(made.listed);
        if (cell.kind != K::ManyCounts) {
            EXPECT_LT(seen.milliseconds, 1000) << name;
        }
        // No library is loaded but the product's own one that nobody else can change.
        EXPECT_EQ(QFileInfo::exists(product.path(QStringLiteral("loaded"))),
                  cell.role == Role::Shared && cell.kind == K::Regular)
            << name;
        const bool readmeGone = !product.exists(QStringLiteral("opt/fake/readme"));
        switch (expected) {
        case Outcome::Removed:
            EXPECT_EQ(seen.exitCode, 1) << name;
            EXPECT_FALSE(there(object)) << name << seen.details.toStdString();
            // Every other program's count was read and is kept, beside the product's own.
            if (cell.kind == K::ManyCounts) {
                EXPECT_EQ(product.store().valueNames(reg::Root::LocalMachine, sharedKey).size(),
                          100001)
                    << name;
            }
            // A library that was not loaded is named as not unregistered.
            if (cell.role == Role::Shared && cell.kind != K::Regular) {
                EXPECT_TRUE(seen.details.contains(QStringLiteral("Not loaded or run, as someone "
                                                                 "else could change them")
                                                  + QStringLiteral(" (a shared file is not "
                                                                   "unregistered):\n")
                                                  + listed + QLatin1Char('\n')))
                    << name << " " << seen.details.toStdString();
            }
            break;
        case Outcome::Kept:
            EXPECT_EQ(seen.exitCode, 1) << name;
            EXPECT_TRUE(there(object)) << name;
            EXPECT_TRUE(seen.details.contains(listed + QLatin1Char('\n')))
                << name << " " << seen.details.toStdString();
            break;
        case Outcome::Restored: {
            EXPECT_EQ(seen.exitCode, 1) << name;
            QFile restored(made.content);
            EXPECT_TRUE(restored.open(QIODevice::ReadOnly)) << name;
            EXPECT_EQ(restored.readAll(), "original") << name;
            EXPECT_FALSE(seen.details.contains(QStringLiteral("backup/"))) << name;
            break;
        }
        case Outcome::Refused:
            EXPECT_EQ(seen.exitCode, 0) << name;
            EXPECT_FALSE(readmeGone) << name;
            EXPECT_TRUE(there(object)) << name;
            EXPECT_TRUE(seen.boxes.startsWith(
                QStringLiteral("Uninstallation information corrupt. Aborting.")))
                << name << " " << seen.boxes.toStdString();
            break;
        case Outcome::Stopped:
            EXPECT_EQ(seen.exitCode, 2) << name;
            EXPECT_FALSE(readmeGone) << name;
            EXPECT_TRUE(seen.boxes.contains(listed)) << name << " " << seen.boxes.toStdString();
            EXPECT_FALSE(seen.result.startsWith(QStringLiteral("Uninstallation complete.")))
                << name;
            if (cell.role == Role::Store) {
                EXPECT_TRUE(seen.details.contains(listed)) << name << seen.details.toStdString();
            }
            break;
        }
    }
    QFile ran(top + QStringLiteral("/ran"));
    EXPECT_TRUE(ran.open(QIODevice::WriteOnly));
}
