#pragma once
// One dispatch pass over the queue of due messages: batches of one message group sent with
// one SendMessage call each, and every outcome written back to its row.
//
// A batch's rows are marked as a call without an answer (code 10) before the call, so a crash,
// a kill or a failed write after the call leaves them to the time-out re-check, never due
// again. The call's outcomes then overwrite the marks, all of a batch in one transaction. When
// they cannot be written the pass ends and keeps them: the next pass writes them first and
// sends nothing before it could.
#include "data/SmsRows.h"
#include "gateway/PassContext.h"
#include <QList>

class DispatchPass {
public:
    explicit DispatchPass(PassContext& context) : c(context) { }

    // How the pass ended (Done when it ran through the whole list).
    [[nodiscard]] PassEnd SendPendingMessages();

    // Outcomes of the last batch that could not be written yet.
    const QList<SendOutcome>& UnrecordedOutcomes() const { return m_unrecorded; }
    // Tries once more to write them (the exit does, before the process ends); false when some
    // are still unrecorded. Never throws.
    bool RecordUnrecorded();

private:
    // Ends the pass because the database did not take a batch's marks or outcomes.
    PassEnd endUnrecorded(const QString& what);
    PassContext& c;
    QList<SendOutcome> m_unrecorded;
};
