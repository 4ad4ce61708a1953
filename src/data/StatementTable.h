#pragma once
// The table of every statement the gateway runs: name, kind, parameters, declared result
// columns (with read widths) and the text in each dialect, side by side.
//
// Texts name their parameters ":Name" in both dialects. For a stored procedure the SQLite
// text is the procedure's name in Sys_Procedure. Declarations are comma-separated
// "Name type" items; types: int, float, datetime, text, text(n) (read up to n characters);
// a parameter may end in "out".
#include "data/TStatement.h"
#include <QString>
#include <vector>

// In place of the SQLite text: the statement reads the same in both dialects.
inline constexpr const char* SameText = nullptr;

struct StatementDef {
    const char* name;
    TStatement::Kind kind;
    const char* params;
    const char* columns;
    const char* tsql;
    const char* sqlite;  // SameText when it equals tsql
    int commandTimeout = 500;
};

const std::vector<StatementDef>& StatementTable();
// Throws DatabaseError for a name that the table does not hold.
const StatementDef& FindStatementDef(const QString& name);

std::vector<TParameter> ParseParamDeclarations(const QString& text);
std::vector<TColumnDef> ParseColumnDeclarations(const QString& text);
