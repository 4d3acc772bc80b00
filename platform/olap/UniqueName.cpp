/*
 * Converts between name paths and their bracketed text. quoteName brackets one name,
 * joinUniqueName quotes and joins a list, and splitUniqueName parses a path back into names with
 * "]]" undone. mdxUniqueName passes text through unchanged only when wellFormedPath accepts it,
 * and quotes the whole text as one name otherwise. skipBracketed and wellFormedPath only validate
 * and build nothing.
 */
#include "platform/olap/UniqueName.h"

namespace platform::olap {

QString quoteName(QStringView name)
{
    QString quoted;
    // The reserve covers the two brackets; each doubled "]" grows the string further. For example,
    // "a]b" becomes "[a]]b]".
    quoted.reserve(name.size() + 2);
    quoted += QLatin1Char('[');
    for (QChar c : name) {
        quoted += c;
        if (c == QLatin1Char(']'))
            quoted += c;
    }
    quoted += QLatin1Char(']');
    return quoted;
}

namespace {

// Whether text[i...] starts a bracketed part; moves i past it when it does.
bool skipBracketed(QStringView text, qsizetype &i)
{
    if (i >= text.size() || text[i] != QLatin1Char('['))
        return false;
    for (qsizetype k = i + 1; k < text.size(); ++k) {
        if (text[k] != QLatin1Char(']'))
            continue;
        // A "]]" pair is an escaped bracket and is skipped whole; the first lone "]" closes the
        // part. An unclosed part returns false and leaves i unchanged.
        if (k + 1 < text.size() && text[k + 1] == QLatin1Char(']')) {
            ++k;
            continue;
        }
        i = k + 1;
        return true;
    }
    return false;
}

// Each part may start with "&" and is then either bracketed or a run of letters, digits and
// underscores. Parts are separated by single dots with no blanks, so "[A].B" passes while "[A].
// B", "[A]." and "A-B" fail.
bool wellFormedPath(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        if (i < n && text[i] == QLatin1Char('&'))
            ++i;
        if (i < n && text[i] == QLatin1Char('[')) {
            if (!skipBracketed(text, i))
                return false;
        } else {
            const qsizetype start = i;
            while (i < n && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_')))
                ++i;
            if (i == start)
                return false;
        }
        if (i == n)
            return true;
        if (text[i] != QLatin1Char('.'))
            return false;
        ++i;
    }
}

} // namespace

QString mdxUniqueName(QStringView uniqueName)
{
    // Empty text is quoted to "[]" rather than returned empty.
    if (!uniqueName.isEmpty() && wellFormedPath(uniqueName))
        return uniqueName.toString();
    return quoteName(uniqueName);
}

bool splitUniqueName(QStringView text, QStringList &names)
{
    // Cleared first; on failure it keeps the parts read before the error.
    names.clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    // Unlike wellFormedPath, blanks are allowed around dots and at the ends, and "&" is not
    // accepted, so " [A] . B " gives A and B.
    skipBlanks();
    if (i == n)
        return false;
    while (true) {
        QString part;
        if (text[i] == QLatin1Char('[')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == QLatin1Char(']')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char(']')) {
                        part += QLatin1Char(']');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                part += text[i++];
            }
            if (!closed)
                return false;
        } else {
            while (i < n && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_')))
                part += text[i++];
            if (part.isEmpty())
                return false;
        }
        names.append(part);
        skipBlanks();
        if (i == n)
            return true;
        if (text[i] != QLatin1Char('.'))
            return false;
        ++i;
        skipBlanks();
        // A trailing dot is rejected.
        if (i == n)
            return false;
    }
}

QString joinUniqueName(const QStringList &names)
{
    // An empty list gives an empty string.
    QString joined;
    for (const QString &name : names) {
        if (!joined.isEmpty())
            joined += QLatin1Char('.');
        joined += quoteName(name);
    }
    return joined;
}

} // namespace platform::olap
