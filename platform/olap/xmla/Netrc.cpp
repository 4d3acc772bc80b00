/*
 * Finds login and password for a host in a netrc file. The file path is taken from NETRC or the
 * home directory, and the file is read through files::readFile and decoded as UTF-8. Tokens splits
 * the text on whitespace, with double-quoted tokens and backslash escapes. parseNetrc walks the
 * tokens, tracking which entry the following login and password belong to. It prefers the first
 * machine entry naming the host and otherwise falls back to the first default entry.
 */
#include "platform/olap/xmla/Netrc.h"

#include "platform/runtime/Files.h"

#include <QDir>

namespace platform::olap::xmla {

namespace {

class Tokens
{
public:
    explicit Tokens(QStringView text) : m_text(text) {}

    // The next token, or a null string at the end.
    QString next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        if (m_pos >= m_text.size())
            return {};
        // A non-null empty string lets an empty quoted token be told apart from the null that
        // marks the end.
        QString token(QLatin1StringView(""));
        if (m_text[m_pos] == u'"') {
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != u'"') {
                // A backslash is dropped and the next character is kept literally; a backslash as
                // the last character is kept.
                if (m_text[m_pos] == u'\\' && m_pos + 1 < m_text.size())
                    ++m_pos;
                token.append(m_text[m_pos++]);
            }
            // Without a closing quote, m_pos passes the end, and the size checks in next() still
            // stop there.
            ++m_pos; // the closing quote
            return token;
        }
        while (m_pos < m_text.size() && !m_text[m_pos].isSpace()) {
            if (m_text[m_pos] == u'\\' && m_pos + 1 < m_text.size())
                ++m_pos;
            token.append(m_text[m_pos++]);
        }
        return token;
    }

    // A macro definition runs to the first empty line.
    void skipMacroBody()
    {
        // Skips the rest of the macdef line before looking for the blank line.
        while (m_pos < m_text.size() && m_text[m_pos] != u'\n')
            ++m_pos;
        const qsizetype end = m_text.indexOf(u"\n\n", m_pos);
        // With no blank line, the macro runs to the end of the text.
        m_pos = end < 0 ? m_text.size() : end + 2;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

QString netrcPath()
{
    const QString fromEnvironment = qEnvironmentVariable("NETRC");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir::homePath() + QStringLiteral("/.netrc");
}

std::optional<NetrcCredentials> parseNetrc(QStringView text, QStringView host)
{
    // Entry says where login and password values go; Other discards them.
    enum class Entry { None, Match, Other, Default };
    Entry entry = Entry::None;
    std::optional<NetrcCredentials> match;
    std::optional<NetrcCredentials> fallback;
    Tokens tokens(text);
    for (QString token = tokens.next(); !token.isNull(); token = tokens.next()) {
        if (token == u"machine") {
            // A new entry ends a matched one, so the first matching machine wins.
            if (match)
                return match;
            const QString name = tokens.next();
            entry = QStringView(name).compare(host, Qt::CaseInsensitive) == 0 ? Entry::Match
                                                                              : Entry::Other;
            if (entry == Entry::Match)
                match = NetrcCredentials{};
        } else if (token == u"default") {
            if (match)
                return match;
            // Only the first default entry is kept; later ones are treated as Other.
            entry = fallback ? Entry::Other : Entry::Default;
            if (entry == Entry::Default)
                fallback = NetrcCredentials{};
        } else if (token == u"login" || token == u"password" || token == u"account") {
            const QString value = tokens.next();
            // The value token is always consumed, even when it is stored nowhere, as for account.
            NetrcCredentials *target = entry == Entry::Match     ? &*match
                                       : entry == Entry::Default ? &*fallback
                                                                 : nullptr;
            if (target && token == u"login")
                target->login = value;
            else if (target && token == u"password")
                target->password = value;
        } else if (token == u"macdef") {
            // Consumes the name and body so that the macro's words are not read as tokens.
            tokens.next(); // the macro's name
            tokens.skipMacroBody();
        }
    }
    return match ? match : fallback;
}

std::optional<NetrcCredentials> netrcCredentials(QStringView host, const QString &path,
                                                 QString *reason)
{
    // A missing, unreadable or oversized file, or one that is not a regular file, gives none.
    const files::ReadResult read = files::readFile(path, files::kinds::netrc);
    if (!read.ok()) {
        // A missing file yields no reason; other read failures report theirs.
        if (reason && read.status != files::ReadResult::Missing)
            *reason = read.reason;
        return std::nullopt;
    }
    return parseNetrc(QString::fromUtf8(read.bytes), host);
}

} // namespace platform::olap::xmla
