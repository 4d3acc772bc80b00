/*
 * Builds a throwaway installed product inside a temporary folder for the uninstaller tests, with
 * helpers that drive a run and check what it left behind. FakeProduct's constructor makes the
 * folders and copies the uninstaller binary. standardContent creates files and registry keys and
 * returns the UninstallContent that describes them, and install appends that content to the
 * program copy. settings points a run at the temporary registry, boot and lock folders.
 * runAndClose runs the uninstaller and reads its progress window, and runInMountNamespace reruns a
 * single test in a forked child with its own mounts.
 */
#include "tests/uninstaller/UninstallFixture.h"

#include "platform/registry/Key.h"
#include "uninstaller/BootRemoval.h"
#include "uninstaller/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace uninstaller;
namespace reg = platform::registry;

namespace uninstall_test {

namespace {
// Shared-file reference counts sit under this LocalMachine key, one value per absolute file path,
// and sharedCount and setSharedCount read and write them.
const QString sharedKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs");
}

QByteArray ownProductName()
{
    // The process id makes the name differ between test processes that run at the same time.
    return "Fake Product " + QByteArray::number(QCoreApplication::applicationPid());
}

QString readPictureText(const QString &file)
{
    QProcess ocr;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This keeps tesseract to one thread, so parallel tests do not overload the machine.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    ocr.setProcessEnvironment(environment);
    ocr.start(QStringLiteral("tesseract"), {file, QStringLiteral("stdout")});
    // Returns an empty string if tesseract cannot start within 10 s, times out after 120 s, or
    // exits with a nonzero code; after a timeout the process is killed and reaped.
    if (!ocr.waitForStarted(10000))
        return QString();
    if (!ocr.waitForFinished(120000) || ocr.exitCode() != 0) {
        ocr.kill();
        ocr.waitForFinished(5000);
        return QStringLiteral("");
    }
    // simplified() collapses all runs of whitespace, so comparisons ignore how the OCR breaks
    // lines.
    return QString::fromUtf8(ocr.readAllStandardOutput()).simplified();
}

FakeProduct::FakeProduct(const QString &program)
    : m_registry(m_dir.filePath(QStringLiteral("registry"))), m_program(program)
{
    // Folders as an installer makes them: only their owner writes to them (the boot removal
    // takes nothing in a folder that others could change).
    ::umask(022);
    QDir(m_dir.path()).mkpath(QFileInfo(program).path());
    QDir(m_dir.path()).mkpath(QStringLiteral("opt/fake/bin"));
    QDir(m_dir.path()).mkpath(QStringLiteral("opt/fake/lib"));
    QDir(m_dir.path()).mkpath(QStringLiteral("opt/fake/backup"));
    QDir(m_dir.path()).mkpath(QStringLiteral("run"));
    // Later steps modify only this copy, so the built uninstaller stays unchanged.
    QFile::copy(QStringLiteral(UNINSTALLER_PROGRAM), programCopy());
}

void FakeProduct::makeFile(const QString &relative, const QByteArray &content) const
{
    // Creates any missing parent folders first; if the open fails, ASSERT_TRUE records the failure
    // and returns from this void function.
    QDir().mkpath(QFileInfo(path(relative)).path());
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

UninstallContent FakeProduct::standardContent()
{
    // Only bin/fake and readme are listed as files; libshared.so goes to the shared list, and
    // libsystem.so is restored from backup/libsystem.so.
    makeFile(QStringLiteral("opt/fake/bin/fake"));
    makeFile(QStringLiteral("opt/fake/readme"));
    makeFile(QStringLiteral("opt/fake/lib/libshared.so"));
    makeFile(QStringLiteral("opt/fake/backup/libsystem.so"), "original");
    makeFile(QStringLiteral("opt/fake/lib/libsystem.so"), "replaced");

    UninstallContent content;
    content.productName = "Fake Product";
    content.roots = {bytes(QStringLiteral("opt/fake"))};
    content.shared = {bytes(QStringLiteral("opt/fake/lib/libshared.so"))};
    // The replaced file's last write time is split into high and low 32-bit halves. For example,
    // 0x0000000100000002 gives 1 and 2. If the time is unavailable, both halves are 0.
    const auto written = FileSystem().lastWriteTime(
        QFile::encodeName(path(QStringLiteral("opt/fake/lib/libsystem.so"))));
    content.backups = {{bytes(QStringLiteral("opt/fake/backup/libsystem.so")),
                        bytes(QStringLiteral("opt/fake/lib/libsystem.so")), 0, 0,
                        std::uint32_t(written.value_or(0) >> 32),
                        std::uint32_t(written.value_or(0))}};
    content.files = {bytes(QStringLiteral("opt/fake/bin/fake")),
                     bytes(QStringLiteral("opt/fake/readme"))};
    content.directories = {bytes(QStringLiteral("opt/fake/bin")),
                           bytes(QStringLiteral("opt/fake/backup"))};

    reg::Store registry = store();
    registry.createKey(reg::Root::CurrentUser, QStringLiteral("Software\\Fake\\Settings"));
    registry.setValue(reg::Root::CurrentUser, QStringLiteral("Software\\Fake\\Settings"),
                      QStringLiteral("Window"), QStringLiteral("1 2 3 4"));
    // The "Kept" value and the Software\Other key are left out of the records below.
    registry.setValue(reg::Root::CurrentUser, QStringLiteral("Software\\Fake"),
                      QStringLiteral("Kept"), QStringLiteral("k"));
    registry.createKey(reg::Root::CurrentUser, QStringLiteral("Software\\Other"));
    RegistryKeyRecord settingsKey{"Settings", true, {{"Window", true}}, {}};
    RegistryKeyRecord fake{"Fake", true, {}, {settingsKey}};
    RegistryKeyRecord software{"Software", false, {}, {fake}};
    // Four roots are allocated, and only the one at index 1 gets keys.
    content.registryRoots.resize(4);
    content.registryRoots[1].keys = {software};
    return content;
}

void FakeProduct::install(const UninstallContent &content)
{
    // composeContent serialises the content, and the result is appended to the program copy.
    ASSERT_TRUE(appendUninstallInformation(QFile::encodeName(programCopy()).constData(),
                                           composeContent(content)));
}

void FakeProduct::installRaw(const QByteArray &programFile) const
{
    // Replaces the whole program copy with the given bytes, so tests can feed in any file image.
    QFile file(programCopy());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(programFile);
}

RunSettings FakeProduct::settings()
{
    RunSettings settings;
    settings.programPath = QFile::encodeName(programCopy());
    settings.fileSystem = &fileSystem;
    settings.store = store();
    settings.bootDirectory = path(QStringLiteral("tmpfiles.d"));
    settings.lockDirectory = path(QStringLiteral("run"));
    // Counts restart requests instead of restarting the machine.
    settings.restartSystem = [this] { ++restarts; };
    return settings;
}

QString FakeProduct::sharedCount(const QString &relative) const
{
    // Returns "none" when no count is stored for the file.
    return store()
        .queryValue(reg::Root::LocalMachine, sharedKey, path(relative))
        .value_or(QStringLiteral("none"));
}

void FakeProduct::setSharedCount(const QString &relative, const QString &count)
{
    reg::Store registry = store();
    registry.createKey(reg::Root::LocalMachine, sharedKey);
    registry.setValue(reg::Root::LocalMachine, sharedKey, path(relative), count);
}

QString FakeProduct::bootEntryText() const
{
    // The entry file name comes from BootRemoval for the same folder and product name; the result
    // is empty if the file cannot be opened.
    QFile file(BootRemoval(path(QStringLiteral("tmpfiles.d")), "Fake Product").entryFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int FakeProduct::runBootRemoval() const
{
    const QString file =
        BootRemoval(path(QStringLiteral("tmpfiles.d")), "Fake Product").entryFile();
    // QProcess::execute returns the exit code, -2 if systemd-tmpfiles cannot start, and -1 if it
    // crashes.
    return QProcess::execute(QStringLiteral("systemd-tmpfiles"),
                             {QStringLiteral("--boot"), QStringLiteral("--remove"), file});
}

Outcome runAndClose(FakeProduct &product, const QStringList &arguments,
                    testing_support::ScriptedModalRunner &dialogs, const QByteArray &programPath)
{
    Outcome outcome;
    QTimer driver;
    driver.setInterval(10);
    // The timer fires only inside the event loop that runUninstaller runs. Every 10 ms it looks
    // for a ProgressWindow whose close button is enabled, which marks the end of the run.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<ProgressWindow *>(widget);
            if (!window || !window->closeButton()->isEnabled())
                continue;
            // The timer is stopped first, so the window is not read or closed a second time.
            driver.stop();
            outcome.result = window->resultText()->text();
            outcome.title = window->titleLine()->text();
            outcome.detailsShown = window->detailsButton()->isVisible();
            if (outcome.detailsShown) {
                // The handler is queued before the click, so the modal details dialog gets
                // answered and its text captured.
                dialogs.then([&](QDialog &dialog) {
                    outcome.details = dialog.findChild<QPlainTextEdit *>()->toPlainText();
                    return int(QDialog::Accepted);
                });
                window->detailsButton()->click();
            }
            window->closeButton()->click();
        }
    });
    driver.start();
    RunSettings settings = product.settings();
    // An empty programPath keeps the product's program copy.
    if (!programPath.isEmpty())
        settings.programPath = programPath;
    outcome.exitCode = runUninstaller(arguments, settings);
    return outcome;
}

namespace {

// Writes `text` to `path` in a child that may call only the system.
bool writeAll(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
    if (fd >= 0)
        ::close(fd);
    return written;
}

// Runs the test `inner` (its full name) of this program again in a child process with a mount namespace of its
// own (and, without root, a user namespace), after binding each (source, target) of `binds`
// and mounting an empty file system on each of `empties`. The child's exit status; 77 when the
// namespace or a mount could not be made here.
} // namespace

int runInMountNamespace(const char *inner, const QList<std::pair<QByteArray, QByteArray>> &binds,
                        const QList<QByteArray> &empties, const QProcessEnvironment &environment)
{
    // Everything the child needs is made before it starts: it only calls the system.
    const QByteArray filter = QByteArray("--gtest_filter=") + inner;
    // Maps user 0 inside the new namespace to the caller's effective user, a range of one id.
    const QByteArray uidMap = "0 " + QByteArray::number(::geteuid()) + " 1";
    const QByteArray gidMap = "0 " + QByteArray::number(::getegid()) + " 1";
    QList<QByteArray> variables;
    for (const QString &each : environment.toStringList())
        variables.append(each.toLocal8Bit());
    std::vector<char *> envp;
    // envp points into the buffers of `variables`, so that list must outlive the execve.
    for (QByteArray &each : variables)
        envp.push_back(each.data());
    envp.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    // argv needs non-const char pointers, which is why exe is a local array.
    char *argv[] = {exe, const_cast<char *>(filter.constData()), nullptr};
    const bool asRoot = ::geteuid() == 0;
    const pid_t child = ::fork();
    if (child == 0) {
        // Root needs only a mount namespace. Otherwise setgroups must be denied before gid_map can
        // be written.
        const bool made = asRoot ? ::unshare(CLONE_NEWNS) == 0
                                 : ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0
                                       && writeAll("/proc/self/setgroups", "deny")
                                       && writeAll("/proc/self/uid_map", uidMap)
                                       && writeAll("/proc/self/gid_map", gidMap);
        // Marking every mount private keeps the binds and tmpfs mounts below from reaching the
        // parent's namespace.
        if (!made || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        for (const auto &[source, target] : binds)
            if (::mount(source.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
                ::_exit(77);
        for (const QByteArray &target : empties)
            if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=1m") != 0)
                ::_exit(77);
        ::execve(exe, argv, envp.data());
        ::_exit(78);
    }
    if (child < 0)
        return 77;
    int status = 0;
    // Eight minutes at most, under the suite's bound of ten: the matrix runs every cell in one
    // namespace, which with the sanitizers on a loaded machine takes minutes.
    for (int waited = 0; waited < 4800; ++waited) {
        // 4800 polls of 100 ms each come to 480 s.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ::usleep(100000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    // -1 means the child was killed for exceeding the wait.
    return -1;
}

} // namespace uninstall_test
