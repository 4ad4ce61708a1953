#pragma once
// What one run of the updater works with.
#include "updater/UpdateHttp.h"

#include <QString>

struct UpdaterConfig {
    QString infoFileUrl;  // empty: no information file
    QString publicKey;  // the maker's Ed25519 public key, standard base64
    QString programFolder;  // the folder the files go to, with a trailing "/"
    QString currentVersion;  // the running program's version
    UpdateHttpOptions http;
    // A packaged install: updates come with the system's packages, and the updater changes
    // nothing of the installed files.
    bool packaged = false;
};

// From section "Update" of the settings (`InfoFileURL`, `PublicKey`, the built-in key when that
// is absent or blank), ProgramFolder() and util/Paths.h (a packaged install).
UpdaterConfig UpdaterConfigFromSettings(const QString& currentVersion);
