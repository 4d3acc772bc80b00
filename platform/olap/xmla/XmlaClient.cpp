/*
 * Turns a source text into an XMLA endpoint and carries Discover and Execute calls to it over
 * HTTP. discover and execute first make sure a DataSourceInfo is known, through a
 * DISCOVER_DATASOURCES call of its own, then build the SOAP body and hand it to post through
 * parsed, which rewraps parse failures with the server's address. post loops over send, one HTTP
 * exchange per turn: it follows redirects by hand and retries once with netrc credentials after a
 * 401. It then turns the first bound or failure the Exchange records into an exception. send runs
 * the event loop until the reply ends and reads the reply as it arrives, under size, stall, time
 * and cell limits.
 */
#include "platform/olap/xmla/XmlaClient.h"

#include "platform/olap/xmla/Netrc.h"
#include "platform/runtime/CallWait.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/HttpLength.h"
#include "platform/runtime/TransferBounds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QBuffer>

#include <algorithm>
#include <optional>

namespace platform::olap::xmla {

QUrl endpointForSource(const QString &source)
{
    const QString text = source.trimmed();
    if (text.isEmpty())
        return {};
    QUrl url;
    if (text.startsWith(u"http://", Qt::CaseInsensitive)
        || text.startsWith(u"https://", Qt::CaseInsensitive))
        url = QUrl(text);
    else
        url = QUrl(QStringLiteral("http://") + text + QStringLiteral("/xmla"));
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url;
}

using platform::runtime::sizeText;
using platform::runtime::StallWatch;

namespace {

// The most Qt buffers ahead of the readyRead handler, so memory beyond the counted body stays near
// 4 MB.
constexpr qint64 readAhead = 4 * platform::runtime::megabyte;

} // namespace

// Filled by send for one request and its reply; post reads it to decide whether to stop, follow a
// redirect, retry with credentials or throw.
struct XmlaClient::Exchange
{
    bool timedOut = false;
    // The reply went past maximumReply() (or announced it would); reading stopped there.
    bool tooLarge = false;
    // Too little of the reply arrived in one span of the stall timeout: the bytes of that span.
    qint64 stalledWith = -1;
    // Also 0 when send returned early because the call was cancelled or the deadline was already
    // spent.
    int status = 0; // 0: no HTTP reply
    QString reason;
    QString errorString;
    ReplyBody body;
    // The connection failed after the status line (the server died in its reply): the body
    // is only a part.
    bool brokenOff = false;
    // The reply broke the rules of HTTP (a chunk of a size that is no size, say, or a body
    // that does not inflate): what Qt says of it.
    QString malformed;
    // The result's axes passed the cell limit: the message; reading stopped there.
    QString tooManyCells;
    // Set only for a redirect status, taken raw from the Location header, so it may be relative;
    // post resolves it against the server asked.
    QUrl location; // of a redirect
};

namespace {

// Counts redirects in a row; post resets the count on the credential retry, so the retry may again
// be redirected up to ten times.
constexpr int maximumRedirects = 10;

int defaultPort(const QUrl &url)
{
    return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80;
}

// Scheme, host and port alike: where credentials given for one may go.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// 300 and 304 are not followed: they reach post's error-status branch like any other status from
// 300 up.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Drops user:password from a URL before it appears in a message.
QString shown(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

} // namespace

// Read once per client when the member is initialised; 512 MB is the value used when the
// environment gives none.
qint64 XmlaClient::defaultMaximumReply()
{
    return platform::runtime::megabytesFromEnvironment("PELMORA_XMLA_MAX_REPLY_MB",
                                                       512 * platform::runtime::megabyte);
}

XmlaClient::XmlaClient(const QUrl &endpoint)
    : m_endpoint(endpoint), m_network(std::make_unique<QNetworkAccessManager>())
{}

XmlaClient::~XmlaClient() = default;

// Any set value, even an empty one, marks the info as known, so ensureDataSourceInfo never asks
// the server; an empty value means no DataSourceInfo property is sent.
void XmlaClient::setDataSourceInfo(const QString &info)
{
    m_dataSourceInfo = info;
    m_dataSourceKnown = true;
}

// A DataSourceInfo the caller put in the properties wins; the known one is only added when it is
// not empty.
Properties XmlaClient::withDataSource(Properties properties)
{
    if (!m_dataSourceInfo.isEmpty() && !properties.contains(QStringLiteral("DataSourceInfo")))
        properties.insert(QStringLiteral("DataSourceInfo"), m_dataSourceInfo);
    return properties;
}

// Errors from post are thrown outside the try and pass unchanged. ServerError and TooManyCells
// from the parser also pass, since they already say what went wrong; any other platform::Error is
// rewrapped with where(), which after post names the server asked last.
template<typename Parse>
auto XmlaClient::parsed(QStringView method, const QByteArray &body, Parse parse,
                        qint64 cellLimit)
{
    ReplyBody reply = post(method, body, cellLimit);
    try {
        return parse(std::move(reply));
    } catch (const ServerError &) {
        throw;
    } catch (const TooManyCells &) {
        throw;
    } catch (const platform::Error &error) {
        throw platform::Error(QStringLiteral("The XMLA server at %1 sent a reply that cannot be "
                                             "read: %2")
                                  .arg(where(), error.description()));
    }
}

// Mondrian answers requests without the DataSourceInfo of one of its data sources with a fault;
// a server that does not know DISCOVER_DATASOURCES is asked the rest without one.
void XmlaClient::ensureDataSourceInfo()
{
    if (m_dataSourceKnown)
        return;
    // The flag is set before the request, so a server fault leaves it known and later calls do not
    // ask again; only other failures (network, bounds, cancel) reset it, so the next call tries
    // once more.
    m_dataSourceKnown = true;
    try {
        // A ServerError here means the server refused the request type: the info stays empty and
        // later requests go without one.
        discover(DiscoverDataSources);
    } catch (const ServerError &) {
    } catch (...) {
        m_dataSourceKnown = false;
        throw;
    }
}

Rowset XmlaClient::discover(QStringView requestType, const Restrictions &restrictions,
                            const Properties &properties)
{
    // A DISCOVER_DATASOURCES request skips ensureDataSourceInfo and the added property, which is
    // what lets ensureDataSourceInfo call discover without recursing.
    const bool dataSources = requestType.compare(DiscoverDataSources, Qt::CaseInsensitive) == 0;
    if (!dataSources)
        ensureDataSourceInfo();
    Properties sent = dataSources ? properties : withDataSource(properties);
    if (!sent.contains(QStringLiteral("Format")))
        sent.insert(QStringLiteral("Format"), QStringLiteral("Tabular"));
    Rowset rowset = parsed(u"Discover", discoverRequest(requestType, restrictions, sent),
                           [](ReplyBody body) { return parseDiscoverReply(std::move(body)); });
    // Only a DISCOVER_DATASOURCES reply with rows sets the info, and only while none is held;
    // DataSourceName stands in when the first row has no DataSourceInfo.
    if (dataSources && m_dataSourceInfo.isEmpty() && rowset.rowCount() > 0) {
        QString info = rowset.value(0, u"DataSourceInfo");
        if (info.isEmpty())
            info = rowset.value(0, u"DataSourceName");
        m_dataSourceInfo = info;
        m_dataSourceKnown = true;
    }
    if (requestType.compare(MdSchemaDimensions, Qt::CaseInsensitive) == 0)
        rowset.sortByNumber(rowset.columnIndex(u"DIMENSION_ORDINAL"));
    return rowset;
}

CellSetData XmlaClient::execute(const QString &statement, const QString &catalog,
                                qint64 cellLimit)
{
    // The parser refuses axes that are not in tuple format, so AxisFormat TupleFormat is always
    // set, over anything else.
    ensureDataSourceInfo();
    Properties properties = withDataSource({});
    if (!catalog.isEmpty())
        properties.insert(QStringLiteral("Catalog"), catalog);
    properties.insert(QStringLiteral("Format"), QStringLiteral("Multidimensional"));
    properties.insert(QStringLiteral("AxisFormat"), QStringLiteral("TupleFormat"));
    // The limit goes both to post, where the axes are counted while they stream in, and to the
    // parser, which checks again from the parsed axes before reserving room for cells.
    return parsed(
        u"Execute", executeRequest(statement, properties),
        [&](ReplyBody body) { return parseExecuteReply(std::move(body), cellLimit); }, cellLimit);
}

QString XmlaClient::where() const
{
    // Before the first post m_server is empty, so messages name the endpoint.
    return shown(m_server.isEmpty() ? m_endpoint : m_server);
}

ReplyBody XmlaClient::post(QStringView method, const QByteArray &body, qint64 cellLimit)
{
    // Every call starts at the endpoint, so a redirect from an earlier call is never reused.
    m_server = m_endpoint;
    if (!m_endpoint.isValid() || m_endpoint.host().isEmpty())
        throw platform::Error(
            QStringLiteral("\"%1\" is not the address of a server.").arg(where()));
    // One deadline spans the whole call, redirects and the credential retry included. A timeout of
    // zero or less means none.
    const QDeadlineTimer deadline =
        m_timeout > 0 ? QDeadlineTimer(m_timeout) : QDeadlineTimer(QDeadlineTimer::Forever);
    // Gives -1 when there is no deadline, else the milliseconds left, floored at 0; send treats 0
    // as already timed out and sends nothing.
    auto remaining = [&] {
        return deadline.isForever() ? -1 : int(std::max<qint64>(deadline.remainingTime(), 0));
    };

    // The user may cancel the call while it waits: the reply under way is aborted.
    QNetworkReply *current = nullptr;
    // The cancel callback aborts whatever reply is in flight; send sets and clears `current`
    // around its wait, and a cancel between exchanges is caught by wait.cancelled() below.
    platform::runtime::CallWait wait(where(), [&current] {
        if (current)
            current->abort();
    });

    // Redirects are followed here rather than by Qt, which would copy the credentials onto a
    // request to any other server.
    QByteArray authorization = m_authorization;
    // Starts from credentials that worked earlier in this client; m_authorization is only updated
    // after a retry drew an HTTP reply.
    bool retried = false;
    int redirects = 0;
    Exchange exchange;
    for (;;) {
        // Credentials go only while the server asked has the endpoint's origin; after a redirect
        // elsewhere the request is sent without them.
        const bool home = sameOrigin(m_server, m_endpoint);
        exchange = send(m_server, method, body, home ? authorization : QByteArray(), remaining(),
                        cellLimit, wait, current);
        if (wait.cancelled())
            throw platform::runtime::CallCancelled(
                QStringLiteral("The call to the XMLA server at %1 was cancelled.").arg(where()));
        // These outcomes end the loop; the checks after it turn each into its exception.
        if (exchange.timedOut || exchange.tooLarge || exchange.stalledWith >= 0
            || exchange.status == 0 || !exchange.tooManyCells.isEmpty())
            break;
        if (exchange.status == 401) {
            const QString path = netrcPath();
            const QString host = m_endpoint.host();
            // A 401 from another origin is never answered with credentials: the call ends.
            if (!home)
                throw platform::Error(
                    QStringLiteral("The XMLA server at %1, to which %2 sent the request on, asks "
                                   "for a user name and password (HTTP 401); credentials go "
                                   "only to %2.")
                        .arg(where(), shown(m_endpoint)));
            const auto refused = [&] {
                return platform::Error(
                    QStringLiteral("The XMLA server at %1 did not accept the user name and "
                                   "password that %2 holds for the host %3 (HTTP 401).")
                        .arg(where(), path, host));
            };
            // A second 401 after the retry means the netrc credentials were refused.
            if (retried)
                throw refused();
            // Set only when the netrc file exists but cannot be read; a missing file gives neither
            // credentials nor a reason and reaches the "holds none" message.
            QString unread;
            const std::optional<NetrcCredentials> credentials =
                netrcCredentials(host, path, &unread);
            if (!credentials && !unread.isEmpty())
                throw platform::Error(
                    QStringLiteral("The XMLA server at %1 asks for a user name and password "
                                   "(HTTP 401), and the credentials cannot be read: %2")
                        .arg(where(), unread));
            if (!credentials)
                throw platform::Error(
                    QStringLiteral("The XMLA server at %1 asks for a user name and password "
                                   "(HTTP 401), and %2 holds none for the host %3.")
                        .arg(where(), path, host));
            // HTTP Basic: base64 of "login:password" in UTF-8, e.g. login "u", password "p" give
            // "Basic dTpw".
            const QByteArray fromNetrc =
                "Basic " + (credentials->login + u':' + credentials->password).toUtf8().toBase64();
            if (fromNetrc == authorization) // those were refused already
                throw refused();
            retried = true;
            authorization = fromNetrc;
            // The retry starts again at the endpoint, with a fresh count of redirects.
            m_server = m_endpoint;
            redirects = 0;
            continue;
        }
        // A redirect without a valid Location is judged by its status like any other reply.
        if (!isRedirect(exchange.status) || !exchange.location.isValid())
            break;
        const QUrl next = m_server.resolved(exchange.location);
        const QString scheme = next.scheme().toLower();
        if (scheme != u"http" && scheme != u"https")
            throw platform::Error(QStringLiteral("The XMLA server at %1 sent the request on to "
                                                 "%2, which is not an http or https address; "
                                                 "it was not followed.")
                                      .arg(where(), shown(next)));
        // The downgrade test compares with the server asked now, not the endpoint.
        if (scheme == u"http" && m_server.scheme().compare(u"https", Qt::CaseInsensitive) == 0)
            throw platform::Error(QStringLiteral("The XMLA server at %1 sent the request on to "
                                                 "%2, which is not encrypted; it was not "
                                                 "followed.")
                                      .arg(where(), shown(next)));
        // Pre-increment: the eleventh redirect in a row throws, and the message names the
        // endpoint.
        if (++redirects > maximumRedirects)
            throw platform::Error(QStringLiteral("The XMLA server at %1 sent the request on "
                                                 "more than %2 times.")
                                      .arg(shown(m_endpoint))
                                      .arg(maximumRedirects));
        m_server = next;
    }
    // Credentials are kept once a retry drew any HTTP reply; a 401 after the retry has already
    // thrown above.
    if (retried && exchange.status != 0)
        m_authorization = authorization;

    if (!exchange.tooManyCells.isEmpty())
        throw TooManyCells(exchange.tooManyCells);
    if (exchange.tooLarge)
        throw platform::Error(
            QStringLiteral("The XMLA server at %1 sent a reply larger than the limit of %2 "
                           "(PELMORA_XMLA_MAX_REPLY_MB sets the limit in megabytes).")
                .arg(where(), sizeText(m_maximumReply)));
    if (exchange.stalledWith >= 0)
        throw platform::Error(
            QStringLiteral("The XMLA server at %1 stalled in its reply: %2.")
                .arg(where(), StallWatch::describe(exchange.stalledWith, m_stallTimeout)));
    if (exchange.timedOut)
        throw platform::Error(QStringLiteral("The XMLA server at %1 did not answer within %2 "
                                             "seconds.")
                                  .arg(where(), QString::number(m_timeout / 1000.0, 'g', 4)));
    // Qt's text may quote the full URL; it is replaced by the shown form, without user info.
    QString reason = exchange.errorString;
    reason.replace(m_server.toString(), where());
    if (exchange.status == 0)
        throw platform::Error(
            QStringLiteral("Could not reach the XMLA server at %1: %2.").arg(where(), reason));
    if (exchange.brokenOff)
        throw platform::Error(QStringLiteral("The connection to the XMLA server at %1 broke off "
                                             "before the end of its reply: %2.")
                                  .arg(where(), reason));
    if (!exchange.malformed.isEmpty()) {
        QString what = exchange.malformed;
        what.replace(m_server.toString(), where());
        throw platform::Error(
            QStringLiteral("The XMLA server at %1 sent a malformed reply: %2.").arg(where(), what));
    }
    // Covers every status from 300 up, including redirects that were not followed.
    if (exchange.status >= 300) {
        // Servers send their faults with an error status too; the fault says more.
        const QString fault = replyFault(exchange.body.joined());
        if (!fault.isEmpty())
            throw ServerError(QStringLiteral("The server reported: %1").arg(fault));
        QString status = QString::number(exchange.status);
        if (!exchange.reason.isEmpty())
            status += u' ' + exchange.reason;
        throw platform::Error(
            QStringLiteral("The XMLA server at %1 answered HTTP %2.").arg(where(), status));
    }
    return std::move(exchange.body);
}

// One POST to `target`, waited for in the event loop. `milliseconds` of -1 starts no timer. The
// returned Exchange has status 0 when the call was cancelled, a bound stopped the reply or no HTTP
// reply came.
XmlaClient::Exchange XmlaClient::send(const QUrl &target, QStringView method,
                                      const QByteArray &body, const QByteArray &authorization,
                                      int milliseconds, qint64 cellLimit,
                                      platform::runtime::CallWait &wait, QNetworkReply *&current)
{
    Exchange exchange;
    if (wait.cancelled())
        return exchange;
    if (milliseconds == 0) {
        exchange.timedOut = true;
        return exchange;
    }
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction",
                         "\"urn:schemas-microsoft-com:xml-analysis:" + method.toUtf8() + '"');
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);

    QNetworkReply *reply = m_network->post(request, body);
    // Published so the cancel callback in post can abort this reply.
    current = reply;
    // Qt reads the network only so far ahead of this reader.
    reply->setReadBufferSize(readAhead);
    // A result's axes are counted as they arrive, so that one past the cell limit is refused
    // before its cells come.
    std::optional<AxisCounter> axes;
    if (cellLimit >= 0)
        axes.emplace(cellLimit);
    // The connections below use this object as their context, so they are dropped when send
    // returns.
    QObject loop; // the context of the connections below: they end with this exchange
    bool finished = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&] { finished = true; });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        exchange.timedOut = true;
        reply->abort();
    });
    if (milliseconds > 0)
        timer.start(milliseconds);

    // The reply is taken as it arrives and refused once it and what Qt holds of it pass the
    // bound.
    StallWatch stall([&](qint64 arrived) {
        exchange.stalledWith = arrived;
        reply->abort();
    });
    stall.setSpan(m_stallTimeout);
    stall.setMinimum(m_stallMinimum);
    // The body read so far is dropped and the stall watch stopped before the abort, so nothing
    // more is counted for a refused reply.
    auto refuseTooLarge = [&] {
        exchange.tooLarge = true;
        exchange.body.clear();
        stall.stop();
        reply->abort();
    };
    // Headers have arrived: an announced length above the maximum refuses the reply before its
    // body comes. The stall watch starts only here, so the wait for the server to begin answering
    // is bound only by the deadline.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (exchange.tooLarge)
            return;
        const qint64 length =
            platform::runtime::announcedLength(reply->rawHeader("Content-Length"));
        if (length > m_maximumReply)
            return refuseTooLarge();
        if (!stall.isActive())
            stall.start();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // readyRead can still fire after an abort; those bytes are ignored.
        if (exchange.tooLarge || exchange.stalledWith >= 0 || exchange.timedOut)
            return;
        const qint64 available = reply->bytesAvailable();
        stall.count(available);
        // The bound counts what Qt holds before it is read, so the body never grows past the
        // maximum; with 1 MB free and 2 MB available the reply is refused.
        if (exchange.body.size() + available > m_maximumReply)
            return refuseTooLarge();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only 2xx bodies go through the axis counter; error pages and faults are read straight
        // into the body.
        if (!axes || status < 200 || status >= 300) {
            exchange.body.readFrom(*reply, available);
            wait.setBytes(exchange.body.size());
            return;
        }
        // The bytes are read out once so that both the axis counter and the body get the same
        // data.
        QBuffer chunk;
        chunk.setData(reply->read(available));
        chunk.open(QIODevice::ReadOnly);
        axes->take(chunk.data());
        exchange.body.readFrom(chunk, chunk.size());
        wait.setBytes(exchange.body.size());
        // Non-empty once the counted axes pass the limit: the body is dropped and reading stops.
        exchange.tooManyCells = axes->refusal();
        if (!exchange.tooManyCells.isEmpty()) {
            exchange.body.clear();
            stall.stop();
            reply->abort();
        }
    });
    // Until the wait shows a window of its own, the user's input waits for the reply.
    while (!finished && !reply->isFinished())
        QCoreApplication::processEvents(wait.loopFlags());
    timer.stop();
    stall.stop();
    current = nullptr;

    // Status and the rest of the body are only taken when no bound or cancel stopped the reply;
    // otherwise the status stays 0 and post reports the bound.
    if (!exchange.timedOut && !exchange.tooLarge && exchange.stalledWith < 0
        && exchange.tooManyCells.isEmpty() && !wait.cancelled()) {
        exchange.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        exchange.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        exchange.errorString = platform::runtime::networkErrorText(reply->errorString());
        const qint64 rest = reply->bytesAvailable();
        // What Qt still holds at the end counts against the bound too.
        if (exchange.body.size() + rest > m_maximumReply) {
            exchange.tooLarge = true;
            exchange.body.clear();
        } else {
            exchange.body.readFrom(*reply, rest);
        }
        // Qt numbers the connection's own errors below 100, the HTTP ones from 100 on, and the
        // replies that break the protocol from 300.
        const QNetworkReply::NetworkError error = reply->error();
        // An HTTP status came, yet the connection failed: the body is only a part.
        exchange.brokenOff = exchange.status != 0 && error != QNetworkReply::NoError && error < 100;
        const bool success = exchange.status >= 200 && exchange.status < 300;
        // Protocol errors, or an HTTP-level error despite a 2xx status, mark the reply malformed.
        if ((error >= 300 && error < 400) || (success && error >= 100))
            exchange.malformed = exchange.errorString;
        // Qt ends a chunked body at a chunk size that is no size as if it had ended well.
        if (success && exchange.body.isEmpty() && exchange.malformed.isEmpty()
            && reply->rawHeader("Transfer-Encoding").toLower().contains("chunked"))
            exchange.malformed = QStringLiteral("its chunked body brought no chunk that could be "
                                                "read");
        if (isRedirect(exchange.status))
            exchange.location = QUrl::fromEncoded(reply->rawHeader("Location"));
        // A connection reset part way can also end the reply as if it had ended well: the
        // length announced for a body sent as it is tells.
        const qint64 length = platform::runtime::announcedBodyLength(
            reply->rawHeader("Content-Length"), reply->rawHeader("Content-Encoding"));
        // A body shorter than its announced length counts as broken off, e.g. 600 of 1000 bytes
        // gives "600 of its 1000 bytes arrived".
        if (!exchange.brokenOff && exchange.status != 0 && exchange.body.size() < length) {
            exchange.brokenOff = true;
            exchange.errorString =
                QStringLiteral("%1 of its %2 bytes arrived").arg(exchange.body.size()).arg(length);
        }
    }
    delete reply;
    return exchange;
}

} // namespace platform::olap::xmla
