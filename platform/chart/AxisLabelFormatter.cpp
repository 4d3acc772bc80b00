/*
 * Two value-axis formatters for Qt's 3-D charts. AxisLabelFormatter names the whole positions 0 to
 * n - 1 with row or column labels, thinned to every m_every-th one; recalculate places a grid line
 * and a label at each of those positions. TickFormatter writes numbers through tickText. Qt copies
 * a formatter by calling createNewInstance and then populateCopy, so each class copies its own
 * fields in populateCopy.
 */
#include "platform/chart/AxisLabelFormatter.h"

#include "platform/chart/ChartPaint.h"

#include <QValue3DAxis>

#include <algorithm>
#include <cmath>

namespace platform::chart {

// An `every` below 1 is raised to 1, so the modulo in labelAt never divides by zero.
AxisLabelFormatter::AxisLabelFormatter(const QStringList &labels, int every, bool shown,
                                       QObject *parent)
    : QValue3DAxisFormatter(parent), m_labels(labels), m_every(std::max(every, 1)), m_shown(shown)
{}

QString AxisLabelFormatter::labelAt(qreal value) const
{
    const double whole = std::round(value);
    // Only values within 1e-4 of a whole number get a label: 2.00003 names label 2, and 2.5 names
    // none. NaN and infinities answer empty before the cast.
    if (!m_shown || !std::isfinite(value) || std::fabs(value - whole) > 1e-4)
        return {};
    const qsizetype index = qsizetype(whole);
    // With every 3, indices 0, 3 and 6 are labelled, while 1, 2, 4 and 5 stay blank.
    if (index < 0 || index >= m_labels.size() || index % m_every != 0)
        return {};
    return m_labels[index];
}

QValue3DAxisFormatter *AxisLabelFormatter::createNewInstance() const
{
    return new AxisLabelFormatter;
}

void AxisLabelFormatter::populateCopy(QValue3DAxisFormatter &copy) const
{
    QValue3DAxisFormatter::populateCopy(copy);
    // A copy of another formatter class keeps only the base's state.
    if (auto *same = qobject_cast<AxisLabelFormatter *>(&copy)) {
        same->m_labels = m_labels;
        same->m_every = m_every;
        same->m_shown = m_shown;
    }
}

// A tick, a grid line and a label at every `every`-th whole position of the axis.
void AxisLabelFormatter::recalculate()
{
    gridPositions().clear();
    subGridPositions().clear();
    labelPositions().clear();
    labelStrings().clear();
    const double min = axis()->min();
    const double max = axis()->max();
    // An empty, reversed or NaN range leaves no ticks, and this also keeps the division below from
    // dividing by zero.
    if (!(max > min))
        return;
    // The epsilons keep rounding noise from dropping an end: a min of 2.0000001 still starts at 2.
    const int first = int(std::ceil(min - 1e-6));
    const int last = int(std::floor(max + 1e-6));
    for (int i = first; i <= last; i += m_every) {
        // Normalised to 0..1: with min -0.5, max 4.5 and i = 2, the position is 2.5 / 5 = 0.5.
        const float position = float((i - min) / (max - min));
        gridPositions().append(position);
        labelPositions().append(position);
        labelStrings().append(labelAt(i));
    }
}

QString AxisLabelFormatter::stringForValue(qreal value, const QString &) const
{
    return labelAt(value);
}

TickFormatter::TickFormatter(double step, bool shown, QObject *parent)
    : QValue3DAxisFormatter(parent), m_step(step), m_shown(shown)
{}

QValue3DAxisFormatter *TickFormatter::createNewInstance() const
{
    // The constructor already gets the fields here; populateCopy sets them again.
    return new TickFormatter(m_step, m_shown);
}

void TickFormatter::populateCopy(QValue3DAxisFormatter &copy) const
{
    QValue3DAxisFormatter::populateCopy(copy);
    if (auto *same = qobject_cast<TickFormatter *>(&copy)) {
        same->m_step = m_step;
        same->m_shown = m_shown;
    }
}

QString TickFormatter::stringForValue(qreal value, const QString &) const
{
    return m_shown ? tickText(value, m_step) : QString();
}

} // namespace platform::chart
