/*
 * Shows message boxes either through a replaceable handler or through a real QMessageBox, after
 * splitting a numeric style into a button set and an icon. msgBox builds the request, using
 * appTitle() when the title is empty. While a MsgBoxOnce is live on the thread, msgBox drops
 * repeated OK-only texts, then calls the handler if one is set and showReal otherwise. MsgBoxOnce
 * objects nest through one thread-local pointer: each saves the previous list and restores it when
 * destroyed, so they must end in reverse order of creation.
 */
#include "platform/forms/MsgBox.h"

#include "platform/forms/AppInfo.h"

#include <QApplication>
#include <QMessageBox>

namespace platform::forms {

namespace {

// The innermost live MsgBoxOnce list on this thread, or null when none is live; null turns
// duplicate suppression off.
thread_local QStringList *onceShown = nullptr;

// Built on first use as a function-local static and shared by all threads, unlike onceShown.
MsgBoxHandler &handlerSlot()
{
    static MsgBoxHandler handler;
    return handler;
}

int showReal(const MsgBoxRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    // Texts carry names, paths, statements and servers' words: shown as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    box.setWindowTitle(request.title);
    switch (request.icon) {
    case Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    switch (request.buttons) {
    case OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Any result not listed here, Ok included, is answered as Ok.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Cancel;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Ok;
    }
}

} // namespace

int msgBoxButtons(int style)
{
    // The low three bits hold the button set: style 49 (Exclamation + OkCancel) gives 49 & 7 = 1,
    // which is OkCancel.
    return style & 7;
}

int msgBoxIcon(int style)
{
    // Bits 4 to 6 hold the icon: style 49 gives 49 & 0x70 = 48, which is Exclamation.
    return style & 0x70;
}

int msgBox(const QString &text, int style, const QString &title)
{
    MsgBoxRequest request{text, msgBoxButtons(style), msgBoxIcon(style),
                          title.isEmpty() ? appTitle() : title};
    // Only OK-only boxes are suppressed; a box offering a choice is shown every time.
    if (onceShown && request.buttons == OkOnly) {
        // A repeated text answers Ok without showing anything or calling the handler.
        if (onceShown->contains(request.text))
            return Ok;
        onceShown->append(request.text);
    }
    const MsgBoxHandler &handler = handlerSlot();
    return handler ? handler(request) : showReal(request);
}

MsgBoxOnce::MsgBoxOnce(QStringList &shown) : m_previous(onceShown)
{
    onceShown = &shown;
}

MsgBoxOnce::~MsgBoxOnce()
{
    onceShown = m_previous;
}

MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler)
{
    // The old handler is moved out before the new one goes in and is handed back; an empty result
    // means the real dialog was in use.
    MsgBoxHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

} // namespace platform::forms
