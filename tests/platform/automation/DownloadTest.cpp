/*
 * Checks the Download class from start to outcome: each test starts a download, runs the event
 * loop until a signal arrives, then checks the one reported outcome, the file in the cache and
 * what is left in the cache directory. LoopbackServer answers plain HTTP from routes keyed by
 * path, and can end a response in full or stop half way by stalling, closing or resetting.
 * FakeXmlaServer serves the hostile cases: endless, dripping, oversized or compressed bodies and
 * redirects. The fixture points XDG_CACHE_HOME at a temporary directory for each test and restores
 * it afterwards, so cacheDirectory and cacheFileFor resolve inside that directory. Recorder and
 * run collect the signals in order, and spinUntil and spinFor drive the event loop in 10 ms
 * slices.
 */
#include "platform/automation/Download.h"
#include "platform/runtime/Error.h"
#include "tests/platform/olap/xmla/FakeXmlaServer.h"
#include "tests/support/EnvironmentGuard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QStorageInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace platform::automation;

namespace {

// A scripted HTTP server on the loopback interface, run by the test's event loop.
class LoopbackServer : public QObject
{
public:
    // Every ending other than Complete sends the headers and half the body, rounded down, and
    // counts as a partial response.
    enum class Ending {
        Complete, // the whole body, then close
        Stall,    // the headers and part of the body, then nothing
        Cut,      // the headers and part of the body, then close
        Reset,    // the headers and part of the body, then a reset, as from a killed server
    };

    struct Route
    {
        // The defaults let brace-initialised routes omit trailing fields: {"302 Found", "",
        // "Location: …"} ends Complete.
        Route(QByteArray status = "200 OK", QByteArray body = {}, QByteArray headers = {},
              Ending ending = Ending::Complete)
            : status(status), body(body), headers(headers), ending(ending)
        {}

        QByteArray status;
        QByteArray body;
        QByteArray headers; // extra header lines, each ending in \r\n
        Ending ending;
    };

    // QTcpServer picks a free port on the loopback address; SetUp checks isListening and stops the
    // test if listening failed.
    LoopbackServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::accept);
        m_server.listen(QHostAddress::LocalHost);
    }

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &path) const
    {
        // The URL carries the port actually bound, so tests never hard-code one.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    // A later route for the same path replaces the earlier one; OnlyASuccessReplacesTheCachedCopy
    // relies on this to change what /data.cub answers between runs.
    void route(const QByteArray &path, const Route &route) { m_routes[path] = route; }
    void route(const QByteArray &path, const QByteArray &body)
    {
        m_routes[path] = Route("200 OK", body);
    }
    // Responses that stopped part way so far.
    int partialResponses() const { return m_partial; }

private:
    // Drains every pending connection. Each socket is served when data arrives and is deleted once
    // the client or the server closes it.
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // A request can arrive in pieces, so bytes are gathered per socket until the blank line that
    // ends the headers. The path is the second blank-separated word: "GET /Sales.cub HTTP/1.1"
    // gives "/Sales.cub", with any query still attached. An unknown path gets a 404.
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        m_requests.remove(socket);

        const Route route = m_routes.value(path, Route("404 Not Found", "no such page"));
        // Content-Length is always the full body size, so every partial ending sends less than it
        // announces.
        QByteArray response = "HTTP/1.1 " + route.status
                              + "\r\nContent-Length: " + QByteArray::number(route.body.size())
                              + "\r\nConnection: close\r\n" + route.headers + "\r\n";
        if (route.ending == Ending::Complete) {
            socket->write(response + route.body);
            socket->disconnectFromHost();
            return;
        }
        // For the 2000-byte routes this is 1000 bytes. flush pushes them out before the close, the
        // timer or the silence that follows.
        socket->write(response + route.body.left(route.body.size() / 2));
        socket->flush();
        ++m_partial;
        // Stall leaves the socket open and sends nothing more. Reset aborts the socket 50 ms
        // later, which drops the connection without an orderly close.
        if (route.ending == Ending::Cut)
            socket->disconnectFromHost();
        else if (route.ending == Ending::Reset)
            QTimer::singleShot(50, socket, [socket] { socket->abort(); });
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    // Request bytes received so far, per socket, until the headers are complete.
    QHash<QTcpSocket *, QByteArray> m_requests;
    int m_partial = 0;
};

// What a download reported, in order; listens for as long as it lives.
class Recorder : public QObject
{
public:
    explicit Recorder(Download &download)
    {
        // Each finished or failed replaces text, so text holds the argument of the last of them;
        // cancelled leaves it unchanged.
        connect(&download, &Download::finished, this, [this](const QString &file) {
            events.append("finished");
            text = file;
        });
        connect(&download, &Download::failed, this, [this](const QString &description) {
            events.append("failed");
            text = description;
        });
        connect(&download, &Download::cancelled, this, [this] { events.append("cancelled"); });
    }

    // Signals in order, joined by blanks: "finished" for one outcome, or "failed failed" if a
    // second one arrived.
    std::string reported() const { return events.join(' ').toStdString(); }

    QStringList events;
    QString text;
};

struct Outcome
{
    std::string events; // the signals, separated by blanks
    QString text;       // the file or description of the last one
};

// Runs the event loop until `done` or the time is up; answers `done()`.
bool spinUntil(const std::function<bool()> &done, int milliseconds = 10000)
{
    // Each slice runs a nested event loop for 10 ms, so socket data and queued signals are
    // processed. done is checked between slices and once more at the end, so an outcome that
    // arrives in the last slice still counts. The default limit is 10 s.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

void spinFor(int milliseconds)
{
    // A condition that is never true just runs the event loop for the given time.
    spinUntil([] { return false; }, milliseconds);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // The marker makes a comparison with expected content fail visibly instead of matching an
    // empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class DownloadTest : public ::testing::Test
{
protected:
    // m_cache and m_server are built before SetUp runs. A failed ASSERT here stops the test before
    // the cache variable is changed.
    void SetUp() override
    {
        ASSERT_TRUE(m_cache.isValid());
        ASSERT_TRUE(m_server.isListening());
        m_hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        m_previousCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    }

    void TearDown() override
    {
        // Restores the variable's old value, or removes it if it was not set before.
        if (m_hadCache)
            qputenv("XDG_CACHE_HOME", m_previousCache);
        else
            qunsetenv("XDG_CACHE_HOME");
    }

    // Starts `download` and waits for its one outcome.
    static Outcome run(Download &download, const QUrl &url)
    {
        // The recorder connects before start so that no signal is missed. run waits up to 10 s for
        // the first signal, then 20 ms more, so a duplicate signal shows up in the events. The
        // recorder is destroyed on return, which ends its connections.
        Recorder recorder(download);
        download.start(url);
        spinUntil([&] { return !recorder.events.isEmpty(); });
        spinFor(20); // a second signal would show up here
        return {recorder.reported(), recorder.text};
    }

    static QStringList cachedFiles()
    {
        // Hidden files are listed too, so a hidden temporary left behind would also count.
        return QDir(Download::cacheDirectory()).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_cache;
    LoopbackServer m_server;

private:
    bool m_hadCache = false;
    QByteArray m_previousCache;
};

} // namespace

TEST_F(DownloadTest, HttpOutcomes)
{
    // /moved.cub redirects to /Sales.cub and /loop.cub redirects to itself; /cut.cub and
    // /reset.cub announce 2000 bytes and send 1000.
    m_server.route("/Sales.cub", "cube data");
    m_server.route("/moved.cub", {"302 Found", "", "Location: /Sales.cub\r\n"});
    m_server.route("/loop.cub", {"302 Found", "", "Location: /loop.cub\r\n"});
    m_server.route("/broken.cub", {"500 Internal Server Error", "oops"});
    m_server.route("/cut.cub", {"200 OK", QByteArray(2000, 'x'), "", LoopbackServer::Ending::Cut});
    m_server.route("/reset.cub",
                   {"200 OK", QByteArray(2000, 'x'), "", LoopbackServer::Ending::Reset});
    struct Case
    {
        const char *path;
        bool succeeds;
        QByteArray content; // of the file, or a part of the failure's description
    };
    // A failure's description must contain the fragment: the status for the HTTP errors, and the
    // requested path for the loop, cut and reset cases.
    const Case cases[] = {
        {"/Sales.cub", true, "cube data"},        {"/moved.cub", true, "cube data"},
        {"/missing.cub", false, "404 Not Found"}, {"/broken.cub", false, "500"},
        {"/loop.cub", false, "/loop.cub"},        {"/cut.cub", false, "/cut.cub"},
        {"/reset.cub", false, "/reset.cub"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QUrl url = m_server.url(c.path);
        // A fresh Download for each case.
        Download download;
        const Outcome outcome = run(download, url);
        EXPECT_FALSE(download.isRunning());
        EXPECT_EQ(download.url(), url);
        ASSERT_EQ(outcome.events, c.succeeds ? "finished" : "failed") << outcome.text.toStdString();
        if (c.succeeds) {
            // The file is the one for the requested URL even when it was redirected: /moved.cub is
            // cached under its own name, not under /Sales.cub's.
            EXPECT_EQ(outcome.text, Download::cacheFileFor(url));
            EXPECT_EQ(contentOf(outcome.text), c.content);
        } else {
            EXPECT_TRUE(outcome.text.contains(QString::fromLatin1(c.content)))
                << outcome.text.toStdString();
            // A failed download leaves no file under the URL's cache name.
            EXPECT_FALSE(QFile::exists(Download::cacheFileFor(url)));
        }
    }
    // No temporary files are left behind.
    EXPECT_EQ(cachedFiles().size(), 2);
}

TEST_F(DownloadTest, OutcomesArriveFromTheEventLoop)
{
    // A path inside the temporary directory that is never created.
    const QString absent = m_cache.filePath("absent.cub");
    struct Case
    {
        QUrl url;
        const char *fragment;
    };
    const Case cases[] = {
        {QUrl("ftp://127.0.0.1/Sales.cub"), "\"ftp\" is not supported"},
        {QUrl(), "not a valid URL"},
        {QUrl::fromLocalFile(absent), "does not exist"},
        {QUrl::fromLocalFile(m_cache.path()), "is not a file"},
    };
    // The cases are an unsupported scheme, an empty URL, a missing local file and a directory.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        Download download;
        Recorder recorder(download);
        download.start(c.url);
        // Even these failures are not reported inside start: the download counts as running until
        // the event loop delivers the failure.
        EXPECT_TRUE(recorder.events.isEmpty());
        EXPECT_TRUE(download.isRunning());
        spinUntil([&] { return !recorder.events.isEmpty(); });
        ASSERT_EQ(recorder.reported(), "failed");
        EXPECT_TRUE(recorder.text.contains(c.fragment)) << recorder.text.toStdString();
    }
}

TEST_F(DownloadTest, FileUrlCopiesTheFile)
{
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    QFile file(source.filePath("Model.vcg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 18 bytes: "view" (4), CR LF (2), "lines" (5), a NUL (1) and "binary" (6). The explicit
    // length keeps the bytes after the NUL, so the check proves a byte-for-byte copy.
    file.write("view\r\nlines\0binary", 18);
    file.close();

    Download download;
    const Outcome outcome = run(download, QUrl::fromLocalFile(file.fileName()));
    ASSERT_EQ(outcome.events, "finished") << outcome.text.toStdString();
    EXPECT_EQ(contentOf(outcome.text), QByteArray("view\r\nlines\0binary", 18));
    // The copy is named after the source, "Model-" plus the rest, keeps the .vcg extension, and
    // the source file is left in place.
    EXPECT_TRUE(QFileInfo(outcome.text).fileName().startsWith("Model-"));
    EXPECT_TRUE(outcome.text.endsWith(".vcg"));
    EXPECT_TRUE(QFile::exists(file.fileName()));
}

TEST_F(DownloadTest, OnlyASuccessReplacesTheCachedCopy)
{
    const QUrl url = m_server.url("/data.cub");
    // The cache name depends only on the URL, so every run below writes to this same path.
    const QString cached = Download::cacheFileFor(url);
    Download download; // one object, used again after each outcome
    // A short stall bound makes the stalled run below fail in about 0.3 s.
    download.setStallTimeout(300);

    m_server.route("/data.cub", "first");
    EXPECT_EQ(run(download, url).events, "finished");
    EXPECT_EQ(contentOf(cached), "first");

    // Neither the 404 nor the stalled half body touches the cached file: it still holds "first"
    // afterwards.
    m_server.route("/data.cub", {"404 Not Found", "gone"});
    EXPECT_EQ(run(download, url).events, "failed");
    m_server.route("/data.cub",
                   {"200 OK", "second, never whole", "", LoopbackServer::Ending::Stall});
    EXPECT_EQ(run(download, url).events, "failed");
    EXPECT_EQ(contentOf(cached), "first");

    m_server.route("/data.cub", "second");
    EXPECT_EQ(run(download, url).events, "finished");
    EXPECT_EQ(contentOf(cached), "second");
    // After two failures, exactly one file is in the cache directory, so no temporaries from the
    // failed attempts remain.
    EXPECT_EQ(cachedFiles(), QStringList(QFileInfo(cached).fileName()));
}

TEST_F(DownloadTest, AStalledServerTimesOut)
{
    // 4000 bytes announced and 2000 sent, then silence on an open connection.
    m_server.route("/stall.cub",
                   {"200 OK", QByteArray(4000, 'y'), "", LoopbackServer::Ending::Stall});
    Download download;
    download.setStallTimeout(300);
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = run(download, m_server.url("/stall.cub"));
    ASSERT_EQ(outcome.events, "failed");
    EXPECT_TRUE(outcome.text.contains("timed out")) << outcome.text.toStdString();
    // The failure comes no sooner than the 300 ms bound and well within 5 s; one partial response
    // shows the server answered once and the download did not ask again.
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(m_server.partialResponses(), 1);
    EXPECT_TRUE(cachedFiles().isEmpty());
}

// Hostile servers: each download fails within its bound with a message that names the bound,
// the server is not read on past it, and no file is left in the cache.
namespace {

// 64 MB of zeros, gzip-compressed (zlib's stream with a gzip header and trailer).
QByteArray gzipBomb()
{
    // qCompress puts a 4-byte length before the zlib stream, so mid(4) leaves the zlib stream.
    // zlib adds 2 header bytes and a 4-byte checksum, so mid(2, size − 6) leaves raw deflate data
    // for the gzip framing.
    const QByteArray zeros(64 * 1024 * 1024, '\0');
    const QByteArray deflated = qCompress(zeros, 9).mid(4); // a zlib stream
    QByteArray gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    gzip += deflated.mid(2, deflated.size() - 6); // raw deflate: no zlib header or checksum
    const quint32 crc = 0; // wrong on purpose: Qt stops before it reads the trailer
    const quint32 size = quint32(zeros.size());
    // Each trailer field is written low byte first: the size 64 × 1024 × 1024 = 0x04000000 goes
    // out as 00 00 00 04.
    for (int i = 0; i < 4; ++i)
        gzip += char((crc >> (8 * i)) & 0xff);
    for (int i = 0; i < 4; ++i)
        gzip += char((size >> (8 * i)) & 0xff);
    return gzip;
}

} // namespace

TEST_F(DownloadTest, HostileServersFailWithinTheirBounds)
{
    using xmlatest::FakeReply;
    // The default body of every reply; each case changes the reply from there.
    const QByteArray body(40000, 'c');
    // mostSent is the most the server may have sent when the download stops; it defaults to 256 MB
    // and is raised only for the endless body past the free disk.
    struct Case
    {
        const char *name;
        std::function<void(FakeReply &)> hostile;
        std::function<void(Download &)> bounds;
        const char *expected;
        // What the server may have sent when the download stops at its bound.
        qint64 mostSent = 256LL * 1024 * 1024;
    };
    // A 1 MB maximum, named in the expected messages.
    const auto maximum = [](Download &d) { d.setMaximumSize(1024 * 1024); };
    // Queried when called, so each case's margin is measured just before that case's download.
    const auto freeSpace = [this] { return QStorageInfo(m_cache.path()).bytesAvailable(); };
    const Case cases[] = {
        {"endless body",
         [](FakeReply &r) {
             r.endless = true;
             r.contentLength = -2;
         },
         maximum, "larger than the limit of 1 MB (PELMORA_DOWNLOAD_MAX_MB"},
        {"announced beyond the maximum", [](FakeReply &r) { r.contentLength = 10'000'000'000; },
         maximum, "larger than the limit of 1 MB"},
        // Margins just short of the disk's free space; the space that other programs take or
        // give back meanwhile (other tests remove files of some hundred megabytes) is far less
        // than the room these cases leave.
        {"announced beyond the free disk",
         [](FakeReply &r) { r.contentLength = 10LL * 1024 * 1024 * 1024; },
         [&](Download &d) { d.setFreeSpaceMargin(freeSpace() - 5LL * 1024 * 1024 * 1024); },
         "would leave less than"},
        {"endless body past the free disk",
         [](FakeReply &r) {
             r.endless = true;
             r.contentLength = -2;
         },
         [&](Download &d) {
             // The margin is 64 MB below the free space, so the download fails after roughly 64 MB
             // arrive. The 8 GB maximum keeps the size bound from firing first.
             d.setFreeSpaceMargin(freeSpace() - 64 * 1024 * 1024);
             d.setMaximumSize(8LL * 1024 * 1024 * 1024);
         },
         "would leave less than",
         // Space that other tests give back meanwhile rightly lets the download go on.
         1024LL * 1024 * 1024},
        // A byte every 20 ms keeps no timer from running out that each byte restarts.
        {"drip", [](FakeReply &r) { r.dripMs = 20; }, {}, "timed out: only "},
        {"stall",
         [](FakeReply &r) { r.stallAfter = 100; },
         {},
         "timed out: only 100 bytes arrived in 0.4 seconds"},
        {"longer than the body, then closed",
         [&](FakeReply &r) { r.contentLength = body.size() + 1000; },
         {},
         "Connection closed"},
        // A redirect to a local file is not followed; the message names both addresses.
        {"redirected to a local file",
         [](FakeReply &r) {
             r.status = 302;
             r.reason = "Found";
             r.body.clear();
             r.headers.append(qMakePair(QByteArray("Location"), QByteArray("file:///etc/passwd")));
         },
         {},
         "/Sales.cub sent it on to file:///etc/passwd, which was not followed"},
        // 64 MB of zeros in 64 KB of gzip: Qt stops inflating it and gives no reason.
        {"gzip bomb",
         [](FakeReply &r) {
             r.body = gzipBomb();
             r.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
         },
         // Inflating may hold the reply longer than the short stall bound on a loaded machine.
         [](Download &d) { d.setStallTimeout(3000); },
         "Decompression failed: the compressed body is damaged, or it inflates to far more"},
        {"longer than the body, held open",
         [&](FakeReply &r) {
             // The reply announces 1000 bytes more than the body and goes silent after the body,
             // so the download times out with no data instead of seeing a close.
             r.contentLength = body.size() + 1000;
             r.stallAfter = body.size();
         },
         {},
         "timed out: no data arrived in 0.4 seconds"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case. Every request gets the default body, changed by the case.
        xmlatest::FakeXmlaServer server([&](const xmlatest::FakeRequest &) {
            FakeReply reply;
            reply.body = body;
            c.hostile(reply);
            return reply;
        });
        Download download;
        // Bounds shared by every case; c.bounds runs after them, so a case can override them, as
        // the gzip bomb does with 3000 ms.
        download.setStallTimeout(400);
        download.setStallMinimum(1024);
        if (c.bounds)
            c.bounds(download);
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = run(download, server.url("/Sales.cub"));
        // Each case must end within 5 s, half of run's 10 s wait.
        EXPECT_LT(clock.elapsed(), 5000);
        ASSERT_EQ(outcome.events, "failed");
        EXPECT_TRUE(outcome.text.contains(c.expected)) << outcome.text.toStdString();
        // The server's count of bytes sent shows the download stopped reading at its bound.
        EXPECT_LT(server.bytesSent(), c.mostSent); // stopped at its bound
        EXPECT_TRUE(cachedFiles().isEmpty()) << cachedFiles().join(' ').toStdString();
    }

    // A body shorter than announced ends where the length says: the file is that much.
    xmlatest::FakeXmlaServer shorter([&](const xmlatest::FakeRequest &) {
        FakeReply reply;
        reply.body = "cube data and more";
        reply.contentLength = 9;
        return reply;
    });
    Download download;
    const Outcome outcome = run(download, shorter.url("/Sales.cub"));
    ASSERT_EQ(outcome.events, "finished") << outcome.text.toStdString();
    EXPECT_EQ(contentOf(outcome.text), "cube data");
}

TEST_F(DownloadTest, ProgressCountsTheBytesAndBoundsHaveDefaults)
{
    Download download;
    // Defaults: a 30000 ms stall bound, a 16 KB minimum, a 32 GB maximum and a 1 GB free-space
    // margin.
    EXPECT_EQ(download.stallTimeout(), 30000);
    EXPECT_EQ(download.stallMinimum(), 16 * 1024);
    EXPECT_EQ(download.maximumSize(), 32LL * 1024 * 1024 * 1024);
    EXPECT_EQ(download.freeSpaceMargin(), 1024LL * 1024 * 1024);
    {
        const testing_support::EnvironmentGuard limit("PELMORA_DOWNLOAD_MAX_MB", "100");
        // The limit is read when a Download is built, in MB: 100 gives 100 × 1024 × 1024 bytes.
        // The guard restores the variable at the end of the block.
        EXPECT_EQ(Download().maximumSize(), 100LL * 1024 * 1024);
    }

    m_server.route("/Sales.cub", QByteArray(300000, 'd'));
    QList<QPair<qint64, qint64>> seen;
    // Each report is (received, expected).
    QObject::connect(&download, &Download::progress, [&](qint64 received, qint64 expected) {
        seen.append({received, expected});
    });
    EXPECT_EQ(run(download, m_server.url("/Sales.cub")).events, "finished");
    ASSERT_FALSE(seen.isEmpty());
    // The last report is the whole 300000 of 300000, and received strictly grows from one report
    // to the next, so no count is reported twice.
    EXPECT_EQ(seen.last(), qMakePair(qint64(300000), qint64(300000)));
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i].first, seen[i - 1].first);
    EXPECT_EQ(download.received(), 300000);
}

TEST_F(DownloadTest, CancelDuringAStall)
{
    m_server.route("/stall.cub",
                   {"200 OK", QByteArray(4000, 'y'), "", LoopbackServer::Ending::Stall});
    Download download;
    download.setStallTimeout(300);
    Recorder recorder(download);
    download.start(m_server.url("/stall.cub"));
    // The wait lasts until the server has sent its half body, plus 50 ms for it to arrive, so the
    // cancel falls inside the stall.
    ASSERT_TRUE(spinUntil([&] { return m_server.partialResponses() == 1; }));
    spinFor(50);
    ASSERT_TRUE(download.isRunning());

    download.cancel();
    // cancelled is emitted inside cancel, before any event loop runs.
    EXPECT_EQ(recorder.reported(), "cancelled");
    EXPECT_FALSE(download.isRunning());
    spinFor(500); // past the inactivity timeout: nothing else is reported
    EXPECT_EQ(recorder.reported(), "cancelled");
    EXPECT_TRUE(cachedFiles().isEmpty());

    download.cancel(); // nothing running: nothing reported
    EXPECT_EQ(recorder.reported(), "cancelled");
}

// A second start while one is running throws platform::Error. The first download goes on, keeps
// its URL and finishes.
TEST_F(DownloadTest, OneDownloadAtATime)
{
    m_server.route("/Sales.cub", "cube data");
    Download download;
    Recorder recorder(download);
    download.start(m_server.url("/Sales.cub"));
    EXPECT_THROW(download.start(m_server.url("/Other.cub")), platform::Error);
    spinUntil([&] { return !recorder.events.isEmpty(); });
    EXPECT_EQ(recorder.reported(), "finished");
    EXPECT_EQ(download.url(), m_server.url("/Sales.cub"));
}

TEST_F(DownloadTest, TheOwnerMayDeleteTheDownloadWhenTold)
{
    for (const char *path : {"/Sales.cub", "/missing.cub"}) {
        SCOPED_TRACE(path);
        m_server.route("/Sales.cub", "cube data");
        // The handlers delete the Download inside its own signal. The QPointer turns null on
        // deletion, and outcomes staying at 1 shows that no second signal came after it. Both a
        // success and a 404 are tried.
        QPointer<Download> download = new Download;
        int outcomes = 0;
        const auto remove = [&] {
            ++outcomes;
            delete download.data();
        };
        QObject::connect(download, &Download::finished, remove);
        QObject::connect(download, &Download::failed, remove);
        download->start(m_server.url(path));
        EXPECT_TRUE(spinUntil([&] { return download.isNull(); }));
        spinFor(20);
        EXPECT_EQ(outcomes, 1);
    }
}

TEST_F(DownloadTest, CacheFileNamesComeFromTheUrl)
{
    const QString directory = Download::cacheDirectory();
    // The directory is XDG_CACHE_HOME followed by pelmora/downloads.
    EXPECT_EQ(directory, m_cache.path() + "/pelmora/downloads");
    struct Case
    {
        const char *url;
        const char *prefix;
        const char *extension;
    };
    // Each name is a prefix from the last path segment, a "-", 8 more characters and the
    // extension. In the cases shown, %20, %3F and %2F become "_", the query is dropped, an empty
    // segment gives "download", a leading dot is dropped, only the last suffix counts as the
    // extension, and a suffix with a blank is dropped.
    const Case cases[] = {
        {"http://example.com/cubes/Sales.cub", "Sales-", ".cub"},
        {"https://example.com/My%20View%3F.vcg?user=a", "My_View_-", ".vcg"},
        {"http://example.com/", "download-", ""},
        {"http://example.com/.hidden", "hidden-", ""},
        {"file:///tmp/archive.tar.gz", "archive.tar-", ".gz"},
        {"http://example.com/a%2F..%2Fb.cub", "a_.._b-", ".cub"},
        {"http://example.com/odd.ex%20t", "odd-", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        const QString file = Download::cacheFileFor(QUrl(c.url));
        EXPECT_EQ(QFileInfo(file).absolutePath(), directory);
        const QString name = QFileInfo(file).fileName();
        EXPECT_TRUE(name.startsWith(c.prefix)) << name.toStdString();
        EXPECT_TRUE(name.endsWith(c.extension)) << name.toStdString();
        // "Sales-" (6) + 8 + ".cub" (4) gives a name of 18 characters.
        EXPECT_EQ(name.size(), qsizetype(strlen(c.prefix) + 8 + strlen(c.extension)))
            << name.toStdString();
    }
    // Same last segment, other URL: another file; a fragment is not part of the resource.
    const auto name = [](const char *url) { return Download::cacheFileFor(QUrl(url)); };
    // Names differ when the host or the query differs, and match when only the fragment does.
    EXPECT_NE(name("http://a.example/Sales.cub"), name("http://b.example/Sales.cub"));
    EXPECT_NE(name("http://a.example/Sales.cub?v=1"), name("http://a.example/Sales.cub?v=2"));
    EXPECT_EQ(name("http://a.example/Sales.cub"), name("http://a.example/Sales.cub#top"));
}
