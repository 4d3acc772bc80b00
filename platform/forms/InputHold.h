#pragma once

class QWidget;

namespace platform::forms {

// Keeps the user's input from the program while something waits, without losing it. From the
// moment a hold begins, what the desktop sends to the program's windows (keys, mouse buttons,
// the wheel, a window's close box) and the keyboard shortcuts it sets off are held, in order,
// except what goes to an admitted window (the wait's own). Once no hold is left and no modal
// window has come up since the first one began (the message of a call that failed, say), the
// held input is delivered as it came, to the windows and actions it was meant for that still
// exist; a modal window that came up in between is waited for.
class InputHold
{
public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

    // Input to this window and to what it holds goes through while the hold lasts.
    void admit(QWidget *window);

    // Takes every held press of `key` (a Qt::Key) and its release out of the held input;
    // answers whether there was a press.
    static bool takeKey(int key);

    // Whether input is held now, or held input waits to be delivered.
    static bool pending();
};

} // namespace platform::forms
