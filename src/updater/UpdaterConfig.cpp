/*
 * Fills an UpdaterConfig from the settings, the program folder and the packaging check. An empty
 * PublicKey falls back to the built-in key, and the HTTP options keep their defaults.
 */
#include "updater/UpdaterConfig.h"

#include "updater/UpdateSignature.h"
#include "util/Paths.h"
#include "util/ProgramFolder.h"
#include "util/SettingsTable.h"

UpdaterConfig UpdaterConfigFromSettings(const QString& currentVersion)
{
    UpdaterConfig c;
    c.infoFileUrl = ReadSetting(Setting::UpdateInfoFileURL).trimmed();
    c.publicKey = ReadSetting(Setting::UpdatePublicKey);
    if (c.publicKey.isEmpty())
        c.publicKey = BuiltInUpdatePublicKey();
    c.programFolder = ProgramFolder();
    c.currentVersion = currentVersion;
    c.packaged = Paths::IsPackaged();
    return c;
}
