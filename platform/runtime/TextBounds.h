#pragma once

#include <QString>

// Bounds on the texts that files, cubes and servers hand to titles, captions and labels.
namespace platform::runtime {

// The most characters such a text keeps: far more than a window shows, few enough to lay out
// at once.
inline constexpr qsizetype captionLimit = 4096;

// The most characters a text kept in a view file may have (its title, the names and captions of
// its dimensions): its writer refuses a longer one and its reader keeps all of one this long.
inline constexpr qsizetype storedTextLimit = 32768;

// `text` cut to `limit` characters, never between the two halves of a surrogate pair.
QString boundedCaption(const QString &text, qsizetype limit = captionLimit);

} // namespace platform::runtime
