/*
 * Each Store method passes its own directory to the matching detail function, so a Store holds no
 * data beyond that path. Reads go through keyAt, which re-reads the root's file on every call, so
 * two calls may see different trees if another program writes in between. Changes report true only
 * when the detail layer returns Success; NotFound, InvalidParameter and AccessDenied all become
 * false.
 */
#include "platform/registry/Store.h"

#include "platform/registry/StoreFile.h"

#include <QDir>
#include <QFileInfo>

namespace platform::registry {

namespace {

// The key at `path` in the tree of `root` as read now, or null. `tree` keeps the tree alive.
const detail::Node *keyAt(const QString &directory, Root root, const QString &path,
                          detail::Node &tree)
{
    // An empty name between backslashes, as in "A\\\\B", makes this null, so such a path never
    // matches a key.
    const std::optional<QStringList> names = detail::splitPath(path);
    if (!names)
        return nullptr;
    // The tree is stored in the caller's object before the search, so the returned pointer points
    // into `tree` and stays valid as long as the caller keeps it.
    tree = detail::readRoot(directory, root);
    return detail::findKey(tree, *names);
}

} // namespace

// The path is made absolute when the store is built, so a later change of the working directory
// does not move the store.
Store::Store(const QString &directory)
    : m_directory(QDir::cleanPath(QFileInfo(directory).absoluteFilePath()))
{}

QString Store::defaultDirectory()
{
    const QString own = qEnvironmentVariable("PELMORA_REGISTRY");
    if (!own.isEmpty())
        return own;
    // A relative XDG_CONFIG_HOME is to be ignored, as the XDG base directory rules say.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty or relative value falls back to ~/.config, so "cfg" gives
    // "<home>/.config/pelmora/registry".
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/pelmora/registry");
}

QList<Store::SetAside> Store::takeSetAside(Root root) const
{
    const QString file = filePath(root);
    QList<SetAside> result;
    // The detail call removes the matching entries under its mutex, so a second call for the same
    // root returns an empty list.
    for (const QString &renamedTo : detail::takeSetAside(file))
        result.append({file, renamedTo});
    return result;
}

QString Store::readProblem(Root root) const
{
    return detail::readProblem(m_directory, root);
}

bool Store::setValues(Root root, const QList<KeyValue> &values, QString *reason)
{
    return detail::setValues(m_directory, root, values, reason) == Success;
}

QString Store::directory() const
{
    return m_directory;
}

QString Store::filePath(Root root) const
{
    return detail::storeFilePath(m_directory, root);
}

bool Store::keyExists(Root root, const QString &path) const
{
    detail::Node tree;
    return keyAt(m_directory, root, path, tree) != nullptr;
}

std::optional<QString> Store::queryValue(Root root, const QString &path, const QString &name) const
{
    detail::Node tree;
    const detail::Node *key = keyAt(m_directory, root, path, tree);
    // A missing key gives -1 here, so `key` is never dereferenced when it is null.
    const qsizetype index = key ? detail::findValue(*key, name) : -1;
    if (index < 0)
        return std::nullopt;
    return key->values[index].second;
}

bool Store::createKey(Root root, const QString &path)
{
    // An existing key returns Success without a write, even when the store cannot be written.
    return detail::createKey(m_directory, root, path) == Success;
}

bool Store::setValue(Root root, const QString &path, const QString &name, const QString &value)
{
    return detail::setValue(m_directory, root, path, name, value) == Success;
}

QStringList Store::subKeys(Root root, const QString &path) const
{
    detail::Node tree;
    QStringList names;
    if (const detail::Node *key = keyAt(m_directory, root, path, tree)) {
        for (const detail::Node &child : key->keys)
            names.append(child.name);
    }
    return names;
}

QStringList Store::valueNames(Root root, const QString &path) const
{
    detail::Node tree;
    QStringList names;
    if (const detail::Node *key = keyAt(m_directory, root, path, tree)) {
        for (const auto &value : key->values)
            names.append(value.first);
    }
    return names;
}

QList<std::pair<QString, QString>> Store::values(Root root, const QString &path) const
{
    detail::Node tree;
    const detail::Node *key = keyAt(m_directory, root, path, tree);
    // The values are copied out before `tree`, which owns them, is destroyed.
    return key ? key->values : QList<std::pair<QString, QString>>();
}

bool Store::changeValues(Root root, const QString &path,
                         const QList<std::pair<QString, std::optional<QString>>> &changes)
{
    return detail::changeValues(m_directory, root, path, changes) == Success;
}

bool Store::deleteValue(Root root, const QString &path, const QString &name)
{
    return detail::deleteValue(m_directory, root, path, name) == Success;
}

bool Store::deleteKey(Root root, const QString &path)
{
    return detail::deleteKey(m_directory, root, path) == Success;
}

bool Store::canWrite(Root root) const
{
    return detail::canWriteRoot(m_directory, root);
}

} // namespace platform::registry
