// A store file the host reads at start (its settings, the stored defaults) that the files layer
// refuses or that holds no store reads as empty: the user is told why, once the window is up.
#include "PelmoraApp/frmMain.h"
#include "platform/runtime/Files.h"
#include "tests/PelmoraApp/HostTestSupport.h"
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// Adds nothing to hosttest::HostTest; it only gives these cases their own suite name.
class StoreAtStart : public hosttest::HostTest
{
};

} // namespace

// Each case builds one bad store file under the registry folder, starts the host with it and
// expects exactly one box that names the file, the reason and that its settings are unused.
TEST_F(StoreAtStart, ARefusedOrCorruptStoreFileIsToldOnceTheWindowIsUp)
{
    const QString registry = dirPath("registry");
    const struct
    {
        const char *name;
        const char *root;
        // make builds the file at the given path; a failed ASSERT in it returns only from the
        // lambda, so the host still starts.
        std::function<void(const QString &file)> make;
        // Joined as "The file " + path + reason + " The settings it holds are not used." to give
        // the one expected box text.
        QString reason; // after "The file <file>"
    } cases[] = {
        {"pipe", "HKEY_CURRENT_USER",
         [](const QString &file) {
             // A named pipe exists at the path but is not a regular file.
             ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
         },
         " is a pipe, not a regular file; only a regular file is read."},
        {"device", "HKEY_LOCAL_MACHINE",
         [](const QString &file) { ASSERT_TRUE(QFile::link("/dev/zero", file)); },
         " is a device, not a regular file; only a regular file is read."},
        {"folder", "HKEY_CURRENT_USER",
         [](const QString &file) { ASSERT_TRUE(QDir().mkpath(file)); },
         " is a folder, not a regular file; only a regular file is read."},
        {"past its bound", "HKEY_LOCAL_MACHINE",
         [](const QString &file) {
             QFile sparse(file);
             ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
             // One byte past the store kind's maxBytes, grown without writing content, so only the
             // size is refused.
             ASSERT_TRUE(sparse.resize(platform::files::kinds::settingsStore.maxBytes + 1));
         },
         " is larger than 64 MB, the most a settings store file may be."},
        {"no store", "HKEY_CURRENT_USER",
         [](const QString &file) {
             QFile text(file);
             ASSERT_TRUE(text.open(QIODevice::WriteOnly));
             // A regular file well within the bound, so only its content is left to refuse.
             text.write("not a store\n");
         },
         " is no settings store file that this program reads."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so that no file of an earlier case is read as well.
        QDir(registry).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(registry));
        // For example, root HKEY_CURRENT_USER gives registry/HKEY_CURRENT_USER.reg.
        const QString file = registry + '/' + c.root + ".reg";
        c.make(file);
        // Made before the host starts, so boxes raised while it loads are among its texts().
        testing_support::ScriptedMsgBox boxes;
        hosttest::Recorder recorder;
        auto main = makeMain(&recorder);
        // No files to open, so only the store files read at start can raise a box.
        hosttest::load(*main, {});
        EXPECT_EQ(boxes.texts(), QStringList("The file " + file + c.reason
                                             + " The settings it holds are not used."));
        // The made path may be a folder or a file, so both removals run.
        QDir(file).removeRecursively();
        QFile::remove(file);
    }
}
