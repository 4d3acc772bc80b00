#pragma once

// Internal to the registry layer: the key tree of one root, the file that holds it, and the
// changes made to it under the root's lock. Store and the key handles are built on this.

#include "platform/registry/Root.h"
#include "platform/registry/Status.h"
#include "platform/registry/Store.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform::registry::detail {

struct Node
{
    QString name;                              // spelled as when first created; empty for a root
    QList<std::pair<QString, QString>> values; // name and text, in the order created
    std::vector<Node> keys;                    // subkeys, in the order created
};

// The key names of a backslash-separated path, leading and trailing backslashes ignored;
// empty for the root itself. Nothing when a name between two backslashes is empty.
std::optional<QStringList> splitPath(const QString &path);

// The key reached from `top` through `names` (compared without regard to case), or null.
const Node *findKey(const Node &top, const QStringList &names);
Node *findKey(Node &top, const QStringList &names);

// Index of the value of that name (without regard to case) in `key`, or -1.
qsizetype findValue(const Node &key, const QString &name);

QString storeFilePath(const QString &directory, Root root);
QString lockFilePath(const QString &directory, Root root);

// Whether the store file of `root` could be written: the file, if it exists, and the directory
// (or, while it is missing, the nearest existing parent) are writable by this process.
bool canWriteRoot(const QString &directory, Root root);
// Why it could not: EACCES, ENOTDIR (a file where a folder goes), or 0 when it could.
int rootWriteError(const QString &directory, Root root);

// The bytes of a store file holding `top` for `root`, and the tree such bytes hold: nothing
// when they are not a store file of `root` (another format or version, or a tree out of shape).
QByteArray storeFileText(const Node &top, Root root);
std::optional<Node> parseStoreFile(const QByteArray &bytes, Root root);

// Why the store file of `root` cannot be read; empty when it reads or is missing.
QString readProblem(const QString &directory, Root root);

// The tree stored for `root`, read without the lock (a file is only ever replaced whole).
// A missing, unreadable or corrupt file gives an empty tree.
Node readRoot(const QString &directory, Root root);

// A change to a root's tree: returns its status and sets `changed` when the tree must be
// written back.
using Edit = std::function<Status(Node &top, bool &changed)>;

// Applies `edit` under the root's lock to the tree read afresh, then writes the whole tree to a
// temporary file that replaces the store file. A corrupt or unreadable store file is renamed
// aside first, with a message on standard error. Nothing is written unless the edit succeeds
// and changes something. A file that cannot be written gives `reason`: the file and the cause.
Status editRoot(const QString &directory, Root root, const Edit &edit, QString *reason = nullptr);

// The new names given to the store file `path` when it was set aside, not taken yet (oldest
// first); they are taken off the list.
QStringList takeSetAside(const QString &path);

// The changes of the store, in status form.
Status createKey(const QString &directory, Root root, const QString &path);
Status setValue(const QString &directory, Root root, const QString &path, const QString &name,
                const QString &value);
Status deleteValue(const QString &directory, Root root, const QString &path, const QString &name);
Status deleteKey(const QString &directory, Root root, const QString &path);
// A value of a key, the key created with its path when missing.
using KeyValue = Store::KeyValue;
// Creates the keys and sets the values, in order, in one write: all of them or none.
Status setValues(const QString &directory, Root root, const QList<KeyValue> &values,
                 QString *reason = nullptr);
// A value set to a text, or deleted (nothing).
using ValueChange = std::pair<QString, std::optional<QString>>;
// The changes to the values of one key, in order, in one write.
Status changeValues(const QString &directory, Root root, const QString &path,
                    const QList<ValueChange> &changes);

} // namespace platform::registry::detail
