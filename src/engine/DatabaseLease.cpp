/*
 * Keeps one gateway at a time sending from a shared database by holding a lease row through the
 * SmsStore. TryTake is the only step that talks to the database: it takes or renews the row, sets
 * a boot-clock deadline, moves the state through become, and starts or stops the renewal timer.
 * renewIfDue is reached from that timer and, through s_pumped, from the wait pump. MayCall, Fence
 * and HolderSince answer from the cached state alone.
 */
#include "engine/DatabaseLease.h"
#include "data/SmsStore.h"
#include "util/BootClock.h"
#include "util/Errors.h"
#include "util/GatewayFigures.h"
#include "util/Log.h"
#include "util/SettingsTable.h"
#include "util/WaitPump.h"
#include <QDateTime>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {
constexpr int kHolderWidth = 200;  // Tessaly_Lease.Holder
// The lease renewed from the wait pump: the engine's (one per program).
DatabaseLease* s_pumped = nullptr;

// A value that is not a whole number, or is below 3, falls back to 30 with a warning: "12" gives
// 12, while "2" or "abc" gives 30.
int leaseSecondsFromSettings()
{
    bool ok = false;
    const int seconds = ReadSetting(Setting::LeaseSec).toInt(&ok);
    if (ok && seconds >= 3)
        return seconds;
    Log::Warning(QStringLiteral("setting [Lease] LeaseSec=%1 is no whole number of seconds of at least 3; 30 is used")
                     .arg(ReadSetting(Setting::LeaseSec).left(40)));
    return 30;
}

QString hostName()
{
    // The buffer is zero-filled and passed one byte short, so the name stays terminated even when
    // the buffer is full; a failing call gives "?".
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? QString::fromLocal8Bit(name) : QStringLiteral("?");
}
}

DatabaseLease::DatabaseLease(SmsStore& store, const QString& program, int callSettleSec)
    : m_store(store), m_leaseSec(leaseSecondsFromSettings()), m_callSettleSec(callSettleSec)
{
    // Unique to this gateway: a second one in the same process (a test's) counts on.
    static int s_made = 0;
    ++s_made;
    // For example, host gw1, pid 4242, the second lease made in this process and program smsgw
    // give "gw1 pid 4242#2 smsgw from <start>", cut to kHolderWidth; MayStillBeCalling parses this
    // shape back.
    m_me = QStringLiteral("%1 pid %2%3 %4 from %5")
               .arg(hostName().left(80))
               .arg(::getpid())
               .arg(s_made > 1 ? QStringLiteral("#%1").arg(s_made) : QString())
               .arg(program.left(40), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
               .left(kHolderWidth);
    // The timer runs every third of the lease: 30 s gives 10000 ms, the same threshold renewIfDue
    // checks.
    m_renewal.setInterval(m_leaseSec * 1000 / 3);
    QObject::connect(&m_renewal, &QTimer::timeout, this, [this] { renewIfDue(); });
    s_pumped = this;
    SetWaitDuty([] {
        if (s_pumped)
            s_pumped->renewIfDue();
    });
}

DatabaseLease::~DatabaseLease()
{
    if (s_pumped == this) {
        s_pumped = nullptr;
        SetWaitDuty({});
    }
}

bool DatabaseLease::TryTake()
{
    // A call made while a take is under way returns the current answer instead of sending a second
    // statement.
    if (m_renewing)
        return Works();
    m_renewing = true;
    // This is read before the statement goes out: sent at 5000 ms with a 30 s lease gives a
    // deadline of 35000 ms, however late the answer comes.
    const qint64 sent = BootClockMs();
    m_lastTryMs = sent;
    State next = State::Waiting;
    m_lastError.clear();
    try {
        if (!m_store.LeaseTableReady()) {
            next = State::Only;
        } else {
            // While holding, the cached row stands for the earlier holder; otherwise the row is
            // read first, so that a change of holder can be judged.
            const LeaseRow before = m_state == State::Held ? m_row : m_store.ReadLease();
            m_row = m_store.TakeLease(m_me, m_leaseSec);
            if (m_row.Live && m_row.Holder == m_me) {
                if (before.Holder != m_me)
                    m_inheritsLiveMarks = MayStillBeCalling(before, m_me);
                // The server's expiry lies at least the lease time after the statement was sent.
                m_deadlineMs = sent + qint64(m_leaseSec) * 1000;
                next = State::Held;
            }
        }
    } catch (const TessalyError& e) {
        m_lastError = QStringLiteral("the database's lease could not be taken or renewed: %1").arg(e.text());
        Log::Warning(m_lastError);
        // A failure keeps Only as Only; every other state becomes Unknown, which allows no call
        // until a later take succeeds.
        next = m_state == State::Only ? State::Only : State::Unknown;
    }
    m_renewing = false;
    become(next);
    if (m_state == State::Held)
        m_renewal.start();
    else
        m_renewal.stop();
    return Works();
}

void DatabaseLease::renewIfDue()
{
    // The timer and the wait pump both arrive here. With a 30 s lease and the last try at 50000
    // ms, nothing is renewed before 60000 ms.
    if (m_state != State::Held || BootClockMs() - m_lastTryMs < qint64(m_leaseSec) * 1000 / 3)
        return;
    TryTake();
}

void DatabaseLease::Release()
{
    m_renewal.stop();
    if (m_state != State::Held)
        return;
    try {
        m_store.ReleaseLease(m_me);
        Log::Info(QStringLiteral("the database's lease is released (epoch %1)").arg(m_row.Epoch));
    } catch (const TessalyError& e) {
        Log::Warning(QStringLiteral("the database's lease could not be released (it expires in %1 s): %2")
                         .arg(m_leaseSec)
                         .arg(e.text()));
    }
    // The state is set directly rather than through become, so no log line, no figure and no
    // OnChange follow the release.
    m_state = State::Unknown;
}

void DatabaseLease::become(State state)
{
    // The state is stored even when it is unchanged; the figure, the log line and OnChange follow
    // only a real change.
    const bool changed = state != m_state;
    const State before = m_state;
    m_state = state;
    if (!changed)
        return;
    Figures().SetLeaseHolder(state == State::Held || state == State::Only);
    switch (state) {
    case State::Held:
        Log::Info(QStringLiteral("this gateway holds the database's lease now (epoch %1, %2)").arg(m_row.Epoch).arg(m_me));
        break;
    case State::Waiting:
        if (before == State::Held)
            Log::Warning(QStringLiteral("this gateway lost the database's lease%1; it sends nothing until it takes it again")
                             .arg(m_row.Holder.isEmpty() ? QString() : QStringLiteral(" to ") + m_row.Holder));
        else
            Log::Info(QStringLiteral("another gateway holds the database since %1: %2; this one waits")
                          .arg(m_row.Since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), m_row.Holder));
        break;
    case State::Only:
        Log::Warning(QStringLiteral("no lease table on the database: this gateway runs as the only one, and a second "
                                    "gateway on the database would send every message again"));
        break;
    case State::Unknown:
        if (before == State::Held)
            Log::Warning(QStringLiteral("this gateway sends nothing until it can renew the database's lease"));
        break;
    }
    if (OnChange)
        OnChange(state);
}

bool DatabaseLease::MayCall() const
{
    if (m_state == State::Only)
        return true;
    return m_state == State::Held && BootClockMs() < m_deadlineMs;
}

std::optional<LeaseFence> DatabaseLease::Fence() const
{
    // A gateway that does not hold the lease gets a fence that fails.
    if (m_state == State::Only)
        return std::nullopt;
    return LeaseFence {m_me, m_row.Epoch, m_leaseSec};
}

QDateTime DatabaseLease::HolderSince() const
{
    // This is a null QDateTime unless the lease is held and was taken from a holder that may still
    // be calling.
    return m_state == State::Held && m_inheritsLiveMarks ? m_row.Since : QDateTime();
}

bool DatabaseLease::MayStillBeCalling(const LeaseRow& row, const QString& me)
{
    if (row.Holder.isEmpty() || row.Released)
        return false;
    // "<host> pid <n>[#k] <program> from <start>": a process of this host that is gone sends
    // nothing more (a crash and a restart).
    const qsizetype at = row.Holder.indexOf(QStringLiteral(" pid "));
    const qsizetype mine = me.indexOf(QStringLiteral(" pid "));
    // A holder on another host, or a name without " pid ", cannot be checked here and counts as
    // still calling.
    if (at < 0 || mine < 0 || row.Holder.left(at) != me.left(mine))
        return true;
    // The digits after " pid " are read: in "gw1 pid 4242#2 ..." the scan stops at '#' and reads
    // 4242.
    qsizetype end = at + 5;
    while (end < row.Holder.size() && row.Holder[end].isDigit())
        ++end;
    bool ok = false;
    const qint64 pid = row.Holder.mid(at + 5, end - at - 5).toLongLong(&ok);
    if (!ok || pid <= 0)
        return true;
    // Signal 0 only probes the process. Only ESRCH counts as ended; success or any other error,
    // such as a refused permission, counts as possibly still calling.
    return !(::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}
