/*
 * Cuts texts to a length limit for display.
 */
#include "platform/runtime/TextBounds.h"

#include <algorithm>

namespace platform::runtime {

QString boundedCaption(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = std::max<qsizetype>(limit, 0);
    // With limit 5 and a high surrogate at index 4, only 4 units are kept, so the pair is dropped
    // whole.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace platform::runtime
