#include "uninstaller/Run.h"

#include "uninstaller/BootRemoval.h"
#include "uninstaller/Dialogs.h"
#include "uninstaller/InfoReader.h"
#include "uninstaller/InstanceLock.h"
#include "uninstaller/PathPolicy.h"
#include "uninstaller/PointerList.h"
#include "uninstaller/Trust.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/forms/Modal.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/Key.h"
#include "platform/registry/StoreFile.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace uninstaller {

namespace reg = platform::registry;
namespace forms = platform::forms;

namespace {

// A store or the information could not be read: the run ended before it removed anything.
constexpr int unreadExitCode = 2;

const char *const sharedCountsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const reg::Root registryRoots[registryRootCount] = {reg::Root::ClassesRoot, reg::Root::CurrentUser,
                                                    reg::Root::LocalMachine, reg::Root::Users};

QString textOf(const ByteString &bytes)
{
    return bytes.toText();
}

QByteArray pathOf(const ByteString &bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.length()));
}

// Whether `folder` holds nothing but the file `path`.
bool holdsOnly(const QByteArray &folder, const QByteArray &path)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return false;
    bool only = true;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray each(entry->d_name);
        if (each != "." && each != ".." && each != name)
            only = false;
    }
    ::closedir(listing);
    return only;
}

// Whether a removal failed with an error that the removal at the next boot cures: the file is
// in use now. A refusal (EACCES, EPERM, EROFS) would refuse the boot removal as well.
bool isInUse(int error)
{
    return error == EBUSY || error == ETXTBSY;
}

// No version resources on Linux: no version information, which counts as version 0.0.
int getFileVersion(const QByteArray &, std::uint32_t &ms, std::uint32_t &ls)
{
    ms = 0;
    ls = 0;
    return -1;
}

class Run
{
public:
    Run(const QStringList &arguments, const RunSettings &settings)
        : m_settings(settings), m_store(settings.store),
          m_silent(hasSwitch(arguments, QStringLiteral("/SILENT"))),
          m_noRemove(hasSwitch(arguments, QStringLiteral("/NOREMOVE"))),
          m_fs(settings.fileSystem ? *settings.fileSystem : m_realFs), m_yesToAll(m_silent)
    {}

    int exec();

private:
    void message(const QString &text, int style) const
    {
        if (!m_silent)
            forms::msgBox(text, style, caption);
    }
    void beginStep(int step)
    {
        if (m_window) {
            m_window->showMarker(step);
            QCoreApplication::processEvents();
        }
    }
    bool readInformation();
    QString unreadableStore();
    int stopUnread(const QString &reason);
    bool rightsCheck();
    void sharedFilesStep();
    bool removeSharedFile(const ByteString &path);
    void backupsStep();
    void filesStep();
    void directoriesStep();
    void registryStep();
    bool walkRegistryTree(const reg::Key *key, const RegistryKeyRecord &body, bool checkOnly,
                          PointerList *path);
    void recordFailedKey(const PointerList &path);
    void keep(const QByteArray &copy);
    bool isKept(const ByteString &path) const
    {
        return m_kept.contains(PathPolicy::normalized(path));
    }
    bool deleteAtReboot(const QByteArray &path);
    void promptReboot();
    int finish();
    int waitForClose(int exitCode);
    void removeOwnFolder(bool ownFileAtBoot);
    // A path the policy refuses is listed as failed and left alone.
    static bool allowed(const PathPolicy &policy, const ByteString &path, QByteArray &failedList)
    {
        if (policy.allows(path))
            return true;
        FailureLists::add(failedList, pathOf(path));
        return false;
    }
    bool allowed(const ByteString &path, QByteArray &failedList) const
    {
        return allowed(m_policy, path, failedList);
    }

    const RunSettings &m_settings;
    platform::registry::Store m_store; // the settings' store, reached without links
    const bool m_silent;
    const bool m_noRemove;
    FileSystem m_realFs;
    FileSystem &m_fs;
    UninstallInformation m_info;
    PathPolicy m_policy;       // the install roots: every step
    PathPolicy m_sharedPolicy; // and the shared files' folders: the shared files step only
    QByteArray m_ownFolder;    // the listed folder of this program: tried again at the end
    std::unique_ptr<ProgressWindow> m_window;
    FailureLists m_failures;
    QList<QByteArray> m_locked;           // whole paths: a path may hold a line break
    QSet<QByteArray> m_kept;              // backup copies kept as the only copy of an original
    std::vector<ByteString> m_failedKeys; // the keys listed, as their names are
    ByteString m_sharedAnswers;
    bool m_yesToAll;
    bool m_noToAll = false;
    bool m_rebootNeeded = false;
    bool m_stepsDone = false;
    bool m_closeRequested = false;
    bool m_unread = false;
};

bool Run::readInformation()
{
    QString reason;
    InfoStatus status =
        loadUninstallInformation(m_settings.programPath.constData(), m_info, &reason);
    // Information that names a system or top-level folder as the product's own is not what an
    // installer writes.
    if (status == InfoStatus::Ok && !PathPolicy::acceptsRoots(m_info.roots))
        status = InfoStatus::Corrupt;
    switch (status) {
    case InfoStatus::Ok:
        m_policy = PathPolicy(m_info.roots);
        m_sharedPolicy = m_policy.withFoldersOf(m_info.sharedLines);
        return true;
    case InfoStatus::Unreadable:
        stopUnread(QStringLiteral("Couldn't read uninstallation information. Aborting.\n")
                   + reason);
        return false;
    case InfoStatus::OutOfMemory:
        message(QStringLiteral("Out of memory. Aborting."), forms::Critical);
        return false;
    case InfoStatus::Corrupt:
        break;
    }
    message(QStringLiteral("Uninstallation information corrupt. Aborting."), forms::Critical);
    return false;
}

int Run::exec()
{
    if (!readInformation())
        return m_unread ? unreadExitCode : 0;
    const QByteArray product = pathOf(m_info.productName);
    InstanceLock lock(m_settings.lockDirectory.isEmpty() ? InstanceLock::defaultDirectory()
                                                         : m_settings.lockDirectory,
                      product);
    if (!lock.acquired())
        return 0;
    if (!m_silent
        && forms::msgBox(QStringLiteral("This will remove ") + shownText(product)
                             + QStringLiteral(" from your system, do you want to continue?"),
                         forms::YesNo | forms::Question, caption)
               != forms::Yes)
        return 0;
    // Judged before the product's command runs: a run that stops unread has done nothing.
    const QString unreadable = unreadableStore();
    const ByteString &code = m_info.commandCode;
    if (unreadable.isEmpty() && code.length() && !code.equals("101", true)
        && !code.equals("100", true) && m_info.commandLine.length()) {
        const int command = runPreUninstallCommand(pathOf(m_info.commandLine));
        if (command == 0)
            return 0;
        if (command == commandNotTrusted)
            FailureLists::add(m_failures.notLoaded, pathOf(m_info.commandLine));
    }
    if (!m_silent) {
        m_window = std::make_unique<ProgressWindow>(m_failures);
        m_window->setTitleLine(QStringLiteral("Removing "), shownText(product),
                               QStringLiteral(" from your system..."));
        QObject::connect(m_window.get(), &ProgressWindow::closeRequested,
                         [this] { m_closeRequested = true; });
        m_window->show();
        QCoreApplication::processEvents();
    }
    if (!unreadable.isEmpty())
        return stopUnread(QStringLiteral("Couldn't read the settings store. Aborting.\n")
                          + unreadable);
    if (!rightsCheck()) {
        if (m_window)
            forms::msgBox(
                QStringLiteral("You don't have required privileges to uninstall this software. "
                               "Please have your system administrator (or other user with "
                               "higher privileges) uninstall this software."),
                forms::OkOnly, caption);
        return 0;
    }
    beginStep(0);
    sharedFilesStep();
    beginStep(1);
    backupsStep();
    beginStep(2);
    filesStep();
    beginStep(3);
    directoriesStep();
    beginStep(4);
    registryStep();
    return finish();
}

int Run::finish()
{
    // The running program's file can go at once; it may have been listed among the files. Only
    // a file in use waits for the boot: a removal refused for lack of rights would be refused
    // then as well.
    const int ownFile = m_noRemove ? 0 : m_fs.removeFile(m_settings.programPath);
    bool ownFileAtBoot = false;
    if (ownFile != 0 && ownFile != ENOENT) {
        ownFileAtBoot = isInUse(ownFile) && deleteAtReboot(m_settings.programPath);
        if (!ownFileAtBoot)
            FailureLists::add(m_failures.files, m_settings.programPath);
    }
    removeOwnFolder(ownFileAtBoot);
    // Each locked file is listed as failed already; one that cannot be scheduled stays so.
    for (const QByteArray &path : std::as_const(m_locked))
        if (path.size() > 3)
            deleteAtReboot(path);
    m_stepsDone = true;
    if (m_silent)
        return 1;
    QString result = QStringLiteral("Uninstallation complete.");
    if (m_failures.anyLeft())
        result += QStringLiteral("\nSome elements couldn't be removed.");
    m_window->complete(result, m_failures.any());
    return waitForClose(1);
}

int Run::waitForClose(int exitCode)
{
    QEventLoop loop;
    const auto close = [this, &loop, exitCode] {
        promptReboot();
        m_window->hide();
        loop.exit(exitCode);
    };
    QObject::connect(m_window.get(), &ProgressWindow::closeRequested, &loop, close);
    if (m_closeRequested) { // closed during the steps: end now that they are done
        promptReboot();
        m_window->hide();
        return exitCode;
    }
    return loop.exec();
}

int Run::stopUnread(const QString &text)
{
    m_unread = true;
    const QString reason = text.mid(text.indexOf(QLatin1Char('\n')) + 1);
    FailureLists::add(m_failures.unread, reason.toUtf8());
    if (m_silent) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return unreadExitCode;
    }
    forms::msgBox(text, forms::Critical, caption);
    if (!m_window)
        return unreadExitCode;
    m_window->complete(QStringLiteral("Uninstallation stopped. Nothing has been removed."), true);
    return waitForClose(unreadExitCode);
}

// Each store file that the steps read must be read whole, and only where nobody but root and
// this user can change it: one that is refused, past its bound or corrupt would read as empty,
// and the steps would then pass over every count and key in silence. The reason, naming the
// file, when one cannot be read.
QString Run::unreadableStore()
{
    std::vector<reg::Root> needed;
    if (!m_info.sharedLines.empty())
        needed.push_back(reg::Root::LocalMachine);
    for (std::size_t i = 0; i < m_info.registryRoots.size(); ++i) {
        const RegistryKeyRecord &body = m_info.registryRoots[i];
        if ((!body.keys.empty() || !body.values.empty())
            && std::find(needed.begin(), needed.end(), registryRoots[i]) == needed.end())
            needed.push_back(registryRoots[i]);
    }
    // The store is read through its folder with the links resolved: what is checked here is
    // what the steps read. No folder: nothing is registered.
    const QString canonical = QFileInfo(m_settings.store.directory()).canonicalFilePath();
    if (needed.empty() || canonical.isEmpty())
        return QString();
    m_store = reg::Store(canonical);
    for (reg::Root root : needed) {
        const QString file = m_store.filePath(root);
        const QByteArray path = QFile::encodeName(file);
        const FileCheck check = m_fs.examine(path);
        // No store file yet: nothing is registered there. The steps may still lock and write
        // in its folder, which must then be one that nobody else can change either.
        if (check.error == ENOENT && foldersAreFixed(path))
            continue;
        const QString changeable = QStringLiteral(
            "could be changed by someone else: it is not owned by root or this user, or others "
            "can write to it or to a folder on its way.");
        if (check.error == ENOENT)
            return QStringLiteral("The folder of the file %1 %2").arg(file, changeable);
        if (check.error == ELOOP)
            return QStringLiteral("The file %1 lies behind a link.").arg(file);
        if (check.error)
            return QStringLiteral("Cannot read the file %1: %2.")
                .arg(file, QString::fromLocal8Bit(std::strerror(check.error)));
        if (!check.isRegular())
            return QStringLiteral("The file %1 is %2, not a regular file; only a regular "
                                  "file is read.")
                .arg(file, platform::files::typeText(check.type));
        if (!check.trusted)
            return QStringLiteral("The file %1 %2").arg(file, changeable);
        const platform::files::ReadResult read =
            platform::files::readFile(file, platform::files::kinds::settingsStore);
        if (!read.ok())
            return read.reason;
        if (!platform::registry::detail::parseStoreFile(read.bytes, root))
            return QStringLiteral("The file %1 is not a settings store, or is corrupt.").arg(file);
    }
    return QString();
}

void Run::removeOwnFolder(bool ownFileAtBoot)
{
    if (m_ownFolder.isEmpty())
        return;
    const int error = m_fs.removeDirectory(m_ownFolder);
    if (error == 0 || error == ENOENT)
        return;
    // Still there with this program's file, which goes at the next boot: the folder follows
    // it then ("r" removes a folder only when it is empty), unless it holds anything else.
    if ((error == ENOTEMPTY || error == EEXIST) && ownFileAtBoot
        && holdsOnly(m_ownFolder, m_settings.programPath) && deleteAtReboot(m_ownFolder))
        return;
    FailureLists::add(m_failures.directories, m_ownFolder);
}

bool Run::rightsCheck()
{
    if (m_info.registryRoots.empty())
        return true;
    for (int i = 0; i < registryRootCount; ++i) {
        const reg::Key root(registryRoots[i], m_store);
        if (!walkRegistryTree(&root, m_info.registryRoots[std::size_t(i)], true, nullptr))
            return false;
    }
    return true;
}

void Run::sharedFilesStep()
{
    if (m_info.sharedLines.empty())
        return;
    const QString key = QString::fromLatin1(sharedCountsKey);
    reg::Key counts;
    if (reg::openKey(reg::Key(reg::Root::LocalMachine, m_store), key, reg::Access::ReadWrite,
                     counts)
        != reg::Success)
        return;
    reg::closeKey(counts);
    // The counts are read once and written back in one batch at the end, and before each
    // question, so that what was done before it is kept whatever ends the run there. A count
    // changed here is read from this copy when a path comes again.
    reg::Store store = m_store;
    QHash<QString, QString> stored; // by the name case-folded, as the store compares names
    for (const auto &[name, value] : store.values(reg::Root::LocalMachine, key))
        if (!stored.contains(name.toCaseFolded())) // the store answers the first of a name
            stored.insert(name.toCaseFolded(), value);
    QList<std::pair<QString, std::optional<QString>>> changes;
    bool unwritten = false; // the counts that could not be written are told once
    const auto write = [&] {
        if (!changes.isEmpty() && !store.changeValues(reg::Root::LocalMachine, key, changes)
            && !unwritten) {
            unwritten = true;
            m_failures.registryKeys.append(QByteArrayLiteral("HKEY_LOCAL_MACHINE\\")
                                           + sharedCountsKey + "\r\n");
        }
        changes.clear();
    };
    const auto change = [&](const QString &name, const std::optional<QString> &count) {
        if (count)
            stored.insert(name.toCaseFolded(), *count);
        else
            stored.remove(name.toCaseFolded());
        changes.append({name, count});
    };
    for (const ByteString &path : m_info.sharedLines) {
        const QString name = textOf(path);
        bool known = false;
        uint count = 0;
        if (const auto found = stored.constFind(name.toCaseFolded()); found != stored.constEnd())
            count = found->trimmed().toUInt(&known, 10);
        if (!known)
            continue; // no registered count: the file may be another program's, so it stays
        if (count >= 2) {
            change(name, QString::number(count - 1));
            continue;
        }
        bool remove = false;
        const int earlier = lookupSharedDecision(m_sharedAnswers, path);
        if (earlier > 0) {
            remove = earlier == 2;
        } else if (m_noToAll) {
            remove = false;
        } else if (m_yesToAll) {
            remove = true;
        } else {
            write();
            SharedFileDialog question(shownText(pathOf(path)), m_window.get());
            const int answer = forms::showModal(question);
            remove = answer == SharedFileDialog::Yes || answer == SharedFileDialog::YesToAll;
            m_yesToAll = answer == SharedFileDialog::YesToAll;
            m_noToAll = answer == SharedFileDialog::NoToAll;
            if (answer == SharedFileDialog::Yes || answer == SharedFileDialog::No) {
                if (m_sharedAnswers.length())
                    m_sharedAnswers.append("\r\n", 0);
                m_sharedAnswers.append(path);
                m_sharedAnswers.append(answer == SharedFileDialog::Yes ? '2' : '1');
            }
        }
        // The count goes only with the file: one that stays, whatever kept it, keeps count 0.
        if (remove && removeSharedFile(path))
            change(name, std::nullopt);
        else
            change(name, QStringLiteral("0"));
    }
    write();
}

bool Run::removeSharedFile(const ByteString &path)
{
    if (!allowed(m_sharedPolicy, path, m_failures.files))
        return false;
    // Looked at, never opened, before anything is done with it. A shared file commonly lies in
    // a folder of the system: anything there but a regular file (a link, a pipe, a device) is
    // not what was registered, and stays.
    const FileCheck check = m_fs.examine(pathOf(path));
    if (check.error == ENOENT)
        return true;
    // A file that the system's packages install is theirs, whatever the count says.
    if (!check.isRegular() || PathPolicy::isPackageFile(path)) {
        FailureLists::add(m_failures.files, pathOf(path));
        return false;
    }
    // Loading runs the library's code with this user's rights: only a library that nobody else
    // can change is asked to undo its registration. Any other still goes when its count and the
    // answer say so.
    if (check.trusted) {
        try {
            platform::automation::unregisterServer(QFile::decodeName(pathOf(path)));
        } catch (const platform::Error &) {
            // Not a library, or one without the entry: there is no registration to undo.
        }
    } else {
        FailureLists::add(m_failures.notLoaded, pathOf(path));
    }
    const int error = m_fs.removeFile(pathOf(path));
    if (error == 0 || error == ENOENT)
        return true;
    FailureLists::add(m_failures.files, pathOf(path));
    if (isInUse(error))
        m_locked.append(pathOf(path));
    return false;
}

void Run::backupsStep()
{
    if (m_info.backups.length() <= 2)
        return;
    const bool restore =
        !m_silent
        && forms::msgBox(
               QStringLiteral("Halvesk Installer has taken backup copies of DLL, VxD, drv and "
                              "other system files during installation. Do you want to restore "
                              "these backups? (This is recommended if the program has caused "
                              "malicious functionality.)"),
               forms::YesNo, caption)
               == forms::Yes;
    for (const BackupRecord &backup : m_info.backupRecords) {
        if (isKept(backup.backupPath))
            continue; // the only copy of an original, listed already
        if (!allowed(backup.backupPath, m_failures.files))
            continue;
        const QByteArray copy = pathOf(backup.backupPath);
        if (restore) {
            // The place of the original is judged by the roots before anything there is looked
            // at, and then only looked at: a regular file, or nothing, and never opened.
            const QByteArray installed = pathOf(backup.installedPath);
            if (!m_policy.allows(backup.installedPath)) {
                keep(copy);
                continue;
            }
            const FileCheck there = m_fs.examine(installed);
            bool put = there.error == ENOENT;
            if (there.isRegular()) {
                const std::uint64_t recorded =
                    std::uint64_t(backup.writeTimeHigh) << 32 | backup.writeTimeLow;
                std::uint32_t ms = 0, ls = 0;
                getFileVersion(installed, ms, ls);
                put = m_fs.lastWriteTime(installed) == recorded
                      && compareVersions(ms, ls, backup.versionMS, backup.versionLS) == 0;
            } else if (!put) {
                keep(copy); // a link, a pipe, a device or a folder in its place
                continue;
            }
            // A backup whose restore fails is the only copy of the original: it stays.
            if (put && m_fs.copyFile(copy, installed) != 0) {
                keep(copy);
                continue;
            }
        }
        const int error = m_fs.removeFile(copy);
        if (error != 0 && error != ENOENT)
            FailureLists::add(m_failures.files, copy);
    }
}

void Run::keep(const QByteArray &copy)
{
    FailureLists::add(m_failures.files, copy);
    m_kept.insert(PathPolicy::normalized(
        ByteString::fromBytes(copy.constData(), std::uint32_t(copy.size()))));
}

void Run::filesStep()
{
    for (const ByteString &path : m_info.fileLines) {
        if (isKept(path))
            continue; // a backup copy that stays as the only copy of an original
        if (!allowed(path, m_failures.files))
            continue;
        const int error = m_fs.removeFile(pathOf(path));
        if (error == 0 || error == ENOENT)
            continue;
        FailureLists::add(m_failures.files, pathOf(path));
        if (isInUse(error))
            m_locked.append(pathOf(path));
    }
}

void Run::directoriesStep()
{
    if (::chdir("/") != 0) {
        // Only the current directory is affected; every path used is absolute.
    }
    const QByteArray program = PathPolicy::normalized(ByteString::fromBytes(
        m_settings.programPath.constData(), std::uint32_t(m_settings.programPath.size())));
    const QByteArray ownFolder = program.left(program.lastIndexOf('/'));
    for (const ByteString &path : m_info.directoryLines) {
        if (!allowed(path, m_failures.directories))
            continue;
        const int error = m_fs.removeDirectory(pathOf(path));
        if ((error == ENOTEMPTY || error == EEXIST) && !m_noRemove && !ownFolder.isEmpty()
            && PathPolicy::normalized(path) == ownFolder) {
            m_ownFolder = pathOf(path); // it holds this program until the end
            continue;
        }
        if (error != 0 && error != ENOENT)
            FailureLists::add(m_failures.directories, pathOf(path));
    }
}

void Run::registryStep()
{
    if (m_info.registryRoots.empty())
        return;
    for (int i = 0; i < registryRootCount; ++i) {
        const ByteString rootName = ByteString::fromText(reg::rootName(registryRoots[i]));
        PointerList path;
        path.add(&rootName, -1);
        const reg::Key root(registryRoots[i], m_store);
        walkRegistryTree(&root, m_info.registryRoots[std::size_t(i)], false, &path);
        path.release();
    }
}

bool Run::walkRegistryTree(const reg::Key *key, const RegistryKeyRecord &body, bool checkOnly,
                           PointerList *path)
{
    for (const RegistryValueRecord &value : body.values)
        if (value.remove && !checkOnly && key)
            reg::deleteValue(*key, textOf(value.name));
    for (const RegistryKeyRecord &subkey : body.keys) {
        if (!key)
            continue; // the records are parsed already: skipping reads nothing
        if (path)
            path->add(&subkey, -1);
        const auto pop = [&] {
            if (path)
                path->remove(&subkey);
        };
        const QString name = textOf(subkey.name);
        reg::Key opened;
        reg::Status status = reg::openKey(*key, name, reg::Access::ReadWrite, opened);
        if (status == reg::AccessDenied) {
            status = subkey.values.empty() ? reg::openKey(*key, name, reg::Access::Read, opened)
                                           : reg::AccessDenied;
            if (status == reg::AccessDenied) {
                pop();
                if (checkOnly)
                    return false;
                continue; // a refused key's records are skipped whole
            }
        } else if (status != reg::Success) {
            pop();
            continue;
        }
        const bool walked =
            walkRegistryTree(opened.isOpen() ? &opened : nullptr, subkey, checkOnly, path);
        if (checkOnly || !subkey.remove || !opened.isOpen()) {
            reg::closeKey(opened);
            pop();
            if (checkOnly && !walked)
                return false;
            continue;
        }
        QString child;
        const bool hasChild = reg::enumKey(opened, 0, child) == reg::Success;
        reg::closeKey(opened);
        if (hasChild || reg::deleteKey(*key, name) != reg::Success)
            recordFailedKey(*path);
        pop();
    }
    return true;
}

void Run::recordFailedKey(const PointerList &path)
{
    ByteString full;
    QByteArray shown; // each name as one line shows it, the separators as they are
    for (int i = 0; i < path.count(); ++i) {
        const ByteString &name = i ? static_cast<const RegistryKeyRecord *>(path.get(i))->name
                                   : *static_cast<const ByteString *>(path.get(0));
        if (i) {
            full.append('\\');
            shown.append('\\');
        }
        full.append(name);
        shown.append(oneLine(pathOf(name)));
    }
    for (const ByteString &listed : m_failedKeys)
        if (listed.equals(full, false))
            return;
    m_failedKeys.push_back(full);
    m_failures.registryKeys.append(shown).append("\r\n");
}

bool Run::deleteAtReboot(const QByteArray &path)
{
    BootRemoval removal(m_settings.bootDirectory.isEmpty() ? BootRemoval::defaultDirectory()
                                                           : m_settings.bootDirectory,
                        pathOf(m_info.productName));
    // The restart is offered only when it removes something.
    const bool scheduled = removal.schedule(path);
    m_rebootNeeded = m_rebootNeeded || scheduled;
    return scheduled;
}

void Run::promptReboot()
{
    if (!m_rebootNeeded)
        return;
    m_rebootNeeded = false;
    if (forms::msgBox(QStringLiteral("To finalize the uninstallation your system needs to be "
                                     "restarted. Do you want to reboot now?"),
                      forms::YesNo, caption)
            == forms::Yes
        && m_settings.restartSystem)
        m_settings.restartSystem();
}

} // namespace

bool hasSwitch(const QStringList &arguments, const QString &name)
{
    for (const QString &argument : arguments)
        if (argument.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int compareVersions(std::uint32_t aMS, std::uint32_t aLS, std::uint32_t bMS, std::uint32_t bLS)
{
    const std::uint64_t a = std::uint64_t(aMS) << 32 | aLS;
    const std::uint64_t b = std::uint64_t(bMS) << 32 | bLS;
    return b < a ? -1 : (b > a ? 1 : 0);
}

int lookupSharedDecision(const ByteString &answers, const ByteString &path)
{
    int pos = 0;
    ByteString line;
    while (answers.isValidPos(pos)) {
        answers.readLine(&pos, line, false);
        if (line.length() && line.substring(0, int(line.length()) - 1).equals(path, true)
            && line.length() == path.length() + 1) {
            const unsigned char last = line.at(int(line.length()) - 1);
            return last == '2' ? 2 : 1;
        }
    }
    return -1;
}

int runPreUninstallCommand(const QByteArray &commandLine)
{
    const QString command = QString::fromUtf8(commandLine);
    QStringList parts = QProcess::splitCommand(command);
    if (parts.isEmpty())
        return -1;
    // The program is found here, in the system's own folders for a bare name, and started only
    // when nobody but root and this user can change it: it runs with this user's rights.
    QString program = parts.takeFirst();
    if (!program.contains(QLatin1Char('/'))) {
        for (const char *folder : {"/usr/bin/", "/bin/"})
            if (QFileInfo::exists(QLatin1String(folder) + program)) {
                program.prepend(QLatin1String(folder));
                break;
            }
    }
    if (!program.startsWith(QLatin1Char('/')))
        return -1;
    // What is checked is what runs: the program with its links resolved (/bin -> usr/bin).
    program = QFileInfo(program).canonicalFilePath();
    if (program.isEmpty())
        return -1;
    const FileCheck check = FileSystem().examine(QFile::encodeName(program));
    if (check.error)
        return -1;
    if (!check.trusted)
        return commandNotTrusted;
    // A file that it is given (a script for an interpreter) is held to the same rule. It runs
    // in the root folder, so that a relative name never finds a file in the folder that this
    // run was started from (a user's, for root through su).
    const QDir workingFolder = QDir::root();
    for (const QString &argument : std::as_const(parts)) {
        const QString file = QFileInfo(workingFolder, argument).canonicalFilePath();
        if (file.isEmpty() || QFileInfo(file).isDir())
            continue;
        if (!FileSystem().examine(QFile::encodeName(file)).trusted)
            return commandNotTrusted;
    }
    QProcess process;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    process.setProcessEnvironment(environment);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setWorkingDirectory(workingFolder.path());
    process.setProgram(program);
    process.setArguments(parts);
    process.start();
    if (!process.waitForStarted())
        return -1;
    // The window stays live while the command runs. waitForFinished answers false once the
    // process has been reaped by the events pumped here, so the state is what ends the wait.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(50))
        QCoreApplication::processEvents();
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
    if (commandLine.contains(".BAT") || commandLine.contains(".CMD"))
        return exitCode == 0 ? 1 : 0;
    return exitCode != 0 ? 1 : 0;
}

void restartThroughSystemd()
{
    QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("reboot")});
}

int runUninstaller(const QStringList &arguments, const RunSettings &settings)
{
    Run run(arguments, settings);
    return run.exec();
}

} // namespace uninstaller
