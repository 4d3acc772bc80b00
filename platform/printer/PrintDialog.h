#pragma once

class QPrintDialog;

namespace platform::printer {

// Shows the toolkit's print dialog modally (through forms::showModal) and answers its result.
// The dialog's own check of a file to print into opens the name to append, and waits for ever on
// a pipe with no reader; here the files layer judges the name first. A pipe, socket, device or
// folder is refused with the layer's message when Print is pressed, and the dialog stays open
// for another name. Every print dialog of the program is shown through this.
int showPrintDialog(QPrintDialog &dialog);

} // namespace platform::printer
