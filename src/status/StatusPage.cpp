/*
 * Renders a StatusView as one Persian, right-to-left HTML page that reloads itself. The page holds
 * a header with version, start time and uptime; cards for the connection, database, queue, credit
 * and last error; a table of totals since start; stacked bar charts per hour and per day; a credit
 * step chart; and the recent events. Numbers are shown through count and PersianDigits, while
 * figure also keeps each raw value in a data-value attribute. The version and the error and event
 * texts are HTML-escaped through esc.
 */
#include "status/StatusPage.h"
#include "status/SvgChart.h"
#include "util/ShamsiDate.h"
#include <QLocale>
#include <cmath>

namespace {
QString esc(const QString& text)
{
    // Escapes &, <, > and the double quote, so gateway text is shown as text and not read as
    // markup.
    return text.toHtmlEscaped();
}

QString count(qint64 n)
{
    // First C-locale grouping, then U+066C in place of each comma, then Persian digits: 1234567 is
    // 1,234,567 before both replacements.
    return PersianDigits(QLocale::c().toString(n).replace(QLatin1Char(','), QChar(0x066C)));
}

// A figure with its raw value for machines (data-value) and its Persian text for people.
QString figure(const QString& id, qint64 n)
{
    // data-value holds the plain decimal n, such as 1234, while the element text holds the grouped
    // Persian form.
    return QStringLiteral("<b id=\"%1\" data-value=\"%2\">%3</b>").arg(id).arg(n).arg(count(n));
}

QString shamsiDay(const QDate& date)
{
    const ShamsiDate s = ToShamsi(date);
    // Only month and day, two digits each with leading zeros: month 3, day 7 gives 03/07 before
    // PersianDigits. The year is left out.
    return PersianDigits(QStringLiteral("%1/%2").arg(s.month, 2, 10, QLatin1Char('0')).arg(s.day, 2, 10, QLatin1Char('0')));
}

QString hourText(const QDateTime& at)
{
    // The minutes are fixed at 00, so a label names only the hour of its bucket's start.
    return PersianDigits(at.toString(QStringLiteral("HH:00")));
}

QString uptimeText(qint64 seconds)
{
    // The seconds are split into whole days, hours and minutes, and the rest is dropped: 90061
    // gives 1 day, 1 hour, 1 minute.
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds % 86400 / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    QString text;
    // The day part appears only from one whole day on; hours and minutes always appear, even when
    // zero.
    if (days > 0)
        text += count(days) + QStringLiteral(" روز و ");
    return text + count(hours) + QStringLiteral(" ساعت و ") + count(minutes) + QStringLiteral(" دقيقه");
}

QList<ChartSeries> sendSeries(const QList<ChartBucket>& buckets)
{
    ChartSeries accepted {QStringLiteral("accepted"), QStringLiteral("پذيرفته"), QStringLiteral("#2e9e5b"), {}};
    ChartSeries refused {QStringLiteral("refused"), QStringLiteral("رد شده"), QStringLiteral("#e3a21a"), {}};
    ChartSeries failed {QStringLiteral("failed"), QStringLiteral("ناموفق"), QStringLiteral("#d1435b"), {}};
    ChartSeries queued {QStringLiteral("queued"), QStringLiteral("در صف"), QStringLiteral("#8c959f"), {}};
    // Each series gets one value per bucket, in bucket order, so its values line up with labels
    // built from the same list.
    for (const ChartBucket& b : buckets) {
        accepted.values << b.accepted;
        refused.values << b.refused;
        failed.values << b.failed;
        queued.values << b.queued;
    }
    // This order is the one both the chart and the legend receive.
    return {accepted, refused, failed, queued};
}

QList<ChartSeries> deliverySeries(const QList<ChartBucket>& buckets)
{
    ChartSeries delivered {QStringLiteral("delivered"), QStringLiteral("تحويل شده"), QStringLiteral("#2e9e5b"), {}};
    ChartSeries failed {QStringLiteral("delivery-failed"), QStringLiteral("تحويل نشده"), QStringLiteral("#d1435b"), {}};
    ChartSeries pending {QStringLiteral("pending"), QStringLiteral("در انتظار"), QStringLiteral("#4f8fd6"), {}};
    for (const ChartBucket& b : buckets) {
        delivered.values << b.delivered;
        failed.values << b.deliveryFailed;
        pending.values << b.pending;
    }
    return {delivered, failed, pending};
}

QString chartBlock(const QString& id, const QString& title, const QStringList& labels, const QList<ChartSeries>& series,
    int labelEvery)
{
    // Only the caption title is escaped here. StackedBarChart gets the raw id and title, and
    // ChartLegend gets the same series, so legend entries match the bars.
    return QStringLiteral("<figure class=\"chart-box\"><figcaption>%1</figcaption>%2%3</figure>")
        .arg(esc(title), StackedBarChart(id, title, labels, series, labelEvery), ChartLegend(series));
}

QString eventKindText(EventKind kind)
{
    switch (kind) {
    case EventKind::Sent: return QStringLiteral("ارسال");
    case EventKind::Delivery: return QStringLiteral("تحويل");
    case EventKind::Received: return QStringLiteral("دريافت");
    case EventKind::Printed: return QStringLiteral("چاپ فيش");
    case EventKind::Error: break;
    }
    // EventKind::Error, and any value the switch does not list, end here.
    return QStringLiteral("خطا");
}

// Inserted verbatim inside the page's style element. The raw string literal keeps the CSS quotes
// and braces as they are.
const char* const kStyle = R"css(
body { font-family: "Vazirmatn", "Noto Sans Arabic", "DejaVu Sans", Tahoma, sans-serif; margin: 0; background: #f6f8fa;
       color: #1f2328; }
header, main, footer { max-width: 780px; margin: 0 auto; padding: 0 16px; }
header h1 { font-size: 1.4em; margin: 16px 0 4px; }
.muted { color: #656d76; font-size: 0.9em; }
.cards { display: grid; grid-template-columns: repeat(auto-fit, minmax(170px, 1fr)); gap: 10px; margin: 14px 0; }
.card { background: #fff; border: 1px solid #d0d7de; border-radius: 8px; padding: 10px 12px; }
.card h2 { font-size: 0.85em; color: #656d76; margin: 0 0 6px; font-weight: normal; }
.card b { font-size: 1.3em; }
.ok { color: #1a7f37; } .bad { color: #cf222e; }
.error-text { font-size: 0.85em; overflow-wrap: anywhere; }
section > h2 { font-size: 1.1em; margin: 22px 0 8px; }
.chart-box { background: #fff; border: 1px solid #d0d7de; border-radius: 8px; margin: 0 0 12px; padding: 8px; }
.chart-box figcaption { font-size: 0.95em; margin-bottom: 4px; }
svg.chart { width: 100%; height: auto; display: block; }
svg.chart .grid { stroke: #eaeef2; stroke-width: 1; }
svg.chart .axis { font-size: 11px; fill: #656d76; }
.legend { list-style: none; padding: 0; margin: 4px 0 0; display: flex; gap: 14px; flex-wrap: wrap; font-size: 0.85em; }
.swatch { display: inline-block; width: 10px; height: 10px; border-radius: 2px; margin-left: 5px; }
table { border-collapse: collapse; width: 100%; background: #fff; font-size: 0.9em; }
th, td { border: 1px solid #d0d7de; padding: 5px 8px; text-align: right; vertical-align: top; }
th { background: #f6f8fa; font-weight: normal; color: #656d76; }
footer { margin: 20px auto; }
)css";
}

QString ShamsiDateTimeText(const QDateTime& at)
{
    // An invalid time, such as a last accepted send that never happened, shows as a dash.
    if (!at.isValid())
        return QStringLiteral("-");
    // The Shamsi date digits plus the hour and minute are turned into Persian digits in one pass.
    return PersianDigits(ShamsiDateDigits(at.date()) + QLatin1Char(' ') + at.toString(QStringLiteral("HH:mm")));
}

QByteArray StatusPage(const StatusView& v)
{
    const FiguresSnapshot& g = v.gateway;
    // An absent server status counts as not connected.
    const bool connected = g.serverStatus.value_or(0) != 0;
    // The refresh meta tag makes the browser reload every 30 seconds. The lang and dir attributes
    // set the page to Persian, right to left.
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"fa\" dir=\"rtl\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"refresh\" content=\"30\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>وضعيت دروازه پيامک</title>\n<style>");
    html += QString::fromUtf8(kStyle);
    html += QStringLiteral("</style>\n</head>\n<body>\n<header><h1>وضعيت دروازه پيامک</h1>");
    // qMax clamps the uptime at 0, so a start time later than now shows zero instead of a negative
    // span. The version is put into Persian digits before it is escaped.
    html += QStringLiteral("<p class=\"muted\">نسخه <bdi>%1</bdi> · آغاز به کار <time id=\"started\">%2</time> · "
                           "مدت کار %3 · به روز شده <time id=\"updated\">%4</time></p></header>\n<main>\n")
                .arg(esc(PersianDigits(v.version)), ShamsiDateTimeText(g.started),
                    uptimeText(qMax<qint64>(0, g.started.secsTo(v.now))), ShamsiDateTimeText(v.now));

    // ---- the state at a glance
    html += QStringLiteral("<section class=\"cards\">");
    // The class picks ok or bad from the style, data-value gives 1 or 0 for machines, and the text
    // gives the Persian wording.
    html += QStringLiteral("<div class=\"card\" id=\"connection\"><h2>ارتباط با سرويس دهنده</h2>"
                           "<b class=\"%1\" data-value=\"%2\">%3</b></div>")
                .arg(connected ? QStringLiteral("ok") : QStringLiteral("bad"))
                .arg(connected ? 1 : 0)
                .arg(connected ? QStringLiteral("برقرار") : QStringLiteral("قطع"));
    html += QStringLiteral("<div class=\"card\" id=\"database\"><h2>پايگاه داده</h2>"
                           "<b class=\"%1\" data-value=\"%2\">%3</b></div>")
                .arg(v.store.databaseUp ? QStringLiteral("ok") : QStringLiteral("bad"))
                .arg(v.store.databaseUp ? 1 : 0)
                .arg(v.store.databaseUp ? QStringLiteral("در دسترس") : QStringLiteral("در دسترس نيست"));
    html += QStringLiteral("<div class=\"card\"><h2>پيام هاي در صف</h2>%1</div>").arg(figure(QStringLiteral("queue"), QueuedNow(v)));
    html += QStringLiteral("<div class=\"card\" id=\"credit-card\"><h2>اعتبار</h2>");
    // With a credit, data-value and the text both hold it rounded to a whole number: 12345.6 gives
    // 12346 in each. Without one, data-value is empty and a dash is shown.
    if (g.credit)
        html += QStringLiteral("<b id=\"credit\" data-value=\"%1\">%2</b> ريال")
                    .arg(QString::number(*g.credit, 'f', 0), count(qint64(std::llround(*g.credit))));
    else
        html += QStringLiteral("<b id=\"credit\" data-value=\"\">-</b>");
    html += QStringLiteral("</div>");
    html += QStringLiteral("<div class=\"card\" id=\"last-error\"><h2>آخرين خطا</h2>");
    // The escaped error text sits in a left-to-right bdi, so Latin text keeps its order inside the
    // right-to-left page.
    if (g.lastErrorAt.isValid())
        html += QStringLiteral("<time>%1</time><div class=\"error-text\"><bdi dir=\"ltr\">%2</bdi></div>")
                    .arg(ShamsiDateTimeText(g.lastErrorAt), esc(g.lastError));
    else
        html += QStringLiteral("<span class=\"muted\">خطايي ثبت نشده</span>");
    html += QStringLiteral("</div></section>\n");

    // ---- since the gateway started
    html += QStringLiteral("<section id=\"since-start\"><h2>از آغاز به کار</h2><table><tr>"
                           "<th>پذيرفته شده</th><th>رد شده</th><th>ناموفق</th><th>پيام هاي دريافتي</th>"
                           "<th>فيش هاي چاپ شده</th><th>خطاي چاپ فيش</th><th>آخرين ارسال پذيرفته</th></tr><tr>");
    // value() gives 0 for a result that never occurred, so each cell shows a number.
    html += QStringLiteral("<td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr></table></section>\n")
                .arg(figure(QStringLiteral("sent-accepted"), g.sent.value(SentResult::Accepted)),
                    figure(QStringLiteral("sent-refused"), g.sent.value(SentResult::Refused)),
                    figure(QStringLiteral("sent-failed"), g.sent.value(SentResult::Failed)),
                    figure(QStringLiteral("received"), g.received),
                    figure(QStringLiteral("receipts-printed"), g.receiptsPrinted),
                    figure(QStringLiteral("receipt-failures"), g.receiptFailures),
                    ShamsiDateTimeText(g.lastAcceptedSend));

    // ---- the charts
    QStringList hourLabels;
    // The labels come from the same bucket lists as the series, so labels and bars correspond one
    // to one.
    for (const ChartBucket& b : v.hours)
        hourLabels << hourText(b.start);
    QStringList dayLabels;
    for (const ChartBucket& b : v.days)
        dayLabels << shamsiDay(b.start.date());
    html += QStringLiteral("<section id=\"hours\"><h2>۲۴ ساعت گذشته</h2>");
    // The hour charts pass 3 and the day charts 5 as StackedBarChart's labelEvery argument.
    html += chartBlock(QStringLiteral("chart-hours-send"), QStringLiteral("ارسال در هر ساعت"), hourLabels,
        sendSeries(v.hours), 3);
    html += chartBlock(QStringLiteral("chart-hours-delivery"), QStringLiteral("تحويل در هر ساعت"), hourLabels,
        deliverySeries(v.hours), 3);
    html += QStringLiteral("</section>\n<section id=\"days\"><h2>۳۰ روز گذشته</h2>");
    html += chartBlock(
        QStringLiteral("chart-days-send"), QStringLiteral("ارسال در هر روز"), dayLabels, sendSeries(v.days), 5);
    html += chartBlock(QStringLiteral("chart-days-delivery"), QStringLiteral("تحويل در هر روز"), dayLabels,
        deliverySeries(v.days), 5);
    html += QStringLiteral("</section>\n<section id=\"credit-history\"><h2>اعتبار در ۳۰ روز گذشته</h2>");
    // With no stored credit points, a notice takes the place of the chart.
    if (v.store.credit.isEmpty()) {
        html += QStringLiteral("<p class=\"muted\">تاريخچه اي از اعتبار ثبت نشده</p>");
    } else {
        QList<ChartPoint> points;
        for (const CreditPoint& c : v.store.credit)
            points << ChartPoint {c.at, c.credit};
        // The chart ends at the database server's time when that is valid, else at the view's
        // time. It starts at the first daily bucket's start.
        const QDateTime to = v.store.serverNow.isValid() ? v.store.serverNow : v.now;
        const QDateTime from(v.days.first().start);
        html += QStringLiteral("<figure class=\"chart-box\"><figcaption>اعتبار (ريال)</figcaption>%1</figure>")
                    .arg(StepLineChart(QStringLiteral("chart-credit"), QStringLiteral("اعتبار"), points, from, to,
                        [](const QDateTime& at) { return shamsiDay(at.date()); },
                        [](double value) { return count(qint64(std::llround(value))); }));
    }
    html += QStringLiteral("</section>\n");

    // ---- the last events, the newest first
    html += QStringLiteral("<section id=\"events\"><h2>رويدادهاي اخير</h2>");
    if (g.events.isEmpty()) {
        html += QStringLiteral("<p class=\"muted\">رويدادي ثبت نشده</p>");
    } else {
        html += QStringLiteral("<table><tr><th>زمان</th><th>رويداد</th><th>شرح</th></tr>");
        // EventKindName fills the data-kind attribute and eventKindText the Persian cell. The
        // event text is escaped inside a left-to-right bdi.
        for (auto e = g.events.crbegin(); e != g.events.crend(); ++e)
            html += QStringLiteral("<tr class=\"event\" data-kind=\"%1\"><td>%2</td><td>%3</td><td><bdi dir=\"ltr\">%4</bdi></td></tr>")
                        .arg(QString::fromLatin1(EventKindName(e->kind)), ShamsiDateTimeText(e->at),
                            eventKindText(e->kind), esc(e->text));
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("</section>\n</main>\n<footer class=\"muted\">اين صفحه هر ۳۰ ثانيه تازه مي شود.</footer>\n"
                           "</body>\n</html>\n");
    // Encoded as UTF-8 to match the charset declared in the head.
    return html.toUtf8();
}
