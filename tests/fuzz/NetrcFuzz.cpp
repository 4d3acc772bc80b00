// The .netrc reader on any text: the host's entry is found whatever the case of its name, and
// the login and password it gives, written quoted in an entry of their own, read back unchanged.
#include "FuzzSupport.h"

#include "platform/olap/xmla/Netrc.h"

#include <cstdio>
#include <cstdlib>

using platform::olap::xmla::NetrcCredentials;
using platform::olap::xmla::parseNetrc;

namespace {

bool same(const std::optional<NetrcCredentials> &a, const std::optional<NetrcCredentials> &b)
{
    return a.has_value() == b.has_value()
           && (!a || (a->login == b->login && a->password == b->password));
}

// A token in double quotes, a quote or a backslash in it escaped.
QString quoted(QString text)
{
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

[[noreturn]] void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s:\n%s\n", what, qUtf8Printable(text));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const std::optional<NetrcCredentials> found = parseNetrc(text, u"olap.example.com");
    if (!same(found, parseNetrc(text, u"OLAP.Example.COM")))
        fail("the host's entry depends on the case of its name", text);
    if (!found)
        return 0;
    const QString entry = QStringLiteral("machine olap.example.com login ") + quoted(found->login)
                          + QStringLiteral(" password ") + quoted(found->password) + u'\n';
    if (!same(found, parseNetrc(entry, u"olap.example.com")))
        fail("the entry written back reads otherwise", entry);
    return 0;
}
