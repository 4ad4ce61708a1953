// tessaly-faults-memory: the memory case of the fault suite. The real main window (offscreen,
// the real platform) works through many main ticks at short timer intervals against the
// provider simulator, which fails every other call, with no dedicated line set up (so the inbox
// shows its balloon on every inbox tick) and a message queued whenever the queue is empty. Its
// resident memory must not grow after a warm-up: nothing of the window, the engine or the
// passes may keep a history that grows with run time.
//   tessaly-faults-memory FOLDER
// FOLDER (which must not exist) becomes the program folder: settings, database, Logs/. Knobs:
// FAULTS_MEMORY_TICKS (100000), FAULTS_MEMORY_WARMUP (10000 ticks), FAULTS_MEMORY_LIMIT_KB
// (2048). Prints the figures and writes them to FOLDER/memory.tsv; exits 0 when the growth
// stayed under the limit, 1 when not, 2 when the run could not be made.
#include "app/TFrmMain.h"
#include "app/TFrmSmsPromptSend_New.h"
#include "common/ProviderSim.h"
#include "data/EmbeddedDatabase.h"
#include "platform/Platform.h"
#include "util/IniFile.h"
#include "util/Log.h"
#include "util/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {
int knob(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// Resident memory of this process in kB (VmRSS).
qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QJsonObject failEveryOtherCall()
{
    QJsonObject operations;
    for (const char* op : {"SendMessage", "GetMessagesStatus", "GetMessageID", "GetRemainingCredit", "List"})
        operations[QLatin1String(op)] = QJsonObject {{"fail", "http500"}, {"every", 2}};
    return QJsonObject {{"operations", operations}};
}

int failed(const QString& why)
{
    std::fprintf(stderr, "tessaly-faults-memory: %s\n", qPrintable(why));
    return 2;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
        return failed(QStringLiteral("usage: tessaly-faults-memory FOLDER"));
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    if (QFileInfo::exists(folder))
        return failed(QStringLiteral("%1 exists already").arg(folder));
    for (const char* sub : {"db", "tmp", "config", "run"})
        QDir().mkpath(folder + QLatin1String(sub));
    QFile::setPermissions(
        folder + QStringLiteral("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TESSALY_SILENT", "1", 1);
    setenv("TESSALY_NO_ECHO", "1", 1);
    setenv("TMPDIR", qPrintable(folder + QStringLiteral("tmp")), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(folder + QStringLiteral("config")), 1);
    setenv("XDG_RUNTIME_DIR", qPrintable(folder + QStringLiteral("run")), 1);

    const int ticks = knob("FAULTS_MEMORY_TICKS", 100000);
    const int warmUp = std::min(ticks, knob("FAULTS_MEMORY_WARMUP", 10000));
    const int limitKb = knob("FAULTS_MEMORY_LIMIT_KB", 2048);

    // The offscreen platform's notes (it cannot raise a window) would fill the terminal.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    const std::unique_ptr<Platform> platform = CreatePlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessaly-faults-memory"));
    QApplication::setQuitOnLastWindowClosed(false);

    for (const char* name : {"schema.sql", "demo.sql"})
        QFile::copy(QStringLiteral(TESSALY_BIN_DIR "/db/") + QLatin1String(name),
            folder + QStringLiteral("db/") + QLatin1String(name));
    SetProgramFolder(folder);
    QString error;
    if (!CreateEmbeddedDatabase(QStringLiteral("db/school.sqlite"), false, &error))
        return failed(error);
    std::unique_ptr<ProviderSim> sim;
    try {
        sim = std::make_unique<ProviderSim>(failEveryOtherCall());
    } catch (const std::exception& e) {
        return failed(QString::fromLocal8Bit(e.what()));
    }
    {
        IniFile ini(folder + QStringLiteral("InitPrg.ini"));
        ini.WriteString(QStringLiteral("DataBase"), QStringLiteral("Type"), QStringLiteral("SQLITE"));
        ini.WriteString(QStringLiteral("DataBase"), QStringLiteral("DataBaseName"), QStringLiteral("db/school.sqlite"));
        ini.WriteString(QStringLiteral("Quorvane"), QStringLiteral("AutoStart"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("Quorvane"), QStringLiteral("ReadSec"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("Provider"), QStringLiteral("Host"), sim->Host());
    }
    Log::Open(folder, Log::Level::Info);

    // The queue: one message whenever none is due, on a connection of the driver's own.
    QSqlDatabase queue = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("memory-queue"));
    queue.setDatabaseName(folder + QStringLiteral("db/school.sqlite"));
    queue.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!queue.open())
        return failed(QStringLiteral("cannot open the database for queueing"));
    int done = 0;
    int queued = 0;
    int queuedAtTick = -1000000;
    const auto queueOne = [&] {
        // One message now and then: most ticks are the plain ones of an idle gateway.
        if (done - queuedAtTick < 100)
            return;
        queuedAtTick = done;
        QSqlQuery due(queue);
        if (due.exec(QStringLiteral("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 0")) && due.next() &&
            due.value(0).toInt() > 0)
            return;
        QSqlQuery q(queue);
        q.prepare(QStringLiteral("INSERT INTO Sms_Sms (Phone, Msg, SMSNumber, Send_FeedBack, TryNo, TryMax, "
                                 "AutoSendDate, IsNeedDelivery) VALUES (?, 'memory', '', 0, 0, 1000000, "
                                 "datetime('now', 'localtime', '-1 minute'), 1)"));
        q.addBindValue(QStringLiteral("0912%1").arg(queued % 10000000, 7, 10, QLatin1Char('0')));
        if (q.exec())
            ++queued;
    };

    TFrmSmsPromptSend_New::TickIntervalMs = 1;
    TFrmMain form(*platform);
    try {
        form.FormCreate();
    } catch (const std::exception& e) {
        return failed(QStringLiteral("the start-up failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    GatewayEngine& engine = form.Engine();
    engine.TimerMain.SetInterval(1);
    engine.TimerCheckWeb.SetInterval(50);

    qint64 warmKb = -1, peakKb = 0;
    int reported = 0;
    QElapsedTimer clock;
    clock.start();
    const std::function<void()> tick = engine.TimerMain.OnTimer;
    engine.TimerMain.OnTimer = [&] {
        // Counted however the tick ends (an error that escapes it is the engine's to handle).
        struct Count {
            int& n;
            ~Count() { ++n; }
        } count {done};
        tick();
    };
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        queueOne();
        const qint64 kb = residentKb();
        if (done >= warmUp && warmKb < 0)
            warmKb = kb;
        if (warmKb >= 0)
            peakKb = std::max(peakKb, kb);
        if (done / 10000 != reported) {
            reported = done / 10000;
            std::fprintf(stderr, "tick %d, resident %lld kB, %lld s\n", done, kb, clock.elapsed() / 1000);
        }
        if (done >= ticks)
            app.quit();
    });
    watch.start();
    app.exec();
    engine.TimerMain.OnTimer = tick;
    for (TTimer* t : {&engine.TimerMain, &engine.TimerCheckWeb, &engine.TimerRecSms, &engine.Timer_cbSend})
        t->SetEnabled(false);

    const qint64 endKb = residentKb();
    const qint64 growthKb = endKb - warmKb;
    const QString line = QStringLiteral(
        "ticks\t%1\tseconds\t%2\tqueued\t%3\twarm_kb\t%4\tend_kb\t%5\tpeak_kb\t%6\tgrowth_kb\t%7\tlimit_kb\t%8")
                             .arg(done)
                             .arg(clock.elapsed() / 1000)
                             .arg(queued)
                             .arg(warmKb)
                             .arg(endKb)
                             .arg(peakKb)
                             .arg(growthKb)
                             .arg(limitKb);
    QFile out(folder + QStringLiteral("memory.tsv"));
    if (out.open(QIODevice::WriteOnly))
        out.write(line.toUtf8() + '\n');
    std::printf("memory: %d main ticks in %lld s (%d messages queued, the provider failing every other call, "
                "no dedicated line): resident %lld kB after %d ticks, %lld kB at the end (peak %lld kB): "
                "growth %lld kB, limit %d kB: %s\n",
        done, clock.elapsed() / 1000, queued, warmKb, warmUp, endKb, peakKb, growthKb, limitKb,
        growthKb < limitKb ? "ok" : "FAILED");
    return growthKb < limitKb ? 0 : 1;
}
