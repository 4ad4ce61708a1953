#pragma once
// Opening the connection module from the settings file, and the connection text it is given.
#include <QString>

class TDMMain;

// Configures the connection from the settings file (a full path, or a name in the program
// folder) and opens it; false when the file is missing or the connection does not open. Never
// throws for an unreachable server. The settings file in effect (SettingsFilePath()) is read
// with the operator's own file first, as every setting is.
bool ConnectDatabase(TDMMain* dm, const QString& iniFileName, const QString& section);
// The ADO-style connection text for the five settings ("" for an unknown type).
QString BuildConnectionString(
    const QString& server, const QString& type, const QString& user, const QString& password, const QString& database);
