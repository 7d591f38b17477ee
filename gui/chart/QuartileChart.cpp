/*
 * Paints a category's quartile boxes and the fund's rates per period by hand. setStanding copies
 * the periods and derives the axis range. Each paint recomputes the plot area from the current
 * size and font, so the drawing follows resizes without any stored layout. paintEvent draws the
 * background and title, and draws the axes, boxes, dots and legend only when there are periods.
 * boxRect returns the same box geometry that painting uses.
 */
#include "QuartileChart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// The look of the window's net-value chart (Qt Charts' light theme), so that both charts read alike.
const QColor BoxFill(0x20, 0x9f, 0xdf);
const QColor BoxOutline(0x40, 0x40, 0x44);
const QColor TextColor(0x40, 0x40, 0x44);
const QColor GridColor(0xe2, 0xe2, 0xe2);
const QColor AxisColor(0x8c, 0x8c, 0x8c);
const QColor FundColor(Qt::red);

constexpr double Margin = 9.0;  // around the white background, as the net-value chart has it
constexpr double Padding = 8.0; // inside it
constexpr double Gap = 6.0;     // between the title, the axes' labels, the plot and the legend
constexpr double Swatch = 10.0; // a legend's colour mark and the fund's dot
constexpr int TickCount = 5;
// A box fills this share of its period's width.
constexpr double BoxShare = 0.5;

// One decimal and a percent sign, e.g. 12.34 gives "12.3%".
QString tickText(double percent)
{
    return QStringLiteral("%1%").arg(percent, 0, 'f', 1);
}

} // namespace

QuartileChart::QuartileChart(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void QuartileChart::setStanding(const CategoryStanding& standing)
{
    m_categoryName = standing.categoryName;
    m_periods = standing.periods;
    // The axis holds 0 %, every quartile and the fund's rates, with a tenth of the span (at least a point)
    // to spare at each end.
    double low = 0.0;
    // Both ends start at 0, so 0 % is always on the axis.
    double high = 0.0;
    for (const PeriodStanding& period : std::as_const(m_periods)) {
        // A period adds its box to the range only when both quartiles are known; the median is not
        // consulted.
        if (period.lowerQuartile && period.upperQuartile) {
            low = std::min(low, *period.lowerQuartile);
            high = std::max(high, *period.upperQuartile);
        }
        if (period.fundRate) {
            low = std::min(low, *period.fundRate);
            high = std::max(high, *period.fundRate);
        }
    }
    // For low -5 and high 15 the span is 20, the margin is 2 and the axis runs from -7 to 17. With
    // no figures the axis runs from -1 to 1. The margin of at least 1 keeps the maximum above the
    // minimum, so yOf never divides by zero.
    const double margin = std::max((high - low) * 0.1, 1.0);
    m_minimum = low - margin;
    m_maximum = high + margin;
    update();
}

QList<double> QuartileChart::ticks() const
{
    QList<double> ticks;
    for (int i = 0; i < TickCount; ++i)
        ticks.append(m_minimum + (m_maximum - m_minimum) * i / (TickCount - 1));
    return ticks;
}

QRectF QuartileChart::plotArea() const
{
    // The left edge leaves room for the widest tick label. The extra half line at the top fits the
    // top tick's label, which is centred on its line.
    const QFontMetricsF metrics(font());
    double labelWidth = 0.0;
    for (const double tick : ticks())
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(tickText(tick)));
    const QRectF inner =
        QRectF(rect()).adjusted(Margin + Padding, Margin + Padding, -Margin - Padding, -Margin - Padding);
    const double lineHeight = metrics.height();
    // From the top: the title; from the bottom: the legend, then the periods' captions.
    return QRectF(QPointF(inner.left() + labelWidth + Gap, inner.top() + lineHeight + Gap + lineHeight / 2),
                  QPointF(inner.right() - Gap, inner.bottom() - 2 * (lineHeight + Gap)));
}

double QuartileChart::yOf(double percent, const QRectF& plot) const
{
    // The minimum maps to the plot's bottom and the maximum to its top; on a -7 to 17 axis, 5 %
    // falls halfway up.
    return plot.bottom() - (percent - m_minimum) / (m_maximum - m_minimum) * plot.height();
}

std::optional<QRectF> QuartileChart::boxIn(qsizetype period, const QRectF& plot) const
{
    if (period < 0 || period >= m_periods.size())
        return std::nullopt;
    const PeriodStanding& standing = m_periods.at(period);
    // A box needs all three of lower quartile, median and upper quartile.
    if (!standing.lowerQuartile || !standing.median || !standing.upperQuartile)
        return std::nullopt;
    // Each period gets an equal slot and its box is centred in it at half the slot's width; for a
    // width of 700 and seven periods, slot 2's box is 50 wide and centred 250 from the left.
    const double slot = plot.width() / double(m_periods.size());
    const double width = slot * BoxShare;
    const double centre = plot.left() + slot * (double(period) + 0.5);
    const double top = yOf(*standing.upperQuartile, plot);
    return QRectF(centre - width / 2, top, width, yOf(*standing.lowerQuartile, plot) - top);
}

std::optional<QRectF> QuartileChart::boxRect(qsizetype period) const
{
    // The plot area comes from the current size, so the result matches what the last paint drew at
    // that size.
    return boxIn(period, plotArea());
}

QSize QuartileChart::minimumSizeHint() const
{
    // Room for the seven periods' captions beside the axis labels, and for the title, the five ticks, the
    // captions and the legend.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("近1周")) * 9, metrics.height() * 8);
}

void QuartileChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The white rounded background is inset by Margin, leaving the widget's own background around
    // it.
    const QRectF background = QRectF(rect()).adjusted(Margin, Margin, -Margin, -Margin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(background, 5, 5);
    const QRectF inner = background.adjusted(Padding, Padding, -Padding, -Padding);
    painter.setPen(TextColor);
    // The title is drawn even without periods.
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), QFontMetricsF(font()).height()), Qt::AlignCenter,
                     m_title);
    // Without periods nothing more is drawn, and the slot widths below, which divide by the period
    // count, are never computed.
    if (m_periods.isEmpty())
        return;
    const QRectF plot = plotArea();
    // Crisp one-pixel lines for the grid and the boxes; the dots are drawn smooth.
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintAxes(painter, plot, inner.left());
    paintPeriods(painter, plot);
    paintLegend(painter, inner);
}

void QuartileChart::paintAxes(QPainter& painter, const QRectF& plot, double labelsLeft) const
{
    const double lineHeight = QFontMetricsF(font()).height();
    const double slot = plot.width() / double(m_periods.size());
    for (const double tick : ticks()) {
        const double y = yOf(tick, plot);
        painter.setPen(GridColor);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(TextColor);
        // Each tick label is right-aligned in the strip left of the plot and centred on its grid
        // line.
        painter.drawText(QRectF(labelsLeft, y - lineHeight / 2, plot.left() - Gap - labelsLeft, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, tickText(tick));
    }
    // Running p up to the count gives n + 1 separators for n periods, while captions are drawn
    // only for the first n.
    for (qsizetype p = 0; p <= m_periods.size(); ++p) {
        const double x = plot.left() + slot * double(p);
        painter.setPen(GridColor);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        if (p < m_periods.size()) {
            painter.setPen(TextColor);
            painter.drawText(QRectF(x, plot.bottom() + Gap / 2, slot, lineHeight), Qt::AlignCenter,
                             m_periods.at(p).caption);
        }
    }
    // The axis lines are drawn after the grid so they lie on top of it.
    painter.setPen(AxisColor);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
}

void QuartileChart::paintPeriods(QPainter& painter, const QRectF& plot) const
{
    painter.setPen(BoxOutline);
    painter.setBrush(BoxFill);
    for (qsizetype p = 0; p < m_periods.size(); ++p) {
        if (const std::optional<QRectF> box = boxIn(p, plot)) {
            painter.drawRect(*box);
            const double median = yOf(*m_periods.at(p).median, plot);
            // The median line spans the whole width of the box.
            painter.drawLine(QPointF(box->left(), median), QPointF(box->right(), median));
        }
    }
    // Antialiasing is turned back on for the round dots, which are drawn after the boxes so they
    // lie over them.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(FundColor);
    const double slot = plot.width() / double(m_periods.size());
    for (qsizetype p = 0; p < m_periods.size(); ++p) {
        // A dot sits at the centre of its period's slot even when the period has no box.
        if (const std::optional<double> rate = m_periods.at(p).fundRate)
            painter.drawEllipse(QPointF(plot.left() + slot * (double(p) + 0.5), yOf(*rate, plot)), Swatch / 2,
                                Swatch / 2);
    }
}

void QuartileChart::paintLegend(QPainter& painter, const QRectF& inner) const
{
    // Centred at the bottom, below the periods' captions.
    const QFontMetricsF metrics(font());
    const double lineHeight = metrics.height();
    const QString boxName = QStringLiteral("%1 四分位").arg(m_categoryName);
    const QString fundName = QStringLiteral("本基金");
    // The total is two swatches with their gaps, both names, and the 3-gap space between the two
    // entries; the extra space after the last entry is not counted, so the pair is centred.
    const double legendWidth =
        2 * (Swatch + Gap) + metrics.horizontalAdvance(boxName) + 3 * Gap + metrics.horizontalAdvance(fundName);
    double x = inner.center().x() - legendWidth / 2;
    const double y = inner.bottom() - lineHeight;
    const auto entry = [&](const QString& name, bool isBox) {
        // The swatch is centred vertically in the legend's line of text.
        const QRectF swatch(x, y + (lineHeight - Swatch) / 2, Swatch, Swatch);
        if (isBox) {
            painter.setPen(BoxOutline);
            painter.setBrush(BoxFill);
            painter.drawRect(swatch);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(FundColor);
            painter.drawEllipse(swatch);
        }
        x += Swatch + Gap;
        painter.setPen(TextColor);
        painter.drawText(QRectF(x, y, metrics.horizontalAdvance(name) + 1, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        // The next entry starts three gaps after this name.
        x += metrics.horizontalAdvance(name) + 3 * Gap;
    };
    entry(boxName, true);
    entry(fundName, false);
}
