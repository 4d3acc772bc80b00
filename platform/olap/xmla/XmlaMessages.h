#pragma once

#include "platform/olap/xmla/CellSetData.h"
#include "platform/olap/xmla/Rowset.h"
#include "platform/runtime/Error.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringView>

#include <deque>
#include <memory>
#include <vector>

class QIODevice;
class QXmlStreamReader;

namespace platform::olap::xmla {

// Restriction and property lists of a request: element name -> text.
using Restrictions = QMap<QString, QString>;
using Properties = QMap<QString, QString>;

// An error the server reported in its reply: a SOAP fault or a Messages/Error block.
class ServerError : public platform::Error
{
public:
    using platform::Error::Error;
};

// A result of more cells than the caller's limit: the reply itself may be sound.
class TooManyCells : public platform::Error
{
public:
    using platform::Error::Error;
};

// SOAP envelopes of the two XMLA methods. Every value is written as escaped XML text. Throws
// platform::Error when a value holds a character XML cannot carry.
QByteArray discoverRequest(QStringView requestType, const Restrictions &restrictions,
                           const Properties &properties);
QByteArray executeRequest(const QString &statement, const Properties &properties);

// A reply's body as it arrives, in pieces of up to 64 MB (each its own mapping, which goes back
// to the system when freed). Reading it as a device hands each piece back once it has been read,
// so that a large reply and what is read out of it are not held whole at the same time.
class ReplyBody
{
public:
    ReplyBody() = default;
    explicit ReplyBody(const QByteArray &whole);

    // Reads `size` bytes of `device` onto the end; answers the bytes read.
    qint64 readFrom(QIODevice &device, qint64 size);
    qint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Whether the body holds only white space.
    bool isBlank() const;
    QByteArray head(qsizetype bytes) const;
    // The whole body in one array.
    QByteArray joined() const;
    void clear();
    // A sequential device that reads the body from its start and frees each piece once read;
    // the body is empty afterwards.
    std::unique_ptr<QIODevice> takeDevice();

private:
    std::deque<QByteArray> m_pieces;
    qint64 m_size = 0;
};

// Read a reply in one streaming pass. Throw ServerError for a fault or a Messages/Error block
// and platform::Error for a reply that is not XML, not well-formed, or not an XMLA result.
// A cell set of more than `cellLimit` cells (when it is not negative) is refused as soon as its
// axes are read, with a message naming the count and the limit.
Rowset parseDiscoverReply(const QByteArray &reply);
Rowset parseDiscoverReply(ReplyBody reply);
CellSetData parseExecuteReply(const QByteArray &reply, qint64 cellLimit = -1);
CellSetData parseExecuteReply(ReplyBody reply, qint64 cellLimit = -1);

// The message for a result of more cells than a cell set may hold.
QString tooManyCellsMessage(qint64 cells, qint64 limit);

// Counts the tuples of a cell set's axes while its reply arrives, so that a result past the
// cell limit is refused before its cells come. It reads no further than the end of the axes
// (or the first cell) and stops quietly at anything that is not a cell set's XML: the full
// parse tells what is wrong with such a reply.
class AxisCounter
{
public:
    explicit AxisCounter(qint64 cellLimit);
    ~AxisCounter();
    AxisCounter(const AxisCounter &) = delete;
    AxisCounter &operator=(const AxisCounter &) = delete;

    // The next bytes of the reply.
    void take(const QByteArray &bytes);
    // The message once the axes have passed the limit (tooManyCellsMessage), else empty.
    const QString &refusal() const { return m_refusal; }

private:
    void finish();

    qint64 m_limit;
    std::unique_ptr<QXmlStreamReader> m_reader;
    bool m_done = false;
    int m_depth = 0;
    int m_axesDepth = -1; // of the Axes element once inside it
    bool m_slicer = false;
    std::vector<qint64> m_tuples; // per axis but the slicer
    QString m_refusal;
};

// What a reply says went wrong (a fault or Messages/Error), for replies with an HTTP error
// status; empty when the reply says nothing readable.
QString replyFault(const QByteArray &reply);

} // namespace platform::olap::xmla
