/*
 * Renders the status page's charts as self-contained SVG text. Both chart kinds scale their values
 * to a round top through niceMax and draw grid lines and value labels at the right through
 * valueAxis. Time runs right to left, with the oldest at the right. ChartLegend lists each series'
 * colour and label. All inserted text is HTML-escaped, and value labels use Persian digits.
 */
#include "status/SvgChart.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr int kWidth = 720;
constexpr int kHeight = 220;
constexpr int kLeft = 24;  // the left margin
constexpr int kRight = 56;  // the value axis
constexpr int kTop = 12;
constexpr int kBottom = 28;  // the time axis
constexpr int kMarkedPoints = 60;
// The plot area is 640 by 180.
constexpr int kPlotWidth = kWidth - kLeft - kRight;
constexpr int kPlotHeight = kHeight - kTop - kBottom;

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString num(double v)
{
    return QString::number(v, 'f', 1);
}

// 1, 2 or 5 times a power of ten, at least `v` (and at least 1).
double niceMax(double v)
{
    // Values up to 1 give 1, so the top is never 0 and the divisions by top below are defined.
    if (v <= 1)
        return 1;
    // For 37, p = 10: 10 and 20 are too small, so 50 is returned. For 200, p = 100, and 200 is
    // returned.
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= v)
            return m * p;
    return 10 * p;
}

QString valueLabel(double v)
{
    // Whole values print without a decimal, others with one.
    return PersianDigits(QString::number(v, 'f', v == std::floor(v) ? 0 : 1));
}

QString open(const QString& id, const QString& title)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" id=\"%1\" viewBox=\"0 0 %2 %3\" "
                          "role=\"img\" aria-label=\"%4\" direction=\"ltr\">")
        .arg(esc(id))
        .arg(kWidth)
        .arg(kHeight)
        .arg(esc(title));
}

// How many steps the value axis of 0 to `top` (niceMax) takes: whole numbers for counts.
int ticksFor(double top)
{
    const double p = std::pow(10.0, std::floor(std::log10(top)));
    // A top of 50 gives 5 steps of 10, and 200 gives 4 steps of 50. A top of 2 would give 4 steps,
    // but the next line caps it at 2 so labels stay whole; a top of 1 gives 1 step.
    const int steps = std::lround(top / p) == 2 ? 4 : 5;
    return top < steps ? int(top) : steps;
}

// The value axis at the right with its grid lines, from 0 to `top`.
QString valueAxis(double top, const std::function<QString(double)>& text)
{
    QString out;
    const int ticks = ticksFor(top);
    for (int i = 0; i <= ticks; ++i) {
        const double value = top * i / ticks;
        // i = 0 lands on the plot's bottom edge (y 200), and i = ticks on its top (y 12).
        const double y = kTop + kPlotHeight - kPlotHeight * double(i) / ticks;
        out += QStringLiteral("<line class=\"grid\" x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\"/>")
                   .arg(kLeft)
                   .arg(kLeft + kPlotWidth)
                   .arg(num(y));
        out += QStringLiteral("<text class=\"axis\" x=\"%1\" y=\"%2\" text-anchor=\"start\">%3</text>")
                   .arg(kLeft + kPlotWidth + 6)
                   .arg(num(y + 4))
                   .arg(esc(text(value)));
    }
    return out;
}
}

QString PersianDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0x06F0 + (c.unicode() - '0'));
    return out;
}

QString StackedBarChart(const QString& id, const QString& title, const QStringList& labels,
    const QList<ChartSeries>& series, int labelEvery)
{
    const qsizetype n = labels.size();
    double highest = 0;
    for (qsizetype i = 0; i < n; ++i) {
        double total = 0;
        for (const ChartSeries& s : series)
            total += double(s.values.value(i));
        highest = std::max(highest, total);
    }
    const double top = niceMax(highest);
    QString out = open(id, title) + valueAxis(top, valueLabel);
    // With 24 labels, each slot is about 26.7 wide and each bar about 18.7.
    const double slot = n > 0 ? double(kPlotWidth) / double(n) : kPlotWidth;
    const double barWidth = std::max(1.0, slot * 0.7);
    for (qsizetype i = 0; i < n; ++i) {
        // The oldest bucket (index 0) at the right.
        const double x = kLeft + kPlotWidth - slot * double(i + 1) + (slot - barWidth) / 2;
        double base = kTop + kPlotHeight;
        for (const ChartSeries& s : series) {
            const qint64 value = s.values.value(i);
            // Zero and negative values draw nothing, so no empty rects appear.
            if (value <= 0)
                continue;
            const double h = kPlotHeight * double(value) / top;
            // The series stack upward in list order from the bottom.
            base -= h;
            out += QStringLiteral("<rect class=\"bar\" data-series=\"%1\" data-value=\"%2\" x=\"%3\" y=\"%4\" "
                                  "width=\"%5\" height=\"%6\" fill=\"%7\"><title>%8: %9 %10</title></rect>")
                       .arg(esc(s.key))
                       .arg(value)
                       .arg(num(x), num(base), num(barWidth), num(h), esc(s.color), esc(labels[i]), esc(s.label))
                       .arg(valueLabel(double(value)));
        }
        // Counted from the newest bucket, so the newest always gets a label. With 24 buckets and
        // labelEvery 6, indices 23, 17, 11 and 5 are labelled.
        if (labelEvery > 0 && (n - 1 - i) % labelEvery == 0)
            out += QStringLiteral("<text class=\"axis\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                       .arg(num(x + barWidth / 2))
                       .arg(kHeight - 8)
                       .arg(esc(labels[i]));
    }
    return out + QStringLiteral("</svg>");
}

QString StepLineChart(const QString& id, const QString& title, const QList<ChartPoint>& points, const QDateTime& from,
    const QDateTime& to, const std::function<QString(const QDateTime&)>& axisText,
    const std::function<QString(double)>& valueText)
{
    double highest = 0;
    for (const ChartPoint& p : points)
        highest = std::max(highest, p.value);
    const double top = niceMax(highest);
    QString out = open(id, title) + valueAxis(top, valueText);
    // At least one second, so equal from and to do not divide by zero.
    const double span = std::max<qint64>(1, from.secsTo(to));
    const auto xOf = [&](const QDateTime& at) {
        // Times outside from..to are clamped to the plot's edges.
        const double part = std::clamp(double(from.secsTo(at)) / span, 0.0, 1.0);
        return kLeft + kPlotWidth - kPlotWidth * part;  // later to the left
    };
    const auto yOf = [&](double value) { return kTop + kPlotHeight - kPlotHeight * value / top; };
    if (!points.isEmpty()) {
        QString path;
        for (qsizetype i = 0; i < points.size(); ++i) {
            const double x = xOf(points[i].at);
            const double y = yOf(points[i].value);
            // Each segment goes across and then up or down, so a value holds until the next
            // point's time.
            path += i == 0 ? QStringLiteral("M%1 %2").arg(num(x), num(y))
                           : QStringLiteral(" H%1 V%2").arg(num(x), num(y));
        }
        // Carries the last value on to `to`.
        path += QStringLiteral(" H%1").arg(num(xOf(to)));
        out += QStringLiteral("<path class=\"line\" d=\"%1\" fill=\"none\" stroke=\"#1f6feb\" stroke-width=\"2\"/>")
                   .arg(path);
        // Points of their own while few enough to tell apart; the line alone for more.
        for (const ChartPoint& p : points.size() <= kMarkedPoints ? points : QList<ChartPoint>())
            out += QStringLiteral("<circle class=\"point\" data-value=\"%1\" cx=\"%2\" cy=\"%3\" r=\"3\" "
                                  "fill=\"#1f6feb\"><title>%4: %5</title></circle>")
                       .arg(QString::number(p.value, 'f', 0), num(xOf(p.at)), num(yOf(p.value)), esc(axisText(p.at)),
                           esc(valueText(p.value)));
    }
    // Five time labels, at each quarter of the span.
    for (int i = 0; i <= 4; ++i) {
        const QDateTime at = from.addSecs(qint64(span * i / 4));
        out += QStringLiteral("<text class=\"axis\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                   .arg(num(xOf(at)))
                   .arg(kHeight - 8)
                   .arg(esc(axisText(at)));
    }
    return out + QStringLiteral("</svg>");
}

QString ChartLegend(const QList<ChartSeries>& series)
{
    QString out = QStringLiteral("<ul class=\"legend\">");
    for (const ChartSeries& s : series)
        out += QStringLiteral("<li><span class=\"swatch\" style=\"background:%1\"></span>%2</li>")
                   .arg(esc(s.color), esc(s.label));
    return out + QStringLiteral("</ul>");
}
