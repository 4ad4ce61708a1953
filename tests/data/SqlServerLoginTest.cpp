// What reaches SQL Server at login: the settings file's user and password, through the
// program's own connection (ConnectDatabase, Qt's ODBC driver, unixODBC, FreeTDS), as the
// server reads them from the LOGIN7 packet.
#include "TdsLoginCapture.h"
#include "data/ConnectDatabase.h"
#include "data/TDMMain.h"
#include "util/ProgramFolder.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct LoginCase {
    const char* tag;
    QString password;
    bool accepted;  // false: no login is sent and the error says why
};

// Connects with Type=SQL against the capture; the password is written in quotes, which the
// settings file drops, so blanks at either end stay part of it.
QString connectWith(const TdsLoginCapture& server, const QString& password, const QByteArray& moreSettings = {})
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    SetProgramFolder(folder);
    QFile ini(folder + QStringLiteral("InitPrg.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DataBase]\r\nType=SQL\r\nUser=gateway\r\nDataBaseName=SchoolDb\r\nServer=127.0.0.1," +
        QByteArray::number(server.Port()) + "\r\nPass=\"" + password.toUtf8() + "\"\r\n" + moreSettings);
    ini.close();
    TDMMain dm;
    dm.ConnectionTimeout = 5;
    EXPECT_FALSE(ConnectDatabase(&dm, QStringLiteral("InitPrg.ini"), QStringLiteral("DataBase")))
        << "the capture never lets a login through";
    SetProgramFolder(QString());
    return dm.LastConnectError;
}
}

TEST(SqlServerLogin, EveryPrintablePasswordArrivesExactlyOrIsRefusedClearly)
{
    QString everyPrintable;
    for (char c = 0x21; c <= 0x7e; ++c)
        everyPrintable += QLatin1Char(c);
    const std::vector<LoginCase> cases = {
        {"plain", "Plain-Pw1", true},
        {"every kind of quoting at once", "p;w'd\"x}{y=z", true},
        {"semicolon", "semi;colon", true},
        {"closing brace", "close}brace", true},
        {"two closing braces", "two}}braces", true},
        {"closing brace at the end", "ends}", true},
        {"opening brace first", "{starts", true},
        {"in braces", "{braced}", true},
        {"semicolon and braces", "{a;b}", true},
        {"blank inside", "in ner", true},
        {"blank at the start", " leading", true},
        {"blank at the end", "trailing ", true},
        {"backslash", "back\\slash\\", true},
        {"quotes around", "'single'", true},
        {"double quotes around", "\"double\"", true},
        {"equals and semicolon at the end", "key=value;", true},
        {"attribute-like text", "x;Driver=other;UID=sa", true},
        {"every printable character", everyPrintable, true},
        {"brace before semicolon", "x};y", false},
        {"a driver for the driver manager", "a}Driver=other;b", false},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.tag);
        TdsLoginCapture server;
        ASSERT_NE(server.Port(), 0);
        const QString error = connectWith(server, c.password);
        const QList<TdsLoginCapture::Login> logins = server.Logins();
        EXPECT_FALSE(error.contains(c.password)) << error.toStdString();
        if (c.accepted) {
            ASSERT_FALSE(logins.isEmpty()) << "no login arrived: " << error.toStdString();
            EXPECT_EQ(logins.first().user.toStdString(), "gateway");
            EXPECT_EQ(logins.first().password.toStdString(), c.password.toStdString());
        } else {
            EXPECT_TRUE(logins.isEmpty()) << "a login with a wrong password was sent: "
                                          << logins.first().password.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("password"))) << error.toStdString();
        }
    }
}

// The login asks for TLS whenever the server offers it, unless the settings require it or turn
// it off: what the driver announces in its pre-login for each [DataBase] Encryption.
TEST(SqlServerLogin, EncryptionIsRequestedByDefaultAndFollowsTheSetting)
{
    const struct {
        const char* settings;
        int preLogin;  // the ENCRYPTION option sent; -1: no connection tried
    } cases[] = {
        {"", 0},  // request: "off" in TDS terms, the login encrypted when the server can
        {"Encryption=request\r\n", 0},
        {"Encryption=require\r\n", 1},
        {"Encryption=off\r\n", 2},
        {"Encryption=maybe\r\n", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        TdsLoginCapture server;
        const QString error = connectWith(server, QStringLiteral("pw"), QByteArray(c.settings));
        if (c.preLogin < 0) {
            EXPECT_TRUE(server.PreLoginEncryption().isEmpty());
            EXPECT_TRUE(error.contains(QStringLiteral("Encryption in [DataBase] is 'maybe'"))) << error.toStdString();
            continue;
        }
        ASSERT_EQ(server.PreLoginEncryption().size(), 1) << error.toStdString();
        EXPECT_EQ(server.PreLoginEncryption().first(), c.preLogin);
    }
}
