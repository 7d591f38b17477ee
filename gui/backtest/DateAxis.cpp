#include "DateAxis.h"

#include <QGraphicsTextItem>

#include <algorithm>
#include <cmath>

namespace {

// Qt Charts gives each label of a category axis the axis's length divided by its labels and one, less
// 4 px on either side, and shortens to "..." a label that needs more; the rest keeps neighbours apart.
constexpr qreal LabelPadding = 2 * 4.0 + 4.0;

// How far across the axis a date standing on end reaches: the height of the text item Qt Charts draws
// it in, margins included.
qreal labelThickness(const QFont& font, const QString& date)
{
    QGraphicsTextItem item;
    item.setFont(font);
    item.setPlainText(date);
    return item.boundingRect().height();
}

} // namespace

DateAxis::DateAxis(const QStringList& dates, QObject* parent) : QCategoryAxis(parent), m_dates(dates)
{
    setLabelsAngle(-90);
    setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Half a place beyond the first and the last date: the outer bars are drawn whole.
    setRange(-0.5, std::max(qreal(dates.size()) - 0.5, 0.5));
    setStartValue(-0.5);
}

void DateAxis::fitTo(qreal length)
{
    const int count = int(m_dates.size());
    if (count == 0)
        return;
    const qreal room = labelThickness(labelsFont(), m_dates.constFirst()) + LabelPadding;
    const int fitting = std::max(1, int(length / room) - 1);
    const int step = std::max(1, (count + fitting - 1) / fitting);
    // Relabelling moves nothing else; the chart asks again at every change of its plot area.
    if (step == m_step)
        return;
    m_step = step;
    for (const QString& label : categoriesLabels())
        remove(label);
    for (int place = 0; place < count; place += step)
        append(m_dates.at(place), place);
}
