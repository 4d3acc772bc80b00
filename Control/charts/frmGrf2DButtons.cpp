// The chart format editor's colour, font and picture buttons: each asks through the common
// dialog and puts the choice into the preview chart and into the label beside the button.
#include "Control/charts/frmGrf2D.h"

#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartPaint.h"
#include "platform/forms/MsgBox.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Files.h"
#include "platform/widgets/CommonDialog.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QVariant>

#include <algorithm>

using platform::chart::Interior;
using platform::widgets::CommonDialog;

namespace {

// The label's dynamic property that holds the colour value its swatch shows.
constexpr char swatchProperty[] = "swatchColor";

// Each description is followed by its pattern, separated by bars, which is the form the common
// dialog's filter takes.
const QString pictureFilter = QStringLiteral(
    "Bitmap (*.bmp)|*.bmp|Windows metafile (*.wmf)|*.wmf|Todos los archivos (*.*)|*.*");

// Shows one of the common dialog's choices and answers whether the user chose: a cancelled
// dialog hands back what it was given, and the caller then changes nothing.
template <typename Show>
bool chosen(CommonDialog &dialog, Show &&show)
{
    // With cancel raising an error, a cancelled dialog ends show() with a platform::Error whose
    // description is the cancel description; that is the only way the catch below can tell a
    // cancel from a choice.
    dialog.setCancelError(true);
    try {
        show();
    } catch (const platform::Error &error) {
        // Any other failure of the dialog goes on to the caller, where underTrap reports it under
        // the handler's name.
        if (error.description() != CommonDialog::cancelDescription())
            throw;
        return false;
    }
    return true;
}

// The colour dialog, started from the swatch's colour; the swatch takes the colour chosen.
bool chosenColour(CommonDialog &dialog, QLabel *swatch)
{
    // The dialog opens on the swatch's own value, so accepting it unchanged writes back the same
    // colour.
    dialog.setColor(frmGrf2D::swatchColor(swatch));
    dialog.setFlags(3);
    dialog.setDialogTitle(QStringLiteral("Color"));
    if (!chosen(dialog, [&dialog] { dialog.showColor(); }))
        return false;
    frmGrf2D::setSwatchColor(swatch, dialog.color());
    return true;
}

} // namespace

qint32 frmGrf2D::swatchColor(const QLabel *label)
{
    // The property keeps the exact value last set, including an automatic colour that no palette
    // colour stands for; a label never set falls back to the colour its background shows.
    const QVariant held = label->property(swatchProperty);
    if (held.isValid())
        return held.toInt();
    return platform::chart::colorValue(label->palette().color(QPalette::Window));
}

void frmGrf2D::setSwatchColor(QLabel *label, qint32 color)
{
    // The value is stored before the palette changes, so swatchColor reads back this value rather
    // than the converted background.
    label->setProperty(swatchProperty, color);
    QPalette palette = label->palette();
    // An automatic colour is shown as the label's own background.
    palette.setColor(QPalette::Window,
                     platform::chart::toColor(color, QPalette().color(QPalette::Window)));
    label->setPalette(palette);
    // A QLabel paints its Window colour only when it fills its background automatically; without
    // this the swatch would show no colour.
    label->setAutoFillBackground(true);
}

void frmGrf2D::copiaFont(const platform::chart::Font &source, QFont &target)
{
    // The character set has no counterpart in a label's font.
    target.setBold(source.bold());
    target.setItalic(source.italic());
    target.setFamily(source.name());
    target.setPointSizeF(source.size());
    target.setStrikeOut(source.strikethrough());
    target.setUnderline(source.underline());
    // The weight is set after setBold, so the weight decides how bold the label looks: bold with
    // weight 400 shows normal. A weight of 0 is clamped to 1, the lowest QFont accepts.
    target.setWeight(QFont::Weight(std::clamp(int(source.weight()), 1, 1000)));
}

void frmGrf2D::copiaFontDlg(platform::chart::Font &font, const CommonDialog &dialog)
{
    font.setBold(dialog.fontBold());
    font.setItalic(dialog.fontItalic());
    font.setName(dialog.fontName());
    // The dialog's size is a float; the chart font takes it as it is, zero included.
    font.setSize(double(dialog.fontSize()));
    font.setStrikethrough(dialog.fontStrikethrough());
    font.setUnderline(dialog.fontUnderline());
}

void frmGrf2D::copiaFontDlg(QFont &font, const CommonDialog &dialog)
{
    font.setBold(dialog.fontBold());
    font.setItalic(dialog.fontItalic());
    font.setFamily(dialog.fontName());
    // A size of zero or less leaves the label's point size as it was.
    if (dialog.fontSize() > 0)
        font.setPointSizeF(double(dialog.fontSize()));
    font.setStrikeOut(dialog.fontStrikethrough());
    font.setUnderline(dialog.fontUnderline());
}

void frmGrf2D::cmdColorFondo_Click(int Index)
{
    underTrap("cmdColorFondo_Click", [&] {
        if (!chosenColour(*dlg, lblColorFondo(Index)))
            return;
        const qint32 color = dlg->color();
        // Series fills live in the styles of chart group 1, counted from 1.
        auto &group = grf2d->chartGroups().item(1);
        // Indices 0 to 3 have an interior (chart, header, footer, legend); 4 paints the selected
        // series, 5 every series, and any other index changes only the label.
        if (Interior *interior = elementInterior(Index)) {
            interior->setBackground(color);
        } else if (Index == 4) {
            if (const int series = selectedSeries(); series >= 1)
                group.styles().item(series).fill().interior().setBackground(color);
        } else if (Index == 5) {
            // A chart without series runs no pass, leaving only the swatch changed.
            const int n = group.data().numSeries();
            for (int s = 1; s <= n; ++s)
                group.styles().item(s).fill().interior().setBackground(color);
        }
    });
}

void frmGrf2D::cmdColorFrente_Click(int Index)
{
    underTrap("cmdColorFrente_Click", [&] {
        if (!chosenColour(*dlg, lblColorFrente(Index)))
            return;
        const qint32 color = dlg->color();
        auto &axes = grf2d->chartArea().axes();
        auto &group = grf2d->chartGroups().item(1);
        // 8 to 10 colour the selected series, 11 to 13 every series: fill, line, symbol.
        auto paint = [color](platform::chart::SeriesStyle &style, int part) {
            if (part == 0)
                style.fill().interior().setForeground(color);
            else if (part == 1)
                style.line().setColor(color);
            else
                style.symbol().setColor(color);
        };
        // Example: Index 12 is neither an interior nor an axis, falls in 11 to 13 and paints part
        // 12 - 11 = 1, the line colour of every series.
        if (Interior *interior = elementInterior(Index)) {
            interior->setForeground(color);
        } else if (Index == 4) {
            axes.x().setLineColor(color);
        } else if (Index == 5) {
            axes.x().setGridColor(color);
        } else if (Index == 6) {
            axes.y().setLineColor(color);
        } else if (Index == 7) {
            axes.y().setGridColor(color);
        } else if (Index >= 8 && Index <= 10) {
            if (const int series = selectedSeries(); series >= 1)
                paint(group.styles().item(series), Index - 8);
        } else if (Index >= 11 && Index <= 13) {
            const int n = group.data().numSeries();
            for (int s = 1; s <= n; ++s)
                paint(group.styles().item(s), Index - 11);
        }
    });
}

void frmGrf2D::cmdFuente_Click(int Index)
{
    underTrap("cmdFuente_Click", [&] {
        QLabel *sample = lblFuente(Index);
        const QFont shown = sample->font();
        // The dialog starts from the sample label's font; the weight is not handed over, so the
        // choice never changes it.
        dlg->setFontBold(shown.bold());
        dlg->setFontItalic(shown.italic());
        dlg->setFontName(shown.family());
        dlg->setFontSize(float(shown.pointSizeF()));
        dlg->setFontStrikethrough(shown.strikeOut());
        dlg->setFontUnderline(shown.underline());
        dlg->setDialogTitle(QStringLiteral("Fuente"));
        dlg->setFlags(3);
        if (!chosen(*dlg, [this] { dlg->showFont(); }))
            return;
        // The sample names the family it shows as well as drawing with it.
        sample->setText(dlg->fontName());
        // Starting from the label's current font keeps the weight that copiaFontDlg leaves alone.
        QFont font = sample->font();
        copiaFontDlg(font, *dlg);
        sample->setFont(font);
        platform::chart::Font *target = elementFont(Index);
        // An index without a chart font changes the sample only.
        if (target)
            copiaFontDlg(*target, *dlg);
    });
}

void frmGrf2D::cmdArchivo_Click(int Index)
{
    underTrap("cmdArchivo_Click", [&] {
        dlg->setDialogTitle(QStringLiteral("Imagen grafica"));
        dlg->setFilter(pictureFilter);
        // Clearing the name keeps the dialog from proposing the previous picture.
        dlg->setFileName(QString());
        if (!chosen(*dlg, [this] { dlg->showOpen(); }))
            return; // the element keeps its picture
        const QString file = dlg->fileName();
        // A file the files layer refuses (a pipe, a device, one too large) is told, and the
        // element keeps its picture.
        QString refused;
        // An empty name skips the check: the label and the element take the empty name.
        if (!file.isEmpty()
            && !platform::files::openForReading(file, platform::files::kinds::picture, &refused)) {
            platform::forms::msgBox(refused);
            return;
        }
        lblArchivo(Index)->setText(file);
        if (Interior *interior = elementInterior(Index)) {
            interior->image().setFileName(file);
        } else if (Index == 4) {
            const int series = selectedSeries();
            // With no series selected the label already shows the file, but no series takes it.
            if (series < 1)
                return;
            auto &image = grf2d->chartGroups().item(1).styles().item(series).image();
            image.setFileName(file);
            // A series picture is always laid out tiled.
            image.setFileImageLayout(platform::chart::ImageLayout::Tiled);
        }
    });
}
