#pragma once
// What a statement needs of the connection it runs on: the opened database handle and its
// dialect. TDMMain implements it; a statement knows nothing else of the connection module.
#include "data/DriverConnection.h"
#include <QSqlDatabase>

class StatementConnection {
public:
    virtual ~StatementConnection() = default;
    // The database, opened first when it is closed; throws DatabaseError when it cannot be.
    virtual QSqlDatabase OpenedDatabase() = 0;
    virtual DatabaseBackend Backend() const = 0;
};
