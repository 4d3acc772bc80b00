/*
 * Hands a chart's format to the format editor dialog through a file, and takes the edited format
 * back. The chart's format text is written to a file in a fresh temporary folder, and the dialog
 * loads that file. On Aceptar, the dialog writes its edits to the same file, and the chart then
 * loads it. Each failure is reported once, naming the file, and ends the exchange with nothing
 * accepted.
 */
#include "Control/charts/ChartExchange.h"

#include "Control/charts/frmGrf2D.h"
#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartFormat.h"
#include "platform/forms/Modal.h"
#include "platform/forms/MsgBox.h"

#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>

namespace {

// Says which file of the exchange failed, in the control's language, and why.
void reportFile(int languageId, bool writing, const QString &path, const QString &reason)
{
    QString what;
    if (languageId == 0)
        what = writing ? QStringLiteral("the chart format could not be written to ")
                       : QStringLiteral("the edited chart format could not be read from ");
    else
        what = writing ? QStringLiteral("no se pudo escribir el formato de la gráfica en ")
                       : QStringLiteral("no se pudo leer el formato editado de ");
    platform::forms::msgBox(QStringLiteral("grf2d_DblClick: ") + what + path
                            + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
}

} // namespace

namespace pelmora {

ChartEdit editChartFormat(platform::chart::Chart2D &chart, int languageId, QWidget *owner)
{
    ChartEdit edit;
    // A folder of its own (readable by this user only) per exchange: no other program or
    // exchange can take or remove the file.
    QTemporaryDir folder;
    const QString path =
        folder.isValid() ? folder.filePath(QStringLiteral("chart.oc2")) : QString();
    // An invalid folder leaves the path empty, so the message names the temporary folder instead,
    // as no file path exists.
    if (path.isEmpty()) {
        reportFile(languageId, true, QDir::tempPath(),
                   QStringLiteral("Cannot write the file %1: %2.")
                       .arg(QDir::tempPath(), folder.errorString()));
        return edit;
    }
    QString reason;
    if (!platform::chart::writeChartFormat(platform::chart::chart2DFormatText(chart.model()), path,
                                           &reason)) {
        reportFile(languageId, true, path, reason);
        return edit;
    }

    frmGrf2D editor(owner);
    // Both fields are set before Form_Load, which reads them only once. Its m_loaded guard then
    // makes the dialog's own show skip a second load.
    editor.vArchivo = path;
    editor.vLanguageId = languageId;
    editor.Form_Load();
    platform::forms::showModal(editor);
    if (editor.vOK) {
        // The dialog's cmdOK_Click has written its edits to this same path. QTemporaryDir removes
        // its folder when the function returns, so the file must be loaded here.
        if (!chart.loadFormat(path)) {
            QByteArray text;
            // Read again only to learn why the load failed; the text itself is discarded.
            platform::chart::readChartFormatFile(path, text, &reason);
            reportFile(languageId, false, path, reason);
            return edit;
        }
        edit.accepted = true;
        edit.saveAsDefault = editor.chkSave->isChecked();
    }
    return edit;
}

} // namespace pelmora
