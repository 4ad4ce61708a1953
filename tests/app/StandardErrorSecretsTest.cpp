// The programs as processes: a password that turns up in what they write to standard error
// (the journal under systemd) is masked there as in the log.
#include "common/ProgramCopy.h"
#include "common/ProviderSim.h"
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {
const QString kAccountPassword = QStringLiteral("Acct-Pw-4711");
const QString kDatabasePassword = QStringLiteral("Db-Pw-0815");

// The line's account gets a password of its own, and the provider's fault repeats it.
void faultRepeatingTheAccountPassword(ProgramCopy& copy, ProviderSim& sim)
{
    copy.PrepareRunnable(sim);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("secrets"));
        db.setDatabaseName(copy.dbFile());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Sms_SmsNumber SET Password = '%1'").arg(kAccountPassword)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("secrets"));
    sim.SetScenario(QJsonObject {{"operations",
        QJsonObject {{"SendMessage",
            QJsonObject {{"fail", "fault"},
                {"fault_string", QStringLiteral("login refused for demo with password %1").arg(kAccountPassword)}}}}}});
}

// The database file is named after the database password, so the failure to open it names it.
void databaseNamedAfterItsPassword(ProgramCopy& copy, ProviderSim&)
{
    QFile ini(copy.folder() + QStringLiteral("InitPrg.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DataBase]\r\nType=SQLITE\r\nDataBaseName=db/" + kDatabasePassword.toUtf8() + ".sqlite\r\nPass=" +
        kDatabasePassword.toUtf8() + "\r\n[Quorvane]\r\nAutoStart=0\r\n");
}

struct SecretCase {
    const char* name;
    const char* program;
    std::function<void(ProgramCopy&, ProviderSim&)> prepare;
    QString secret;
    QString shown;  // a part of the line that carries the secret
};
}

TEST(StandardErrorSecrets, NoProgramWritesARegisteredPasswordToStandardError)
{
    const std::vector<SecretCase> cases = {
        {"service: the provider's fault repeats the account password", "tessaly-service",
            faultRepeatingTheAccountPassword, kAccountPassword, "login refused for demo"},
        {"service: the start-up names the database password", "tessaly-service", databaseNamedAfterItsPassword,
            kDatabasePassword, "embedded database"},
        {"window: the start-up failure names the database password", "Tessaly", databaseNamedAfterItsPassword,
            kDatabasePassword, "Tessaly: start-up failed"},
    };
    for (const SecretCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderSim sim;
        ProgramCopy copy(QLatin1String(c.program));
        c.prepare(copy, sim);
        QProcess p;
        copy.start(p);
        ASSERT_TRUE(p.waitForStarted(5000));
        QString err;
        QElapsedTimer t;
        t.start();
        while (!err.contains(c.shown) && t.elapsed() < 60000 && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        ProgramCopy::stop(p);
        err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(c.shown)) << err.right(3000).toStdString();
        EXPECT_FALSE(err.contains(c.secret)) << err.right(3000).toStdString();
        QFile log(copy.folder() + QStringLiteral("Logs/tessaly.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_FALSE(QString::fromUtf8(log.readAll()).contains(c.secret));
    }
}
