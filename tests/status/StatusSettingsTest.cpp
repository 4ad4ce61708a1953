// The [Status] section read as the status server takes it: off, a loopback address, an
// address that needs TLS and a token, and what is refused with its reason.
#include "status/StatusSettings.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Each case gives the listen value and whether a token, a certificate and a key are passed, then
// what must come out.
struct Case {
    const char* listen;
    // When set, these pass "s3cret-token", "status.pem" and "status.key"; the last two are
    // relative to the test folder.
    bool token, certificate, key;
    StatusSettings::State state;
    const char* host;  // Ready: the address bound
    // These are checked only for Ready cases; for Off only the state is checked.
    bool loopback, secure;
    // An empty text is contained in any reason, so such a case only checks that the state is
    // Invalid.
    const char* problemHas;  // Invalid: a part of the reason
};

const Case kCases[] = {
    {"", false, false, false, StatusSettings::State::Off, "", false, false, ""},
    {"   ", true, true, true, StatusSettings::State::Off, "", false, false, ""},
    {"127.0.0.1:8095", false, false, false, StatusSettings::State::Ready, "127.0.0.1", true, false, ""},
    {" 127.0.0.2:9000 ", false, false, false, StatusSettings::State::Ready, "127.0.0.2", true, false, ""},
    {"localhost:8095", false, false, false, StatusSettings::State::Ready, "127.0.0.1", true, false, ""},
    {"LOCALHOST:8095", false, false, false, StatusSettings::State::Ready, "127.0.0.1", true, false, ""},
    {"[::1]:8095", false, false, false, StatusSettings::State::Ready, "::1", true, false, ""},
    // A token on loopback too: TLS and the token, so it needs the certificate as well.
    {"127.0.0.1:8095", true, true, true, StatusSettings::State::Ready, "127.0.0.1", true, true, ""},
    {"127.0.0.1:8095", true, false, false, StatusSettings::State::Invalid, "", true, true, "Certificate and Key"},
    {"0.0.0.0:8095", false, false, false, StatusSettings::State::Invalid, "", false, true, "not a loopback"},
    {"192.168.1.5:8095", true, false, true, StatusSettings::State::Invalid, "", false, true, "Token, Certificate and Key"},
    {"192.168.1.5:8095", true, true, true, StatusSettings::State::Ready, "192.168.1.5", false, true, ""},
    {"[2001:db8::1]:443", true, true, true, StatusSettings::State::Ready, "2001:db8::1", false, true, ""},
    {"127.0.0.1", false, false, false, StatusSettings::State::Invalid, "", false, false, "no address:port"},
    {"127.0.0.1:0", false, false, false, StatusSettings::State::Invalid, "", false, false, "no address:port"},
    {"127.0.0.1:65536", false, false, false, StatusSettings::State::Invalid, "", false, false, "no address:port"},
    {"8095", false, false, false, StatusSettings::State::Invalid, "", false, false, "no address:port"},
    {"status.example:8095", false, false, false, StatusSettings::State::Invalid, "", false, false, "no IP address"},
    {"::1:8095", false, false, false, StatusSettings::State::Invalid, "", false, false, ""},
    {"[127.0.0.1]:8095", false, false, false, StatusSettings::State::Invalid, "", false, false, "no IP address"},
    {"256.0.0.1:8095", false, false, false, StatusSettings::State::Invalid, "", false, false, "no IP address"},
};
}

TEST(StatusSettings, ListenTokenCertificateAndKey)
{
    QTemporaryDir dir;
    // The files only say "pem": since the Ready cases pass with them, parsing checks that the
    // files are there and does not read them as certificates.
    for (const char* name : {"status.pem", "status.key"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pem\n");
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.listen);
        // The names are relative, and the last argument is the folder they are resolved against,
        // as the expected certificate path below shows.
        const StatusSettings s = ParseStatusSettings(QString::fromUtf8(c.listen),
            c.token ? QStringLiteral("s3cret-token") : QString(),
            c.certificate ? QStringLiteral("status.pem") : QString(), c.key ? QStringLiteral("status.key") : QString(),
            dir.path());
        EXPECT_EQ(s.state, c.state) << s.problem.toStdString();
        if (c.state == StatusSettings::State::Ready) {
            EXPECT_EQ(s.host, QString::fromUtf8(c.host));
            EXPECT_EQ(s.loopback, c.loopback);
            EXPECT_EQ(s.secure, c.secure);
            if (s.secure) {
                EXPECT_EQ(s.certificate, dir.filePath(QStringLiteral("status.pem")));
            }
        }
        if (c.state == StatusSettings::State::Invalid) {
            EXPECT_TRUE(s.problem.contains(QString::fromUtf8(c.problemHas))) << s.problem.toStdString();
            // The token's value must never appear in a reason.
            EXPECT_FALSE(s.problem.contains(QStringLiteral("s3cret-token")));
        }
    }
}

TEST(StatusSettings, AMissingCertificateFileIsNamed)
{
    QTemporaryDir dir;
    // Absolute paths are not resolved against the folder, and the reason names the missing file
    // with its full path.
    const StatusSettings s = ParseStatusSettings(QStringLiteral("10.1.2.3:8443"), QStringLiteral("t"),
        QStringLiteral("/nowhere/status.pem"), QStringLiteral("/nowhere/status.key"), dir.path());
    EXPECT_EQ(s.state, StatusSettings::State::Invalid);
    EXPECT_TRUE(s.problem.contains(QStringLiteral("/nowhere/status.pem"))) << s.problem.toStdString();
}
