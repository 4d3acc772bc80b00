/*
 * Schedules paths for removal at the next boot by keeping one systemd-tmpfiles entry file per
 * product, named by productFileName. Before schedule writes, it checks that the path fits on one
 * line and that its folders and those of the entry file are fixed. It then merges the new removal
 * line with the file's existing lines, with none repeated and the entry's own removal line always
 * last. escaped turns each path into a quoted tmpfiles field whose glob matches only that path.
 */
#include "uninstaller/BootRemoval.h"

#include "uninstaller/Trust.h"

#include "platform/runtime/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <climits>
#include <cstring>
#include <unistd.h>

namespace uninstaller {

// "My App" becomes "My%20App", each escape in lowercase hex with two digits. When prefix, name and
// suffix together pass NAME_MAX, the name is the 64 hex digits of the product name's SHA-256.
QByteArray productFileName(const QByteArray &prefix, const QByteArray &productName,
                           const QByteArray &suffix)
{
    QByteArray name;
    for (char byte : productName) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '_' || c == '-')
            name.append(byte);
        else
            name.append('%').append(QByteArray::number(c, 16).rightJustified(2, '0'));
    }
    if (prefix.size() + name.size() + suffix.size() > NAME_MAX)
        name = QCryptographicHash::hash(productName, QCryptographicHash::Sha256).toHex();
    return prefix + name + suffix;
}

BootRemoval::BootRemoval(const QString &directory, const QByteArray &productName)
    : m_directory(directory), m_product(productName)
{}

QString BootRemoval::defaultDirectory()
{
    if (::geteuid() == 0)
        return QStringLiteral("/etc/tmpfiles.d");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/user-tmpfiles.d");
}

QString BootRemoval::directoryFromEnvironment()
{
    // Non-root users only may redirect the folder.
    return ::geteuid() == 0 ? QString() : qEnvironmentVariable("PELMORA_BOOT_REMOVAL_DIR");
}

QString BootRemoval::entryFile() const
{
    return m_directory + QLatin1Char('/')
           + QString::fromLatin1(productFileName("hvun_", m_product, ".conf"));
}

QByteArray BootRemoval::escaped(const QByteArray &path)
{
    QByteArray out("\"");
    for (char byte : path) {
        // strchr also matches the terminating NUL, hence the test for a zero byte first. For "*"
        // the output is \\* and for a backslash it is four backslashes; once tmpfiles unquotes
        // these, they become \* and \\, a literal star and a literal backslash in the pattern.
        if (byte && std::strchr("\\*?[]{}", byte))
            out.append("\\\\"); // the pattern's backslash, itself quoted
        if (byte == '%')
            out.append("%%");
        else if (byte == '"' || byte == '\\')
            out.append('\\').append(byte);
        else
            out.append(byte);
    }
    return out.append('"');
}

bool BootRemoval::canSchedule(const QByteArray &path)
{
    // tmpfiles ends a line at CR as well as at LF.
    return !path.isEmpty() && !path.contains('\n') && !path.contains('\r') && !path.contains('\0');
}

bool BootRemoval::isFixed(const QByteArray &path)
{
    return foldersAreFixed(path);
}

bool BootRemoval::schedule(const QByteArray &path)
{
    // Nothing is written unless the path can be a single line and its folders are fixed.
    if (!canSchedule(path) || !isFixed(path))
        return false;
    const QString entry = entryFile();
    // The entries go only where nobody else could turn a folder on the way elsewhere: their
    // folder may come from the environment.
    if (!QDir().mkpath(m_directory) || !foldersAreFixed(QFile::encodeName(entry)))
        return false;
    const QByteArray line = "r! " + escaped(path);
    const QByteArray selfLine = "r! " + escaped(QFile::encodeName(entry));
    QList<QByteArray> lines;
    const platform::files::ReadResult existing =
        platform::files::readFile(entry, platform::files::kinds::bootEntries);
    // When the file exists but cannot be read, its other entries would be lost by a rewrite, so
    // nothing is written.
    if (!existing.ok() && existing.status != platform::files::ReadResult::Missing)
        return false; // an entry file that cannot be read is never replaced
    // The old self line is left out here and added again below, so it always stays last and the
    // entry file is removed after the paths it lists.
    for (const QByteArray &old : existing.bytes.split('\n'))
        if (!old.isEmpty() && old != selfLine)
            lines.append(old);
    if (!lines.contains(line))
        lines.append(line);
    lines.append(selfLine);
    QByteArray text = "# Left over by an uninstallation: removed at the next boot.\n";
    // Old comment lines are dropped, so the header appears once however often the file is
    // rewritten.
    for (const QByteArray &each : lines)
        if (!each.startsWith('#'))
            text += each + '\n';
    return platform::files::writeFile(entry, text);
}

} // namespace uninstaller
