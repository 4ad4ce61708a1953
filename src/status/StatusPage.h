#pragma once
// GET /: the status page, in Persian, right to left, with Solar Hijri dates; it loads nothing
// from elsewhere (no fonts, scripts or images), draws its charts as SVG and refreshes itself
// every 30 seconds.
#include "status/StatusView.h"
#include <QByteArray>

QByteArray StatusPage(const StatusView& view);

// "۱۴۰۳/۰۹/۲۵ ۱۴:۰۲" of a local date-time; "-" for an invalid one.
QString ShamsiDateTimeText(const QDateTime& at);
