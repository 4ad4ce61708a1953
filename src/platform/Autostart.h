#pragma once
// The current user's autostart values, kept as XDG autostart entries: one file
// "<folder>/tessaly-run-<name>.desktop" per value in $XDG_CONFIG_HOME/autostart
// (~/.config/autostart by default). The file keeps the value name and the data as given;
// its Exec line runs the data as one quoted path. An emptied value keeps its file, marked
// Hidden so the desktop does not start it.
#include <QString>

namespace RunKey {
// Creates the autostart folder when missing; false when it cannot be used.
bool Open();
// The data of a value; empty when the value is missing or emptied.
QString ReadString(const QString& valueName);
// Writes a value; an empty text empties (disables) it. Throws SettingsError when the file
// cannot be written.
void WriteString(const QString& valueName, const QString& data);
// The file that holds a value.
QString EntryPath(const QString& valueName);
// The autostart folder now in effect.
QString Folder();
}
