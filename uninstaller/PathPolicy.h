#pragma once

#include "uninstaller/ByteString.h"

#include <QByteArray>

#include <vector>

namespace uninstaller {

// Where the uninstaller may remove or restore: inside the given roots and on the mount of the
// root that holds it, never a relative path, one with "." or ".." in it, or one of the refused
// folders itself.
class PathPolicy
{
public:
    PathPolicy() = default;
    // The product's install roots, accepted by acceptsRoot beforehand.
    explicit PathPolicy(const std::vector<ByteString> &roots);

    // These roots and the folders that hold `files`: the shared files step only, since a
    // shared file commonly lives in a system folder that is not the product's own.
    PathPolicy withFoldersOf(const std::vector<ByteString> &files) const;
    bool allows(const ByteString &path) const;

    // Whether `root` can be a product's own folder or file: an absolute, normalized path
    // that lies inside a folder where products go (/opt/NAME, /usr/local/..., /usr/lib/NAME,
    // a home's own folders and ~/.local/share/NAME, the temporary folder...), below a name
    // that the system does not use there, and neither is nor holds one of the system's or the
    // user's folders, nor any user's home (from the user database) or a dot-folder in one, nor
    // is the same folder as one of them by another path (a bind mount); one that exists is a
    // folder, except in a program or library folder of /usr/local or ~/.local and inside a
    // product's own folder; taken as written and with its links resolved, both must pass.
    // It is judged by what it is as well: a mount point is refused, and so is a root on a bind
    // mount whose folder, by the path it has where its file system is mounted whole, would be
    // refused; and a root that is or holds a path the system's package manager lists as its own.
    static bool acceptsRoot(const ByteString &root);
    static bool acceptsRoots(const std::vector<ByteString> &roots);
    // Whether the system's package manager lists `path` as its own (or a file in it).
    static bool isPackageFile(const ByteString &path);

    // An absolute path without empty, "." or ".." names (one trailing "/" is dropped); empty
    // when it is not one.
    static QByteArray normalized(const ByteString &path);

private:
    void addRoot(const QByteArray &root);

    std::vector<QByteArray> m_roots;
};

} // namespace uninstaller
