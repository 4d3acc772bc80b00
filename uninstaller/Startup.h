#pragma once

#include <QString>
#include <QStringList>

namespace uninstaller {

// Run by root with a user's environment kept (sudo -E, su without "-"), the C library, X and
// the toolkit would open files and folders that the user names, and wait for ever on a pipe in
// place of one. Makes the environment root's own before anything reads it: variables that name
// such files or folders (plugins, configuration, fonts, cursors, locales, X resources, the
// session manager, the input method's address file, a KDE 4 desktop's folders) are dropped,
// $HOME is taken from the user database, $XDG_RUNTIME_DIR is root's own runtime folder, and
// $XAUTHORITY names a private copy of the authority file, read through the files layer (a
// regular file within its bound, never a pipe or a device); when the named one cannot be read,
// root's own (~/.Xauthority) is read instead. Answers a line for standard error for each file
// that was not used and why.
QStringList useRootsOwnEnvironment();

// The exit code of a run that cannot show its window, as of one that cannot read its
// information: it ended before removing anything.
inline constexpr int windowlessExitCode = 2;

// Whether the window can be shown: the X display that the toolkit will connect to is tried
// first in a child process, bounded in time. Empty when it answers (or another platform than
// X is asked for); otherwise the reason, for standard error.
QString displayProblem();

} // namespace uninstaller
