#pragma once

#include <QStringList>
#include <QValue3DAxisFormatter>

namespace platform::chart {

// Writes the labels of rows or columns under a 3-D value axis that runs 0, 1, ... n - 1: the
// label of every `every`-th row or column from the first (a tick and a grid line each), none
// at all when the labels are left out.
class AxisLabelFormatter : public QValue3DAxisFormatter
{
    Q_OBJECT

public:
    explicit AxisLabelFormatter(const QStringList &labels = {}, int every = 1, bool shown = true,
                                QObject *parent = nullptr);

    const QStringList &labels() const { return m_labels; }
    int every() const { return m_every; }
    bool isShown() const { return m_shown; }
    QString labelAt(qreal value) const;

protected:
    QValue3DAxisFormatter *createNewInstance() const override;
    void populateCopy(QValue3DAxisFormatter &copy) const override;
    void recalculate() override;
    QString stringForValue(qreal value, const QString &format) const override;

private:
    QStringList m_labels;
    int m_every = 1;
    bool m_shown = true;
};

// Writes the values of a 3-D value axis of round steps as the grid writes numbers (tickText),
// or nothing when the labels are left out.
class TickFormatter : public QValue3DAxisFormatter
{
    Q_OBJECT

public:
    explicit TickFormatter(double step = 1, bool shown = true, QObject *parent = nullptr);

    double step() const { return m_step; }
    bool isShown() const { return m_shown; }

protected:
    QValue3DAxisFormatter *createNewInstance() const override;
    void populateCopy(QValue3DAxisFormatter &copy) const override;
    QString stringForValue(qreal value, const QString &format) const override;

private:
    double m_step;
    bool m_shown;
};

} // namespace platform::chart
