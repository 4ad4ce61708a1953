#pragma once
// What a gateway under test stands on: an embedded school database with a pinned clock, the
// provider simulator on 127.0.0.1, and the settings file pointing at both. The database keeps
// a log of every value the server status (SMS_Status) is given.
#include "EmbeddedDb.h"
#include "ProviderSim.h"
#include <QJsonObject>
#include <QStringList>

class SchoolAndProvider {
public:
    explicit SchoolAndProvider(const QJsonObject& scenario = QJsonObject(), bool withDemo = false,
        const QDateTime& now = EmbeddedDb::DefaultNow());

    // Values of Str_Config, and every value SMS_Status was given, in order.
    QString Config(const QString& key);
    QStringList StatusHistory();

    EmbeddedDb db;
    ProviderSim sim;
};
