#include "uninstaller/PathPolicy.h"

#include "platform/runtime/Files.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace uninstaller {

namespace {

// Where an install root may lie. A root lies in the deepest area that holds it: in a system
// area it is refused at every depth; in a products area (or a home) it may be any folder or
// file below the area, never the area itself, and the name directly below the area must not
// be one the system itself uses there (a dot-folder in a home: keys, autostart, services).
enum class Kind { System, Products, Home };

// Names the system itself uses directly under a lib, libexec, share or include folder, in any
// prefix (/usr, /usr/local, ~/.local); also refused are the multiarch folders ("*-linux-*")
// and the language runtimes ("python*", "perl*").
const char *const systemNames =
    "Trash X11 alternatives apparmor applications apt autostart binfmt.d ca-certificates cron "
    "bash-completion dbus-1 dbus-1.0 debug doc dpkg dracut environment.d firmware flatpak fonts "
    "gcc git-core gnupg grub icons info initramfs-tools jvm kernel keyrings locale man menu "
    "mime modprobe.d modules modules-load.d node_modules openssh os-release pam pam.d pixmaps "
    "pkgconfig policykit-1 polkit-1 rpm security ssl sudo sysctl.d systemd sysusers.d "
    "thumbnails tmpfiles.d udev wayland-sessions xdg xsessions zoneinfo";

struct AreaRule
{
    const char *patterns; // blank separated; "*" is any one name, "~" each home
    Kind kind;
    bool systemNamesBelow = false;
    // Whether a root directly below the area may be a single file: where a local install puts
    // its programs and libraries. Elsewhere a root that exists must be a folder, unless it lies
    // inside a product's own folder (two names or more below the area).
    bool filesDirectly = false;
};

const AreaRule areaRules[] = {
    // The program and library folders of the system (and of each layout's word size) are
    // the package manager's at every depth.
    {"/ /bin /boot /dev /etc /home /lib /lib32 /lib64 /libx32 /lost+found /media /proc /run "
     "/sbin /snap /sys /usr /var /usr/bin /usr/sbin /usr/lib32 /usr/lib64 /usr/libx32 "
     "/usr/local/lib32 /usr/local/lib64 /usr/local/libx32",
     Kind::System},
    // Any other top-level folder (/opt, /srv, /mnt, /tmp, a disk's own folder) holds products.
    {"/* /media/* /etc/opt /var/opt /var/tmp /usr/local /usr/local/etc /usr/local/man "
     "/usr/local/src /usr/games /usr/src ~/opt",
     Kind::Products},
    {"/usr/local/bin /usr/local/games /usr/local/sbin ~/.local/bin", Kind::Products, false, true},
    {"/usr/local/lib ~/.local/lib", Kind::Products, true, true},
    {"/usr/local/include /usr/local/libexec /usr/local/share /usr/include /usr/lib /usr/libexec "
     "/usr/share ~/.local/share",
     Kind::Products, true},
    {"/root /home/* ~", Kind::Home},
};

struct Area
{
    QList<QByteArray> names; // "*" matches any one name
    Kind kind;
    bool systemNamesBelow;
    bool filesDirectly;
    bool literal; // without "*"
};

// The folders of the user's own files, by the names they have in every user's home unless the
// user named them otherwise.
const char *const userFolderNames = "Desktop Documents Downloads Music Pictures Public Templates "
                                    "Videos";

const QStandardPaths::StandardLocation userLocations[] = {
    QStandardPaths::HomeLocation,         QStandardPaths::DesktopLocation,
    QStandardPaths::DocumentsLocation,    QStandardPaths::DownloadLocation,
    QStandardPaths::MusicLocation,        QStandardPaths::MoviesLocation,
    QStandardPaths::PicturesLocation,     QStandardPaths::TempLocation,
    QStandardPaths::GenericDataLocation,  QStandardPaths::GenericConfigLocation,
    QStandardPaths::GenericCacheLocation, QStandardPaths::ApplicationsLocation,
    QStandardPaths::FontsLocation,
};

QList<QByteArray> namesOf(const QByteArray &path)
{
    QList<QByteArray> names = path.split('/');
    names.removeAll(QByteArray());
    return names;
}

QByteArray pathOf(const QList<QByteArray> &names)
{
    return names.isEmpty() ? QByteArray("/") : '/' + names.join('/');
}

// `path` with its links followed as far as it exists; the rest as written. Empty when the
// links go round.
QByteArray resolvedForm(const QByteArray &path)
{
    QList<QByteArray> todo = namesOf(path);
    QList<QByteArray> done;
    int links = 0;
    bool exists = true;
    while (!todo.isEmpty()) {
        const QByteArray name = todo.takeFirst();
        if (name == ".")
            continue;
        if (name == "..") {
            if (!done.isEmpty())
                done.removeLast();
            continue;
        }
        done.append(name);
        struct stat info;
        if (!exists || ::lstat(pathOf(done).constData(), &info) != 0) {
            exists = false;
            continue;
        }
        if (!S_ISLNK(info.st_mode))
            continue;
        if (++links > 40)
            return QByteArray();
        QByteArray target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(pathOf(done).constData(), target.data(), PATH_MAX);
        if (size <= 0 || size >= PATH_MAX)
            return QByteArray();
        target.truncate(size);
        done.removeLast();
        if (target.startsWith('/'))
            done.clear();
        todo = namesOf(target) + todo;
    }
    return pathOf(done);
}

// A path as written (normalized) and with its links resolved.
QList<QByteArray> formsOf(const QByteArray &path)
{
    QList<QByteArray> forms;
    if (path.isEmpty())
        return forms;
    forms.append(path);
    const QByteArray resolved = resolvedForm(path);
    if (resolved.isEmpty())
        forms.clear(); // a loop of links: nothing can be said of it
    else if (resolved != path)
        forms.append(resolved);
    return forms;
}

// The running user's home by the user database; empty when it has none.
QByteArray databaseHome()
{
    const passwd *user = ::getpwuid(::geteuid());
    return user && user->pw_dir ? QByteArray(user->pw_dir) : QByteArray();
}

// The running user's home by the environment and by the user database.
QList<QByteArray> homes()
{
    QList<QByteArray> all;
    all.append(QFile::encodeName(QDir::cleanPath(QDir::homePath())));
    if (const QByteArray home = databaseHome(); !home.isEmpty())
        all.append(home);
    return all;
}

// The home of every user in the user database, wherever it lies (a bounded number of users).
QList<QByteArray> everyUsersHome()
{
    QList<QByteArray> all;
    ::setpwent();
    for (int count = 0; count < 100000; ++count) {
        const passwd *user = ::getpwent();
        if (!user)
            break;
        if (user->pw_dir && *user->pw_dir)
            all.append(QByteArray(user->pw_dir));
    }
    ::endpwent();
    return all;
}

// A folder of the system by its identity, so that the same folder reached by another path (a
// bind mount) is known as well.
struct FolderIdentity
{
    dev_t device;
    ino_t inode;
    QByteArray path;
    bool wholeArea; // refused at every depth: nothing below another path to it is a root
};

struct Policy
{
    QList<Area> areas;
    QList<QByteArray> folders; // never a root, and never held by one
    QList<QByteArray> homes;   // every user's: never held by a root, nor a dot-folder in one
    QList<FolderIdentity> identities;
};

void addFolder(QList<QByteArray> &folders, const QByteArray &path)
{
    for (const QByteArray &form : formsOf(PathPolicy::normalized(ByteString(path.constData()))))
        if (!folders.contains(form))
            folders.append(form);
}

void addFolder(QList<QByteArray> &folders, const QString &path)
{
    if (!path.isEmpty())
        addFolder(folders, QFile::encodeName(QDir::cleanPath(path)));
}

// Adds the area at `pattern` and, for a products area or a home, the place its links lead
// to (/opt -> var/opt, /home -> var/home); a system area is taken as written, as its target
// may be a products area (/lib -> usr/lib).
void addArea(Policy &policy, const QByteArray &pattern, const AreaRule &rule)
{
    const Kind kind = rule.kind;
    const QList<QByteArray> names = namesOf(pattern);
    const qsizetype star = names.indexOf("*");
    const QList<QByteArray> fixed = star < 0 ? names : names.first(star);
    QList<QList<QByteArray>> spellings = {names};
    if (kind != Kind::System) {
        const QByteArray resolved = resolvedForm(pathOf(fixed));
        if (!resolved.isEmpty() && resolved != pathOf(fixed))
            spellings.append(namesOf(resolved) + names.mid(fixed.size()));
    }
    for (const QList<QByteArray> &spelling : spellings) {
        policy.areas.append(
            Area{spelling, kind, rule.systemNamesBelow, rule.filesDirectly, star < 0});
        if (star < 0 && !policy.folders.contains(pathOf(spelling)))
            policy.folders.append(pathOf(spelling));
    }
}

// The identity of each real folder (not a link) among the refused folders and areas.
void addIdentities(Policy &policy)
{
    const auto add = [&policy](const QByteArray &path, bool wholeArea) {
        struct stat info;
        if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            policy.identities.append({info.st_dev, info.st_ino, path, wholeArea});
    };
    for (const Area &area : std::as_const(policy.areas))
        if (area.literal)
            add(pathOf(area.names), area.kind == Kind::System);
    for (const QByteArray &folder : std::as_const(policy.folders) + policy.homes)
        add(folder, false);
}

// Whether `names` starts with the area's names.
bool lies(const QList<QByteArray> &names, const Area &area)
{
    if (names.size() < area.names.size())
        return false;
    for (qsizetype i = 0; i < area.names.size(); ++i)
        if (area.names[i] != "*" && area.names[i] != names[i])
            return false;
    return true;
}

bool isSystemName(const QByteArray &name)
{
    static const QList<QByteArray> names = QByteArray(systemNames).split(' ');
    return names.contains(name) || name.contains("-linux-") || name.startsWith("python")
           || name.startsWith("perl");
}

// The deepest of `areas` that holds `names`: at one depth a written name before "*", and a
// system area first. Null when none does.
const Area *deepestArea(const QList<Area> &areas, const QList<QByteArray> &names)
{
    const auto rank = [](const Area &a) {
        return std::tuple(a.names.size(), a.literal, a.kind == Kind::System);
    };
    const Area *deepest = nullptr;
    for (const Area &area : areas)
        if (lies(names, area) && (!deepest || rank(area) > rank(*deepest)))
            deepest = &area;
    return deepest;
}

// Whether a folder that only the environment names ($HOME, $TMPDIR) may add areas: where the
// fixed areas let products lie already. Root with a user's environment kept (su, sudo -E)
// would otherwise take a folder of the system for a home or the temporary folder, and accept
// roots in it.
bool mayAddArea(const Policy &policy, const QByteArray &form)
{
    const QList<QByteArray> names = namesOf(form);
    const Area *deepest = deepestArea(policy.areas, names);
    if (!deepest || deepest->kind == Kind::System)
        return false;
    return names.size() == deepest->names.size() || !deepest->systemNamesBelow
           || !isSystemName(names[deepest->names.size()]);
}

// Made once per run (the environment does not change while it runs).
const Policy &policy()
{
    static const Policy made = [] {
        Policy made;
        for (const AreaRule &rule : areaRules)
            for (const QByteArray &pattern : QByteArray(rule.patterns).split(' '))
                if (!pattern.startsWith('~'))
                    addArea(made, pattern, rule);
        // The home that the user database gives is taken as it is; the one that $HOME names,
        // and the temporary folder, only where mayAddArea lets them (judged by the fixed areas).
        QList<QByteArray> homeForms;
        QList<QByteArray> temporaryForms;
        for (const QByteArray &home : homes())
            for (const QByteArray &form : formsOf(PathPolicy::normalized(ByteString(home))))
                if (form != "/" && !homeForms.contains(form)
                    && (home == databaseHome() || mayAddArea(made, form)))
                    homeForms.append(form);
        const QByteArray temporary = QFile::encodeName(QDir::cleanPath(QDir::tempPath()));
        for (const QByteArray &form :
             formsOf(PathPolicy::normalized(ByteString(temporary.constData()))))
            if (mayAddArea(made, form))
                temporaryForms.append(form);
        for (const AreaRule &rule : areaRules)
            for (const QByteArray &pattern : QByteArray(rule.patterns).split(' '))
                if (pattern.startsWith('~'))
                    for (const QByteArray &home : std::as_const(homeForms))
                        addArea(made, home + pattern.mid(1), rule);
        for (const QByteArray &form : std::as_const(temporaryForms))
            addArea(made, form, AreaRule{"", Kind::Products});
        const QByteArray runtime =
            PathPolicy::normalized(ByteString(qgetenv("XDG_RUNTIME_DIR").constData()));
        if (!runtime.isEmpty())
            addArea(made, runtime, AreaRule{"", Kind::System});
        for (QStandardPaths::StandardLocation location : userLocations)
            for (const QString &path : QStandardPaths::standardLocations(location))
                addFolder(made.folders, path);
        for (const QByteArray &home : homes() + everyUsersHome())
            for (const QByteArray &form : formsOf(PathPolicy::normalized(ByteString(home))))
                if (form != "/" && !made.homes.contains(form))
                    made.homes.append(form);
        // Every user's folders of their own files, as this user's are: by the usual names, and
        // by the names this user's have in this user's home.
        QList<QByteArray> ownFolders = QByteArray(userFolderNames).split(' ');
        for (const QByteArray &home : homes())
            for (QStandardPaths::StandardLocation location : userLocations)
                for (const QString &path : QStandardPaths::standardLocations(location)) {
                    const QByteArray folder = QFile::encodeName(QDir::cleanPath(path));
                    if (folder.startsWith(home + '/')
                        && !ownFolders.contains(folder.mid(home.size() + 1)))
                        ownFolders.append(folder.mid(home.size() + 1));
                }
        QSet<QByteArray> listed(made.folders.begin(), made.folders.end());
        for (const QByteArray &home : std::as_const(made.homes))
            for (const QByteArray &name : std::as_const(ownFolders))
                if (const QByteArray folder = home + '/' + name; !listed.contains(folder)) {
                    listed.insert(folder);
                    made.folders.append(folder);
                }
        addIdentities(made);
        return made;
    }();
    return made;
}

bool isInside(const QByteArray &path, const QByteArray &folder)
{
    return path == folder || folder == "/"
           || (path.startsWith(folder) && path.size() > folder.size()
               && path.at(folder.size()) == '/');
}


// Whether `path` (or, with `below`, a folder on the way to it) is one of the refused folders
// by another path: a bind mount of it.
bool isRefusedFolderElsewhere(const QByteArray &path, bool below)
{
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return false;
    for (const FolderIdentity &folder : policy().identities)
        if (folder.device == info.st_dev && folder.inode == info.st_ino && folder.path != path
            && (!below || folder.wholeArea))
            return true;
    return false;
}

// Whether the root `form` is, or lies below, another path to a refused folder.
bool reachesARefusedFolder(const QByteArray &form)
{
    if (isRefusedFolderElsewhere(form, false))
        return true;
    for (qsizetype slash = form.lastIndexOf('/'); slash > 0;
         slash = form.lastIndexOf('/', slash - 1))
        if (isRefusedFolderElsewhere(form.left(slash), true))
            return true;
    return false;
}

// Whether the form of a root (normalized, absolute) may be a product's own.
bool acceptsForm(const QByteArray &form)
{
    const Policy &rules = policy();
    for (const QByteArray &folder : rules.folders)
        if (isInside(folder, form))
            return false; // one of the system's or the user's folders, or one that holds one
    if (reachesARefusedFolder(form))
        return false;
    const QList<QByteArray> names = namesOf(form);
    const Area *deepest = deepestArea(rules.areas, names);
    if (!deepest || deepest->kind == Kind::System || names.size() == deepest->names.size())
        return false;
    for (const QByteArray &home : rules.homes) {
        if (isInside(home, form))
            return false; // a user's home, or a folder that holds one
        // A user's dot-folder (keys, autostart, services), unless a products area lies in it
        // (the running user's ~/.local/share).
        if (isInside(form, home) && form.at(home.size() + 1) == '.'
            && deepest->names.size() <= namesOf(home).size())
            return false;
    }
    const QByteArray &name = names[deepest->names.size()];
    const bool directly = names.size() == deepest->names.size() + 1;
    // A root that exists must be a folder, unless single files belong there.
    struct stat info;
    if (directly && !deepest->filesDirectly && ::stat(form.constData(), &info) == 0
        && !S_ISDIR(info.st_mode))
        return false;
    // A library directly in /usr/lib is the system's, whether it is there yet or not.
    if (directly && deepest->literal && pathOf(deepest->names) == "/usr/lib"
        && name.contains(".so"))
        return false;
    if (deepest->kind == Kind::Home) {
        // Any home's folders of the user's own files are the user's, by their usual names.
        static const QList<QByteArray> ownFolders = QByteArray(userFolderNames).split(' ');
        return !name.startsWith('.') && !(directly && ownFolders.contains(name));
    }
    return !deepest->systemNamesBelow || !isSystemName(name);
}

// One line of the mount table: the mount's id, its file system's device, the folder of that file
// system that it shows (mountinfo's root field) and where it shows it.
struct MountEntry
{
    std::uint64_t id = 0;
    QByteArray device;
    QByteArray root;
    QByteArray point;
};

// A mount table field with its escapes (\040 for a blank) undone.
QByteArray unescapedField(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        bool octal = false;
        const int code = field.mid(i + 1, 3).toInt(&octal, 8);
        if (field[i] == '\\' && i + 3 < field.size() && octal) {
            out.append(char(code));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return out;
}

QList<MountEntry> mountTable()
{
    constexpr platform::files::Kind table{"mount table", 16 * platform::files::kinds::MiB};
    const platform::files::ReadResult read =
        platform::files::readFile(QStringLiteral("/proc/self/mountinfo"), table);
    QList<MountEntry> mounts;
    for (const QByteArray &line : read.bytes.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        mounts.append({fields[0].toULongLong(), fields[2], unescapedField(fields[3]),
                       unescapedField(fields[4])});
    }
    return mounts;
}

// The mount id of what is at `path` (links on the way followed, the last name not), or 0.
std::uint64_t mountIdOf(const QByteArray &path, struct statx *info = nullptr)
{
    struct statx own;
    struct statx &got = info ? *info : own;
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &got) != 0
        || !(got.stx_mask & STATX_MNT_ID))
        return 0;
    return got.stx_mnt_id;
}

// Whether `path` is where a file system or a bind mount is mounted.
bool isMountPoint(const QByteArray &path)
{
    struct statx info;
    const std::uint64_t id = mountIdOf(path, &info);
    if (id == 0)
        return false;
    if (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return info.stx_attributes & STATX_ATTR_MOUNT_ROOT;
    return path != "/" && mountIdOf(path.left(qMax<qsizetype>(1, path.lastIndexOf('/')))) != id;
}

// Where the folder or file at `path` lies by the mount that shows it: a bind mount shows a
// folder of a file system that is mounted elsewhere too, and `path` is then that folder's path
// there (/opt/x/y for a bind of /etc/ssh at /opt/x: /etc/ssh/y). Empty when it is `path`
// itself or cannot be told.
QByteArray sourceForm(const QByteArray &path)
{
    // The deepest folder on the way that exists tells the mount.
    QByteArray existing = path;
    std::uint64_t id = 0;
    while (existing != "/" && (id = mountIdOf(existing)) == 0)
        existing = existing.left(qMax<qsizetype>(1, existing.lastIndexOf('/')));
    if (id == 0)
        id = mountIdOf(existing);
    const QList<MountEntry> mounts = mountTable();
    const MountEntry *shown = nullptr;
    for (const MountEntry &mount : mounts) {
        if (id ? mount.id != id : !isInside(path, mount.point))
            continue;
        // Without ids: the deepest mount over the path, the last one where several are stacked.
        if (!shown || (!id && mount.point.size() >= shown->point.size()))
            shown = &mount;
    }
    if (!shown || !isInside(path, shown->point))
        return QByteArray();
    // The mount of the same file system that shows the most of it.
    const MountEntry *whole = nullptr;
    for (const MountEntry &mount : mounts)
        if (mount.device == shown->device && isInside(shown->root, mount.root)
            && (!whole || mount.root.size() < whole->root.size()))
            whole = &mount;
    if (!whole || whole->root.size() >= shown->root.size())
        return QByteArray();
    const QByteArray within = shown->root.mid(whole->root == "/" ? 0 : whole->root.size());
    const QByteArray rest = path.mid(shown->point == "/" ? 0 : shown->point.size());
    QByteArray source = (whole->point == "/" ? QByteArray() : whole->point) + within + rest;
    if (source.size() > 1 && source.endsWith('/'))
        source.chop(1);
    return source.isEmpty() ? QByteArray("/") : source;
}

// The paths that the system's package manager lists as its own (dpkg's file lists), and every
// folder that holds one, by their hashes: made once per run, when a root is first judged. A
// listed path through one of the system's top-level links (/lib -> usr/lib) is taken both ways.
bool isPackagePathOrHoldsOne(const QByteArray &path)
{
    static const std::unordered_set<std::size_t> listed = [] {
        std::unordered_set<std::size_t> made;
        QHash<QByteArray, QByteArray> topLinks;
        const QDir top(QStringLiteral("/"));
        for (const QFileInfo &entry :
             top.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (entry.isSymLink() && entry.isDir())
                topLinks.insert(QFile::encodeName(entry.absoluteFilePath()),
                                QFile::encodeName(entry.canonicalFilePath()));
        const auto add = [&made](QByteArray each) {
            while (each.size() > 1 && made.insert(qHash(each)).second)
                each.truncate(qMax<qsizetype>(1, each.lastIndexOf('/')));
        };
        constexpr platform::files::Kind list{"package file list", 64 * platform::files::kinds::MiB};
        const QDir info(QStringLiteral("/var/lib/dpkg/info"));
        for (const QString &name : info.entryList({QStringLiteral("*.list")}, QDir::Files)) {
            const platform::files::ReadResult read =
                platform::files::readFile(info.filePath(name), list);
            for (const QByteArray &line : read.bytes.split('\n')) {
                if (!line.startsWith('/') || line == "/.")
                    continue;
                add(line);
                const qsizetype slash = line.indexOf('/', 1);
                const QByteArray first = slash < 0 ? line : line.left(slash);
                if (const auto link = topLinks.constFind(first); link != topLinks.constEnd())
                    add(*link + line.mid(first.size()));
            }
        }
        return made;
    }();
    return listed.count(qHash(path)) != 0;
}

// The mount that `path` lies on: its file system's device and, where the kernel tells it, the
// mount's own id (a bind mount within one file system keeps the device).
std::optional<std::pair<dev_t, std::uint64_t>> mountOf(const QByteArray &path)
{
    struct statx info;
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_MNT_ID, &info) != 0)
        return std::nullopt;
    return std::pair(makedev(info.stx_dev_major, info.stx_dev_minor),
                     (info.stx_mask & STATX_MNT_ID) ? std::uint64_t(info.stx_mnt_id) : 0);
}

// Whether the folder of `path`, inside `root`, lies on the root's mount: a file system (or a
// bind mount) mounted below the root is not the product's. Whatever is not there passes:
// nothing to remove.
bool onTheMountOf(const QByteArray &path, const QByteArray &root)
{
    if (path == root)
        return true;
    const auto folder = mountOf(path.left(path.lastIndexOf('/')));
    const auto top = mountOf(root);
    return !folder || !top || *folder == *top;
}

// An area itself, or a folder that is never a root.
bool isRefused(const QByteArray &path)
{
    const Policy &rules = policy();
    if (rules.folders.contains(path))
        return true;
    const QList<QByteArray> names = namesOf(path);
    return std::any_of(rules.areas.begin(), rules.areas.end(), [&](const Area &area) {
        return area.names.size() == names.size() && lies(names, area);
    });
}

} // namespace

PathPolicy::PathPolicy(const std::vector<ByteString> &roots)
{
    for (const ByteString &root : roots)
        addRoot(normalized(root));
}

PathPolicy PathPolicy::withFoldersOf(const std::vector<ByteString> &files) const
{
    PathPolicy wider = *this;
    for (const ByteString &path : files) {
        const QByteArray file = normalized(path);
        wider.addRoot(file.left(file.lastIndexOf('/')));
    }
    return wider;
}

void PathPolicy::addRoot(const QByteArray &root)
{
    if (!root.isEmpty() && root != "/")
        m_roots.push_back(root);
}

bool PathPolicy::acceptsRoot(const ByteString &root)
{
    QList<QByteArray> forms = formsOf(normalized(root));
    if (forms.isEmpty())
        return false;
    // Judged by what it is as well: not a mount of its own, nor below another path to a refused
    // folder, nor holding what the system's packages install.
    if (isMountPoint(forms.last()))
        return false;
    if (const QByteArray source = sourceForm(forms.last());
        !source.isEmpty() && !forms.contains(source))
        forms.append(source);
    return std::all_of(forms.begin(), forms.end(), [](const QByteArray &form) {
        return acceptsForm(form) && !isPackagePathOrHoldsOne(form);
    });
}

bool PathPolicy::isPackageFile(const ByteString &path)
{
    const QByteArray file = normalized(path);
    return !file.isEmpty() && isPackagePathOrHoldsOne(file);
}

bool PathPolicy::acceptsRoots(const std::vector<ByteString> &roots)
{
    return std::all_of(roots.begin(), roots.end(), acceptsRoot);
}

QByteArray PathPolicy::normalized(const ByteString &path)
{
    QByteArray text(path.data(), qsizetype(path.length()));
    if (text.size() > 1 && text.endsWith('/'))
        text.chop(1);
    if (!text.startsWith('/') || text.contains('\0') || text.contains('\n'))
        return QByteArray();
    if (text == "/")
        return text;
    const QList<QByteArray> names = text.mid(1).split('/');
    for (const QByteArray &name : names)
        if (name.isEmpty() || name == "." || name == "..")
            return QByteArray();
    return text;
}

bool PathPolicy::allows(const ByteString &path) const
{
    const QByteArray text = normalized(path);
    if (text.isEmpty() || isRefused(text))
        return false;
    for (const QByteArray &root : m_roots)
        if (isInside(text, root) && onTheMountOf(text, root))
            return true;
    return false;
}

} // namespace uninstaller
