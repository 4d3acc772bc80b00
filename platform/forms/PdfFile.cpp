/*
 * Draws a PDF into a files::PendingFile and commits it only when opening, drawing and committing
 * all succeed. Otherwise it fills reason and discards the pending file.
 */
#include "platform/forms/PdfFile.h"

#include "platform/runtime/Files.h"

#include <QPdfWriter>

namespace platform::forms {

bool writePdfFile(const QString &path, const std::function<bool(QPdfWriter &)> &draw,
                  QString *reason)
{
    files::PendingFile file(path);
    bool drawn = file.open();
    if (drawn) {
        QPdfWriter writer(&file);
        drawn = draw(writer);
    } // the writer writes the end of the file as it goes
    if (drawn && file.commit())
        return true;
    // The file's own failure reason takes precedence over the drawing message.
    if (reason)
        *reason = file.failed()
                      ? file.reason()
                      : QStringLiteral("Cannot write the file %1: the pages could not be drawn.")
                            .arg(path);
    file.discard();
    return false;
}

} // namespace platform::forms
