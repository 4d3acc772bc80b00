#pragma once

#include <QString>

#include <functional>

class QPdfWriter;

namespace platform::forms {

// A PDF file drawn at `path` through the files layer: `draw` sets up the writer and paints its
// pages, answering false when it cannot. The new file replaces an earlier one only once it is
// complete; on any failure the earlier file stays byte for byte, no temporary file is left, and
// `reason` names the file and the cause. (Qt's PDF engine, given a file name, writes it in place,
// so that a full disk leaves a broken file.)
bool writePdfFile(const QString &path, const std::function<bool(QPdfWriter &)> &draw,
                  QString *reason = nullptr);

} // namespace platform::forms
