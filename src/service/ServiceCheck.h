#pragma once
// tessaly-service --check: what the gateway needs, tried once without the gateway. It reads the
// settings, opens the database, reads each table the work cycle uses once and asks the provider
// for the credit of each dedicated line, and prints one line per step on `out`: "ok", or
// "FAILED" with the cause and what to do. It writes nothing anywhere: no table is created, no
// SMS_Status, credit or inbox position stored, no lease taken, no log file, no station address
// file. Returns 0 when every step passed, else 1.
#include <QTextStream>

int RunServiceCheck(QTextStream& out);
