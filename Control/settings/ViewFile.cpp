// Writing the control's view to a view file with its two chart format files, and reading one
// back into the control.
#include "Control/core/ErrorTrap.h"
#include "Control/core/FileNames.h"
#include "Control/core/PelmoraC02.h"
#include "Control/settings/ViewFileFormat.h"
#include "platform/automation/Extender.h"
#include "platform/chart/Chart2D.h"
#include "platform/chart/Chart3D.h"
#include "platform/chart/ChartFormat.h"
#include "platform/forms/FontObject.h"
#include "platform/forms/MsgBox.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Files.h"
#include "platform/widgets/ElasticPanel.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/Toolbar.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <memory>
#include <vector>

using platform::widgets::ElasticPanel;

namespace pelmora {

namespace {

[[noreturn]] void fail(const QString &description)
{
    throw platform::Error(description);
}

// The chart format file beside a view: under the name the view's name now gives, else under
// the name the original program gave it (cut at the path's first "."); empty when neither
// exists. Whatever the name holds (a pipe, a folder) is taken, so that its refusal is told.
QString chartFileOf(const QString &view, const QString &extension)
{
    const QString current = changeExtension(view, extension);
    if (QFileInfo::exists(current))
        return current;
    const QString original = firstDotFileName(view, extension);
    if (original != current && QFileInfo::exists(original))
        return original;
    return QString();
}

} // namespace

} // namespace pelmora

using namespace pelmora;

ViewFile PelmoraC02::viewFileOf()
{
    ViewFile v;
    // The window's own state, whatever its parent's.
    v.FormEnabled = !testAttribute(Qt::WA_ForceDisabled);
    const platform::automation::Extender extender(this);
    v.Left = extender.left();
    v.Top = extender.top();
    v.Width = extender.width();
    v.Height = extender.height();
    v.LanguageID = language.LanguageID;
    v.openParams = openParams;
    v.currentMDX = queryState.currentMDX;
    v.Title = lblCubo->text();
    for (int i = 0; i < layoutState.NumDims; ++i)
        v.orderDim << orderDimAt(layoutState, i);
    v.displayFlags = displayFlags;
    for (int k = 0; k < 4; ++k)
        v.paneValues[k] = el1->paneValue(ElasticPanel::PaneSizeValue, k);
    v.VisibleChart2d = grf2d && !grf2d->isHidden();
    v.VisibleChart3d = grf3d && !grf3d->isHidden();
    for (size_t b = 0; b < viewFileButtons.size(); ++b)
        v.buttons[b] = tbToolBar->button(viewFileButtons[b])->isVisible();
    v.fonts[ControlFontSlot] = controlFont->attributes();
    v.fonts[DataFontSlot] = fontOf(gridFormat.FontData).attributes();
    v.fonts[SubtotalFontSlot] = fontOf(gridFormat.FontSubtotal).attributes();
    v.fonts[DataSubtotalFontSlot] = fontOf(gridFormat.FontDataSubtotal).attributes();
    v.Interactive = controlFlags.Interactive;
    v.gridFormat = gridFormat;
    v.gridFormat.FontData.reset();
    v.gridFormat.FontSubtotal.reset();
    v.gridFormat.FontDataSubtotal.reset();
    v.valueFormat = valueFormat;
    return v;
}

bool PelmoraC02::writeView(const QString &archivo)
{
    // A view file is never replaced.
    if (archivo.isEmpty() || QFileInfo(archivo).exists() || QFileInfo(archivo).isSymLink())
        return false;
    return writeViewFiles(archivo, false);
}

bool PelmoraC02::replaceView(const QString &archivo)
{
    if (archivo.isEmpty())
        return false;
    return writeViewFiles(archivo, true);
}

bool PelmoraC02::writeViewFiles(const QString &archivo, bool replace)
{
    return trapped(QStringLiteral("writeView: "), [&] {
        // The view and its chart files are written under temporary names and put in place
        // together: a failure leaves every old file as it was and no new one.
        const QString name2d = changeExtension(archivo, QStringLiteral(".oc2"));
        const QString name3d = changeExtension(archivo, QStringLiteral(".oc3"));
        std::vector<std::unique_ptr<platform::files::PendingFile>> written;
        const auto add = [&](const QString &target, const QByteArray &bytes,
                             const platform::files::Kind &kind) {
            written.push_back(std::make_unique<platform::files::PendingFile>(target, kind));
            if (written.back()->open())
                written.back()->write(bytes);
        };
        add(archivo, viewFileText(viewFileOf()), platform::files::kinds::view);
        // Someone may make the view file meanwhile: then it stays as it is.
        written.front()->setCreateOnly(!replace);
        if (grf2d)
            add(name2d, platform::chart::chart2DFormatText(grf2d->model()),
                platform::files::kinds::chartFormat);
        if (grf3d)
            add(name3d, platform::chart::chart3DFormatText(grf3d->model()),
                platform::files::kinds::chartFormat);
        std::vector<platform::files::PendingFile *> group;
        for (const auto &file : written)
            group.push_back(file.get());
        QString reason;
        if (!platform::files::commitTogether(group, &reason))
            fail(reason);
        // A chart file of the replaced view that the new view has no chart for would be read
        // with it.
        if (replace) {
            if (!grf2d)
                QFile::remove(name2d);
            if (!grf3d)
                QFile::remove(name3d);
        }
        return true;
    });
}

void PelmoraC02::applyViewFile(const ViewFile &v, const QString &localCubeFile)
{
    QWidget::setEnabled(v.FormEnabled);
    {
        platform::automation::Extender extender(this);
        if (v.Top)
            extender.setTop(*v.Top);
        if (v.Width)
            extender.setWidth(*v.Width);
        if (v.Height)
            extender.setHeight(*v.Height);
        if (v.Left)
            extender.setLeft(*v.Left);
    }
    // Stored as it is, without the property's effects on the toolbar.
    language.LanguageID = v.LanguageID;
    openParams.OpenServer = v.openParams.OpenServer;
    openParams.OpenDB = v.openParams.OpenDB;
    openParams.openCube = v.openParams.openCube;
    openParams.OpenFile = v.openParams.OpenFile;
    openParams.OpenWWWDir = v.openParams.OpenWWWDir;
    queryState.currentMDX = v.currentMDX;
    lblCubo->setText(v.Title);
    layoutState.NumDims = int(v.orderDim.size());

    // A cube file downloaded from the view's web address is opened from its local copy.
    if (!openParams.OpenWWWDir.isEmpty())
        openParams.OpenFile = localCubeFile;
    connState.connectionString.clear();
    const QString source =
        !openParams.OpenFile.isEmpty() ? openParams.OpenFile : openParams.OpenServer;
    if (!source.isEmpty())
        connState.connectionString =
            QStringLiteral("Data source=") + source + QStringLiteral(";Provider=MSOLAP");

    for (int i = 0; i < layoutState.NumDims; ++i) {
        const OrderDim &d = v.orderDim[i];
        pelmora::setOrderDim(layoutState, i, d.jerarquia, d.jerarquiaSalto, d.lugar, d.nombre,
                             d.opcionCampo, d.opcionTipo, d.opcionTipoReg, d.opcionValor, d.orden,
                             d.ordenTipo, d.profundidad, d.tipo, d.vacio);
        // Every list is the view's, an empty one included: a list left from the view read
        // before would change the statements.
        OrderDim &record = orderDimAt(layoutState, i);
        record.ordenCampos = d.ordenCampos;
        record.padreLlave = d.padreLlave;
        record.padreTexto = d.padreTexto;
    }

    displayFlags.VisibleTitle = v.displayFlags.VisibleTitle;
    displayFlags.VisibleHeading = v.displayFlags.VisibleHeading;
    displayFlags.VisibleMatrix = v.displayFlags.VisibleMatrix;
    displayFlags.VisibleChart = v.displayFlags.VisibleChart;
    lblCubo->setVisible(displayFlags.VisibleTitle);
    grdTitulos->setVisible(displayFlags.VisibleHeading);
    grdResults->setVisible(displayFlags.VisibleMatrix);
    for (int k = 0; k < 4; ++k)
        el1->setPaneValue(ElasticPanel::PaneSizeValue, k, v.paneValues[k]);
    if (grf2d)
        grf2d->setVisible(v.VisibleChart2d);
    if (grf3d)
        grf3d->setVisible(v.VisibleChart3d);
    displayFlags.VisibleToolBar = v.displayFlags.VisibleToolBar;
    tbToolBar->setVisible(displayFlags.VisibleToolBar);
    for (size_t b = 0; b < viewFileButtons.size(); ++b)
        tbToolBar->button(viewFileButtons[b])->setVisible(v.buttons[b]);

    // The font objects are changed, never replaced: containers may hold them.
    applyViewFont(v.fonts[ControlFontSlot], *controlFont);
    applyViewFont(v.fonts[DataFontSlot], fontOf(gridFormat.FontData));
    applyViewFont(v.fonts[SubtotalFontSlot], fontOf(gridFormat.FontSubtotal));
    applyViewFont(v.fonts[DataSubtotalFontSlot], fontOf(gridFormat.FontDataSubtotal));

    controlFlags.Interactive = v.Interactive;
    GridFormat look = v.gridFormat;
    look.FontData = gridFormat.FontData;
    look.FontSubtotal = gridFormat.FontSubtotal;
    look.FontDataSubtotal = gridFormat.FontDataSubtotal;
    gridFormat = look;
    valueFormat = v.valueFormat;
}

bool PelmoraC02::readView()
{
    const QString path = openParams.OpenView;
    auto report = [&] {
        platform::forms::msgBox(QStringLiteral("readView: ")
                                    + errorDescription(std::current_exception())
                                    + QStringLiteral("\r\n") + message(7) + path,
                                platform::forms::OkOnly);
    };

    // The whole file is read first: one that does not read changes nothing.
    ViewFile view;
    try {
        const platform::files::ReadResult read =
            platform::files::readFile(path, platform::files::kinds::view);
        if (read.status == platform::files::ReadResult::Missing)
            fail(QStringLiteral("File not found"));
        if (!read.ok())
            fail(read.reason);
        view = parseViewFile(read.bytes);
    } catch (...) {
        report();
        return false;
    }

    // The cube file of a web address is downloaded before anything changes; a failed download
    // answers False and leaves the control as it was.
    QString localCubeFile;
    if (!view.openParams.OpenWWWDir.isEmpty()) {
        const QString oldAddress = openParams.OpenWWWDir;
        const QString oldFile = openParams.OpenFile;
        openParams.OpenWWWDir = view.openParams.OpenWWWDir;
        connState.downloadState = DownloadWaiting; // not the state of an earlier download
        const bool downloaded = bringWwwDir();
        localCubeFile = openParams.OpenFile;
        openParams.OpenWWWDir = oldAddress;
        openParams.OpenFile = oldFile;
        if (!downloaded)
            return false;
    }

    try {
        applyViewFile(view, localCubeFile);
    } catch (...) {
        report();
        return false;
    }

    // A missing or unreadable chart format file leaves that chart as it is: the view opens
    // all the same. One the files layer refuses (a pipe, a device, one too large) is told.
    const auto loadChart = [&](auto *chart, const QString &extension) {
        const QString file = chartFileOf(path, extension);
        if (!chart || file.isEmpty() || chart->loadFormat(file))
            return;
        QByteArray text;
        QString reason;
        if (!platform::chart::readChartFormatFile(file, text, &reason))
            platform::forms::msgBox(QStringLiteral("readView: ") + reason, platform::forms::OkOnly);
    };
    loadChart(grf2d, QStringLiteral(".oc2"));
    loadChart(grf3d, QStringLiteral(".oc3"));
    updFormat();
    // The view opens with a text past its bound shortened; the user is told which, since the
    // next save writes it so.
    if (!view.shortened.isEmpty()) {
        platform::forms::msgBox(QStringLiteral("readView: ")
                                    + shortenedTextsMessage(path, view.shortened),
                                platform::forms::OkOnly | platform::forms::Exclamation);
    }
    return true;
}
