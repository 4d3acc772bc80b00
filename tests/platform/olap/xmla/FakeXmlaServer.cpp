/*
 * Runs a small HTTP/1.1 server on a loopback port for tests. FakeXmlaServer buffers each
 * connection's bytes until the headers and the Content-Length body are complete, records the
 * parsed FakeRequest and passes it to the handler. answer() then writes the handler's FakeReply in
 * one of three ways: plainly, byte for byte when raw is set, or through sendHostile() for wrong
 * lengths, endless filler, dripping or stalls. All of it runs on the thread's event loop, so a
 * client waiting in its own loop is what drives the server. XmlaProxy puts such a server in front
 * of a real upstream, and the free functions build canned SOAP bodies.
 */
#include "FakeXmlaServer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

namespace xmlatest {

// Matches on the local name only, so <Statement> and <x:Statement> both count; it returns the text
// of the first match, with the text of its children included.
QString FakeRequest::element(const QString &localName) const
{
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == localName)
            return reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // Reached both when no element matches and when the body fails to parse, since atEnd() turns
    // true at the first error.
    return {};
}

QString FakeRequest::requestType() const
{
    const QString type = element(QStringLiteral("RequestType"));
    // Execute requests carry no RequestType element, so a null result (no such element) is taken
    // as Execute.
    return type.isNull() ? QStringLiteral("Execute") : type;
}

FakeXmlaServer::FakeXmlaServer(Handler handler) : m_handler(std::move(handler))
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
}

QUrl FakeXmlaServer::url() const
{
    return url(QStringLiteral("/xmla"));
}

QUrl FakeXmlaServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void FakeXmlaServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Each connection gets its own buffer, shared with its readyRead lambda, so a request that
        // arrives over several reads builds up in one place.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Nothing is parsed until the blank line ending the headers has arrived; until then
            // the lambda returns and waits for more data.
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            FakeRequest request;
            // Lines are split on LF alone, and the trimmed() calls below drop the CR each line
            // still carries.
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            request.method = start.value(0);
            request.path = start.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // Names are lower-cased so lookups such as "content-length" match however the
                // client spelled them; QMap::insert keeps only the last of a repeated header.
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
            }
            // A missing or unparsable Content-Length reads as 0, which is taken as no body.
            const qsizetype length = request.headers.value("content-length").toLongLong();
            // Waits for the whole body: with the blank line found at offset 200 and a length of
            // 500, 704 bytes are needed, the 4 being the CRLFCRLF.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            buffer->remove(0, headerEnd + 4 + length);
            // Recorded before the handler runs, so requests() also holds requests that are
            // answered silently.
            m_requests.append(request);

            const FakeReply reply = m_handler(request);
            // A silent reply leaves the socket open with nothing written: a server that never
            // answers.
            if (!reply.silent)
                answer(socket, reply);
        });
    }
}

void FakeXmlaServer::answer(QTcpSocket *socket, const FakeReply &reply)
{
    // Unlike the other paths, this one counts every byte in bytesSent, the status line and headers
    // included.
    if (!reply.raw.isEmpty()) {
        socket->write(reply.raw);
        m_bytesSent += reply.raw.size();
        socket->disconnectFromHost();
        return;
    }
    // Any one of these fields makes the reply hostile; killAfter alone does not, because the plain
    // path below handles it.
    const bool hostile =
        reply.contentLength != -1 || reply.endless || reply.dripMs > 0 || reply.stallAfter >= 0;
    if (hostile) {
        const int delay = std::max(reply.delayMs, 0);
        // The reply is captured by value because the caller's reference does not outlive this
        // call; with the socket as context, the timer is dropped if the socket goes first.
        QTimer::singleShot(delay, socket, [this, socket, reply] { sendHostile(socket, reply); });
        return;
    }
    QByteArray text = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason
                      + "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                      + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : reply.headers)
        text += name + ": " + value + "\r\n";
    text += "\r\n" + reply.body;
    // Content-Length still announces the full body. With a 2000-byte body and killAfter 600, 1400
    // bytes come off the end; a killAfter past the body's size chops nothing.
    if (reply.killAfter >= 0)
        text.chop(reply.body.size() - qMin(reply.killAfter, reply.body.size()));
    m_bytesSent +=
        reply.killAfter >= 0 ? qMin(reply.killAfter, reply.body.size()) : reply.body.size();
    auto send = [socket, text, kill = reply.killAfter >= 0] {
        socket->write(text);
        if (!kill) {
            socket->disconnectFromHost();
            return;
        }
        socket->flush();
        // A reset, not an orderly close: what the client sees of a killed process.
        QTimer::singleShot(50, socket, [socket] { socket->abort(); });
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}

// The headers at once, then the body as the reply's hostile fields say. Whatever is still to
// be sent goes with the socket when the client gives up.
void FakeXmlaServer::sendHostile(QTcpSocket *socket, const FakeReply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason
                      + "\r\nContent-Type: text/xml; charset=utf-8\r\n";
    // -2 leaves the header out, so the body ends with the connection; -1 announces the body's own
    // size; any other value is sent as given.
    if (reply.contentLength != -2)
        head +=
            "Content-Length: "
            + QByteArray::number(reply.contentLength >= 0 ? reply.contentLength : reply.body.size())
            + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n");
    // Deleting the socket on disconnect also ends the drip timer, which the socket parents, and
    // the connections that use the socket as context.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);

    const QByteArray body = reply.stallAfter >= 0 ? reply.body.left(reply.stallAfter) : reply.body;
    const bool stall = reply.stallAfter >= 0;
    if (reply.dripMs > 0) {
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [=, this] {
            if (*sent < body.size() || reply.endless) {
                // One byte per tick: the next body byte while any remain, then an 'x' of filler
                // for as long as endless is set.
                socket->write(*sent < body.size() ? body.mid(*sent, 1) : QByteArray("x"));
                ++*sent;
                ++m_bytesSent;
            } else {
                timer->stop();
                if (!stall)
                    socket->disconnectFromHost();
            }
        });
        timer->start(reply.dripMs);
        return;
    }
    socket->write(body);
    m_bytesSent += body.size();
    if (reply.endless) {
        // The filler keeps a little ahead of what the client has taken.
        const QByteArray filler(64 * 1024, 'x');
        const qint64 limit = reply.endlessLimit;
        auto sent = std::make_shared<qint64>(body.size());
        auto topUp = [this, socket, filler, limit, sent] {
            // Queues 64 KiB blocks only while less than 256 KiB is waiting, so memory stays
            // bounded however slowly the client reads; bytesWritten calls this again as the queue
            // drains.
            while (socket->state() == QAbstractSocket::ConnectedState
                   && socket->bytesToWrite() < 4 * filler.size()) {
                // The count starts at the body's size, so the limit covers the body and the filler
                // together.
                if (limit >= 0 && *sent >= limit) {
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(filler);
                *sent += filler.size();
                m_bytesSent += filler.size();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
        topUp();
    } else if (!stall) {
        socket->disconnectFromHost();
    }
}

// Members are built in declaration order, so m_network exists before the server that calls
// handle() can take a request.
XmlaProxy::XmlaProxy(const QString &upstream)
    : m_upstream(upstream), m_network(std::make_unique<QNetworkAccessManager>()),
      m_server([this](const FakeRequest &r) { return handle(r); })
{}

// Defined here, where QNetworkAccessManager is a complete type, so the unique_ptr can delete it.
XmlaProxy::~XmlaProxy() = default;

FakeReply XmlaProxy::handle(const FakeRequest &request)
{
    const bool statement = request.requestType() == u"Execute";
    if (statement)
        ++executes;
    FakeReply reply;
    if (mode == Silent) {
        reply.silent = true;
        return reply;
    }
    if (mode == Refuse || (mode == RefuseStatements && statement)) {
        reply.status = 503;
        reply.reason = "Service Unavailable";
        return reply;
    }
    // Only the body, Content-Type and SOAPAction are passed upstream.
    QNetworkRequest ahead{QUrl(m_upstream)};
    ahead.setRawHeader("Content-Type", request.headers.value("content-type"));
    ahead.setRawHeader("SOAPAction", request.headers.value("soapaction"));
    QNetworkReply *answer = m_network->post(ahead, request.body);
    // The handler has to return the reply, so a nested loop makes the forward synchronous; while
    // it waits, other events on this thread are still served.
    QEventLoop loop;
    QObject::connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!answer->isFinished())
        loop.exec();
    reply.status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply.reason = answer->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    reply.body = answer->readAll();
    delete answer;
    // The hold-back runs in answer() after the upstream has answered: with statementDelayMs at
    // 2000, an Execute's answer leaves two seconds late.
    reply.delayMs = statement ? statementDelayMs : discoverDelayMs;
    return reply;
}

QByteArray soapEnvelope(const QByteArray &bodyContent)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Header/><SOAP-ENV:Body>"
           + bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
}

static QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray rowsetReply(const QStringList &columns, const QList<QStringList> &rows)
{
    QByteArray body =
        "<cxmla:DiscoverResponse xmlns:cxmla=\"urn:schemas-microsoft-com:xml-analysis\">"
        "<cxmla:return><root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
        "<xsd:schema><xsd:complexType name=\"row\"><xsd:sequence>";
    for (const QString &column : columns)
        body += "<xsd:element name=\"" + escaped(column) + "\" type=\"xsd:string\"/>";
    body += "</xsd:sequence></xsd:complexType></xsd:schema>";
    for (const QStringList &row : rows) {
        body += "<row>";
        // A short row's missing cells, and cells past the last column, are not written; a null
        // cell is skipped, while an empty one becomes an empty element, so a reader can tell the
        // two apart.
        for (qsizetype i = 0; i < columns.size() && i < row.size(); ++i) {
            if (row[i].isNull())
                continue;
            const QByteArray name = columns[i].toUtf8();
            body += '<' + name + '>' + escaped(row[i]) + "</" + name + '>';
        }
        body += "</row>";
    }
    body += "</root></cxmla:return></cxmla:DiscoverResponse>";
    return soapEnvelope(body);
}

QByteArray dataSourcesReply(const QString &name, const QString &info)
{
    return rowsetReply({QStringLiteral("DataSourceName"), QStringLiteral("DataSourceInfo"),
                        QStringLiteral("ProviderName")},
                       {{name, info, QStringLiteral("Fake")}});
}

} // namespace xmlatest
