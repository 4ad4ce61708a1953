#pragma once
// /status.json: the status view as one JSON object (README: "Status page and metrics").
#include "status/StatusView.h"
#include <QByteArray>

QByteArray StatusJson(const StatusView& view);
