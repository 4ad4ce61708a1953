#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

// Writes the outcome of one send to its queue row through cmUpdSms: all five columns, a null
// value writing NULL. Used by the dispatch and by the time-out re-check.
void WriteSendOutcome(qint64 smsId, const QVariant& sendDate, const QVariant& tryNo, int feedBack,
                      const QVariant& refCode, const QString& comment);

// The database server's current time.
QDateTime ServerNow();
