// Every reader and writer of the program, a row per kind of file, through the calls the
// program makes: a write refused by the disk fails, says so and leaves the old file as it was;
// a file of the wrong kind or past its kind's bound is refused at once.
#include "Control/charts/ColourMaps.h"
#include "Control/core/FileNames.h"
#include "Control/core/PelmoraC02.h"
#include "platform/automation/Download.h"
#include "platform/automation/PropertyBag.h"
#include "platform/chart/Chart2D.h"
#include "platform/chart/Chart3D.h"
#include "platform/chart/ChartFormat.h"
#include "platform/chart/ChartPaint.h"
#include "platform/chart/Picture.h"
#include "platform/olap/xmla/Netrc.h"
#include "platform/printer/Printer.h"
#include "platform/registry/Store.h"
#include "platform/runtime/TextBounds.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Files.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FixtureWork.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/Timing.h"
#include "uninstaller/ByteString.h"
#include "uninstaller/InfoReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace files = platform::files;

namespace {

// What a write or a read answered, and what it told (a reason or a message box's text).
struct Outcome
{
    bool ok = false;
    QString said;
};

QByteArray readAll(const QString &path)
{
    const testing_support::FixtureWork fixture;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    const testing_support::FixtureWork fixture;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs `step` in a child process whose writes past `limit` bytes are refused (SIGXFSZ ignored,
// so the system answers EFBIG as a full disk answers ENOSPC), and gives back its outcome.
Outcome runLimited(rlim_t limit, const std::function<Outcome()> &step)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {false, QStringLiteral("(no pipe)")};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        Outcome outcome;
        {
            const testing_support::FileSizeLimit full(limit);
            outcome = full.isSet() ? step() : Outcome{true, QStringLiteral("(no limit)")};
        }
        const QByteArray message = (outcome.ok ? "1" : "0") + outcome.said.toUtf8();
        const ssize_t written = ::write(channel[1], message.constData(), size_t(message.size()));
        ::_exit(written == message.size() ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray message;
    pollfd wait{channel[0], POLLIN, 0};
    char buffer[4096];
    while (::poll(&wait, 1, 30000) > 0) {
        const ssize_t count = ::read(channel[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        message.append(buffer, count);
    }
    ::close(channel[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    if (message.isEmpty())
        return {true, QStringLiteral("(the child gave no answer)")};
    return {message.startsWith('1'), QString::fromUtf8(message.mid(1))};
}

// A chart with some data, whose format file is a few kilobytes.
platform::chart::Chart2D &chartOf(PelmoraC02 &control)
{
    if (!control.grf2d)
        control.grf2d = new platform::chart::Chart2D(&control);
    if (!control.grf3d)
        control.grf3d = new platform::chart::Chart3D(&control);
    return *control.grf2d;
}

Outcome trapped(const std::function<void()> &step)
{
    try {
        step();
    } catch (const platform::Error &error) {
        return {false, error.description()};
    }
    return {true, QString()};
}

const QByteArray longText = QByteArray(4096, 'x');

struct WriteRow
{
    const char *kind;
    // Writes the file `path` as the program does.
    std::function<Outcome(const QString &path)> write;
};

} // namespace

class FilesTable : public testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
};

// A write the disk refuses past its first kilobyte fails and says so; the old file stays byte
// for byte and no temporary file is left beside it.
TEST_F(FilesTable, AWriteTheDiskRefusesFailsSaysSoAndKeepsTheOldFile)
{
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const WriteRow rows[] = {
        {"chart format",
         [](const QString &p) {
             PelmoraC02 control;
             QString reason;
             const bool ok = platform::chart::writeChartFormat(
                 platform::chart::chart2DFormatText(chartOf(control).model()) + longText, p,
                 &reason);
             return Outcome{ok, reason};
         }},
        {"JPEG picture",
         [&](const QString &p) {
             QString reason;
             const bool ok = platform::chart::writeJpeg(image, p, 100, &reason);
             return Outcome{ok, reason};
         }},
        {"PNG picture",
         [&](const QString &p) {
             QString reason;
             const bool ok = platform::chart::writePng(image, p, &reason);
             return Outcome{ok, reason};
         }},
        {"metafile picture",
         [&](const QString &p) {
             QString reason;
             const bool ok = platform::chart::writeMetafile(image, p, &reason);
             return Outcome{ok, reason};
         }},
        {"property file",
         [](const QString &p) {
             platform::automation::FilePropertyBag bag;
             bag.writeProperty(QStringLiteral("Text"), QString::fromLatin1(longText), QString());
             return trapped([&] { bag.save(p); });
         }},
        {"settings store",
         [writes = 0](const QString &p) mutable {
             platform::registry::Store store(QFileInfo(p).absolutePath());
             const auto root = platform::registry::Root::CurrentUser;
             testing::internal::CaptureStderr();
             const bool ok =
                 store.createKey(root, QStringLiteral("SOFTWARE\\Test"))
                 && store.setValue(root, QStringLiteral("SOFTWARE\\Test"), QStringLiteral("Long"),
                                   QString::fromLatin1(longText) + QString::number(++writes));
             return Outcome{ok, QString::fromStdString(testing::internal::GetCapturedStderr())};
         }},
        {"HTML export",
         [](const QString &p) {
             platform::printer::Printer printer;
             printer.setExportFile(p);
             printer.setExportFormat(platform::printer::Printer::Html);
             return trapped([&] {
                 printer.startDoc();
                 printer.setText(QString::fromLatin1(longText));
                 printer.endDoc();
             });
         }},
        {"PDF",
         [](const QString &p) {
             platform::printer::Printer printer;
             printer.startDoc();
             printer.setText(QString::fromLatin1(longText));
             printer.endDoc();
             QString reason;
             const bool ok = printer.writePdf(p, &reason);
             return Outcome{ok, reason};
         }},
        {"PDF printed to a file",
         [](const QString &p) {
             platform::printer::Printer printer;
             printer.startDoc();
             printer.setText(QString::fromLatin1(longText));
             printer.endDoc();
             QPrinter out(QPrinter::HighResolution);
             out.setOutputFormat(QPrinter::PdfFormat);
             out.setOutputFileName(p);
             return trapped([&] { printer.print(out); });
         }},
        {"Save as default",
         [writes = 0](const QString &p) mutable {
             const testing_support::EnvironmentGuard store(
                 "PELMORA_REGISTRY", QFile::encodeName(QFileInfo(p).absolutePath()));
             testing_support::ScriptedMsgBox boxes;
             PelmoraC02 control;
             control.gridFormat.BackColor = ++writes; // a change each time
             const bool ok = control.writeRegistry();
             return Outcome{ok, boxes.texts().join('\n')};
         }},
        {"uninstaller's program file",
         [](const QString &p) {
             return Outcome{uninstaller::ByteString(longText.constData())
                                    .saveFile(QFile::encodeName(p).constData())
                                == 1,
                            "-"};
         }},
    };
    for (const WriteRow &row : rows) {
        SCOPED_TRACE(row.kind);
        const QString folder = path(QString::fromLatin1(row.kind).replace(' ', '-'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = row.kind == std::string("settings store")
                                   ? folder + QStringLiteral("/HKEY_CURRENT_USER.reg")
                               : row.kind == std::string("Save as default")
                                   ? folder + QStringLiteral("/HKEY_LOCAL_MACHINE.reg")
                                   : folder + QStringLiteral("/target");
        // Without a limit the write succeeds: the row writes what it says.
        const Outcome free = row.write(target);
        ASSERT_TRUE(free.ok) << free.said.toStdString();
        const QByteArray old = readAll(target);
        ASSERT_GT(old.size(), 1024);
        const QStringList before = entries(folder);

        QElapsedTimer clock;
        clock.start();
        const Outcome limited = runLimited(1024, [&] { return row.write(target); });
        EXPECT_FALSE(limited.ok) << limited.said.toStdString();
        EXPECT_FALSE(limited.said.isEmpty());
        if (limited.said != QLatin1String("-")) {
            // The file and the cause, in the files layer's words.
            EXPECT_TRUE(
                limited.said.contains("Cannot write the file " + target + ": File too large."))
                << limited.said.toStdString();
        }
        EXPECT_EQ(readAll(target), old);
        EXPECT_EQ(entries(folder), before);
        EXPECT_LT(clock.elapsed(), 20000);
    }
}

// A view saved over an old one with writes refused keeps the old view and both its chart files
// whole, leaves no new file, and says why; saved again with room, all three are replaced.
TEST_F(FilesTable, AViewReplacedOnAFullDiskKeepsAllThreeOldFiles)
{
    const QString view = path(QStringLiteral("sales.vcg"));
    const QStringList names = {view, pelmora::changeExtension(view, QStringLiteral(".oc2")),
                               pelmora::changeExtension(view, QStringLiteral(".oc3"))};
    QList<QByteArray> old;
    for (const QString &name : names) {
        old.append(QByteArray("old ") + name.toUtf8() + longText);
        writeAll(name, old.back());
    }
    const QStringList before = entries(dir.path());

    const Outcome limited = runLimited(1024, [&] {
        testing_support::ScriptedMsgBox boxes;
        PelmoraC02 control;
        chartOf(control);
        const bool ok = control.replaceView(view);
        return Outcome{ok, boxes.texts().join('\n')};
    });
    EXPECT_FALSE(limited.ok);
    EXPECT_TRUE(limited.said.startsWith(QStringLiteral("writeView: ")))
        << limited.said.toStdString();
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(readAll(names[i]), old[i]) << names[i].toStdString();
    EXPECT_EQ(entries(dir.path()), before);

    testing_support::ScriptedMsgBox boxes;
    PelmoraC02 control;
    chartOf(control);
    ASSERT_TRUE(control.replaceView(view)) << boxes.texts().join('\n').toStdString();
    for (int i = 0; i < names.size(); ++i)
        EXPECT_NE(readAll(names[i]), old[i]) << names[i].toStdString();
    EXPECT_EQ(entries(dir.path()), before);
}

// An export and the picture it refers to are put in place together: on a full disk neither a new
// export nor its picture is left, and old ones stay byte for byte.
TEST_F(FilesTable, AnExportAndItsPictureAreWrittenTogetherOrNotAtAll)
{
    const QString html = path(QStringLiteral("report.html"));
    const QString jpeg = path(QStringLiteral("report.jpg"));
    const auto exportBoth = [&] {
        platform::printer::Printer printer;
        printer.setExportFile(html);
        printer.setExportFormat(platform::printer::Printer::Html);
        return trapped([&] {
            printer.startDoc();
            printer.setText(QStringLiteral("Sales"));
            printer.attachFile(jpeg, longText);
            printer.endDoc();
        });
    };
    const Outcome fresh = runLimited(1024, exportBoth);
    EXPECT_FALSE(fresh.ok);
    EXPECT_TRUE(fresh.said.contains(jpeg)) << fresh.said.toStdString();
    EXPECT_EQ(entries(dir.path()), QStringList());

    writeAll(html, "old export");
    writeAll(jpeg, "old picture");
    const Outcome limited = runLimited(1024, exportBoth);
    EXPECT_FALSE(limited.ok);
    EXPECT_EQ(readAll(html), "old export");
    EXPECT_EQ(readAll(jpeg), "old picture");
    EXPECT_EQ(entries(dir.path()), QStringList({"report.html", "report.jpg"}));

    ASSERT_TRUE(exportBoth().ok);
    EXPECT_EQ(readAll(jpeg), longText);
    EXPECT_TRUE(readAll(html).contains("Sales"));
}

// A download into the cache that the disk refuses fails and says so; the copy of the earlier
// download stays byte for byte, with nothing beside it.
TEST_F(FilesTable, ADownloadTheDiskRefusesKeepsTheCachedCopy)
{
    using platform::automation::Download;
    const testing_support::EnvironmentGuard cache("XDG_CACHE_HOME",
                                                  QFile::encodeName(path("cache")));
    const QString source = path(QStringLiteral("source.cub"));
    const QUrl url = QUrl::fromLocalFile(source);
    const auto download = [&] {
        Download transfer;
        transfer.setFreeSpaceMargin(0);
        Outcome outcome;
        QEventLoop loop;
        QObject::connect(&transfer, &Download::finished, &loop, [&] {
            outcome.ok = true;
            loop.quit();
        });
        QObject::connect(&transfer, &Download::failed, &loop, [&](const QString &text) {
            outcome.said = text;
            loop.quit();
        });
        transfer.start(url);
        loop.exec();
        return outcome;
    };
    writeAll(source, QByteArray(8192, 'a'));
    ASSERT_TRUE(download().ok);
    const QString cached = Download::cacheFileFor(url);
    ASSERT_EQ(readAll(cached), QByteArray(8192, 'a'));

    writeAll(source, QByteArray(8192, 'b'));
    const Outcome limited = runLimited(1024, download);
    EXPECT_FALSE(limited.ok);
    EXPECT_TRUE(limited.said.contains(cached)) << limited.said.toStdString();
    EXPECT_EQ(readAll(cached), QByteArray(8192, 'a'));
    EXPECT_EQ(entries(Download::cacheDirectory()), QStringList(QFileInfo(cached).fileName()));
}

// A target whose own name is as long as the system allows still saves: the temporary name
// beside it is short.
TEST_F(FilesTable, ANameOfTheLongestLengthSaves)
{
    const QString target = path(QString(251, u'v') + QStringLiteral(".vcg"));
    ASSERT_EQ(QFileInfo(target).fileName().size(), 255);
    testing_support::ScriptedMsgBox boxes;
    PelmoraC02 control;
    chartOf(control);
    EXPECT_TRUE(control.writeView(target)) << boxes.texts().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_TRUE(QFileInfo(pelmora::changeExtension(target, QStringLiteral(".oc2"))).isFile());
}

// A view whose chart format file is refused (here one past its bound) opens all the same, at
// once, and says why the chart keeps its look.
TEST_F(FilesTable, AViewWithARefusedChartFileOpensAndSaysWhy)
{
    const QString view = path(QStringLiteral("sales.vcg"));
    {
        testing_support::ScriptedMsgBox boxes;
        PelmoraC02 writer;
        chartOf(writer);
        ASSERT_TRUE(writer.writeView(view)) << boxes.texts().join('\n').toStdString();
    }
    const QString chart = pelmora::changeExtension(view, QStringLiteral(".oc2"));
    {
        const testing_support::FixtureWork fixture;
        QFile file(chart); // sparse: one byte past the bound without writing it
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(files::kinds::chartFormat.maxBytes + 1));
    }
    testing_support::ScriptedMsgBox boxes;
    PelmoraC02 control;
    chartOf(control);
    control.openParams.OpenView = view;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(control.readView());
    EXPECT_LT(clock.elapsed(), testing_support::noWaitMs);
    EXPECT_EQ(boxes.texts(),
              QStringList({"readView: The file " + chart
                           + " is larger than 16 MB, the most a chart format file may be."}));
}

namespace {

struct ReadRow
{
    const char *kind;
    qint64 bound; // 0: no bound of its own to test
    bool says;    // the refusal is told (reason or message), not only a failed answer
    std::function<Outcome(const QString &path)> read;
};

} // namespace

// A pipe, a link to an endless device, a folder and a file one byte past its kind's bound are
// refused at once, without reading on and without memory growing.
TEST_F(FilesTable, AFileOfTheWrongKindOrPastItsBoundIsRefusedAtOnce)
{
    const ReadRow rows[] = {
        {"chart format", files::kinds::chartFormat.maxBytes, true,
         [](const QString &p) {
             QByteArray text;
             QString reason;
             const bool ok = platform::chart::readChartFormatFile(p, text, &reason);
             return Outcome{ok, reason};
         }},
        {"view", files::kinds::view.maxBytes, true,
         [](const QString &p) {
             testing_support::ScriptedMsgBox boxes;
             PelmoraC02 control;
             control.openParams.OpenView = p;
             const bool ok = control.readView();
             return Outcome{ok, boxes.texts().join('\n')};
         }},
        {"colour map", files::kinds::colourMap.maxBytes, true,
         [](const QString &p) {
             PelmoraC02 control;
             QString reason;
             auto &group = chartOf(control).chartGroups().item(1);
             group.data().setSize(3, 2);
             const bool ok = pelmora::applyMapFile(group, p, &reason);
             return Outcome{ok, reason};
         }},
        {"property file", files::kinds::propertyBag.maxBytes, true,
         [](const QString &p) {
             platform::automation::FilePropertyBag bag;
             return trapped([&] { bag.load(p); });
         }},
        {"settings store", files::kinds::settingsStore.maxBytes, false,
         [](const QString &p) {
             // A store file that cannot be read reads as empty.
             const QString folder = p + QStringLiteral(".store");
             QDir().mkpath(folder);
             {
                 const testing_support::FixtureWork fixture;
                 QFile::rename(p, folder + QStringLiteral("/HKEY_CURRENT_USER.reg"));
             }
             platform::registry::Store store(folder);
             const bool ok =
                 store.keyExists(platform::registry::Root::CurrentUser, QStringLiteral("SOFTWARE"));
             return Outcome{ok, QString()};
         }},
        {".netrc", files::kinds::netrc.maxBytes, true,
         [](const QString &p) {
             QString reason;
             const bool ok =
                 platform::olap::xmla::netrcCredentials(u"example.org", p, &reason).has_value();
             return Outcome{ok, reason};
         }},
        {"chart file beside a view", files::kinds::chartFormat.maxBytes, true,
         [](const QString &p) {
             // A view whose chart file's name is then taken by the file.
             const QString view = p + QStringLiteral("-view.vcg");
             {
                 testing_support::ScriptedMsgBox boxes;
                 PelmoraC02 writer;
                 if (!writer.writeView(view))
                     return Outcome{true, QStringLiteral("(the view was not written)")};
             }
             const QString chart = pelmora::changeExtension(view, QStringLiteral(".oc2"));
             {
                 const testing_support::FixtureWork fixture;
                 QFile::remove(chart);
             }
             QFile::link(p, chart);
             testing_support::ScriptedMsgBox boxes;
             PelmoraC02 control;
             chartOf(control);
             control.openParams.OpenView = view;
             control.readView();
             return Outcome{false, boxes.texts().join('\n')};
         }},
        {"metafile picture", files::kinds::picture.maxBytes, false,
         [](const QString &p) {
             return Outcome{!platform::chart::readMetafile(p).isNull(), QString()};
         }},
        {"chart fill picture", files::kinds::picture.maxBytes, false,
         [](const QString &p) {
             return Outcome{!platform::chart::loadPicture(p).isNull(), QString()};
         }},
        {"uninstaller's program file", files::kinds::program.maxBytes, false,
         [](const QString &p) {
             uninstaller::UninstallInformation info;
             return Outcome{
                 uninstaller::loadUninstallInformation(QFile::encodeName(p).constData(), info)
                     == uninstaller::InfoStatus::Ok,
                 QString()};
         }},
    };
    const auto maxRss = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_maxrss); // kilobytes
    };
    for (const ReadRow &row : rows) {
        SCOPED_TRACE(row.kind);
        const QString folder = path(QString::fromLatin1(row.kind).replace(' ', '-'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString fifo = folder + QStringLiteral("/fifo");
        const QString zero = folder + QStringLiteral("/zero");
        const QString directory = folder + QStringLiteral("/directory");
        const QString large = folder + QStringLiteral("/large");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
        ASSERT_TRUE(QDir().mkpath(directory));
        QStringList cases = {fifo, zero, directory};
        if (row.bound > 0) {
            // Sparse: one byte past the bound without writing it.
            const testing_support::FixtureWork fixture;
            QFile file(large);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(row.bound + 1));
            cases.append(large);
        }
        for (const QString &name : cases) {
            SCOPED_TRACE(name.toStdString());
            const qint64 memory = maxRss();
            QElapsedTimer clock;
            clock.start();
            const Outcome outcome = row.read(name);
            EXPECT_LT(clock.elapsed(), testing_support::noWaitMs);
            EXPECT_FALSE(outcome.ok);
            if (row.says) {
                const bool clear = outcome.said.contains(QStringLiteral("not a regular file"))
                                   || outcome.said.contains(QStringLiteral("larger than"));
                EXPECT_TRUE(clear) << "said: " << outcome.said.toStdString();
            }
            EXPECT_LT(maxRss() - memory, 64 * 1024) << "kilobytes more";
        }
    }
}

// What a dialog asks before it tries a name by opening it: a name that is, or links to, a pipe,
// a socket, a device or a folder is refused by looking only (a pipe with no reader would hold an
// open), with the words the writer itself refuses it with; a regular file or a free name is not.
TEST_F(FilesTable, AWriteTargetThatIsNoRegularFileIsRefusedByLookingOnly)
{
    {
        const testing_support::FixtureWork fixture;
        ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
        ASSERT_TRUE(QDir().mkpath(path("folder")));
        ASSERT_TRUE(QFile::link(path("pipe"), path("link-to-pipe")));
        ASSERT_TRUE(QFile::link(path("gone"), path("link-to-nothing")));
        writeAll(path("regular"), "old");
        const QByteArray socketName = QFile::encodeName(path("socket"));
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    }
    const struct
    {
        QString name;
        const char *kind; // null: not refused
    } rows[] = {
        {path("pipe"), "a pipe"},
        {path("link-to-pipe"), "a pipe"},
        {path("socket"), "a socket"},
        {path("folder"), "a folder"},
        {QStringLiteral("/dev/null"), "a device"},
        {path("regular"), nullptr},
        {path("absent"), nullptr},
        {path("link-to-nothing"), nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const QString refusal = files::writeRefusal(row.name);
        if (!row.kind) {
            EXPECT_EQ(refusal, QString());
            continue;
        }
        EXPECT_EQ(refusal, QStringLiteral("Cannot write the file %1: it is %2, not a regular file.")
                               .arg(row.name, QLatin1String(row.kind)));
        QString written;
        EXPECT_FALSE(files::writeFile(row.name, "new", &written));
        EXPECT_EQ(written, refusal);
    }
    EXPECT_EQ(readAll(path("regular")), "old");
}

// "Save as default" writes its values as one change of the store: on a disk that takes only part
// of them no store file is made at all, and the message names the file and the cause; with room
// every value is there.
TEST_F(FilesTable, SaveAsDefaultWritesEveryValueOrNone)
{
    const testing_support::EnvironmentGuard store("PELMORA_REGISTRY",
                                                  QFile::encodeName(path("registry")));
    const QString file = path(QStringLiteral("registry/HKEY_LOCAL_MACHINE.reg"));
    const auto save = [] {
        testing_support::ScriptedMsgBox boxes;
        PelmoraC02 control;
        const bool ok = control.writeRegistry();
        return Outcome{ok, boxes.texts().join('\n')};
    };
    const Outcome limited = runLimited(2048, save);
    EXPECT_FALSE(limited.ok);
    EXPECT_EQ(limited.said, "Couldn't save all the defaults in the registry: Cannot write the file "
                                + file + ": File too large.");
    EXPECT_FALSE(QFileInfo::exists(file));

    const Outcome saved = save();
    ASSERT_TRUE(saved.ok) << saved.said.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 2048);
    const platform::registry::Store reader;
    const QString key = QStringLiteral("SOFTWARE\\Keswire\\PelmoraApp");
    EXPECT_TRUE(reader.keyExists(platform::registry::Root::LocalMachine, key));
    EXPECT_GT(reader.valueNames(platform::registry::Root::LocalMachine, key).size(), 10);
}

namespace {

struct BoundRow
{
    const char *kind;
    qint64 bound; // the largest size the writer accepts, in the row's own unit
    // Writes a file of `size` units at `path` as the program does.
    std::function<Outcome(const QString &path, qint64 size)> write;
    // Reads it back as the program does: what it holds, in the unit written.
    std::function<std::optional<qint64>(const QString &path)> readBack;
};

// The bytes of a file of `kind` whose content is `size` bytes in all, `overhead` of them the
// file's own framing.
QString filler(qint64 size, qint64 overhead)
{
    return QString(qsizetype(std::max<qint64>(size - overhead, 0)), u'x');
}

} // namespace

// What the program writes it reads back whole: at each kind's bound the writer writes and the
// reader reads the same; one past it the writer refuses, says why, and writes nothing.
TEST_F(FilesTable, AtEachBoundWhatIsWrittenIsReadBackWholeAndOnePastItIsRefused)
{
    namespace pc = platform::chart;
    using platform::registry::Root;
    const auto storeOverhead = [this] {
        platform::registry::Store store(path("measure"));
        store.createKey(Root::CurrentUser, QStringLiteral("SOFTWARE"));
        store.setValue(Root::CurrentUser, QStringLiteral("SOFTWARE"), QStringLiteral("V"), {});
        return QFileInfo(store.filePath(Root::CurrentUser)).size();
    }();
    const auto bagOverhead = [this] {
        platform::automation::FilePropertyBag bag;
        bag.writeProperty(QStringLiteral("V"), QString(), QVariant());
        bag.save(path("measure.bag"));
        return QFileInfo(path("measure.bag")).size();
    }();
    const BoundRow rows[] = {
        {"chart format", files::kinds::chartFormat.maxBytes,
         [](const QString &p, qint64 size) {
             QString reason;
             const bool ok = pc::writeChartFormat(QByteArray(size, 'x'), p, &reason);
             return Outcome{ok, reason};
         },
         [](const QString &p) -> std::optional<qint64> {
             QByteArray text;
             if (!pc::readChartFormatFile(p, text) || text.count('x') != text.size())
                 return std::nullopt;
             return text.size();
         }},
        {"property file", files::kinds::propertyBag.maxBytes,
         [bagOverhead](const QString &p, qint64 size) {
             platform::automation::FilePropertyBag bag;
             bag.writeProperty(QStringLiteral("V"), filler(size, bagOverhead), QVariant());
             return trapped([&] { bag.save(p); });
         },
         [bagOverhead](const QString &p) -> std::optional<qint64> {
             platform::automation::FilePropertyBag bag;
             if (!trapped([&] { bag.load(p); }).ok)
                 return std::nullopt;
             return bag.readProperty(QStringLiteral("V"), QVariant()).toString().size()
                    + bagOverhead;
         }},
        {"settings store", files::kinds::settingsStore.maxBytes,
         [storeOverhead](const QString &p, qint64 size) {
             platform::registry::Store store(p);
             testing::internal::CaptureStderr();
             const bool ok = store.createKey(Root::CurrentUser, QStringLiteral("SOFTWARE"))
                             && store.setValue(Root::CurrentUser, QStringLiteral("SOFTWARE"),
                                               QStringLiteral("V"), filler(size, storeOverhead));
             return Outcome{ok, QString::fromStdString(testing::internal::GetCapturedStderr())};
         },
         [storeOverhead](const QString &p) -> std::optional<qint64> {
             const auto value = platform::registry::Store(p).queryValue(
                 Root::CurrentUser, QStringLiteral("SOFTWARE"), QStringLiteral("V"));
             if (!value)
                 return std::nullopt;
             return value->size() + storeOverhead;
         }},
        {"view's title", platform::runtime::storedTextLimit,
         [](const QString &p, qint64 size) {
             testing_support::ScriptedMsgBox boxes;
             PelmoraC02 control;
             control.lblCubo->setText(QString(qsizetype(size), u't'));
             const bool ok = control.writeView(p + QStringLiteral(".vcg"));
             return Outcome{ok, boxes.texts().join('\n')};
         },
         [](const QString &p) -> std::optional<qint64> {
             testing_support::ScriptedMsgBox boxes;
             PelmoraC02 control;
             control.openParams.OpenView = p + QStringLiteral(".vcg");
             if (!control.readView()
                 || control.lblCubo->text().count(u't') != control.lblCubo->text().size())
                 return std::nullopt;
             return control.lblCubo->text().size();
         }},
    };
    for (const BoundRow &row : rows) {
        SCOPED_TRACE(row.kind);
        const QString at = path(QString::fromLatin1(row.kind).replace(' ', '-') + "-at");
        const Outcome written = row.write(at, row.bound);
        ASSERT_TRUE(written.ok) << written.said.toStdString();
        EXPECT_EQ(row.readBack(at), std::optional<qint64>(row.bound));

        const QString past = path(QString::fromLatin1(row.kind).replace(' ', '-') + "-past");
        const Outcome refused = row.write(past, row.bound + 1);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.said.contains(QStringLiteral("the most a")))
            << refused.said.toStdString();
        EXPECT_FALSE(row.readBack(past).has_value());
    }
}

// The title of a view reopens whole, however far past what a window shows.
TEST_F(FilesTable, AViewsTitleOfFiveThousandCharactersReopensWhole)
{
    const QString view = path(QStringLiteral("titled.vcg"));
    QString title;
    for (int i = 0; title.size() < 5000; ++i)
        title += QStringLiteral("Sales %1 ").arg(i);
    title.truncate(5000);
    {
        testing_support::ScriptedMsgBox boxes;
        PelmoraC02 writer;
        writer.lblCubo->setText(title);
        ASSERT_TRUE(writer.writeView(view)) << boxes.texts().join('\n').toStdString();
    }
    testing_support::ScriptedMsgBox boxes;
    PelmoraC02 reader;
    reader.openParams.OpenView = view;
    ASSERT_TRUE(reader.readView()) << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(reader.lblCubo->text(), title);
}

// The store holds what the program itself writes to it: the counts of a hundred thousand shared
// files, some 25 MB indented, are read back by the same program.
TEST_F(FilesTable, AStoreOfAHundredThousandSharedCountsIsReadBack)
{
    using platform::registry::Root;
    platform::registry::Store store(path("shared"));
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs");
    ASSERT_TRUE(store.createKey(Root::LocalMachine, key));
    QList<std::pair<QString, std::optional<QString>>> counts;
    for (int i = 0; i < 100000; ++i)
        counts.append({QStringLiteral("/opt/pelmora/lib/shared/part-%1/library-%1.so.6.%2")
                           .arg(i)
                           .arg(QString(120, u'v')),
                       QString::number(i % 7 + 1)});
    ASSERT_TRUE(store.changeValues(Root::LocalMachine, key, counts));
    EXPECT_GT(QFileInfo(store.filePath(Root::LocalMachine)).size(), 16 * files::kinds::MiB);
    const platform::registry::Store reader(path("shared"));
    EXPECT_EQ(reader.readProblem(Root::LocalMachine), QString());
    EXPECT_EQ(reader.valueNames(Root::LocalMachine, key).size(), 100000);
    EXPECT_EQ(reader.queryValue(Root::LocalMachine, key, counts[99999].first),
              counts[99999].second);
}
