#pragma once

#include <QCategoryAxis>
#include <QStringList>

// The date axis of the backtest's charts: one place per date (0, 1, …, the bars and points stand on
// them) labelled with as many dates as fit along the axis, evenly spaced from the first. Dates stand on
// end, a line's height apart at least: a category axis given more squeezes every label to "…".
class DateAxis : public QCategoryAxis
{
    Q_OBJECT

public:
    explicit DateAxis(const QStringList& dates, QObject* parent = nullptr);

    // Labels every date that fits along an axis `length` pixels long (the chart's plot area width).
    void fitTo(qreal length);
    // Every how many dates one is labelled.
    int labelStep() const { return m_step; }

private:
    QStringList m_dates;
    int m_step = 0;
};
