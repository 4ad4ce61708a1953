#pragma once
// `Tessaly --check-update`: the updater without a window, for a scheduled job. One line per event
// on `out`:
//   no update: <version> is the newest
//   update: <new version> (installed <version>), <n> files
//   file <i> of <n>: <path>
//   skipped: <path> (HTTP 404)
//   refused: <why>          the update was refused; nothing was changed
//   failed: <why>           no information file, no server, connection lost; nothing was changed
//   updated: <version>
// Exit status: 0 up to date or updated, 2 refused, 1 failed.
#include "updater/UpdaterConfig.h"

#include <QTextStream>

constexpr const char* kCheckUpdateOption = "--check-update";

int RunCheckUpdateCommand(const UpdaterConfig& config, QTextStream& out);
