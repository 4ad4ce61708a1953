#pragma once
// The lease of the database that lets one gateway send while others stand by. The holder
// renews it every third of the lease time, on a timer of its own and from the wait pump during
// a provider call (not by the main tick, which stops when the provider is unreachable or held
// up by a long call); it also keeps a deadline on the boot clock and starts no call once that
// has passed without a renewal. A gateway that does not hold it tries to take it at every
// tick. Where the lease table cannot be made (a SQL Server login without the right), the
// gateway runs as the only one and says so at every start.
#include "gateway/LeaseCheck.h"
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class SmsStore;

class DatabaseLease : public QObject, public LeaseCheck {
public:
    // `program`: the program's name for the holder's description. `callSettleSec`: how long a
    // request may take to reach the provider (the channels' connect and send time-outs).
    DatabaseLease(SmsStore& store, const QString& program, int callSettleSec);
    ~DatabaseLease() override;

    enum class State {
        Unknown,  // not tried yet, or the database failed at the last try (LastError())
        Only,  // no lease table: the only gateway on the database
        Held,
        Waiting,  // another gateway holds it
    };
    State Current() const { return m_state; }
    // This process's name in the lease row: host, process ID, program and start time.
    const QString& Me() const { return m_me; }
    // The holder as last read (when waiting: who sends, and since when, for the operator).
    const LeaseRow& Holder() const { return m_row; }
    int LeaseSec() const { return m_leaseSec; }

    // Whether the earlier holder of `row` may still have requests on their way: it did not free
    // the lease, and it is not a process of this host that has ended.
    static bool MayStillBeCalling(const LeaseRow& row, const QString& me);
    // Takes or renews the lease now; true when this gateway may work (held, or the only one).
    // A database failure counts as not held (state Unknown, LastError() says why).
    bool TryTake();
    const QString& LastError() const { return m_lastError; }
    // True when the lease is held (or this is the only gateway) and the boot-clock deadline has
    // not passed; nothing is asked of the database.
    bool Works() const { return m_state == State::Only || (m_state == State::Held && MayCall()); }
    // Frees the lease at a clean stop.
    void Release();

    // Told at every change of holder (after the log line).
    std::function<void(State)> OnChange;

    bool MayCall() const override;
    std::optional<LeaseFence> Fence() const override;
    QDateTime HolderSince() const override;
    int InheritedMarkSettleSec() const override { return m_leaseSec + m_callSettleSec; }
    bool Renew() override { return TryTake() && MayCall(); }

private:
    void renewIfDue();
    void become(State state);
    SmsStore& m_store;
    QString m_me;
    int m_leaseSec = 30;
    int m_callSettleSec = 0;
    State m_state = State::Unknown;
    LeaseRow m_row;
    qint64 m_deadlineMs = 0;  // boot clock: no call at or after it
    qint64 m_lastTryMs = 0;  // boot clock: the last take or renewal sent
    QTimer m_renewal;
    bool m_renewing = false;
    QString m_lastError;
    // The holder before this one left marks whose requests may still be on their way: it did
    // not free the lease at a clean stop and is not known to have ended.
    bool m_inheritsLiveMarks = false;
};
