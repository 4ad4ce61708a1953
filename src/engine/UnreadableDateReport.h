#pragma once
// Tells the operator (status text) and the log of message rows whose date-time cannot be read,
// which the listings leave out: each row once while it stays unreadable, again only after it
// was corrected and broke anew.
#include <QSet>

struct PassContext;

class UnreadableDateReport {
public:
    void Check(PassContext& c);

private:
    QSet<qint64> m_reported;  // the rows unreadable at the last check, nothing older
};
