#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace platform::olap {

// "[name]" with every "]" doubled, as member, level and hierarchy unique names quote their parts.
QString quoteName(QStringView name);

// A unique name (of a member, level, hierarchy or dimension, from a server or a cube file) as
// a statement may hold it: as it is when it is a well-formed name path (parts bracketed with
// "]]" for "]", bare identifiers, or key parts "&[...]", joined by dots); any other text is one
// name, quoted by quoteName, so that no name can end its bracket early and change the
// statement around it.
QString mdxUniqueName(QStringView uniqueName);

// Splits "[A].[B]..." into its names. Parts may be bracketed (with "]]" for "]") or bare
// identifiers; blanks around the dots are allowed. Returns false on any other text.
bool splitUniqueName(QStringView text, QStringList &names);

// The canonical form of a name path: every part bracketed, joined by ".".
QString joinUniqueName(const QStringList &names);

} // namespace platform::olap
