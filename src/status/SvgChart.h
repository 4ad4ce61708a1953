#pragma once
// Charts as SVG text written by the program, for a page that loads nothing from elsewhere. Time
// runs from right to left, as the page reads: the oldest bucket stands at the right, the newest
// at the left, the value axis on the right. Every bar and point carries its series and value
// (data-series, data-value) and a <title> that a browser shows on hover.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct ChartSeries {
    QString key;  // data-series
    QString label;  // shown in the legend and the titles
    QString color;  // CSS colour
    QList<qint64> values;  // one per bucket
};

// Stacked bars, one per bucket; `labels` names each bucket (its axis text every `labelEvery`
// buckets and its hover text).
QString StackedBarChart(const QString& id, const QString& title, const QStringList& labels,
    const QList<ChartSeries>& series, int labelEvery);

struct ChartPoint {
    QDateTime at;
    double value = 0;
};

// A step line of values over [from, to] (each value holds until the next point); `axisText`
// writes the time labels, `valueText` the values.
QString StepLineChart(const QString& id, const QString& title, const QList<ChartPoint>& points, const QDateTime& from,
    const QDateTime& to, const std::function<QString(const QDateTime&)>& axisText,
    const std::function<QString(double)>& valueText);

// The legend of a chart's series, as HTML.
QString ChartLegend(const QList<ChartSeries>& series);

// The digits of a text in Persian digits (۰ to ۹).
QString PersianDigits(const QString& text);
