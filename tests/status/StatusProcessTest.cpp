// tessaly-service as a process with its status server: the demo run followed through /metrics
// and the page in a real browser (headless chromium), a slow client beside a dispatch pass, an
// address in use, and no server without [Status] Listen.
#include "common/ProgramCopy.h"
#include "common/ProviderSim.h"
#include "common/ReadOnlyDb.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include "common/FreePort.h"
#include <gtest/gtest.h>
#include <httplib.h>

namespace {
QJsonObject demoScenario()
{
    QFile f(QStringLiteral(TESSALY_SOURCE_DIR "/tools/provider-sim/demo-scenario.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The service program with what a demo run needs beside it (the receipt program and template),
// its settings pointing at `sim`, and `statusLines` as its [Status] section.
struct Service {
    ProgramCopy copy {QStringLiteral("tessaly-service")};
    QProcess process;
    QString err;

    Service(const ProviderSim& sim, const QByteArray& statusLines)
    {
        copy.PrepareRunnable(sim);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TESSALY_BIN_DIR "/tessaly-receipt"), copy.folder() + "tessaly-receipt"));
        QDir().mkpath(copy.folder() + QStringLiteral("pRep"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(TESSALY_BIN_DIR "/pRep/BoofeFish.fr3"),
            copy.folder() + QStringLiteral("pRep/BoofeFish.fr3")));
        QFile ini(copy.folder() + QStringLiteral("InitPrg.ini"));
        EXPECT_TRUE(ini.open(QIODevice::Append));
        ini.write(statusLines);
    }
    ~Service() { ProgramCopy::stop(process); }

    void start()
    {
        qputenv("TESSALY_PRINT_PDF_DIR", (copy.folder() + QStringLiteral("receipts")).toLocal8Bit());
        copy.start(process);
        qunsetenv("TESSALY_PRINT_PDF_DIR");
        ASSERT_TRUE(process.waitForStarted(5000));
    }
    // Waits (reading standard error) until `done` holds; false after `ms`.
    bool waitFor(const std::function<bool()>& done, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            err += QString::fromUtf8(process.readAllStandardError());
        }
        return done();
    }
    QString status() const
    {
        return ReadOnlyScalar(copy.dbFile(), QStringLiteral("SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'"));
    }
    QString log() const
    {
        QFile f(copy.folder() + QStringLiteral("Logs/tessaly.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

QByteArray statusSection(quint16 port)
{
    return "[Status]\r\nListen=127.0.0.1:" + QByteArray::number(port) + "\r\n";
}

// The value of a sample without labels, or with the labels given ("{result=\"accepted\"}").
double sample(const std::string& metrics, const std::string& name)
{
    const size_t at = metrics.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::stod(metrics.substr(at + name.size() + 2));
}

std::string get(quint16 port, const char* path)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(15, 0);
    const auto res = client.Get(path);
    return res && res->status == 200 ? res->body : std::string();
}

// Runs chromium headless on `url` with `arguments`; its standard output, and standard error in `log`.
QByteArray chromium(const QStringList& arguments, const QString& url, QString* log)
{
    QTemporaryDir profile;
    QProcess p;
    p.start(QStringLiteral("chromium"),
        QStringList {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
            QStringLiteral("--no-first-run"), QStringLiteral("--user-data-dir=") + profile.path(),
            QStringLiteral("--enable-logging=stderr"), QStringLiteral("--v=0")} +
            arguments + QStringList {url});
    EXPECT_TRUE(p.waitForStarted(10000)) << "chromium (Debian's package) is not installed";
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    *log = QString::fromUtf8(p.readAllStandardError());
    return p.readAllStandardOutput();
}
}

TEST(StatusProcess, TheDemoRunThroughMetricsAndThePageInABrowser)
{
    ProviderSim sim(demoScenario());
    const quint16 port = FreeLoopbackPort();
    Service service(sim, statusSection(port));
    service.start();
    std::string metrics;
    const auto counted = [&] {
        metrics = get(port, "/metrics");
        return sample(metrics, "tessaly_messages_sent_total{result=\"accepted\"}") == 3 &&
            sample(metrics, "tessaly_received_total") == 2 && sample(metrics, "tessaly_receipts_printed_total") == 1 &&
            sample(metrics, "tessaly_deliveries_total{code=\"3\"}") == 3;
    };
    // The inbox is read once a minute (ReadSec=60); the database figures are kept for 5 s.
    ASSERT_TRUE(service.waitFor(counted, 150000)) << metrics << service.err.toStdString();
    EXPECT_EQ(sample(metrics, "tessaly_provider_connected"), 1);
    EXPECT_EQ(sample(metrics, "tessaly_database_up"), 1);
    EXPECT_EQ(sample(metrics, "tessaly_messages_sent_total{result=\"refused\"}"), 0);
    EXPECT_EQ(sample(metrics, "tessaly_receipt_failures_total"), 0);
    EXPECT_GT(sample(metrics, "tessaly_provider_calls_total{operation=\"SendMessage\",outcome=\"ok\"}"), 0);
    EXPECT_GT(sample(metrics, "tessaly_credit"), 0);
    EXPECT_GT(sample(metrics, "tessaly_last_accepted_send_timestamp_seconds"), 0);
    EXPECT_GT(sample(metrics, "process_resident_memory_bytes"), 0);

    // promtool reads the real answer too.
    QProcess promtool;
    promtool.start(QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(promtool.waitForStarted(10000));
    promtool.write(QByteArray::fromStdString(metrics));
    promtool.closeWriteChannel();
    ASSERT_TRUE(promtool.waitForFinished(30000));
    EXPECT_EQ(promtool.exitCode(), 0) << promtool.readAll().toStdString();

    // The JSON: the same figures, phone numbers masked in the events.
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(get(port, "/status.json"))).object();
    EXPECT_EQ(json["sent"].toObject()["accepted"].toInt(), 3);
    EXPECT_EQ(json["received"].toInt(), 2);
    const QString events = QString::fromUtf8(QJsonDocument(json["events"].toArray()).toJson());
    EXPECT_TRUE(events.contains(QStringLiteral("received"))) << events.toStdString();
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\d{7,}")).match(events).hasMatch()) << events.toStdString();

    // The page in a real browser: its DOM after loading, and no message on its console (a
    // blocked resource or a script error would be one).
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    QString browserLog;
    const QString dom = QString::fromUtf8(chromium({QStringLiteral("--dump-dom")}, url, &browserLog));
    ASSERT_FALSE(dom.isEmpty()) << browserLog.toStdString();
    EXPECT_TRUE(dom.contains(QStringLiteral("<html lang=\"fa\" dir=\"rtl\">"))) << dom.left(300).toStdString();
    for (const char* figure : {"id=\"sent-accepted\" data-value=\"3\"", "id=\"received\" data-value=\"2\"",
             "id=\"receipts-printed\" data-value=\"1\"", "id=\"queue\" data-value=\"0\"", "id=\"credit\" data-value=\""})
        EXPECT_TRUE(dom.contains(QLatin1String(figure))) << figure;
    EXPECT_EQ(dom.count(QStringLiteral("<svg ")), 5) << "four bar charts and the credit line";
    for (const char* chart : {"chart-hours-send", "chart-hours-delivery", "chart-days-send", "chart-days-delivery", "chart-credit"})
        EXPECT_TRUE(dom.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(chart)))) << chart;
    // Three accepted messages of this hour, all delivered: bars of 3 in both hour charts.
    EXPECT_GE(dom.count(QStringLiteral("class=\"bar\" data-series=\"accepted\" data-value=\"3\"")), 2);
    EXPECT_GE(dom.count(QStringLiteral("class=\"bar\" data-series=\"delivered\" data-value=\"3\"")), 2);
    EXPECT_TRUE(dom.contains(QStringLiteral("<meta http-equiv=\"refresh\" content=\"30\">")));
    for (const char* load : {"src=", "href=", "url(", "@import", "<script", "<link"})
        EXPECT_FALSE(dom.contains(QLatin1String(load))) << "nothing is loaded from elsewhere: " << load;
    EXPECT_FALSE(browserLog.contains(QStringLiteral("CONSOLE"))) << browserLog.toStdString();
}

TEST(StatusProcess, ASlowClientHoldsUpNoDispatchPass)
{
    ProviderSim sim;
    const quint16 port = FreeLoopbackPort();
    Service service(sim, statusSection(port));
    service.start();
    ASSERT_TRUE(service.waitFor([&] { return !get(port, "/metrics").empty(); })) << service.err.toStdString();
    // More slow clients than the server serves and queues: each sends half a request and waits.
    std::vector<int> sockets;
    for (int i = 0; i < 16; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        const char half[] = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ASSERT_GT(::send(fd, half, sizeof half - 1, 0), 0);
        sockets.push_back(fd);
    }
    // A message queued now goes out on the next passes as it would without them.
    const QString db = service.copy.dbFile();
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("slow-client"));
        c.setDatabaseName(db);
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO Sms_Sms (Phone, Msg, SMSNumber, Send_FeedBack, TryNo, TryMax, AutoSendDate, IsValid, "
            "IsNeedDelivery) VALUES ('09120000009', 'slow', '30001234', 0, 0, 3, strftime('%Y-%m-%d %H:%M:%S', "
            "'now', 'localtime'), 0, 1)")))
            << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("slow-client"));
    QElapsedTimer t;
    t.start();
    const auto sent = [&] {
        // Accepted: the provider's message ID is in the row (its delivery state may follow at once).
        return ReadOnlyScalar(db, QStringLiteral("SELECT COUNT(*) FROM Sms_Sms WHERE Msg = 'slow' AND Send_RefCode IS NOT NULL")) ==
            QLatin1String("1");
    };
    EXPECT_TRUE(service.waitFor(sent, 15000)) << service.err.toStdString();
    EXPECT_LT(t.elapsed(), 8000) << "a main tick every 2 s sends it at once";
    for (int fd : sockets)
        ::close(fd);
    // Once they are gone the server answers again.
    EXPECT_TRUE(service.waitFor([&] { return !get(port, "/metrics").empty(); }, 15000));
}

TEST(StatusProcess, AnAddressInUseIsLoggedAndTheGatewayRunsOn)
{
    ProviderSim sim;
    const quint16 port = FreeLoopbackPort();
    httplib::Server other;
    ASSERT_TRUE(other.bind_to_port("127.0.0.1", port));
    Service service(sim, statusSection(port));
    service.start();
    ASSERT_TRUE(service.waitFor([&] { return service.status() == QLatin1String("1"); })) << service.err.toStdString();
    EXPECT_TRUE(service.log().contains(QStringLiteral("status server does not start: 127.0.0.1:%1 cannot be bound").arg(port)))
        << service.log().toStdString();
    EXPECT_EQ(service.process.state(), QProcess::Running);
}

TEST(StatusProcess, NoServerWithoutListen)
{
    for (const QByteArray& section : {QByteArray(), QByteArray("[Status]\r\nListen=\r\n")}) {
        ProviderSim sim;
        Service service(sim, section);
        service.start();
        ASSERT_TRUE(service.waitFor([&] { return service.status() == QLatin1String("1"); })) << service.err.toStdString();
        EXPECT_FALSE(service.log().contains(QStringLiteral("status server"))) << service.log().toStdString();
        // Nothing of the program listens on a TCP port: no listening socket of the system's
        // (state 0A) is among its open files.
        QFile tcp(QStringLiteral("/proc/%1/net/tcp").arg(service.process.processId()));
        ASSERT_TRUE(tcp.open(QIODevice::ReadOnly));
        QStringList listening;
        for (const QString& line : QString::fromUtf8(tcp.readAll()).split(QLatin1Char('\n')).mid(1)) {
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            if (f.size() > 9 && f[3] == QLatin1String("0A"))
                listening << QStringLiteral("socket:[%1]").arg(f[9]);
        }
        QDir fds(QStringLiteral("/proc/%1/fd").arg(service.process.processId()));
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[256] = {};
            const ssize_t n = ::readlink(fds.filePath(fd).toLocal8Bit().constData(), target, sizeof target - 1);
            if (n > 0) {
                EXPECT_FALSE(listening.contains(QString::fromLocal8Bit(target, n))) << "a listening socket";
            }
        }
    }
}
