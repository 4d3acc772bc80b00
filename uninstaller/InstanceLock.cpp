#include "uninstaller/InstanceLock.h"

#include "uninstaller/BootRemoval.h"
#include "uninstaller/Trust.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace uninstaller {

namespace {

// Whether `folder` is a real folder (not a link) of the running user that nobody else may
// write to, nor turn elsewhere by a folder on its way (a $TMPDIR of another user's): a lock
// there cannot be held by anybody else, nor made where anybody else points.
bool isPrivateFolder(const QString &folder)
{
    struct stat info;
    const QByteArray path = QFile::encodeName(folder);
    return !folder.isEmpty() && ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0
           && foldersAreFixed(path);
}

// `folder`, made with only its owner's rights when it is missing, when it is private.
QString privateFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(folder) ? folder : QString();
}

} // namespace

InstanceLock::InstanceLock(const QString &directory, const QByteArray &productName)
{
    if (directory.isEmpty())
        return;
    const QByteArray path =
        QFile::encodeName(directory) + '/' + productFileName("hvun_", productName, "_mutex.lock");
    // Opened without waiting, and taken only when it is a regular file (not a pipe or device
    // put there under its name).
    const int fd = ::open(path.constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0)
        return;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_busy = errno == EWOULDBLOCK;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString InstanceLock::rootRuntimeFolder()
{
    const QString runtime = QStringLiteral("/run/user/0");
    if (isPrivateFolder(runtime))
        return runtime;
    const QString own = privateFolder(QStringLiteral("/tmp/hvun-0"));
    if (!own.isEmpty())
        return own;
    const passwd *root = ::getpwuid(0);
    if (!root || !root->pw_dir || root->pw_dir[0] != '/')
        return QString();
    const QString home = QFile::decodeName(root->pw_dir);
    return privateFolder(QDir::cleanPath(home + QStringLiteral("/.cache")));
}

QString InstanceLock::defaultDirectory()
{
    if (::geteuid() == 0)
        return rootRuntimeFolder();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    // Without one (a run from cron), a folder of this user's own in the temporary
    // folder; one that somebody else made first is not used.
    const QString own =
        privateFolder(QDir::tempPath() + QStringLiteral("/hvun-") + QString::number(::geteuid()));
    if (!own.isEmpty())
        return own;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    return isPrivateFolder(cache) ? cache : QString();
}

} // namespace uninstaller
