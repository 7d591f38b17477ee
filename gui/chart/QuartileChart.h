#pragma once

#include "CategoryStanding.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// "阶段涨幅与同类四分位": for each period of a fund's category standing a box from the category's lower to
// its upper quartile with the median across it, and the fund's own rate as a red dot, over one percentage
// axis. A period for which no fund of the category has a figure keeps its place on the axis, empty.
// Painted by hand rather than with Qt Charts: its dozen labels made of rich-text items cost the window
// more, when it opens, than the rest of this small chart's drawing ever does.
class QuartileChart : public QWidget
{
    Q_OBJECT

public:
    explicit QuartileChart(const QString& title, QWidget* parent = nullptr);

    // Shows the periods of the standing; the category's name goes into the legend.
    void setStanding(const CategoryStanding& standing);

    // Where the box of the period (an index into the standing's periods) is painted, in the widget's
    // coordinates; none for a period without quartiles or one that is not shown.
    std::optional<QRectF> boxRect(qsizetype period) const;
    // The percentages at the ends of the axis.
    double axisMinimum() const { return m_minimum; }
    double axisMaximum() const { return m_maximum; }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The percentages ticked on the axis, lowest first.
    QList<double> ticks() const;
    // The area inside the axes.
    QRectF plotArea() const;
    std::optional<QRectF> boxIn(qsizetype period, const QRectF& plot) const;
    double yOf(double percent, const QRectF& plot) const;
    // The grid, the ticks' and the periods' labels, and the two axis lines.
    void paintAxes(QPainter& painter, const QRectF& plot, double labelsLeft) const;
    // The boxes and the fund's dots.
    void paintPeriods(QPainter& painter, const QRectF& plot) const;
    void paintLegend(QPainter& painter, const QRectF& inner) const;

    QString m_title;
    QString m_categoryName;
    QList<PeriodStanding> m_periods;
    double m_minimum = -1.0;
    double m_maximum = 1.0;
};
