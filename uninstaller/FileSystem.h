#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

#include <sys/stat.h>

namespace uninstaller {

// What is at a path, looked at without opening it.
struct FileCheck
{
    int error = 0;        // 0, ENOENT when nothing is there, ELOOP for a link on the way
    mode_t type = 0;      // S_IFREG, S_IFLNK (the last name itself a link), S_IFIFO...
    bool trusted = false; // a regular file nobody but root and this user can change, in folders
                          // that are fixed (the rule of Trust.h)
    bool isRegular() const { return error == 0 && type == S_IFREG; }
};

// What the uninstaller does to files, replaceable so that tests can make an operation fail
// (they run as root, where permissions refuse nothing). Paths are absolute; the real one
// reaches each path through its folders one by one and refuses (ELOOP) any folder on the way,
// or a directory to remove, that is a symbolic link. A file that is a link is removed itself,
// never what it points to. Results are 0 or an errno value; ENOENT means that nothing is at
// the path (a folder on the way is missing or is not a folder), never a refused link.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    virtual int removeFile(const QByteArray &path);
    virtual int removeDirectory(const QByteArray &path);
    // Replaces `to` with a copy of `from` (through a temporary file beside `to`), made by and
    // so owned by the running user, with the permission bits of `from` but never its
    // set-user-ID, set-group-ID or sticky bit. EINVAL when `from` is not a regular file (it is
    // never opened then, nor waited on); EPERM when someone but root and the running user could
    // change `from` or the folders of `to` (Trust.h).
    virtual int copyFile(const QByteArray &from, const QByteArray &to);
    // The kind of what is at `path` and whether it may be trusted, without opening it.
    virtual FileCheck examine(const QByteArray &path);
    // The last-write time in 100-nanosecond units since 1601, as the backups record it.
    virtual std::optional<std::uint64_t> lastWriteTime(const QByteArray &path);
};

} // namespace uninstaller
