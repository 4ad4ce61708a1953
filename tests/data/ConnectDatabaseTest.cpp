// Opening the connection from InitPrg.ini, the server date and the station code.
#include "common/EmbeddedDb.h"
#include "data/ConnectDatabase.h"
#include "data/ReadStationCode.h"
#include "data/TDMMain.h"
#include "data/TDMSmsServer.h"
#include "util/Errors.h"
#include "util/ProgramFolder.h"
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Writes InitPrg.ini into the folder as a [DataBase] header followed by the caller's key lines,
// all with CRLF endings. ASSERT_TRUE inside a void helper only returns from the helper, so a
// failed open leaves the calling test running without the file.
void writeIni(const QString& folder, const QByteArray& dataBaseSection)
{
    QFile f(folder + "InitPrg.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[DataBase]\r\n" + dataBaseSection);
}

// A TCP socket on 127.0.0.1 that listens (connections complete in the kernel but are never
// answered) or, once closed, a port where nothing listens.
struct LocalPort {
    int fd = -1;
    int port = 0;
    // sin_port stays 0 from the zeroed address, so the kernel picks a free loopback port, and
    // getsockname then reports it. The backlog of 8 lets a client's connect complete without any
    // accept call.
    LocalPort()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd, 8), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    // Polls with a zero timeout, so it never waits. A return of 1 means a completed connection is
    // waiting in the backlog, which shows the driver dialled this port.
    bool connectionPending() const
    {
        pollfd p {fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
    // Resetting fd to -1 makes a second call, such as the destructor's after an explicit close, do
    // nothing.
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    ~LocalPort() { close(); }
};
}

// With an empty folder there is no InitPrg.ini, so ConnectDatabase returns false and the preset
// ConnectionString must come through unchanged. Clearing the program folder at the end keeps later
// tests from resolving paths in this deleted directory.
TEST(ConnectDatabase, MissingSettingsFileLeavesTheConnectionAlone)
{
    QTemporaryDir dir;
    SetProgramFolder(dir.path() + "/");
    TDMMain dm;
    dm.ConnectionString = "untouched";
    EXPECT_FALSE(ConnectDatabase(&dm, "InitPrg.ini", "DataBase"));
    EXPECT_EQ(dm.ConnectionString, "untouched");
    SetProgramFolder(QString());
}

TEST(ConnectDatabase, EmbeddedDatabaseOpensAndAnswersServerTime)
{
    // The fixture's clock is set to the last second of a leap day, so GetServerDate must return
    // exactly that value rather than the machine's time.
    EmbeddedDb db(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), true);
    TDMMain dm;
    ASSERT_TRUE(ConnectDatabase(&dm, "InitPrg.ini", "DataBase")) << dm.LastConnectError.toStdString();
    EXPECT_EQ(dm.ConnectionString, "Provider=SQLITE;Data Source=db/school.sqlite");
    EXPECT_EQ(dm.Backend(), DatabaseBackend::Embedded);
    EXPECT_EQ(GetServerDate(&dm, dm.QrDate), db.now());

    // The demo data: three messages due now on the demo line, one receipt to print.
    TDMSmsServer sms(&dm);
    sms.qrSmsList->Open();
    EXPECT_EQ(sms.qrSmsList->RecordCount(), 3);
    EXPECT_EQ(sms.qrSmsList->FieldByName("UserName").AsString(), "demo");
    sms.qrFishBoofe->Open();
    EXPECT_EQ(sms.qrFishBoofe->RecordCount(), 1);
    sms.tSmsSetup->Open();
    EXPECT_EQ(sms.tSmsSetup->FieldByName("Proxy_Use").AsInteger(), 0);

    // A closed connection opens again for the next statement.
    dm.Close();
    EXPECT_FALSE(dm.Connected());
    db.setNow(QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)));
    EXPECT_EQ(GetServerDate(&dm, dm.QrDate), QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)));
    EXPECT_TRUE(dm.Connected());
}

// Each case points InitPrg.ini at school.sqlite in a fresh folder and checks that the error text
// names the problem. When the connection itself fails, the text must also carry the full file
// path.
TEST(ConnectDatabase, BadEmbeddedFilesFailClearly)
{
    struct Case {
        const char* tag;
        QByteArray fileContent;  // empty: no file at all
        bool connects;  // the connection opens, the first statement fails
        QString mentions;
    };
    const std::vector<Case> cases = {
        {"missing file", QByteArray(), false, "does not exist"},
        {"not a database", QByteArray("this is a text file, not SQLite\n").repeated(200), false, "not a database"},
        {"database without the tables", QByteArray("create"), true, "no such table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        SetProgramFolder(folder);
        writeIni(folder, "Type=SQLITE\r\nDataBaseName=school.sqlite\r\n");
        // "create" is a marker, not file content. Instead of writing those bytes, the case makes a
        // real SQLite file with only an unrelated table, so the connection opens but the first
        // query fails.
        if (c.fileContent == "create") {
            QSqlDatabase::addDatabase("QSQLITE", "plain");
            {
                QSqlDatabase plain = QSqlDatabase::database("plain", false);
                plain.setDatabaseName(folder + "school.sqlite");
                ASSERT_TRUE(plain.open());
                QSqlQuery(plain).exec("CREATE TABLE Other (x INTEGER)");
                plain.close();
            }
            QSqlDatabase::removeDatabase("plain");
        } else if (!c.fileContent.isEmpty()) {
            QFile f(folder + "school.sqlite");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.fileContent);
        }
        TDMMain dm;
        TDMSmsServer sms(&dm);
        EXPECT_EQ(ConnectDatabase(&dm, "InitPrg.ini", "DataBase"), c.connects);
        QString error = dm.LastConnectError;
        // In the connecting case the error comes from the thrown DatabaseError and must name
        // qrSmsList. In the failing cases it comes from LastConnectError, and any later Open must
        // throw.
        if (c.connects) {
            try {
                sms.qrSmsList->Open();
            } catch (const DatabaseError& e) {
                error = e.text();
            }
            EXPECT_TRUE(error.contains("qrSmsList")) << error.toStdString();
        } else {
            EXPECT_TRUE(error.contains(folder + "school.sqlite")) << error.toStdString();
            EXPECT_THROW(sms.qrSmsList->Open(), DatabaseError);
        }
        EXPECT_TRUE(error.contains(c.mentions)) << error.toStdString();
        // For the missing-file case, this makes sure the failed attempt did not leave a new, empty
        // database file behind.
        if (c.fileContent.isEmpty()) {
            EXPECT_FALSE(QFile::exists(folder + "school.sqlite"));  // never created behind our back
        }
        SetProgramFolder(QString());
    }
}

// An unsupported Type leaves the connection string empty, and a query on the unconnected module
// throws instead of silently doing nothing.
TEST(ConnectDatabase, UnknownTypeCannotOpen)
{
    QTemporaryDir dir;
    SetProgramFolder(dir.path() + "/");
    writeIni(dir.path() + "/", "Type=ORACLE\r\n");
    TDMMain dm;
    EXPECT_FALSE(ConnectDatabase(&dm, "InitPrg.ini", "DataBase"));
    EXPECT_EQ(dm.ConnectionString, "");
    EXPECT_THROW(dm.QrDate->Open(), DatabaseError);
    SetProgramFolder(QString());
}

// Covers a refused port and a listener that never replies, each with a 2-second ConnectionTimeout.
// The 60-second bound only proves the wait is limited. The error must name the server and database
// but never contain the password.
TEST(ConnectDatabase, SqlServerThatCannotBeReachedFailsWithinTheLoginTimeOut)
{
    struct Case {
        const char* tag;
        bool listening;  // accepts the TCP connection and never answers
    };
    for (const Case& c : {Case {"nothing listens", false}, Case {"never answers", true}}) {
        SCOPED_TRACE(c.tag);
        LocalPort port;
        // Closing first leaves a port that was free a moment ago with nothing listening on it.
        if (!c.listening)
            port.close();
        QTemporaryDir dir;
        SetProgramFolder(dir.path() + "/");
        writeIni(dir.path() + "/",
            QByteArray("Type=SQL\r\nUser=gateway\r\nPass=S3cret-Pw\r\nDataBaseName=SchoolDb\r\nServer=127.0.0.1,") +
                QByteArray::number(port.port) + "\r\n");
        TDMMain dm;
        dm.ConnectionTimeout = 2;
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(ConnectDatabase(&dm, "InitPrg.ini", "DataBase"));
        EXPECT_LT(t.elapsed(), 60000) << "the login time-out did not apply";
        const QString e = dm.LastConnectError;
        EXPECT_TRUE(e.contains("127.0.0.1") && e.contains("SchoolDb")) << e.toStdString();
        EXPECT_FALSE(e.contains("S3cret-Pw")) << e.toStdString();
        if (c.listening) {
            EXPECT_TRUE(port.connectionPending()) << "the driver did not reach the configured port";
        }
        EXPECT_EQ(dm.Backend(), DatabaseBackend::SqlServer);
        SetProgramFolder(QString());
    }
}

// No Server key, a lower-case Type and a password of only spaces give Data Source=., the sa user,
// no Password attribute and Persist Security Info=False. The return value is not checked because
// only the built string is under test.
TEST(ConnectDatabase, NoServerKeyMeansTheLocalDefaultInstance)
{
    QTemporaryDir dir;
    SetProgramFolder(dir.path() + "/");
    writeIni(dir.path() + "/", "Type=sql\r\nPass=   \r\nDataBaseName=Db\r\n");
    TDMMain dm;
    dm.ConnectionTimeout = 2;
    ConnectDatabase(&dm, "InitPrg.ini", "DataBase");
    EXPECT_EQ(dm.ConnectionString,
        "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Initial Catalog=Db;Data Source=."
        ";Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;Workstation ID=."
        ";Use Encryption for Data=False;Tag with column collation when possible=False");
    SetProgramFolder(QString());
}

// ReadStationCode finds IpSt.txt in the directory named by TMPDIR, so the test points TMPDIR at
// its own temporary directory. The first line, trimmed, is the code; a missing file gives "0" and
// exactly one warning.
TEST(ReadStationCode, FromTheStationFileOrZeroAfterAWarning)
{
    QTemporaryDir temp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    QStringList warnings;
    const auto warn = [&](const QString& text) { warnings << text; };

    {
        QFile f(temp.path() + "/IpSt.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The surrounding spaces and the second line show that only the first line is used, and
        // that it is trimmed.
        f.write("  192.168.1.20 \r\nsecond line\r\n");
    }
    EXPECT_EQ(ReadStationCode(warn), "192.168.1.20");
    EXPECT_TRUE(warnings.isEmpty());

    QFile::remove(temp.path() + "/IpSt.txt");
    EXPECT_EQ(ReadStationCode(warn), "0");
    ASSERT_EQ(warnings.size(), 1);
    // The expected warning is two fixed texts joined by a lone carriage return.
    EXPECT_EQ(warnings.first(),
        QStringLiteral("کاربر گرامي : ") + "\r" +
            QStringLiteral("کد دستگاه شما مشخص نيست. لطفا با مدير سيستم تماس بگيريد."));
    // With no callback, a missing file still yields "0" and nothing fails.
    EXPECT_EQ(ReadStationCode(), "0") << "without anyone to warn";

    // An empty saved value is treated as unset, so TMPDIR is removed rather than left set to an
    // empty string.
    if (oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}
