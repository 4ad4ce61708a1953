#pragma once
// Creating the embedded school database from the SQL files that ship in the program folder
// (db/schema.sql, and db/demo.sql for the demonstration data).
#include <QSqlDatabase>
#include <QString>

// Creates a new database file (in Paths::StateFolder() unless absolute). Refuses a
// file that exists already. On failure nothing is left behind and *error says why.
bool CreateEmbeddedDatabase(const QString& file, bool withDemo, QString* error = nullptr);

// Runs the statements of an SQL script file in order on db; throws DatabaseError naming the
// file and the statement that failed.
void RunSqlScript(QSqlDatabase& db, const QString& scriptFile);
