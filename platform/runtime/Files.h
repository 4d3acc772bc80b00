#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

#include <sys/types.h>

// The one way the program reads or writes a file by its path.
//
// A read opens without blocking, refuses anything but a regular file (a pipe, a device, a
// folder) and refuses a file larger than its kind may be, naming the limit.
//
// A write goes to a temporary file with a short name beside the target; every write, the flush
// and the sync are checked, and only then is the temporary file renamed over the target. On any
// failure the target stays as it was, the temporary file is removed and the reason names the
// file. Files saved together replace the old ones only once every new one is complete.
namespace platform::files {

// What a file holds, which bounds how large it may be.
struct Kind
{
    const char *name; // as a user reads it: "chart format file"
    qint64 maxBytes;
};

namespace kinds {
inline constexpr qint64 MiB = 1024 * 1024;
inline constexpr Kind view{"view file", 32 * MiB};
inline constexpr Kind chartFormat{"chart format file", 16 * MiB};
inline constexpr Kind colourMap{"colour map", 1 * MiB};
// Room for what the program itself stores there, such as many shared files' counts.
inline constexpr Kind settingsStore{"settings store file", 64 * MiB};
inline constexpr Kind propertyBag{"property file", 16 * MiB};
inline constexpr Kind netrc{".netrc file", 1 * MiB};
inline constexpr Kind picture{"picture", 64 * MiB};
inline constexpr Kind bootEntries{"boot entries file", 1 * MiB};
// The uninstaller's own program file, which carries its information at the end.
inline constexpr Kind program{"program file", 256 * MiB};
// A cube copied into the download cache: bounded by the download's own limits.
inline constexpr Kind cubeCopy{"cube file", qint64(1) << 50};
} // namespace kinds

// "16 MB": a limit as the messages name it.
QString sizeText(qint64 bytes);

// What a file that is not a regular one is, as a message names it ("a pipe", "a link"...).
QString typeText(mode_t mode);

struct ReadResult
{
    enum Status {
        Read,
        Missing, // no such file (or a link to none)
        Refused, // not a regular file, or larger than its kind may be
        Failed,  // the system refused to open or read it; `error` holds errno
    };
    Status status = Failed;
    QByteArray bytes;
    QString reason; // "The file ... is a pipe, not a regular file." and the like
    int error = 0;

    bool ok() const { return status == Read; }
};

// Reads the whole file at `path`, a file of `kind`.
ReadResult readFile(const QString &path, const Kind &kind);

// The file at `path` opened for reading, after the same checks as readFile; null and `reason`
// when it cannot be. Whoever reads it reads no more than the kind's limit.
std::unique_ptr<QIODevice> openForReading(const QString &path, const Kind &kind,
                                          QString *reason = nullptr);

// A lock file for flock(): opened (created when missing, read-only when it cannot be written)
// without waiting, and only when it is a regular file. The descriptor, or -1.
int openLockFile(const QString &path);

// A new content for the file `target`, written under a temporary name beside it. Writes go
// straight to the system (no buffer) and each is checked; after a failed one every further write
// fails too. commit() syncs, closes and renames over the target; the destructor of an
// uncommitted file removes the temporary file. Used as a QIODevice by image and PDF writers.
class PendingFile : public QIODevice
{
public:
    explicit PendingFile(const QString &target);
    // A file of `kind`: a content past the kind's bound, which its reader would refuse, is
    // refused as it is written.
    PendingFile(const QString &target, const Kind &kind);
    ~PendingFile() override;

    const QString &target() const { return m_target; }
    // Creates the temporary file; false (see reason()) when it cannot be.
    bool open(OpenMode mode = WriteOnly) override;
    bool isSequential() const override { return true; }
    // The new file is put in place only where no file of its name exists (atomically): a file
    // made meanwhile by someone else stays, and the write fails.
    void setCreateOnly(bool on) { m_createOnly = on; }
    // Syncs and closes the complete file, not yet in place (for a check of its content); false
    // after any failure.
    bool prepare() { return finish(); }
    // The temporary file's path while the file is written or prepared.
    const QString &temporaryFile() const { return m_temporary; }
    // Syncs and puts the new file in place; false (and the target untouched) after any failure.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void discard();
    // "Cannot write <file>: <reason>" after a failure.
    QString reason() const { return m_reason; }
    // The cause alone ("File too large").
    QString cause() const { return m_cause; }
    bool failed() const { return !m_reason.isEmpty(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    friend bool commitTogether(const std::vector<PendingFile *> &, QString *);
    bool finish(); // sync and close, not yet in place
    bool place();  // the rename; false and the reason when refused
    void fail(int error);
    void fail(const QString &why);

    QString m_target;
    QString m_destination; // the target, through a link to it
    QString m_temporary;
    const Kind *m_kind = nullptr;
    qint64 m_written = 0;
    int m_fd = -1;
    bool m_finished = false;
    bool m_committed = false;
    bool m_createOnly = false;
    QString m_reason;
    QString m_cause;
};

// Why no new content can be written as `path`: it is (or a link to it names) a pipe, a socket,
// a device or a folder, which a writer would wait on or could not replace. "Cannot write the file
// <path>: it is a pipe, not a regular file.", as PendingFile says it; empty for a regular file or
// a name that nothing has yet. Only looks (stat), never opens: dialogs that try a name by opening
// it ask this first.
QString writeRefusal(const QString &path);

// Puts every file of `files` in place together: when any of them failed or cannot be put in
// place, every target keeps its old content (or stays absent) and no temporary file is left;
// `reason` then names the file and why.
bool commitTogether(const std::vector<PendingFile *> &files, QString *reason = nullptr);

// Writes `bytes` as the new content of `path`; false and `reason` when it cannot.
bool writeFile(const QString &path, const QByteArray &bytes, QString *reason = nullptr);
// The same for a file of `kind`: more than the kind's bound is refused, `path` left as it was.
bool writeFile(const QString &path, const QByteArray &bytes, const Kind &kind,
               QString *reason = nullptr);

// "The file <path> is larger than 16 MB, the most a chart format file may be.": how a reader
// refuses a file past its kind's bound.
QString tooLargeText(const QString &path, const Kind &kind);

} // namespace platform::files
