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
};

// From section "Update" of InitPrg.ini (`InfoFileURL`, `PublicKey`, the built-in key when that is
// absent or blank) and ProgramFolder().
UpdaterConfig UpdaterConfigFromSettings(const QString& currentVersion);
