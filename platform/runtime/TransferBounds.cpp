/*
 * Reads megabyte sizes from the environment, writes sizes and durations as message text, and
 * watches transfers for stalls. StallWatch adds the bytes given to count() between ticks of a
 * repeating timer. Each tick ends a span and resets the count. A span that fell short of the
 * minimum stops the watch and calls the stalled callback. networkErrorText fills in Qt's bare
 * decompression message.
 */
#include "platform/runtime/TransferBounds.h"

#include <algorithm>
#include <limits>

namespace platform::runtime {

qint64 megabytesFromEnvironment(const char *variable, qint64 defaultBytes)
{
    bool ok = false;
    const qint64 megabytes = qEnvironmentVariable(variable).trimmed().toLongLong(&ok);
    // Unparsable, zero and negative values fall back to the default, as does one whose byte count
    // would overflow qint64.
    if (!ok || megabytes <= 0 || megabytes > std::numeric_limits<qint64>::max() / megabyte)
        return defaultBytes;
    return megabytes * megabyte;
}

QString sizeText(qint64 bytes)
{
    if (bytes == 1)
        return QStringLiteral("1 byte");
    // Sizes below 10 KB stay in bytes: 1536 gives "1536 bytes", while 15360 gives "15 KB".
    if (bytes < 10 * 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    const double kb = double(bytes) / 1024;
    if (kb < 1024)
        return QStringLiteral("%1 KB").arg(QString::number(kb, 'g', 3));
    const double mb = kb / 1024;
    if (mb < 1024)
        return QStringLiteral("%1 MB").arg(QString::number(mb, 'g', 4));
    return QStringLiteral("%1 GB").arg(QString::number(mb / 1024, 'g', 4));
}

QString secondsText(int milliseconds)
{
    const QString number = QString::number(milliseconds / 1000.0, 'g', 4);
    return number == u"1" ? QStringLiteral("1 second") : number + QStringLiteral(" seconds");
}

StallWatch::StallWatch(std::function<void(qint64 arrived)> stalled) : m_stalled(std::move(stalled))
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { endOfSpan(); });
}

void StallWatch::setSpan(int milliseconds)
{
    m_span = milliseconds;
    // Restarting resets the count, so the new length takes effect from now.
    if (isActive())
        start();
}

void StallWatch::setMinimum(qint64 bytes)
{
    m_minimum = std::max<qint64>(bytes, 1);
}

void StallWatch::start()
{
    m_arrived = 0;
    if (m_span > 0)
        m_timer.start(m_span);
    else
        m_timer.stop();
}

void StallWatch::stop()
{
    m_timer.stop();
}

void StallWatch::endOfSpan()
{
    // The count is cleared before the check, so the next span of the still-repeating timer starts
    // from zero.
    const qint64 arrived = m_arrived;
    m_arrived = 0;
    if (arrived >= m_minimum)
        return;
    m_timer.stop();
    m_stalled(arrived);
}

QString StallWatch::describe(qint64 arrived, int span)
{
    if (arrived == 0)
        return QStringLiteral("no data arrived in %1").arg(secondsText(span));
    return QStringLiteral("only %1 arrived in %2").arg(sizeText(arrived), secondsText(span));
}

QString networkErrorText(const QString &qtText)
{
    static const QString decompression = QStringLiteral("Decompression failed:");
    const QString text = qtText.trimmed();
    if (text == decompression || text == decompression + QLatin1Char('.'))
        return QStringLiteral("Decompression failed: the compressed body is damaged, or it "
                              "inflates to far more than its own size (a decompression bomb)");
    return qtText;
}

} // namespace platform::runtime
