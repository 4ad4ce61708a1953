// One dispatch pass over 10,000 due messages in groups of 100, against the provider simulator
// on 127.0.0.1 and the embedded database in its crash-safe mode (WAL, synchronous NORMAL, as the
// data layer opens it). Prints messages per second end to end, database statements per
// message (executions of named statements during the pass) and the peak resident memory.
// The pass waits for every provider call, so its time is the gateway's work plus the
// simulator's: the CPU time of each is printed apart.
//
//   ninja -C build dispatch_bench && build/bench/dispatch_bench [messages] [group size]
//
// To profile the pass alone: TESSALY_BENCH_PERF_CTL=<fifo> with perf started disabled on it,
//   mkfifo /tmp/ctl && TESSALY_BENCH_PERF_CTL=/tmp/ctl perf record -D -1 --control fifo:/tmp/ctl -g build/bench/dispatch_bench
#include "ProcessTimes.h"
#include "app/TFrmMain.h"
#include "app/TFrmSmsPromptSend_New.h"
#include "common/Gateway.h"
#include "data/ProcessStartSettings.h"
#include "data/TStatement.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {
void queueMessages(Gateway& g, int count, int groupSize)
{
    g.db.exec(QStringLiteral(
        "INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password) VALUES ('3000', 'school', 'secret')"));
    QSqlQuery q(g.db.db());
    g.db.db().transaction();
    q.prepare(QStringLiteral("INSERT INTO Sms_Sms (Phone, Msg, SMSNumber, Send_FeedBack, TryNo, TryMax, AutoSendDate, "
                             "IsNeedDelivery, SMSGroup_Ref, Flash) VALUES (?, ?, '3000', 0, 0, 3, ?, 1, ?, 0)"));
    const QString now = DbText(g.db.now());
    for (int i = 0; i < count; ++i) {
        const int group = i / groupSize + 1;
        q.addBindValue(QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Group %1: the school's notice for today").arg(group));
        q.addBindValue(now);
        q.addBindValue(group);
        if (!q.exec()) {
            std::fprintf(stderr, "cannot queue message %d\n", i);
            std::exit(2);
        }
    }
    g.db.db().commit();
}

// Tells a perf started with --control fifo:<fifo> to count from here on ("enable") or no more.
void tellProfiler(const char* command)
{
    static const int fd = [] {
        const char* fifo = getenv("TESSALY_BENCH_PERF_CTL");
        return fifo ? open(fifo, O_WRONLY) : -1;
    }();
    if (fd >= 0 && write(fd, command, strlen(command)) < 0)
        std::perror("TESSALY_BENCH_PERF_CTL");
}
}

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
    const int groupSize = argc > 2 ? std::atoi(argv[2]) : 100;

    Gateway g;
    queueMessages(g, count, groupSize);
    g.Connect();
    g.StopTimers();
    g.form->cbSound->setChecked(false);
    // The operator confirms at once (F2), so the countdown is not measured.
    TFrmSmsPromptSend_New::OnShown = [](TFrmSmsPromptSend_New& dlg) {
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &f2);
    };

    const qint64 statementsBefore = TStatement::TotalExecutions;
    const double simBefore = ProcessCpuSeconds(g.sim.Pid());
    const double ownBefore = OwnCpuSeconds();
    const double userBefore = OwnUserSeconds();
    QElapsedTimer clock;
    clock.start();
    tellProfiler("enable\n");
    g.form->SendPendingMessages();
    tellProfiler("disable\n");
    const qint64 elapsedMs = clock.elapsed();
    const double ownSeconds = OwnCpuSeconds() - ownBefore;
    const double userSeconds = OwnUserSeconds() - userBefore;
    const double simSeconds = ProcessCpuSeconds(g.sim.Pid()) - simBefore;
    const qint64 statements = TStatement::TotalExecutions - statementsBefore;

    const int accepted = g.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 2")).toInt();
    const int calls = int(g.sim.Requests(QStringLiteral("SendMessage")).size());
    const QString journal = g.db.scalar(QStringLiteral("PRAGMA journal_mode")).toString();

    // TESSALY_BENCH_KEEP_DB=<file>: the database after the pass, for comparing what two builds wrote.
    if (const char* keep = getenv("TESSALY_BENCH_KEEP_DB")) {
        g.db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QFile::remove(QString::fromLocal8Bit(keep));
        if (!QFile::copy(g.db.databaseFile(), QString::fromLocal8Bit(keep)))
            std::fprintf(stderr, "cannot copy the database to %s\n", keep);
    }

    std::printf("messages queued           %d (groups of %d)\n", count, groupSize);
    std::printf("messages accepted         %d in %d provider calls\n", accepted, calls);
    std::printf("database journal          %s (synchronous NORMAL on the gateway's connection)\n", qPrintable(journal));
    std::printf("pass time                 %.3f s\n", elapsedMs / 1000.0);
    std::printf("messages per second       %.0f\n", elapsedMs > 0 ? count * 1000.0 / elapsedMs : 0.0);
    std::printf("statements per message    %.3f (%lld named statements)\n", double(statements) / count, statements);
    std::printf("gateway CPU               %.3f s (%.0f messages per CPU second)\n", ownSeconds,
        ownSeconds > 0 ? count / ownSeconds : 0.0);
    std::printf("  of which system         %.3f s (the kernel: network, files, memory)\n", ownSeconds - userSeconds);
    std::printf("simulator CPU             %.3f s\n", simSeconds);
    // The pass is serial (the gateway waits for each call), so on an otherwise idle machine
    // its time is about the two processes' CPU time; on a loaded one the wall time is longer.
    std::printf("gateway + simulator CPU   %.0f messages per second (messages / both CPU times)\n",
        ownSeconds + simSeconds > 0 ? count / (ownSeconds + simSeconds) : 0.0);
    // On SQL Server every named statement is a round trip; a batch's statements hold their own
    // transactions (no round trips for the client's), so a message costs its share of the
    // statements' round trips plus the gateway's own time. The provider calls come on top.
    const double perMessageCpuMs = ownSeconds * 1000.0 / count;
    for (double roundTripMs : {0.3, 1.0}) {
        const double perMessageMs = double(statements) / count * roundTripMs + perMessageCpuMs;
        std::printf("SQL Server model, %.1f ms  %.0f messages per second (%.3f statements x %.1f ms + %.4f ms CPU)\n",
            roundTripMs, 1.0 / perMessageMs * 1000.0, double(statements) / count, roundTripMs, perMessageCpuMs);
    }
    std::printf("peak memory               %.1f MB\n", PeakKilobytes() / 1024.0);
    // SQLite counts its memory only when the settings of the programs' start came too late.
    std::printf("SQLite memory count       %s\n", sqlite3_memory_used() == 0 ? "off" : "on (set too late)");
    return accepted == count ? 0 : 1;
}
