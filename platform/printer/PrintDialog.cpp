#include "platform/printer/PrintDialog.h"

#include "platform/forms/Modal.h"
#include "platform/forms/MsgBox.h"
#include "platform/runtime/Files.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPrintDialog>

namespace platform::printer {

namespace {

// The dialog's check of its fields (page ranges, the file's overwrite question), which its
// button box's Print is connected to. It is the one that opens the file.
constexpr char ownCheck[] = "_q_checkFields()";

// Puts the files layer's judgement of the output file in front of the dialog's own check.
void judgeFileFirst(QPrintDialog &dialog)
{
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
    QPointer<QLineEdit> file = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!buttons)
        return;
    const bool hasOwnCheck = dialog.metaObject()->indexOfSlot(ownCheck) >= 0;
    // Every way to Print (the button, Return, its shortcut) goes through the box's accepted().
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, file, hasOwnCheck] {
        // The name counts only while printing to a file, as for the dialog's own check.
        if (file && file->isEnabled()) {
            const QString refusal = files::writeRefusal(file->text());
            if (!refusal.isEmpty()) {
                forms::msgBox(refusal, forms::Exclamation);
                if (file) {
                    file->setFocus();
                    file->selectAll();
                }
                return;
            }
        }
        if (hasOwnCheck)
            QMetaObject::invokeMethod(&dialog, "_q_checkFields");
        else
            dialog.accept();
    });
}

} // namespace

int showPrintDialog(QPrintDialog &dialog)
{
    judgeFileFirst(dialog);
    return forms::showModal(dialog);
}

} // namespace platform::printer
