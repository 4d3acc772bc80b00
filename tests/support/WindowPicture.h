#pragma once

#include <QString>

namespace testing_support {

// Takes a picture of the X window `window` (an id as xdotool gives it) into `file` with
// ImageMagick's import, and answers whether the file was written. When the window is gone,
// import falls back to asking for a click on some window and waits for ever: the run is
// stopped after `ms` milliseconds. The caller's event loop keeps running meanwhile.
bool takeWindowPicture(const QString &window, const QString &file, int ms = 15000);

} // namespace testing_support
