#pragma once

#include <QString>

// Bounds on the texts that files, cubes and servers hand to titles, captions and labels.
namespace platform::runtime {

// The most characters such a text keeps: far more than a window shows, few enough to lay out
// at once.
inline constexpr qsizetype captionLimit = 4096;

// `text` cut to `limit` characters, never between the two halves of a surrogate pair.
QString boundedCaption(const QString &text, qsizetype limit = captionLimit);

} // namespace platform::runtime
