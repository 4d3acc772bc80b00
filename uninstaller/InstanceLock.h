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
    // to; empty when none is.
    static QString defaultDirectory();

    // False when another run holds the lock. A lock file that cannot be made (or no folder)
    // stops nothing.
    bool acquired() const { return !m_busy; }

private:
    int m_fd = -1;
    bool m_busy = false;
};

} // namespace uninstaller
