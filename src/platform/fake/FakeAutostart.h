#pragma once
// Autostart values kept in memory: what was written, an emptied value kept with empty data.
#include "platform/Autostart.h"
#include "util/Errors.h"
#include <QMap>

class FakeAutostart : public Autostart {
public:
    bool Open() override { return usable; }
    QString ReadString(const QString& valueName) const override { return values.value(valueName); }
    void WriteString(const QString& valueName, const QString& data) override
    {
        if (!usable)
            throw SettingsError(
                QStringLiteral("cannot write autostart value %1 (made unusable by the test)").arg(valueName));
        values.insert(valueName, data);
    }

    QMap<QString, QString> values;
    // False: Open() answers false and every write throws, as when the values cannot be used.
    bool usable = true;
};
