#pragma once

#include <QByteArray>
#include <QString>

namespace uninstaller {

// One run per product at a time: an exclusive lock on "hvun_<product>_mutex.lock" in
// `directory`, held while the object lives; the name is made by productFileName, so that any
// product name gives a name that can be made.
class InstanceLock
{
public:
    InstanceLock(const QString &directory, const QByteArray &productName);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // A folder that only the running user can write to, so that nobody else can hold the lock:
    // $XDG_RUNTIME_DIR, else "hvun-<uid>" in the temporary folder (made 0700), else the user's
    // cache folder, each only when it is a real folder of this user that nobody else may write
    // to; empty when none is. For root, rootRuntimeFolder(), whatever the environment says.
    static QString defaultDirectory();
    // Root's own runtime folder by the system's fixed places, never the environment's (a user's
    // kept by sudo -E names the user's): /run/user/0, else /tmp/hvun-0 (made 0700), else the
    // cache folder in root's home from the user database, each only when it is private as
    // above; empty when none is.
    static QString rootRuntimeFolder();

    // False when another run holds the lock. A lock file that cannot be made (or no folder)
    // stops nothing.
    bool acquired() const { return !m_busy; }

private:
    int m_fd = -1;
    bool m_busy = false;
};

} // namespace uninstaller
