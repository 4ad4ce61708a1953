#pragma once
// The figures of one fault: what the provider accepted (from the simulator's request log)
// against what the database says, and whether the fault's checks held.
#include "SchoolDb.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct Figures {
    QString fault;
    int messages = 0;  // rows queued
    int accepted = 0;  // acceptances the provider logged for them, duplicates included
    int duplicates = 0;  // messages accepted more than once
    int lost = 0;  // never accepted, final while tries were left (or without a reason); see GivingUp
    int gaveUp = 0;  // never accepted, final after the last try, with a reason in Comment
    int unsettled = 0;  // still 0, 2, 5, 7, 10 (or NULL) at the end
    int mismatch = 0;  // accepted, final, but the row holds none of the provider's IDs for it
    QString integrity = "-";  // PRAGMA integrity_check: "ok" or what it found
    double seconds = 0;
    QStringList problems;  // further failed checks, one sentence each
    QStringList notes;  // figures of interest that are no check

    bool Passed() const;
    // One tab-separated line (no tabs or newlines inside the fields).
    QString ToLine() const;
    static Figures FromLine(const QString& line);
};

// Whether a fault lets a message end without the provider's acceptance. AfterLastTry: one that
// ended after its last try with a reason in its comment gave up (a column of its own). Never:
// the fault stays far within the gateway's time limit for a message and the provider accepts
// every number, so every message the provider never accepted is lost, whatever code it ended at
// (6 "TimeOut Status", 1), and so is one still open at the end (it counts as unsettled too).
enum class GivingUp { AfterLastTry, Never };

// Counts the messages' fates: `sends` are the simulator's logged SendMessage requests, whose
// "accepted" entries name the checking IDs (the messages' Sms_Id) the provider took.
void Tally(Figures& f, const QList<MessageRow>& rows, const QList<QJsonObject>& sends,
    GivingUp givingUp = GivingUp::AfterLastTry);

// Counts the fates of the received messages the provider offered (`offered`, its message IDs):
// `handed` says how often the procedure Sms_AnalyzSMS got each, `resumePoint` is the line's
// stored last received ID. A message is lost when the resume point has passed it and the
// procedure never got it; one the procedure has not got yet while the resume point is still
// before it is unsettled (it will be fetched again). In the columns: messages = offered,
// accepted = handed to the procedure at least once; a message handed twice (a kill between the
// procedure and the write of the resume point) is a note, not a fault.
void TallyInbox(Figures& f, const QList<qint64>& offered, const QHash<qint64, int>& handed, qint64 resumePoint);

// The table of all faults, aligned, with a verdict column; the explanation of the columns below.
QString FiguresTable(const QList<Figures>& all);
