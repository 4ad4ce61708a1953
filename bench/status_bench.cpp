// What a scrape of /metrics and a load of / cost the gateway once the 5-second cache has expired
// (so the grouped queries run), on an embedded database of 1,000,000 Sms_Sms rows spread over
// 400 days, with the database file in the page cache: the process's CPU time for each request
// (server threads, the status source's read and this process's client), and the wall time.
// The same again without the index Sms_Sms_State, to show what it saves.
//
//   ninja -C build status_bench && build/bench/status_bench [rows] [rounds]
#include "common/EmbeddedDb.h"
#include "common/FreePort.h"
#include "data/ProcessStartSettings.h"
#include "status/StatusServer.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <httplib.h>

namespace {
double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Send state codes in the shares a school's year might leave: most delivered.
int someCode(QRandomGenerator& r, bool* hasRef)
{
    const int p = int(r.bounded(100));
    *hasRef = true;
    if (p < 78)
        return 3;
    if (p < 84)
        return 4;
    if (p < 87)
        return 6;
    if (p < 89) {
        *hasRef = false;
        return 6;
    }
    if (p < 92)
        return 1;
    if (p < 97)
        return std::array<int, 3> {2, 5, 7}[r.bounded(3)];
    *hasRef = false;
    return 10;
}

void fill(EmbeddedDb& db, int rows)
{
    QSqlQuery q(db.db());
    db.exec(QStringLiteral("BEGIN"));
    q.prepare(QStringLiteral("INSERT INTO Sms_Sms (Phone, Msg, SMSNumber, Send_FeedBack, Send_RefCode, SendDate, "
                             "TryNo, TryMax, AutoSendDate, IsValid, IsNeedDelivery) VALUES (?, ?, ?, ?, ?, ?, 1, 3, ?, 0, 1)"));
    QRandomGenerator r(2024);
    const QDateTime now = db.now();
    for (int i = 0; i < rows; ++i) {
        bool hasRef = false;
        const int code = someCode(r, &hasRef);
        const QDateTime sent = now.addSecs(-qint64(r.bounded(400 * 86400)));
        q.addBindValue(QStringLiteral("0912%1").arg(i % 10000000, 7, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("a message of the school"));
        q.addBindValue(QStringLiteral("30001234"));
        q.addBindValue(code);
        q.addBindValue(hasRef ? QVariant(i + 1) : QVariant());
        q.addBindValue(DbText(sent));
        q.addBindValue(DbText(sent.addSecs(-30)));
        if (!q.exec())
            qFatal("insert: %s", qPrintable(q.lastError().text()));
    }
    // A queue of 300 due messages and the credit answer once an hour for 400 days.
    q.prepare(QStringLiteral("INSERT INTO Sms_Sms (Phone, Msg, SMSNumber, Send_FeedBack, TryNo, TryMax, AutoSendDate, "
                             "IsValid, IsNeedDelivery) VALUES ('09120000000', 'due', '30001234', 0, 0, 3, ?, 0, 1)"));
    for (int i = 0; i < 300; ++i) {
        q.addBindValue(DbText(now.addSecs(-qint64(r.bounded(86400)))));
        q.exec();
    }
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Tessaly_CreditHistory (At TEXT NOT NULL PRIMARY KEY, Credit REAL NOT NULL)"));
    q.prepare(QStringLiteral("INSERT INTO Tessaly_CreditHistory (At, Credit) VALUES (?, ?)"));
    for (int h = 400 * 24; h > 0; --h) {
        q.addBindValue(DbText(now.addSecs(-3600LL * h)));
        q.addBindValue(2500000.0 - 100.0 * h);
        q.exec();
    }
    db.exec(QStringLiteral("COMMIT"));
}

struct Cost {
    double cpuMs;
    double wallMs;
    size_t bytes;
};

Cost request(httplib::Client& client, const char* path)
{
    // After the cache: the next answer reads the database again.
    QThread::msleep(5100);
    const double cpu = cpuMs();
    QElapsedTimer wall;
    wall.start();
    const auto res = client.Get(path);
    const double elapsed = double(wall.nsecsElapsed()) / 1e6;
    if (!res || res->status != 200)
        qFatal("GET %s failed", path);
    return {cpuMs() - cpu, elapsed, res->body.size()};
}

void report(const char* what, const char* path, const QList<Cost>& runs)
{
    QList<double> cpu, wall;
    for (const Cost& f : runs) {
        cpu << f.cpuMs;
        wall << f.wallMs;
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    std::printf("%-22s %-12s CPU ms min %6.2f median %6.2f max %6.2f | wall ms median %6.2f | %zu bytes\n", what, path,
        cpu.first(), cpu[cpu.size() / 2], cpu.last(), wall[wall.size() / 2], runs.first().bytes);
}

void measure(const char* what, int port, int rounds)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    // Warm: the file in the page cache, the statements prepared.
    client.Get("/");
    client.Get("/metrics");
    for (const char* path : {"/metrics", "/"}) {
        QList<Cost> runs;
        for (int i = 0; i < rounds; ++i)
            runs << request(client, path);
        report(what, path, runs);
    }
}
}

int main(int argc, char** argv)
{
    ApplyProcessStartSettings();  // as the programs do at their start
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    EmbeddedDb db(QDateTime::currentDateTime().addSecs(-60));
    QElapsedTimer t;
    t.start();
    fill(db, rows);
    std::printf("%d rows over 400 days written in %.1f s\n", rows, double(t.elapsed()) / 1000);
    const quint16 port = FreeLoopbackPort();
    StatusServer server(ParseStatusSettings(QStringLiteral("127.0.0.1:%1").arg(port), {}, {}, {}, {}));
    if (!server.Start())
        return 1;
    measure("with Sms_Sms_State", port, rounds);
    db.exec(QStringLiteral("DROP INDEX Sms_Sms_State"));
    measure("without it", port, std::max(1, rounds / 2));
    return 0;
}
