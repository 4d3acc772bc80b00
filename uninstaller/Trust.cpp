/*
 * Decides whether a file and the folders leading to it can be changed only by root or the running
 * user. foldersAreFixed walks the path through open folder descriptors, so each check applies to
 * the folder actually reached.
 */
#include "uninstaller/Trust.h"

#include <QList>

#include <fcntl.h>
#include <unistd.h>

namespace uninstaller {

bool ownedByUs(const struct stat &info)
{
    return info.st_uid == 0 || info.st_uid == ::geteuid();
}

bool foldersAreFixed(const QByteArray &path)
{
    QList<QByteArray> names = path.split('/');
    names.removeAll(QByteArray());
    // Relative or empty paths, and "/" alone, are refused.
    if (!path.startsWith('/') || names.isEmpty())
        return false;
    int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool fixed = folder >= 0;
    for (qsizetype i = 0; fixed && i < names.size(); ++i) {
        struct stat here;
        struct stat next;
        const bool last = i + 1 == names.size();
        // Only the last name may be missing: for /a/b, b may be absent but a may not.
        const bool found = ::fstatat(folder, names[i].constData(), &next, AT_SYMLINK_NOFOLLOW) == 0;
        fixed = ::fstat(folder, &here) == 0 && ownedByUs(here) && (found || last)
                && ((here.st_mode & (S_IWGRP | S_IWOTH)) == 0
                    || ((here.st_mode & S_ISVTX) && found && ownedByUs(next)));
        if (!fixed || last)
            break;
        // O_NOFOLLOW makes the open fail on a link, which ends the walk with false.
        const int child =
            ::openat(folder, names[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = child;
        fixed = folder >= 0;
    }
    if (folder >= 0)
        ::close(folder);
    return fixed;
}

bool isTrustedFile(const struct stat &info)
{
    return S_ISREG(info.st_mode) && ownedByUs(info) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace uninstaller
