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
// Exit status: 0 up to date or updated, 2 refused, 1 failed. A packaged install asks no server
// and changes nothing: it prints kPackagedLine and exits 0.
#include "updater/UpdaterConfig.h"

#include <QTextStream>

constexpr const char* kPackagedLine =
    "packaged: updates come with the system's package updates (apt); this installation does not update itself";

int RunCheckUpdateCommand(const UpdaterConfig& config, QTextStream& out);
