#pragma once
// The indexes of an embedded database made by an earlier version, brought to those of today's
// schema when a connection that may write opens it.
class QSqlDatabase;

// Where the messages table lacks the index Sms_Sms_State (Send_FeedBack, SendDate,
// Send_RefCode), creates it and drops the two it replaces (Sms_Sms_FeedBack and
// Sms_Sms_SendHour) in one transaction; returns whether it changed anything. A database without
// Sms_Sms is left alone. Throws DatabaseError naming the statement that failed.
bool UpgradeEmbeddedIndexes(QSqlDatabase& db);
