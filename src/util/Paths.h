#pragma once
// Where every file of the programs lives, in one place.
//
// Run from a folder of its own (a build folder, a copied program folder) a program keeps
// everything beside its executable: InitPrg.ini, the embedded database, Logs/, pRep/; the station address file "IpSt.txt" goes to the temporary folder and the
// single-instance files to the user's runtime folder.
//
// A packaged install has a paths file "tessaly-paths.ini" beside the executables; its presence
// makes the install a packaged one, and its keys point each kind of file elsewhere:
//
//   [Paths]
//   SettingsFile=/etc/tessaly/InitPrg.ini
//   StateFolder=/var/lib/tessaly
//   LogFolder=/var/log/tessaly
//   RuntimeFolder=/run/tessaly
//   TemplateFolder=/etc/tessaly/pRep
//
// Every key is optional: a missing or blank one keeps the rule above for its path, and a
// relative value is taken in the program folder. In a packaged install the runtime files go to
// $XDG_RUNTIME_DIR/tessaly when XDG_RUNTIME_DIR is set (an operator's session), else to
// RuntimeFolder; the station address file goes there too, never to the temporary folder; and
// the operator has a settings file and a log folder of their own (see below).
//
// The paths file is read once for a program folder. Folders end with '/'. Qt Core only.
#include <QString>

namespace Paths {

// ProgramFolder() + "tessaly-paths.ini".
QString PathsFile();
// True when the program folder has the paths file.
bool IsPackaged();

// The settings file (build: InitPrg.ini of the program folder).
QString SettingsFile();
// The folder of the embedded database (a relative DataBaseName lies in it) and of receipt PDF
// folders given without a full path (build: the program folder).
QString StateFolder();
// The log's folder (build: Logs/ of the program folder).
QString LogFolder();
// The folder of the single-instance lock, socket and count (build: the user's runtime folder).
// In a packaged install it is created (0700) when missing.
QString RuntimeFolder();
// The receipt templates (build: pRep/ of the program folder).
QString TemplateFolder();
// The station address file (build: "IpSt.txt" in the temporary folder; packaged: in
// RuntimeFolder()). Throws SettingsError when no temporary folder can be used.
QString StationAddressFile();

// Packaged only, empty otherwise: the operator's own settings file,
// $XDG_CONFIG_HOME/tessaly/InitPrg.ini (~/.config/tessaly/InitPrg.ini). A key it holds wins
// over the settings file's; the window saves there when it cannot write the settings file.
QString OperatorSettingsFile();
// Packaged only, empty otherwise: the operator's own log folder, $XDG_STATE_HOME/tessaly/
// (~/.local/state/tessaly/), for a program that cannot write to LogFolder().
QString OperatorLogFolder();

// For a program that no operator runs (tessaly-service): from this call on it has no
// operator's settings file or log folder (both answer empty), so that no file in the home of
// the account it runs as changes its settings.
void LeaveOutOperatorFiles();

// Reads the paths file again (for a test that writes one into a program folder in use).
void Reload();

}  // namespace Paths
