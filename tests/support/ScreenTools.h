#pragma once

#include <QString>
#include <QStringList>

// The X display's command-line tools (xdotool, ImageMagick's import) run from a test, each
// bounded in time while the caller's event loop keeps running (it may serve a test server).
namespace testing_support {

// Runs `program` with `arguments` for at most `ms` milliseconds (then it is killed); answers
// whether it ended normally with exit code 0, and its trimmed standard output in `output`.
bool runTool(const QString &program, const QStringList &arguments, int ms,
             QString *output = nullptr);

// Takes a picture of the X window `window` (an id as xdotool gives it) into `file` with
// import, and answers whether the file was written. When the window is gone, import falls back
// to asking for a click on some window and waits for ever: the run is stopped after `ms`.
bool takeWindowPicture(const QString &window, const QString &file, int ms = 15000);

} // namespace testing_support
