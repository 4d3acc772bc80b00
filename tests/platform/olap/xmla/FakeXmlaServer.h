#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QTcpSocket;

namespace xmlatest {

struct FakeRequest
{
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    // The text of the first element of the body with this local name; null when none.
    QString element(const QString &localName) const;
    // The Discover RequestType, or "Execute".
    QString requestType() const;
};

struct FakeReply
{
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool silent = false; // read the request and never answer
    int delayMs = 0;
    // Sends the headers and this many bytes of the body, then drops the connection, as a
    // server killed in the middle of its reply; -1 sends everything.
    qsizetype killAfter = -1;

    // Hostile servers.
    // The Content-Length sent: -1 the body's own length, -2 none (the body ends with the
    // connection); any other value as given, larger or smaller than the body.
    qint64 contentLength = -1;
    // After the body, filler bytes without end, as fast as the client takes them.
    bool endless = false;
    // Where the filler gives up and closes the connection, -1 never. The server runs on the
    // client's thread: a reply that the client has refused is drained by Qt's network thread
    // until the abort reaches it, and an unending filler would meanwhile keep this thread from
    // serving the next call.
    qint64 endlessLimit = -1;
    // The body (and the filler) one byte at a time, one each this many milliseconds.
    int dripMs = 0;
    // Sends the headers and this many bytes of the body, then holds the connection open and
    // sends nothing more; -1 sends everything.
    qsizetype stallAfter = -1;
    // When set, the whole answer as it goes on the wire (status line, headers, body), sent as
    // it is before the connection is closed: for replies that break the rules of HTTP.
    QByteArray raw;
};

// An HTTP server on a loopback port that answers each request with what the handler returns.
// It runs on the test's thread: the client's waiting event loop serves it.
class FakeXmlaServer
{
public:
    using Handler = std::function<FakeReply(const FakeRequest &)>;

    explicit FakeXmlaServer(Handler handler);

    // The address of the XMLA endpoint, or of another path on the server (a file to download:
    // the handler sees every request, whatever its path).
    QUrl url() const;
    QUrl url(const QString &path) const;
    // Bytes sent of the replies' bodies and filler so far.
    qint64 bytesSent() const { return m_bytesSent; }
    const QList<FakeRequest> &requests() const { return m_requests; }

private:
    void accept();
    void answer(QTcpSocket *socket, const FakeReply &reply);
    void sendHostile(QTcpSocket *socket, const FakeReply &reply);

    Handler m_handler;
    QTcpServer m_server;
    QList<FakeRequest> m_requests;
    qint64 m_bytesSent = 0;
};

// An XMLA server on a loopback port in front of another: passes every request on and the answer
// back, counting the statements (Execute requests), unless told to fall silent (read the
// request, never answer), to refuse every request or only the statements (HTTP 503). A
// statement's answer may be held back for a while, as a slow server's.
class XmlaProxy
{
public:
    enum Mode { Forward, Silent, Refuse, RefuseStatements };

    explicit XmlaProxy(const QString &upstream);
    ~XmlaProxy();

    QString url() const { return m_server.url().toString(); }
    Mode mode = Forward;
    int executes = 0;
    // How long a statement's answer, and any other request's, is held back, in milliseconds.
    int statementDelayMs = 0;
    int discoverDelayMs = 0;

private:
    FakeReply handle(const FakeRequest &request);

    QString m_upstream;
    std::unique_ptr<QNetworkAccessManager> m_network;
    FakeXmlaServer m_server;
};

// Canned reply bodies.
QByteArray soapEnvelope(const QByteArray &bodyContent);
// A Discover reply: a schema declaring the columns, then the rows (a null value is left out).
QByteArray rowsetReply(const QStringList &columns, const QList<QStringList> &rows);
QByteArray dataSourcesReply(const QString &name, const QString &info);

} // namespace xmlatest
