// The registry store file reader on any bytes, as the store of the user's and of the machine's
// settings; a tree it accepts, written again, reads again as the same tree. The seeds are the
// two stores with the keys the host and the control keep there.
#include "FuzzSupport.h"

#include "platform/registry/StoreFile.h"

#include <cstdio>
#include <cstdlib>

using platform::registry::Root;
using platform::registry::detail::Node;
using platform::registry::detail::parseStoreFile;
using platform::registry::detail::storeFileText;

namespace {

bool sameTree(const Node &a, const Node &b)
{
    if (a.name != b.name || a.values != b.values || a.keys.size() != b.keys.size())
        return false;
    for (std::size_t i = 0; i < a.keys.size(); ++i) {
        if (!sameTree(a.keys[i], b.keys[i]))
            return false;
    }
    return true;
}

// A chain of keys below `top`, the last one holding `values`.
void addKeys(Node &top, const QStringList &names, const QList<std::pair<QString, QString>> &values)
{
    Node *node = &top;
    for (const QString &name : names) {
        node->keys.push_back(Node{name, {}, {}});
        node = &node->keys.back();
    }
    node->values = values;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (fuzz::seedsWanted()) {
        Node user;
        addKeys(user,
                {QStringLiteral("Software"), QStringLiteral("Program Settings"),
                 QStringLiteral("PelmoraApp.en"), QStringLiteral("Settings")},
                {{QStringLiteral("MainLeft"), QStringLiteral("1000")},
                 {QStringLiteral("MainTop"), QStringLiteral("1000")},
                 {QStringLiteral("MainWidth"), QStringLiteral("6500")},
                 {QStringLiteral("MainHeight"), QStringLiteral("6500")}});
        fuzz::writeSeed(QStringLiteral("user.reg"), storeFileText(user, Root::CurrentUser));
        Node machine;
        machine.values = {{QString(), QStringLiteral("default value")}};
        addKeys(machine,
                {QStringLiteral("SOFTWARE"), QStringLiteral("Keswire"),
                 QStringLiteral("PelmoraApp"), QStringLiteral("Preview")},
                {{QStringLiteral("Comment"), QStringLiteral("two\nlines, a \\ and a \"")},
                 {QStringLiteral("ShowBW"), QStringLiteral("False")},
                 {QStringLiteral("Nul"), QString(QChar(0)) + QStringLiteral("\u00e9\u4e2d")}});
        fuzz::writeSeed(QStringLiteral("machine.reg"), storeFileText(machine, Root::LocalMachine));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    for (const Root root : {Root::CurrentUser, Root::LocalMachine}) {
        const std::optional<Node> top = parseStoreFile(bytes, root);
        if (!top)
            continue;
        const QByteArray written = storeFileText(*top, root);
        const std::optional<Node> again = parseStoreFile(written, root);
        if (!again || !sameTree(*top, *again)) {
            std::fprintf(stderr, "written back, the store %s:\n%s\n",
                         again ? "reads as another tree" : "does not read", written.constData());
            std::abort();
        }
    }
    return 0;
}
