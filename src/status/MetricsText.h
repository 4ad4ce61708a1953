#pragma once
// /metrics: the status view in Prometheus' text exposition format (version 0.0.4).
#include "status/StatusView.h"
#include <QByteArray>

QByteArray MetricsText(const StatusView& view);
