#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace uninstaller {

// Whether `info` is owned by root or the running user.
bool ownedByUs(const struct stat &info);

// Whether nobody but this user and root can change the folders on the way to `path`: each is a
// real folder, not a link, owned by root or this user, that nobody else may write to, or whose
// sticky bit keeps anybody else from renaming the next name on the way, which then exists and
// is owned by root or this user. The last name itself need not exist.
bool foldersAreFixed(const QByteArray &path);

// Whether `info`, looked at through folders that are fixed, is a regular file that nobody but
// root and this user can change: the only kind of file the uninstaller loads, runs or copies.
bool isTrustedFile(const struct stat &info);

} // namespace uninstaller
