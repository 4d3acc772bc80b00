/*
 * Reads and writes whole files through POSIX calls. Reading opens without blocking, refuses
 * anything but a regular file within the kind's byte limit, and reads with a one-byte margin to
 * catch growth. Writing goes through PendingFile: open creates a uniquely named temporary file
 * beside the destination, writeData enforces the limit, and commit syncs, closes and renames it
 * into place before syncing the folder; discard removes the temporary file instead. commitTogether
 * places several PendingFiles and undoes the earlier renames from hard-linked backups when a later
 * one fails.
 */
#include "platform/runtime/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// QFile::encodeName gives the bytes the system calls expect for the path.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString notRegular(const QString &path, mode_t mode)
{
    return QStringLiteral("The file %1 is %2, not a regular file; only a regular file is read.")
        .arg(path, typeText(mode));
}

// Why a file of `mode` takes no new content from a writer.
QString notRegularTarget(mode_t mode)
{
    return QStringLiteral("it is %1, not a regular file").arg(typeText(mode));
}

QString cannotWrite(const QString &path, const QString &why)
{
    return QStringLiteral("Cannot write the file %1: %2.").arg(path, why);
}

// Opens `path` for reading without waiting on a pipe's writer, and checks what it is.
int openChecked(const QString &path, const Kind &kind, ReadResult &result, qint64 &size)
{
    // O_NONBLOCK keeps the open of a pipe with no writer from hanging, and O_NOCTTY keeps a
    // terminal from becoming the controlling terminal.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        // ENOTDIR means some part of the path is a file, so the named file cannot exist and counts
        // as missing.
        if (errno == ENOENT || errno == ENOTDIR) {
            result.status = ReadResult::Missing;
            result.reason = QStringLiteral("The file %1 does not exist.").arg(path);
        } else {
            result.status = ReadResult::Failed;
            result.reason =
                QStringLiteral("Cannot read the file %1: %2.").arg(path, systemText(errno));
        }
        return -1;
    }
    struct stat info = {};
    // The checks use the opened descriptor, so the file checked is the one that is then read.
    if (::fstat(fd, &info) != 0) {
        result.error = errno;
        result.status = ReadResult::Failed;
        result.reason = QStringLiteral("Cannot read the file %1: %2.").arg(path, systemText(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = ReadResult::Refused;
        result.reason = notRegular(path, info.st_mode);
        ::close(fd);
        return -1;
    }
    // An oversized file is refused before any byte is read.
    if (info.st_size > kind.maxBytes) {
        result.status = ReadResult::Refused;
        result.reason = tooLargeText(path, kind);
        ::close(fd);
        return -1;
    }
    // A regular file never blocks; reads wait for the disk as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = info.st_size;
    return fd;
}

// A short name beside `directory`'s files that nothing uses: a target whose own name is as long
// as the system allows can still be saved.
QString temporaryName(const QString &directory)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The name is ".pel-" and 8 characters drawn from 36, so it is always 13 characters long.
    QString name = QStringLiteral(".pel-");
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    return directory + u'/' + name;
}

QString folderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    return folder;
}

// Makes the renames of a folder last (best effort: some file systems refuse to sync a folder).
void syncFolder(const QString &path)
{
    const int fd = ::open(native(folderOf(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString typeText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISLNK(mode))
        return QStringLiteral("a link");
    return QStringLiteral("not a plain file");
}

QString sizeText(qint64 bytes)
{
    // Only exact multiples take a larger unit. For example, 2048 gives "2 KB", while 1500 gives
    // "1500 bytes".
    if (bytes >= kinds::MiB && bytes % kinds::MiB == 0)
        return QStringLiteral("%1 MB").arg(bytes / kinds::MiB);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString tooLargeText(const QString &path, const Kind &kind)
{
    return QStringLiteral("The file %1 is larger than %2, the most a %3 may be.")
        .arg(path, sizeText(kind.maxBytes), QLatin1String(kind.name));
}

ReadResult readFile(const QString &path, const Kind &kind)
{
    ReadResult result;
    qint64 size = 0;
    // An empty path is reported as missing without any system call.
    if (path.isEmpty()) {
        result.status = ReadResult::Missing;
        result.reason = QStringLiteral("No file was named.");
        return result;
    }
    const int fd = openChecked(path, kind, result, size);
    if (fd < 0)
        return result;
    // One byte past the limit tells a file that grew since fstat.
    QByteArray bytes;
    bytes.reserve(qsizetype(size) + 1);
    char buffer[65536];
    for (;;) {
        // The read asks for at most one byte past the limit. For example, with maxBytes 100 and 90
        // bytes read, room is 11.
        const qint64 room = kind.maxBytes + 1 - bytes.size();
        const ssize_t count = ::read(fd, buffer, size_t(qMin<qint64>(room, sizeof buffer)));
        // An interrupted read is retried.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result.error = errno;
            result.status = ReadResult::Failed;
            result.reason =
                QStringLiteral("Cannot read the file %1: %2.").arg(path, systemText(errno));
            ::close(fd);
            return result;
        }
        if (count == 0)
            break;
        bytes.append(buffer, count);
        // More bytes than the limit means the file grew since fstat, and the read is refused.
        if (bytes.size() > kind.maxBytes) {
            ::close(fd);
            result.status = ReadResult::Refused;
            result.reason = tooLargeText(path, kind);
            return result;
        }
    }
    ::close(fd);
    result.status = ReadResult::Read;
    result.bytes = std::move(bytes);
    return result;
}

std::unique_ptr<QIODevice> openForReading(const QString &path, const Kind &kind, QString *reason)
{
    ReadResult result;
    qint64 size = 0;
    // An empty path never reaches openChecked, so the reason is filled in here.
    const int fd = path.isEmpty() ? -1 : openChecked(path, kind, result, size);
    if (fd < 0) {
        if (reason)
            *reason = path.isEmpty() ? QStringLiteral("No file was named.") : result.reason;
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile owns the descriptor from here on. When the open fails, the
    // descriptor is closed here by hand.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = QStringLiteral("Cannot read the file %1: %2.").arg(path, file->errorString());
        return nullptr;
    }
    return file;
}

int openLockFile(const QString &path)
{
    const QByteArray name = native(path);
    const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // The lock file is created if missing. When it cannot be opened for writing, it is opened
    // read-only.
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | flags, 0666);
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | flags); // flock needs no write access
    struct stat info = {};
    // A descriptor to anything but a regular file is closed and -1 returned; a failed open also
    // yields -1.
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// --- Writing ---------------------------------------------------------------------------------

PendingFile::PendingFile(const QString &target) : m_target(target), m_destination(target)
{
    const QFileInfo info(target);
    // m_destination becomes the file the link names. canonicalFilePath is empty when that file
    // does not exist, so the raw link target is used and the file is created there.
    if (info.isSymLink()) {
        // A link is kept: the file it names gets the new content.
        const QString canonical = info.canonicalFilePath();
        m_destination = canonical.isEmpty() ? info.symLinkTarget() : canonical;
    }
}

PendingFile::PendingFile(const QString &target, const Kind &kind) : PendingFile(target)
{
    m_kind = &kind;
}

PendingFile::~PendingFile()
{
    // An uncommitted file is discarded on destruction, which removes its temporary file.
    if (!m_committed)
        discard();
}

void PendingFile::fail(int error)
{
    fail(systemText(error));
}

void PendingFile::fail(const QString &why)
{
    // Only the first failure is kept, so later errors do not hide its cause.
    if (m_reason.isEmpty()) {
        m_cause = why;
        m_reason = cannotWrite(m_target, why);
    }
}

bool PendingFile::open(OpenMode)
{
    if (m_target.isEmpty()) {
        fail(QStringLiteral("no file was named"));
        return false;
    }
    struct stat old = {};
    // stat follows links, so an existing destination that is a folder, pipe or device is refused
    // before anything is created.
    const bool exists = ::stat(native(m_destination).constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        fail(notRegularTarget(old.st_mode));
        return false;
    }
    const QString folder = folderOf(m_destination);
    // Up to 100 names are tried, and only EEXIST leads to another try. O_EXCL and O_NOFOLLOW keep
    // any existing file or link from being opened.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = temporaryName(folder);
        m_fd = ::open(native(m_temporary).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) {
            fail(errno);
            m_temporary.clear();
            return false;
        }
    }
    if (m_fd < 0) {
        fail(QStringLiteral("no temporary name is free beside it"));
        m_temporary.clear();
        return false;
    }
    // A replaced file keeps its permissions; a new one gets those of any new file.
    if (exists)
        ::fchmod(m_fd, old.st_mode & 07777);
    // Unbuffered mode makes every write reach writeData at once.
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 PendingFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || failed()) {
        if (!failed())
            fail(QStringLiteral("it is not open"));
        return -1;
    }
    // The limit covers all writes together. For example, with maxBytes 10, 8 bytes written and 3
    // more asked, the write fails.
    if (m_kind && m_written + size > m_kind->maxBytes) {
        fail(QStringLiteral("it would be larger than %1, the most a %2 may be")
                 .arg(sizeText(m_kind->maxBytes), QLatin1String(m_kind->name)));
        return -1;
    }
    m_written += size;
    qint64 done = 0;
    while (done < size) {
        const ssize_t count = ::write(m_fd, data + done, size_t(size - done));
        if (count < 0 && errno == EINTR)
            continue;
        // A write that returns 0 is reported as ENOSPC.
        if (count <= 0) {
            fail(count < 0 ? errno : ENOSPC);
            return -1;
        }
        done += count;
    }
    return done;
}

bool PendingFile::finish()
{
    // Calling finish again only repeats its outcome.
    if (m_finished)
        return !failed();
    if (m_fd < 0 && !failed())
        fail(QStringLiteral("it was never opened"));
    // An EINVAL from fsync, where a file system does not support it, is not a failure.
    if (!failed() && ::fsync(m_fd) != 0 && errno != EINVAL)
        fail(errno);
    if (m_fd >= 0 && ::close(m_fd) != 0 && !failed())
        fail(errno);
    m_fd = -1;
    m_finished = true;
    return !failed();
}

bool PendingFile::place()
{
    const QByteArray from = native(m_temporary);
    const QByteArray to = native(m_destination);
    int result = 0;
    // RENAME_NOREPLACE fails with EEXIST when the destination exists, which is reported as such
    // below.
    if (m_createOnly) {
        result =
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        // A file system without that rename may still link without replacing.
        if (result != 0 && errno == EINVAL) {
            // link also fails with EEXIST on an existing destination. Once it succeeds, the
            // temporary name is removed.
            result = ::link(from.constData(), to.constData());
            if (result == 0)
                ::unlink(from.constData());
        }
    } else {
        // rename replaces the destination in one step.
        result = ::rename(from.constData(), to.constData());
    }
    if (result != 0) {
        fail(errno == EEXIST ? QStringLiteral("a file of that name exists already")
                             : systemText(errno));
        return false;
    }
    // Clearing the temporary name keeps a later discard from unlinking the file just placed.
    m_temporary.clear();
    return true;
}

bool PendingFile::commit()
{
    if (!finish()) {
        discard();
        return false;
    }
    if (!place()) {
        discard();
        return false;
    }
    m_committed = true;
    QIODevice::close();
    syncFolder(m_destination);
    return true;
}

void PendingFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(native(m_temporary).constData());
        m_temporary.clear();
    }
    m_finished = true;
    // Discarding before a commit records a reason when none was given.
    if (!failed() && !m_committed)
        fail(QStringLiteral("the writing was abandoned"));
    if (isOpen())
        QIODevice::close();
}

QString writeRefusal(const QString &path)
{
    struct stat info = {};
    // An empty path, a missing file or a regular file gives no refusal.
    if (path.isEmpty() || ::stat(native(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return QString();
    return cannotWrite(path, notRegularTarget(info.st_mode));
}

bool commitTogether(const std::vector<PendingFile *> &files, QString *reason)
{
    const auto abandon = [&](const QString &why) {
        for (PendingFile *file : files)
            file->discard();
        if (reason)
            *reason = why;
        return false;
    };
    // Every file is finished before any rename, so a failed sync leaves all destinations
    // untouched.
    for (PendingFile *file : files) {
        if (!file->finish())
            return abandon(file->reason());
    }
    // The old files are kept under a second name until every new one is in place, so that a
    // rename refused halfway can be undone.
    std::vector<QString> backups(files.size());
    std::vector<bool> existed(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QByteArray old = native(files[i]->m_destination);
        struct stat info = {};
        if (::lstat(old.constData(), &info) != 0)
            continue;
        existed[i] = true;
        const QString backup = temporaryName(folderOf(files[i]->m_destination));
        // The hard link keeps the old content under a second name. If linking fails, that file's
        // old content cannot be restored.
        if (::link(old.constData(), native(backup).constData()) == 0)
            backups[i] = backup;
    }
    std::size_t placed = 0;
    for (; placed < files.size(); ++placed) {
        if (!files[placed]->place())
            break;
    }
    if (placed < files.size()) {
        const QString why = files[placed]->reason();
        // Each placed file gets its backup renamed back over it. A destination that did not exist
        // before is removed.
        for (std::size_t i = 0; i < placed; ++i) {
            const QByteArray target = native(files[i]->m_destination);
            if (!backups[i].isEmpty()) {
                ::rename(native(backups[i]).constData(), target.constData());
                backups[i].clear();
            } else if (!existed[i]) {
                ::unlink(target.constData());
            }
        }
        // Restored backups were cleared above, so only unused ones are unlinked here.
        for (const QString &backup : backups) {
            if (!backup.isEmpty())
                ::unlink(native(backup).constData());
        }
        return abandon(why);
    }
    for (const QString &backup : backups) {
        if (!backup.isEmpty())
            ::unlink(native(backup).constData());
    }
    // Marking each file committed keeps its destructor from discarding it.
    for (PendingFile *file : files) {
        file->m_committed = true;
        file->QIODevice::close();
        syncFolder(file->m_destination);
    }
    return true;
}

namespace {

bool writeWhole(PendingFile &file, const QByteArray &bytes, QString *reason)
{
    // The steps short-circuit, so the first one that fails stops the rest.
    const bool done = file.open() && file.write(bytes) == bytes.size() && file.commit();
    if (!done) {
        file.discard();
        if (reason)
            *reason = file.reason();
    }
    return done;
}

} // namespace

bool writeFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    PendingFile file(path);
    return writeWhole(file, bytes, reason);
}

bool writeFile(const QString &path, const QByteArray &bytes, const Kind &kind, QString *reason)
{
    PendingFile file(path, kind);
    return writeWhole(file, bytes, reason);
}

} // namespace platform::files
