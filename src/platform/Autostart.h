#pragma once
// The current user's autostart values: named text values, each naming a program that the
// desktop starts when the user logs on. An emptied value stays but starts nothing.
#include <QString>

class Autostart {
public:
    virtual ~Autostart() = default;
    // Makes the values usable, creating their place when it is missing; false when they
    // cannot be used.
    virtual bool Open() = 0;
    // The data of a value; empty when the value is missing or emptied.
    virtual QString ReadString(const QString& valueName) const = 0;
    // Writes a value; an empty text empties (disables) it. Throws SettingsError when the
    // value cannot be written.
    virtual void WriteString(const QString& valueName, const QString& data) = 0;
};
