#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>

class QGraphicsLineItem;
class QGraphicsSimpleTextItem;

// A chart view whose pointer draws a vertical line at the nearest day of the first series and names
// that day and the value of every series there.
class HoverChartView : public QChartView
{
    Q_OBJECT

public:
    explicit HoverChartView(QChart* chart, QWidget* parent = nullptr);

    // The text beside the hover line; empty while the pointer is off the plot.
    QString hoverText() const { return m_hoverText; }
    // Places the hover line at the day nearest to a moment (milliseconds since 1970).
    void hoverAt(qreal moment);
    void clearHover();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QGraphicsLineItem* m_line;
    QGraphicsSimpleTextItem* m_label;
    QString m_hoverText;
};
