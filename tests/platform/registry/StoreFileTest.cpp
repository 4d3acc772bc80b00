// The store's files: corrupt files set aside, the directory chosen from the environment,
// stores that cannot be written, and two programs writing one root at once.
#include "platform/registry/Key.h"
#include "platform/registry/Store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

using namespace platform::registry;

namespace {

// Returns an empty array when the file cannot be opened, so a missing or unreadable file compares
// equal to an empty one; the read-only test restores read permission before calling this.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT_ macros only return from this void helper, so a failed write records a failure but
// the calling test carries on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Matches only the renamed copies ("*.corrupt-*"), sorted by name; the store's own ".reg" and
// ".lock" files never match, so an empty list means nothing was set aside.
QStringList setAsideFiles(const QString &directory)
{
    return QDir(directory).entryList({"*.corrupt-*"}, QDir::Files, QDir::Name);
}

// Sets environment variables for one test and puts the old values back afterwards.
class Environment
{
public:
    // Puts back each saved value, or unsets the variable if it was unset before set() was first
    // called for it.
    ~Environment()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
    // Records the variable's state before changing it: a set-but-empty value is kept as an empty
    // array, distinct from nullopt, so an unset variable is unset again and not restored as "".
    void set(const QByteArray &name, const std::optional<QByteArray> &value)
    {
        m_saved.push_back({name, qEnvironmentVariableIsSet(name.constData())
                                     ? std::optional(qgetenv(name.constData()))
                                     : std::nullopt});
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }

private:
    // Each name with its value before set(), or nullopt when it was unset.
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// A well-formed store file of HKEY_CURRENT_USER with the value "a" and the key "K"; each
// corrupt case below breaks it in one place.
const QByteArray validFile = R"({"format": "pelmora-registry", "version": 1,
    "root": "HKEY_CURRENT_USER", "values": [["a", "1"]],
    "keys": [{"name": "K", "values": [], "keys": []}]})";

// QByteArray::replace changes every occurrence; each `from` used below appears once in validFile,
// so each case breaks exactly one thing.
QByteArray broken(const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = validFile;
    return bytes.replace(from, to);
}

} // namespace

TEST(StoreFile, ReadsAWellFormedFile)
{
    QTemporaryDir dir;
    Store store(dir.path());
    writeBytes(store.filePath(Root::CurrentUser), validFile);
    // Asking for "A" finds the stored "a", and "k" finds "K": names are matched without regard to
    // case.
    EXPECT_EQ(store.queryValue(Root::CurrentUser, "", "A"), "1");
    EXPECT_TRUE(store.keyExists(Root::CurrentUser, "k"));
    // A write to a well-formed file must not set anything aside.
    ASSERT_TRUE(store.setValue(Root::CurrentUser, "K", "b", "2"));
    EXPECT_TRUE(setAsideFiles(dir.path()).isEmpty());
}

TEST(StoreFile, CorruptFileReadsEmptyAndIsSetAsideBeforeTheFirstWrite)
{
    const std::pair<const char *, QByteArray> cases[] = {
        {"garbage", "not a store \x01\x02\xff"},
        {"empty", ""},
        {"truncated", validFile.left(validFile.size() / 2)},
        {"not an object", "[1, 2, 3]"},
        {"other format", broken("pelmora-registry", "something-else")},
        {"other version", broken("\"version\": 1", "\"version\": 2")},
        {"other root", broken("HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE")},
        {"value not text", broken("[\"a\", \"1\"]", "[\"a\", 1]")},
        {"names differing in case", broken("[\"a\", \"1\"]", "[\"a\", \"1\"], [\"A\", \"2\"]")},
        {"empty key name", broken("\"K\"", "\"\"")},
        {"backslash in key name", broken("\"K\"", "\"K\\\\L\"")},
    };
    // Each case gets a fresh directory, so set-aside files from earlier cases cannot change the
    // count checked below.
    for (const auto &[label, bytes] : cases) {
        SCOPED_TRACE(label);
        QTemporaryDir dir;
        Store store(dir.path());
        const QString file = store.filePath(Root::CurrentUser);
        writeBytes(file, bytes);

        // A corrupt file reads as an empty root, with no keys and no values.
        EXPECT_TRUE(store.subKeys(Root::CurrentUser, "").isEmpty());
        EXPECT_TRUE(store.valueNames(Root::CurrentUser, "").isEmpty());
        EXPECT_FALSE(store.keyExists(Root::CurrentUser, "K"));
        // A change that writes nothing leaves the file where it is.
        EXPECT_FALSE(store.setValue(Root::CurrentUser, "Missing", "v", "1"));
        // The missing key makes setValue fail before anything is written, so neither the rename
        // nor any overwrite has happened yet.
        EXPECT_TRUE(setAsideFiles(dir.path()).isEmpty());
        EXPECT_EQ(readBytes(file), bytes);

        // The store reports the set-aside on stderr; capturing it lets the test check that the
        // message names both the file and its new name.
        testing::internal::CaptureStderr();
        const bool created = store.createKey(Root::CurrentUser, "New");
        const QString message = QString::fromStdString(testing::internal::GetCapturedStderr());
        ASSERT_TRUE(created);

        // The first successful write renames the corrupt file to the root's file name followed by
        // ".corrupt-" and a suffix.
        const QStringList aside = setAsideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(aside[0].startsWith("HKEY_CURRENT_USER.reg.corrupt-"))
            << aside[0].toStdString();
        EXPECT_EQ(readBytes(dir.filePath(aside[0])), bytes); // the original bytes survive
        EXPECT_TRUE(message.contains(file)) << message.toStdString();
        EXPECT_TRUE(message.contains(dir.filePath(aside[0]))) << message.toStdString();
        // After the set-aside, the root starts empty, so the new key is the only one.
        EXPECT_EQ(store.subKeys(Root::CurrentUser, ""), QStringList{"New"});
        // Handed out once, for its own root only.
        EXPECT_TRUE(store.takeSetAside(Root::LocalMachine).isEmpty());
        // takeSetAside returns the root's list and clears it, so asking a second time gives an
        // empty list.
        const QList<Store::SetAside> taken = store.takeSetAside(Root::CurrentUser);
        ASSERT_EQ(taken.size(), 1);
        EXPECT_EQ(taken[0].file, file);
        EXPECT_EQ(taken[0].renamedTo, dir.filePath(aside[0]));
        EXPECT_TRUE(store.takeSetAside(Root::CurrentUser).isEmpty());
    }
}

TEST(StoreFile, ASecondSetAsideKeepsTheFirst)
{
    QTemporaryDir dir;
    Store store(dir.path());
    const QString file = store.filePath(Root::LocalMachine);
    testing::internal::CaptureStderr();
    writeBytes(file, "first");
    // The first createKey sets aside "first" and writes a valid file; overwriting that file with
    // "second" makes the next createKey find it corrupt again.
    ASSERT_TRUE(store.createKey(Root::LocalMachine, "A"));
    writeBytes(file, "second");
    ASSERT_TRUE(store.createKey(Root::LocalMachine, "B"));
    testing::internal::GetCapturedStderr();

    QList<QByteArray> kept;
    for (const QString &name : setAsideFiles(dir.path()))
        kept.append(readBytes(dir.filePath(name)));
    // Sorted because the set-aside names need not sort in the order the files were renamed; the
    // taken list, checked below, keeps that order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, QList<QByteArray>({"first", "second"}));
    // Key "A" lived only in the file that was overwritten with "second", so only "B" remains.
    EXPECT_EQ(store.subKeys(Root::LocalMachine, ""), QStringList{"B"});
    const QList<Store::SetAside> taken = store.takeSetAside(Root::LocalMachine);
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(readBytes(taken[0].renamedTo), "first");
    EXPECT_EQ(readBytes(taken[1].renamedTo), "second");
}

TEST(StoreFile, DirectoryComesFromTheEnvironment)
{
    struct Case
    {
        std::optional<QByteArray> registry, configHome;
        QString expected;
    };
    // PELMORA_REGISTRY wins when set and non-empty; otherwise XDG_CONFIG_HOME is used if it is an
    // absolute path; an empty or relative value falls back to HOME, here
    // "/x/home/.config/pelmora/registry".
    const Case cases[] = {
        {"/x/registry", "/x/config", "/x/registry"},
        {std::nullopt, "/x/config", "/x/config/pelmora/registry"},
        {"", "/x/config", "/x/config/pelmora/registry"},
        {std::nullopt, std::nullopt, "/x/home/.config/pelmora/registry"},
        {std::nullopt, "", "/x/home/.config/pelmora/registry"},
        {std::nullopt, "relative/config", "/x/home/.config/pelmora/registry"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        Environment environment;
        environment.set("PELMORA_REGISTRY", c.registry);
        environment.set("XDG_CONFIG_HOME", c.configHome);
        environment.set("HOME", "/x/home");
        EXPECT_EQ(Store::defaultDirectory(), c.expected);
        // A default-constructed Store must pick the same directory that defaultDirectory()
        // reports.
        EXPECT_EQ(Store().directory(), c.expected);
    }

    // The default store writes where $PELMORA_REGISTRY says, creating the directories.
    QTemporaryDir dir;
    Environment environment;
    environment.set("PELMORA_REGISTRY", dir.filePath("a/b").toUtf8());
    Store store;
    ASSERT_TRUE(store.createKey(Root::LocalMachine, "SOFTWARE"));
    EXPECT_TRUE(QFile::exists(dir.filePath("a/b/HKEY_LOCAL_MACHINE.reg")));
    // A Key built without a store reaches a store over the same directory, and finds "SOFTWARE"
    // when asked for "software".
    EXPECT_TRUE(Key(Root::LocalMachine).store().keyExists(Root::LocalMachine, "software"));
}

TEST(StoreFile, DirectoryThatCannotBeMadeFailsEveryChange)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("plain-file"), "x");
    // The directory cannot be created because "plain-file" is a file, so every change must fail
    // while reads simply see nothing.
    Store store(dir.filePath("plain-file/registry")); // a file where a directory must go
    EXPECT_FALSE(store.canWrite(Root::CurrentUser));
    EXPECT_FALSE(store.createKey(Root::CurrentUser, "A"));
    EXPECT_FALSE(store.setValue(Root::CurrentUser, "", "v", "1"));
    EXPECT_FALSE(store.keyExists(Root::CurrentUser, "A"));
    EXPECT_TRUE(store.subKeys(Root::CurrentUser, "").isEmpty());

    Key key;
    // The Key-level calls turn the store's refusal into AccessDenied and leave the output key
    // unopened.
    EXPECT_EQ(createKey(Key(Root::CurrentUser, store), "A", key), AccessDenied);
    EXPECT_FALSE(key.isOpen());
    EXPECT_EQ(setValue(Key(Root::CurrentUser, store), "v", "1"), AccessDenied);
}

TEST(StoreFile, ReadOnlyFilesAndDirectoriesRefuseChanges)
{
    // The root user ignores permission bits, so the refusals below would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    QTemporaryDir dir;
    Store store(dir.path());
    ASSERT_TRUE(store.createKey(Root::CurrentUser, "A"));
    ASSERT_TRUE(store.setValue(Root::CurrentUser, "A", "v", "1"));
    ASSERT_TRUE(store.createKey(Root::LocalMachine, "A"));
    const QString file = store.filePath(Root::CurrentUser);

    // A read-only file makes its root read-only; the other roots stay writable.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
    EXPECT_FALSE(store.canWrite(Root::CurrentUser));
    EXPECT_TRUE(store.canWrite(Root::LocalMachine));
    EXPECT_FALSE(store.setValue(Root::CurrentUser, "A", "v", "2"));
    EXPECT_EQ(store.queryValue(Root::CurrentUser, "A", "v"), "1");
    EXPECT_TRUE(store.setValue(Root::LocalMachine, "A", "v", "2"));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));

    // A read-only directory: reads work, every change fails and nothing changes.
    const auto full = QFile::permissions(dir.path());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(store.canWrite(Root::CurrentUser));
    // Users has no file yet, so whether it can be written depends on the directory alone.
    EXPECT_FALSE(store.canWrite(Root::Users)); // no file yet: the directory decides
    EXPECT_FALSE(store.createKey(Root::CurrentUser, "B"));
    EXPECT_FALSE(store.setValue(Root::CurrentUser, "A", "v", "3"));
    EXPECT_FALSE(store.deleteValue(Root::CurrentUser, "A", "v"));
    EXPECT_FALSE(store.deleteKey(Root::CurrentUser, "A"));
    // The key already exists, so createKey succeeds without needing to write.
    EXPECT_TRUE(store.createKey(Root::CurrentUser, "A")); // exists: nothing to write
    EXPECT_EQ(store.queryValue(Root::CurrentUser, "A", "v"), "1");

    const Key hkcu(Root::CurrentUser, store);
    Key key;
    EXPECT_EQ(openKey(hkcu, "A", Access::Write, key), AccessDenied);
    EXPECT_EQ(createKey(hkcu, "A", key), AccessDenied);
    // Read access does not need a writable directory, so opening for reading still succeeds.
    EXPECT_EQ(openKey(hkcu, "A", Access::Read, key), Success);
    ASSERT_TRUE(QFile::setPermissions(dir.path(), full));

    // A file that can be written but not read reads as empty and is set aside, bytes intact,
    // before a write.
    const QByteArray before = readBytes(file);
    // Write-only: the store cannot read the file, treats it as corrupt, and sets it aside by a
    // rename, which needs only a writable directory.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::WriteOwner));
    EXPECT_FALSE(store.keyExists(Root::CurrentUser, "A"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store.createKey(Root::CurrentUser, "C"));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    const QStringList aside = setAsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1);
    // The set-aside copy keeps the write-only mode, so read permission is given before its bytes
    // are compared.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(aside[0]), QFile::ReadOwner));
    EXPECT_EQ(readBytes(dir.filePath(aside[0])), before);
}

TEST(StoreFile, AFailedWriteSaysTheSystemsReasonAndKeepsTheFile)
{
    QTemporaryDir dir;
    Store store(dir.path());
    ASSERT_TRUE(store.createKey(Root::CurrentUser, "A"));
    ASSERT_TRUE(store.setValue(Root::CurrentUser, "A", "v", "1"));
    const QByteArray before = readBytes(store.filePath(Root::CurrentUser));

    // A file size limit makes the system refuse the write, as a full disk does.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // 4096 bytes is less than the file a 20000-character value needs, so the write goes past the
    // limit.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process; ignoring it makes the write fail with EFBIG instead.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const bool written = store.setValue(Root::CurrentUser, "A", "v", QString(20000, 'x'));
    const std::string said = testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);

    EXPECT_FALSE(written);
    // The message must carry the system's text for EFBIG, not a generic "Unknown error".
    EXPECT_NE(said.find(std::strerror(EFBIG)), std::string::npos) << said;
    EXPECT_EQ(said.find("Unknown error"), std::string::npos) << said;
    // The failed write leaves the old file byte for byte, and the store still reads the old value.
    EXPECT_EQ(readBytes(store.filePath(Root::CurrentUser)), before);
    EXPECT_EQ(store.queryValue(Root::CurrentUser, "A", "v"), "1");
}

TEST(StoreFile, TwoProgramsWritingOneRootLoseNothing)
{
    QTemporaryDir dir;
    Store store(dir.path());
    ASSERT_TRUE(store.createKey(Root::CurrentUser, "Shared"));
    const QString writer = QString::fromUtf8(REGISTRY_WRITER);
    constexpr int count = 200;

    QProcess first;
    QProcess second;
    // Each writer runs in its own process against the same directory, adding `count` values whose
    // names start with its prefix.
    first.start(writer, {dir.path(), "first-", QString::number(count)});
    second.start(writer, {dir.path(), "second-", QString::number(count)});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(second.waitForStarted());

    // Meanwhile every read sees a whole file: the number of values never goes down.
    qsizetype most = 0;
    bool shrank = false;
    bool firstDone = false;
    bool secondDone = false;
    QElapsedTimer timer;
    timer.start();
    // Polls reads while the writers run, waiting 1 ms on each writer per pass, for at most two
    // minutes.
    while (!(firstDone && secondDone) && timer.elapsed() < 120000) {
        const qsizetype now = store.valueNames(Root::CurrentUser, "Shared").size();
        // A drop in the count would mean a read caught a half-written file or one writer's values
        // replaced the other's.
        shrank = shrank || now < most;
        most = std::max(most, now);
        firstDone = firstDone || first.waitForFinished(1);
        secondDone = secondDone || second.waitForFinished(1);
    }
    ASSERT_TRUE(firstDone && secondDone) << "the writers did not finish";
    EXPECT_FALSE(shrank);
    for (QProcess *process : {&first, &second}) {
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }

    const QStringList names = store.valueNames(Root::CurrentUser, "Shared");
    // 200 values from each writer: none was lost to the other's write.
    EXPECT_EQ(names.size(), 2 * count);
    for (const char *prefix : {"first-", "second-"}) {
        for (int i = 0; i < count; ++i) {
            const QString name = QString(prefix) + QString::number(i);
            // Each writer stores its value name followed by a newline as the value.
            ASSERT_EQ(store.queryValue(Root::CurrentUser, "Shared", name), name + '\n') << i;
        }
    }
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList({"HKEY_CURRENT_USER.lock", "HKEY_CURRENT_USER.reg"}));
}
