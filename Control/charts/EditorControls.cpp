/*
 * Helpers the chart editor's controls use to move values between the chart and the widgets. They
 * parse numbers, set list positions and field texts with signals blocked, and keep each field's
 * held text as a dynamic property. Others read the value axis as the preview draws it and show
 * font samples.
 */
#include "Control/charts/EditorControls.h"

#include "Control/charts/frmGrf2D.h"

#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartModel.h"
#include "platform/runtime/Numbers.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLogValueAxis>
#include <QPolarChart>
#include <QSignalBlocker>
#include <QValueAxis>

namespace pelmora::charteditor {

std::optional<double> fieldNumber(const QString &text)
{
    // The separator follows the default QLocale at the time of the call, so the same text can read
    // differently under another locale.
    return platform::runtime::leadingNumber(text, QLocale().decimalPoint());
}

void showPosition(QComboBox *list, int position)
{
    // -1 is allowed because setCurrentIndex(-1) clears the selection.
    if (position >= -1 && position < list->count())
        list->setCurrentIndex(position);
}

void quietPosition(QComboBox *list, int position)
{
    // The blocker lasts to the end of the function, so the change signal from showPosition reaches
    // no handler.
    const QSignalBlocker held(list);
    showPosition(list, position);
}

namespace {

// Name of the dynamic property in which each field keeps its held text. A field that was never
// held reads back as an empty string.
const char heldTextProperty[] = "pelmoraHeldText";

} // namespace

void quietText(QLineEdit *field, const QString &text)
{
    const QSignalBlocker held(field);
    field->setText(text);
    // Held after the text is set, so heldText returns the value just filled in.
    holdText(field);
}

QString heldText(const QLineEdit *field)
{
    return field->property(heldTextProperty).toString();
}

void holdText(QLineEdit *field)
{
    field->setProperty(heldTextProperty, field->text());
}

std::optional<DrawnValueAxis> drawnValueAxis(platform::chart::Chart2D &chart)
{
    // Refreshed first, so the axes read below match the chart's current settings and data.
    chart.refresh();
    const QChartView *view = chart.chartView();
    const QChart *drawn = view ? view->chart() : nullptr;
    if (!drawn)
        return std::nullopt;
    // Values run across a horizontal chart; a polar chart's values run along its radius, which
    // Qt counts as its vertical axis.
    const bool polar = qobject_cast<const QPolarChart *>(drawn) != nullptr;
    // A polar chart reads its vertical axis even when the chart area is horizontal.
    const bool across = chart.chartArea().isHorizontal() && !polar;
    for (QAbstractAxis *axis : drawn->axes(across ? Qt::Horizontal : Qt::Vertical)) {
        // QCategoryAxis derives from QValueAxis, so this branch also takes the category axis
        // checked just below.
        if (const auto *values = qobject_cast<const QValueAxis *>(axis)) {
            DrawnValueAxis shown{values->min(), values->max(), std::nullopt};
            // The value axis is drawn as categories that end at each grid line.
            if (auto *lines = qobject_cast<QCategoryAxis *>(axis)) {
                const QStringList labels = lines->categoriesLabels();
                if (labels.size() >= 2)
                    shown.step = lines->endValue(labels[1]) - lines->endValue(labels[0]);
            }
            return shown;
        }
        if (const auto *log = qobject_cast<const QLogValueAxis *>(axis))
            return DrawnValueAxis{log->min(), log->max(), std::nullopt};
    }
    return std::nullopt;
}

qint32 blackIfAutomatic(qint32 colour)
{
    return colour == platform::chart::AutomaticColor ? 0 : colour;
}

void showFontSample(QLabel *sample, const platform::chart::Font &font)
{
    sample->setText(font.name());
    QFont shown = sample->font();
    // The label's own font is the starting point, so any property copiaFont does not set keeps the
    // label's value.
    frmGrf2D::copiaFont(font, shown);
    sample->setFont(shown);
}

} // namespace pelmora::charteditor
