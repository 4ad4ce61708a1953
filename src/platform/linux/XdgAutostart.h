#pragma once
// The autostart values as XDG autostart entries: one file "<folder>/tessaly-run-<name>.desktop"
// per value in $XDG_CONFIG_HOME/autostart (~/.config/autostart by default). The file keeps the
// value name and the data as given; its Exec line runs the data as one quoted path. An
// emptied value keeps its file, marked Hidden so the desktop does not start it.
#include "platform/Autostart.h"

class XdgAutostart : public Autostart {
public:
    // Creates the autostart folder when missing; false when it cannot be used.
    bool Open() override;
    QString ReadString(const QString& valueName) const override;
    // Throws SettingsError when the entry file cannot be written.
    void WriteString(const QString& valueName, const QString& data) override;

    // The file that holds a value.
    static QString EntryPath(const QString& valueName);
    // The autostart folder now in effect.
    static QString Folder();
};
