/*
 * Shows which day of a chart the pointer is over. A mouse move is mapped from the view to the
 * scene, to the chart and then to an x value on the first series. hoverAt finds that series' point
 * nearest to this x by binary search. It then gathers the value of each line series that has a
 * point at exactly that x. A dashed line and a text item owned by the chart show the result, and
 * both are hidden again when the pointer leaves the view or the plot area.
 */
#include "HoverChartView.h"

#include <QDateTime>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QMouseEvent>

#include <algorithm>

namespace {

// The index of the point of the series whose x lies nearest to x; -1 when the series is empty. The
// points are in ascending x.
qsizetype nearestPoint(const QList<QPointF>& points, qreal x)
{
    // An empty series has no nearest point, so the caller clears the hover.
    if (points.isEmpty())
        return -1;
    // lower_bound finds the first point whose x is not below x; with points at 10 and 20 and x =
    // 14 it lands on 20, index 1.
    const auto after = std::lower_bound(points.cbegin(), points.cend(), x,
                                        [](const QPointF& point, qreal at) { return point.x() < at; });
    if (after == points.cbegin())
        return 0;
    if (after == points.cend())
        return points.size() - 1;
    const qsizetype index = after - points.cbegin();
    // The nearer of the two neighbours wins: for 10, 20 and x = 14, 4 <= 6 picks index 0, and a
    // tie at x = 15 also picks the earlier point.
    return x - points.at(index - 1).x() <= points.at(index).x() - x ? index - 1 : index;
}

} // namespace

// The line and label are children of the chart's graphics item, so they are placed in the chart's
// coordinates and drawn with it.
HoverChartView::HoverChartView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent), m_line(new QGraphicsLineItem(chart)), m_label(new QGraphicsSimpleTextItem(chart))
{
    // Without mouse tracking, moves arrive only while a button is pressed.
    setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing);
    m_line->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    // The z values above the series keep the line over the curves and the label over the line.
    m_line->setZValue(10);
    m_label->setZValue(11);
    clearHover();
}

void HoverChartView::clearHover()
{
    m_line->hide();
    m_label->hide();
    m_hoverText.clear();
}

void HoverChartView::hoverAt(qreal moment)
{
    const auto seriesList = chart()->series();
    // Only the first series decides which days exist; if it is not a line series there are no
    // points and the hover is cleared.
    auto* first = seriesList.isEmpty() ? nullptr : qobject_cast<QLineSeries*>(seriesList.constFirst());
    const QList<QPointF> points = first ? first->points() : QList<QPointF>();
    const qsizetype index = nearestPoint(points, moment);
    if (index < 0) {
        clearHover();
        return;
    }
    const qreal x = points.at(index).x();
    // The x values are milliseconds since 1970, so the text starts with that moment's date.
    QStringList parts{QDateTime::fromMSecsSinceEpoch(qint64(x)).date().toString(QStringLiteral("yyyy-MM-dd"))};
    for (QAbstractSeries* series : seriesList) {
        auto* line = qobject_cast<QLineSeries*>(series);
        if (!line)
            continue;
        const QList<QPointF> values = line->points();
        const qsizetype at = nearestPoint(values, x);
        // A series is named only if it has a point at exactly this day, so a series that lacks the
        // day is left out instead of showing a neighbour's value.
        if (at >= 0 && values.at(at).x() == x)
            parts.append(QStringLiteral("%1 %2").arg(line->name()).arg(values.at(at).y(), 0, 'f', 4));
    }
    m_hoverText = parts.join(QStringLiteral("  "));

    const QRectF plot = chart()->plotArea();
    // The day is mapped through the first series' axes, and only the horizontal position is kept.
    const qreal atX = chart()->mapToPosition(QPointF(x, 0), first).x();
    m_line->setLine(atX, plot.top(), atX, plot.bottom());
    m_label->setText(m_hoverText);
    // The label sits 6 pixels right of the line but is pulled left so it stays inside the plot,
    // and max stops it from passing the plot's left edge when the text is wider than the plot.
    const qreal labelX = std::min(atX + 6, plot.right() - m_label->boundingRect().width());
    m_label->setPos(std::max(plot.left(), labelX), plot.top() + 4);
    m_line->show();
    m_label->show();
}

void HoverChartView::mouseMoveEvent(QMouseEvent* event)
{
    // The base handler runs first so the chart view's own mouse handling still happens.
    QChartView::mouseMoveEvent(event);
    const QPointF inScene = mapToScene(event->position().toPoint());
    const QPointF inChart = chart()->mapFromScene(inScene);
    const auto seriesList = chart()->series();
    if (seriesList.isEmpty() || !chart()->plotArea().contains(inChart)) {
        clearHover();
        return;
    }
    // mapToValue uses the first series' axes, the same axes hoverAt maps back through.
    hoverAt(chart()->mapToValue(inChart, seriesList.constFirst()).x());
}

void HoverChartView::leaveEvent(QEvent* event)
{
    QChartView::leaveEvent(event);
    // Leaving the view hides the line and empties hoverText.
    clearHover();
}
