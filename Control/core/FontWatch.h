#pragma once

#include <functional>

class QWidget;

namespace pelmora {

// Runs `act` each time the widget's font has changed (the widget has taken the new font
// first). The watch lives as long as the widget.
void whenFontChanges(QWidget *widget, std::function<void()> act);

} // namespace pelmora
