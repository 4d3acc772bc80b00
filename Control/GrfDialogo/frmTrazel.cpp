#include "Control/GrfDialogo/frmTrazel.h"

#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartFormat.h"
#include "platform/forms/MsgBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>

frmTrazel::frmTrazel(const QString &programFolder, QWidget *parent)
    : frmGrf2D(parent), m_folder(programFolder)
{
    setObjectName(QStringLiteral("frmTrazel"));
}

QString frmTrazel::path() const
{
    return QDir(m_folder).filePath(vArchivo);
}

void frmTrazel::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    vLanguageId = 0;
    vArchivo = QStringLiteral("def.oc2");
    chkSave->setVisible(false);
    setLanguage(0);
    initMaps();
    const bool read = grf2d->loadFormat(path());
    // A file that cannot be read: the controls show the look the preview was created with, and
    // then the chart the user opens, if any; a cancelled Open leaves them showing the preview.
    // One the files layer refuses (a pipe, a device, a folder, one too large) is told first.
    loadFromChart();
    if (read)
        return;
    QByteArray text;
    QString reason;
    if (!platform::chart::readChartFormatFile(path(), text, &reason) && QFileInfo::exists(path()))
        platform::forms::msgBox(reason);
    cmdAbrir_Click();
}

void frmTrazel::cmdOK_Click()
{
    // The program folder may not be writable: the user is told, and the window stays open so
    // that the chart can still be saved elsewhere with the Save command.
    if (!saveFormatTo(path()))
        return;
    vOK = true;
    accept();
}

void frmTrazel::cmdCancel_Click()
{
    vOK = false;
    reject();
}
