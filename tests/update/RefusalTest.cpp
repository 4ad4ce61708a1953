// Every refusal: the operator is told why, and not one byte of the program folder changes.
#include "WindowFixture.h"

#include <QFile>
#include <QProgressBar>
#include <QTextEdit>

namespace {

struct RefusalCase {
    const char* name;
    // Publishes the update (or a broken one) and returns the information file's address.
    std::function<QString(UpdateServer&, const SigningKey&, const QString& folder)> publish;
    bool trustTestCa;
    RefusalKind kind;
    const char* file;  // the file named in the text, if any
    bool duringDownload;  // told under the status (second page) rather than in the message box
};

std::vector<PublishedFile> twoFiles()
{
    // The program itself is one of the files, so a refusal must leave even the program as it was.
    return {{QStringLiteral("Tessaly"), "new program"}, {QStringLiteral("pRep/BoofeFish.fr3"), "new template"}};
}

const RefusalCase kCases[] = {
    {"signature by another key",
        [](UpdateServer& s, const SigningKey&, const QString&) {
            // Signed by a new key, not the one the window trusts.
            return Publish(s, SigningKey(), QStringLiteral("5.23.0"), twoFiles());
        },
        true, RefusalKind::BadSignature, "", false},
    {"no signature",
        [](UpdateServer& s, const SigningKey& k, const QString&) {
            const QString url = Publish(s, k, QStringLiteral("5.23.0"), twoFiles());
            // The signature served next to the information file is removed, so there is none to
            // check.
            s.Remove("/update/info.json.sig");
            return url;
        },
        true, RefusalKind::BadSignature, "", false},
    {"information file changed after signing",
        [](UpdateServer& s, const SigningKey& k, const QString&) {
            const QString url = Publish(s, k, QStringLiteral("5.23.0"), twoFiles());
            // The information file is replaced with one for 5.24.0, while the signature over the
            // first one stays in place.
            s.Set("/update/info.json", Route {200, InfoFileJson(s, QStringLiteral("5.24.0"), twoFiles(), QString())});
            return url;
        },
        true, RefusalKind::BadSignature, "", false},
    {"bad hash",
        [](UpdateServer& s, const SigningKey& k, const QString&) {
            auto files = twoFiles();
            files[1].served.body = "NEW TEMPLATE";  // same size, other bytes
            return Publish(s, k, QStringLiteral("5.23.0"), files);
        },
        true, RefusalKind::HashMismatch, "pRep/BoofeFish.fr3", true},
    {"larger than its size",
        [](UpdateServer& s, const SigningKey& k, const QString&) {
            auto files = twoFiles();
            // 21 bytes are served against the 12 of the listed content; the next case serves 3.
            files[1].served.body = "new template and more";
            return Publish(s, k, QStringLiteral("5.23.0"), files);
        },
        true, RefusalKind::SizeMismatch, "pRep/BoofeFish.fr3", true},
    {"smaller than its size",
        [](UpdateServer& s, const SigningKey& k, const QString&) {
            auto files = twoFiles();
            files[1].served.body = "new";
            return Publish(s, k, QStringLiteral("5.23.0"), files);
        },
        true, RefusalKind::SizeMismatch, "pRep/BoofeFish.fr3", true},
    {"path with ..",
        [](UpdateServer& s, const SigningKey& k, const QString&) {
            auto files = twoFiles();
            // The path climbs two levels above the program folder; it is refused before any
            // download.
            files.push_back({QStringLiteral("pRep/../../outside"), "x", "/files/outside"});
            return Publish(s, k, QStringLiteral("5.23.0"), files);
        },
        true, RefusalKind::UnsafePath, "pRep/../../outside", false},
    {"absolute path",
        [](UpdateServer& s, const SigningKey& k, const QString&) {
            auto files = twoFiles();
            files.push_back({QStringLiteral("/tmp/tessaly-outside"), "x", "/files/outside"});
            return Publish(s, k, QStringLiteral("5.23.0"), files);
        },
        true, RefusalKind::UnsafePath, "/tmp/tessaly-outside", false},
    {"path through a link out of the program folder",
        [](UpdateServer& s, const SigningKey& k, const QString& folder) {
            // A link inside the program folder points to /tmp; the path looks as if it were inside
            // but leads out, and it is refused only during the download. The link is made before
            // the snapshot, so it is part of the state that must not change.
            QFile::link(QStringLiteral("/tmp"), folder + QStringLiteral("logs"));
            auto files = twoFiles();
            files.push_back({QStringLiteral("logs/tessaly-outside"), "x", "/files/outside"});
            return Publish(s, k, QStringLiteral("5.23.0"), files);
        },
        true, RefusalKind::UnsafePath, "logs/tessaly-outside", true},
    {"certificate of an unknown CA",
        [](UpdateServer& s, const SigningKey& k, const QString&) {
            // The window is opened without trusting the test CA, since this case sets trustTestCa
            // to false.
            return Publish(s, k, QStringLiteral("5.23.0"), twoFiles(), QString(), true);
        },
        false, RefusalKind::Certificate, "", false},
    {"redirect from https to http",
        [](UpdateServer& s, const SigningKey& k, const QString&) {
            const QString plain = Publish(s, k, QStringLiteral("5.23.0"), twoFiles());
            // The https address answers with a 302 to the plain http address of the information
            // file.
            s.Set("/down/info.json", Route {302, {}, plain.toStdString()});
            return s.HttpsBase() + QStringLiteral("/down/info.json");
        },
        true, RefusalKind::Redirect, "", false},
    {"file redirected from http to another http address",
        [](UpdateServer& s, const SigningKey& k, const QString&) {
            auto files = twoFiles();
            // The file is listed under /elsewhere, which answers with a 302 to another http
            // address; that is refused during the download.
            files[1].served =
                Route {302, {}, (s.HttpBase() + QStringLiteral("/files/pRep/BoofeFish.fr3")).toStdString()};
            files[1].urlPath = "/elsewhere/BoofeFish.fr3";
            return Publish(s, k, QStringLiteral("5.23.0"), files);
        },
        true, RefusalKind::Redirect, "", true},
};

class Refusal : public WindowFixture, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(Refusal, IsToldAndChangesNothing)
{
    const RefusalCase& c = GetParam();
    // Publishing comes first, because the link case writes into the folder and the snapshot must
    // include that.
    const QString url = c.publish(server, key, folder);
    const auto before = Snapshot(folder);
    Open(url, c.trustTestCa);
    ShowAndCheck();
    // Refusals found while downloading are only shown once the download has stopped.
    if (c.duringDownload)
        WaitForDownload();
    const QString told = RefusalText(c.kind, QString::fromUtf8(c.file));
    // During the download, the text goes into the label and the progress bar is back at 0; before
    // it, the text replaces the update information, the update button is hidden and no download
    // starts.
    if (c.duringDownload) {
        EXPECT_EQ(window->lbMessage->text(), told);
        EXPECT_EQ(window->ProgressBar1->value(), 0);
    } else {
        EXPECT_EQ(window->RichEdit1->toPlainText(), told);
        EXPECT_TRUE(window->BtnUpdate->isHidden());
        EXPECT_FALSE(Downloading());
    }
    // A refusal neither ends nor restarts the program, changes nothing in the folder and writes
    // nothing under /tmp.
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/tessaly-outside")));
}

INSTANTIATE_TEST_SUITE_P(
    Updates, Refusal, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<RefusalCase>& info) {
        // Case names become test names, with every character other than a letter or digit turned
        // into '_'.
        std::string n;
        for (const char* p = info.param.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

}  // namespace
