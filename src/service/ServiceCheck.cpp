/*
 * Checks a service install in stages and writes one line per step to `out`, then a summary. The
 * stages are the settings file, the database connection, one read of each table the work cycle
 * uses, and the provider's credit query for each dedicated line. Each stage needs the one before
 * it: a missing settings file, a failed connection or unreadable lines marks the rest skipped and
 * ends the check. Steps counts steps and failures, and the exit code from End is 0 only when none
 * failed or was skipped. Provider calls get their own 30 s timeout.
 */
#include "service/ServiceCheck.h"
#include "data/ConnectDatabase.h"
#include "data/SmsStore.h"
#include "data/TDMMain.h"
#include "dispatch/TranslateSendResult.h"
#include "provider/ProviderConfig.h"
#include "provider/ProviderSession.h"
#include "provider/ProxyStep.h"
#include "util/FailureCause.h"
#include "util/NumberWords.h"
#include "util/SettingsTable.h"
#include <QFileInfo>
#include <functional>

namespace {
// A provider that does not answer fails the check after this long, not after the work cycle's
// 1000 s.
constexpr int kCheckCallTimeoutMs = 30000;

class Steps {
public:
    explicit Steps(QTextStream& out) : m_out(out) { }

    void Passed(const QString& step, const QString& detail)
    {
        // Each outcome adds to m_count; failed and skipped steps also add to m_failed.
        ++m_count;
        m_out << "ok      " << step << ": " << detail << Qt::endl;
    }
    void Failed(const QString& step, const QString& cause, const QString& advice)
    {
        ++m_count;
        ++m_failed;
        m_out << "FAILED  " << step << ": " << cause;
        if (!advice.isEmpty())
            m_out << "; what to do: " << advice;
        m_out << Qt::endl;
    }
    void Skipped(const QString& step, const QString& why)
    {
        ++m_count;
        // A skipped step counts as failed for the summary and the exit code.
        ++m_failed;
        m_out << "skipped " << step << ": " << why << Qt::endl;
    }
    // Runs `step`; an error it throws fails the step with its cause.
    bool Run(const QString& step, const std::function<QString()>& run)
    {
        // Run turns any exception into a failed step. Its cause is read in the handler while the
        // caught exception is still current, so the later steps still run.
        try {
            Passed(step, run());
            return true;
        } catch (...) {
            const FailureCause cause = CurrentFailureCause();
            Failed(step, cause.Text(), cause.advice);
            return false;
        }
    }
    int End()
    {
        // Example: 9 steps with 2 failed or skipped print "2 of 9 steps failed or were skipped"
        // and return 1.
        if (m_failed == 0)
            m_out << "all " << m_count << " steps passed" << Qt::endl;
        else
            m_out << m_failed << " of " << m_count << " steps failed or were skipped" << Qt::endl;
        return m_failed == 0 ? 0 : 1;
    }

private:
    QTextStream& m_out;
    int m_count = 0;
    int m_failed = 0;
};

QString databaseAdvice(const QString& settingsFile)
{
    // The type is trimmed and upper-cased, so " sqlite" matches SQLITE. Any other value, an empty
    // one included, gets the advice to set Type.
    const QString type = SettingsSources().Read(Setting::DataBaseType).trimmed().toUpper();
    if (type == QLatin1String("SQLITE"))
        return QStringLiteral("check DataBaseName in [DataBase] of %1 (tessaly-dbinit FILE creates a database)")
            .arg(settingsFile);
    if (type == QLatin1String("SQL") || type == QLatin1String("WIN"))
        return QStringLiteral("check Server (host,port), DataBaseName, User and Pass in [DataBase] of %1, that the "
                              "server takes TCP connections there, and the login's rights (README: the school's "
                              "SQL Server)")
            .arg(settingsFile);
    return QStringLiteral("set Type in [DataBase] of %1 to SQL, WIN or SQLITE").arg(settingsFile);
}

QString count(qsizetype n, const char* one, const char* many)
{
    // Only n == 1 takes the singular, so 0 gives "0 messages due".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}
}

int RunServiceCheck(QTextStream& out)
{
    Steps steps(out);
    const QString settingsFile = SettingsFilePath();
    // Without the file, one step fails and two are skipped: "3 of 3 steps failed or were skipped",
    // exit 1.
    if (!QFileInfo(settingsFile).isFile()) {
        steps.Failed(QStringLiteral("settings"), QStringLiteral("%1 does not exist").arg(settingsFile),
            QStringLiteral("copy InitPrg.sample.ini of the program folder to it and set [DataBase] and [Provider]"));
        steps.Skipped(QStringLiteral("database"), QStringLiteral("needs the settings"));
        steps.Skipped(QStringLiteral("provider"), QStringLiteral("needs the settings"));
        return steps.End();
    }
    steps.Passed(QStringLiteral("settings"), settingsFile);

    TDMMain dm;
    // On a failed connection, LastConnectError supplies the cause and the advice depends on the
    // configured database type.
    if (!ConnectDatabase(&dm, settingsFile, QStringLiteral("DataBase"))) {
        steps.Failed(QStringLiteral("database"), QStringLiteral("the database: %1").arg(dm.LastConnectError),
            databaseAdvice(settingsFile));
        steps.Skipped(QStringLiteral("tables"), QStringLiteral("need the database"));
        steps.Skipped(QStringLiteral("provider"), QStringLiteral("needs the dedicated lines of the database"));
        return steps.End();
    }
    steps.Passed(QStringLiteral("database"), dm.Describe());

    // One read of each table the work cycle uses; nothing is written.
    SmsStore store(dm);
    int due = 0;
    // CountDueMessages reports its number only through OnPendingCount, so the callback stores it
    // in `due` for the queue step to read.
    store.OnPendingCount = [&due](int n) { due = n; };
    QList<DedicatedLine> lines;
    bool linesRead = false;
    // Each table step runs on its own: one unreadable table fails its step, and the reads after it
    // still run.
    steps.Run(QStringLiteral("server time"), [&] { return store.ServerNow().toString(Qt::ISODate); });
    steps.Run(QStringLiteral("table Sms_Sms (queue)"), [&] {
        store.CountDueMessages();
        return count(due, "message due", "messages due");
    });
    steps.Run(QStringLiteral("table Sms_Sms (delivery)"),
        [&] { return count(store.MessagesForDelivery().size(), "message", "messages") + QStringLiteral(" followed"); });
    // linesRead is true only if this step returned; when it threw, `lines` stays empty and the
    // provider stage is skipped.
    linesRead = steps.Run(QStringLiteral("table Sms_SmsNumber"), [&] {
        lines = store.DedicatedLines();
        return count(lines.size(), "dedicated line", "dedicated lines");
    });
    steps.Run(QStringLiteral("table Sms_Setup"), [&] {
        const ProxySetup proxy = store.ReadProxySetup();
        // Only Proxy_Use == 1 counts as a proxy in use.
        return proxy.Proxy_Use == 1 ? QStringLiteral("proxy %1:%2").arg(proxy.Proxy_IP, proxy.Proxy_Port)
                                    : QStringLiteral("no proxy");
    });
    steps.Run(QStringLiteral("table Str_Config"), [&] {
        // LastInboxId gets the first line's number, or an empty string when no line was read.
        const std::optional<QString> last = store.LastInboxId(lines.isEmpty() ? QString() : lines.first().SMSNumber);
        return last ? QStringLiteral("last received message %1").arg(*last) : QStringLiteral("readable");
    });
    steps.Run(QStringLiteral("table Ans_BoofeFishes (receipts)"),
        [&] { return count(store.PendingReceipts().size(), "receipt", "receipts") + QStringLiteral(" to print"); });

    // The provider's credit query for each line, through the channel the work cycle uses.
    if (!linesRead) {
        steps.Skipped(QStringLiteral("provider"), QStringLiteral("needs the dedicated lines of Sms_SmsNumber"));
        return steps.End();
    }
    // Lines that were read but are none fail the provider stage instead of skipping it.
    if (lines.isEmpty()) {
        steps.Failed(QStringLiteral("provider"), QStringLiteral("no dedicated line in Sms_SmsNumber"),
            QStringLiteral("add the line's number (SMSNumber), UserName and Password of the provider account"));
        return steps.End();
    }
    const ProviderConfig config = ProviderConfig::Load();
    ProviderSession session(config);
    // kCheckCallTimeoutMs is applied to the session's channel before any credit query.
    ApplyTimeoutStep(session.HTTPRIO1, kCheckCallTimeoutMs);
    for (const DedicatedLine& line : lines) {
        const QString step = QStringLiteral("provider %1 (line %2)").arg(config.Host, line.SMSNumber);
        try {
            const QString answer = session.Credit().GetRemainingCredit(line.UserName, line.Password);
            // Credit is a non-empty all-digit answer such as "125000". An answer KnownProviderText
            // recognises points to the line's account. Any other answer is cut to 200 characters
            // and points to the provider settings.
            if (IsAllDigits(answer) && !answer.isEmpty())
                steps.Passed(step, QStringLiteral("credit %1 rial").arg(answer));
            else if (const std::optional<QString> known = KnownProviderText(answer))
                steps.Failed(step, QStringLiteral("the provider answered \"%1\" (%2)").arg(answer, *known),
                    QStringLiteral("check UserName and Password of the line in Sms_SmsNumber with the provider"));
            else
                steps.Failed(step, QStringLiteral("the provider answered \"%1\", not a credit").arg(answer.left(200)),
                    QStringLiteral("check Host and SmsNamespace in [Provider]"));
        } catch (...) {
            // The handler sits inside the loop, so one line's failed call still lets the other
            // lines be checked.
            const FailureCause cause = CurrentFailureCause();
            steps.Failed(step, cause.Text(), cause.advice);
        }
    }
    return steps.End();
}
