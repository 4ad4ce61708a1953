// Inbox intake: 10,000 received messages waiting at the provider simulator on 127.0.0.1 for
// one line, fetched by consecutive inbox passes (100 per pass) and each handed to the demo
// Sms_AnalyzSMS of the embedded database. Prints messages per second end to end and the CPU
// time of the gateway and of the simulator apart.
//
//   ninja -C build inbox_bench && build/bench/inbox_bench [messages]
#include "ProcessTimes.h"
#include "app/TFrmMain.h"
#include "common/Gateway.h"
#include "data/ProcessStartSettings.h"
#include "data/TStatement.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!getenv("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toUtf8() + "/tessaly-bench-runtime";
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(
            QString::fromUtf8(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", dir.constData(), 1);
    }
    ApplyProcessStartSettings();  // as the programs do at their start
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;

    QJsonArray waiting;
    for (int id = 1; id <= count; ++id)
        waiting.append(QJsonObject {{"ID", id}, {"From", QStringLiteral("0912%1").arg(id, 7, 10, QLatin1Char('0'))},
            {"To", "3000"}, {"Date", "1405/09/24 10:15:00"}, {"Body", QStringLiteral("answer %1 to the school").arg(id)},
            {"IsUnicode", false}});
    Gateway g(QJsonObject {{"inbox", QJsonObject {{"3000", waiting}}}});
    g.db.exec(QStringLiteral("INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password) VALUES ('3000', 'school', 'secret')"));
    g.Connect();
    g.StopTimers();
    g.form->cbSound->setChecked(false);
    // The simulator reads its scenario once, before the clock starts.
    g.sim.Requests();

    auto stored = [&] { return g.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Sms_Received")).toInt(); };
    const qint64 statementsBefore = TStatement::TotalExecutions;
    const double simBefore = ProcessCpuSeconds(g.sim.Pid());
    const double ownBefore = OwnCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    int passes = 0;
    while (passes < count / 100 + 2 && stored() < count) {
        g.form->ReceiveInbox();
        ++passes;
    }
    const double seconds = clock.elapsed() / 1000.0;
    const double simSeconds = ProcessCpuSeconds(g.sim.Pid()) - simBefore;
    const double ownSeconds = OwnCpuSeconds() - ownBefore;
    const qint64 statements = TStatement::TotalExecutions - statementsBefore;
    const int received = stored();

    std::printf("messages waiting          %d (one line)\n", count);
    std::printf("messages stored           %d in %d inbox passes\n", received, passes);
    std::printf("time                      %.3f s\n", seconds);
    std::printf("messages per second       %.0f\n", seconds > 0 ? received / seconds : 0.0);
    std::printf("simulator CPU             %.3f s\n", simSeconds);
    std::printf("gateway CPU               %.3f s (%.0f messages per CPU second)\n", ownSeconds,
        ownSeconds > 0 ? received / ownSeconds : 0.0);
    std::printf("gateway + simulator CPU   %.0f messages per second (messages / both CPU times)\n",
        ownSeconds + simSeconds > 0 ? received / (ownSeconds + simSeconds) : 0.0);
    std::printf("statements per message    %.3f\n", received ? double(statements) / received : 0.0);
    std::printf("peak memory               %.1f MB\n", PeakKilobytes() / 1024.0);
    return received == count ? 0 : 1;
}
