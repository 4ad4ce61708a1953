#pragma once
#include <QList>
#include <QString>

// A dedicated line of the school as the passes use it.
struct DedicatedLine {
    QString SMSNumber;
    QString UserName;
    QString Password;
    QString SMSNumber_BlackList;
};

// Reopens the shared line query and takes its rows in the server's order. The passes walk
// this copy, so another pass that reopens the shared query while this one lets window
// messages run cannot move it under their feet.
QList<DedicatedLine> ReadDedicatedLines();
