// The upgrade window against a local update server: what the operator sees for each outcome,
// and what happens to the program folder.
#include "common/PackagedFolder.h"
#include "common/RecordedDialogs.h"
#include "WindowFixture.h"

#include "components/FormRegistry.h"
#include "update/RegisterUpgradeWindow.h"

#include <QProgressBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// Expected texts, compared exactly; kCountdown ends in a space because the button appends the
// remaining count to it, and kDefaultMessage keeps a \r\n that the rich edit shows as a plain line
// break.
const QString kNoUpdate = QString::fromUtf8("نرم افزار شما آخرين نگارش مي باشد. و نيازي به بروزرساني نيست!");
const QString kMasterFileMissing = QString::fromUtf8("اشکال سيستمي: فايل مادر يافت نشد.");
const QString kNoUpdateAddress = QString::fromUtf8("آدرس سرور بروز رساني تنظيم نشده است");
const QString kNoConnection = QString::fromUtf8("ارتباط با سرور برقرار نيست");
const QString kCancelled = QString::fromUtf8("عمليات بروز رساني کنسل شد");
const QString kConnectionLost = QString::fromUtf8("قطع ارتباط");
const QString kEnd = QString::fromUtf8("پايان عمليات بروز رساني");
const QString kSuccess = QString::fromUtf8("نرم افزار با موفقيت بروزرساني شد.");
const QString kDefaultMessage = QString::fromUtf8("سلام\r\nآخرين تغييرات به شرح ذيل مي باشد");
const QString kCountdown = QString::fromUtf8("بروزرساني ");

// The program, a template one folder down in pRep and a 200000-byte setup.exe with its own
// download path; tests change entries by index, so [1] is the template and [2] is setup.exe.
std::vector<PublishedFile> threeFiles()
{
    return {
        {QStringLiteral("Tessaly"), "new program 5.23.0"},
        {QStringLiteral("pRep/BoofeFish.fr3"), "new template"},
        {QStringLiteral("setup.exe"), QByteArray(200000, 'x'), "/dl/v5.23/setup.exe"},
    };
}

using UpgradeWindow = WindowFixture;

TEST_F(UpgradeWindow, TheWindowAndItsPartsAtFirst)
{
    // Opened with no address and never shown, so this is the state before Timer1 has run any
    // check.
    TFrmUpgradeQalixSMSServer& w = Open(QString());
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("دريافت نگارش جديد سرور قالیکس"));
    EXPECT_EQ(w.size(), QSize(405, 277));
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.Label1->text(),
        QString::fromUtf8("لطفا قبل از بروز رساني ، نرم افزار امنيتي و يا آنتي ويروس خود را غير فعال نماييد."));
    // Starts as kCountdown followed by 0, the same text the countdown ends on.
    EXPECT_EQ(w.BtnUpdate->text(), QString::fromUtf8("بروزرساني 0"));
    EXPECT_EQ(w.BitBtn1->text(), QString::fromUtf8("انصراف"));
    for (QLabel* l : {w.lbFileTotal, w.lbFileName, w.lbSize, w.lbSpeed, w.lbZamanSepari, w.lbRemain, w.lbMessage})
        EXPECT_EQ(l->text(), QStringLiteral(".")) << l->objectName().toStdString();
    EXPECT_EQ(w.lbFileCountAz->text(), QStringLiteral("1/1"));
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 1000);
    QStringList captions;
    // findChildren searches the tab recursively and captions are checked by membership, so their
    // order and any extra labels do not matter.
    for (QLabel* l : w.TabSheet2->findChildren<QLabel*>())
        captions << l->text();
    for (const char* c : {"Downloading files ...",
             "تعداد فايل ها :", "نام فايل :", "سايز :", "سرعت انتقال :", "زمان سپري شده :", "زمان باقيمانده :"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
}

TEST_F(UpgradeWindow, OpensByItsClassNameAndChecksAfterShowing)
{
    RegisterUpgradeWindow();
    bool opened = false;
    ShowFormByClassName(QStringLiteral("TFrmUpgradeQalixSMSServer"), [&](QDialog* form) {
        auto* w = qobject_cast<TFrmUpgradeQalixSMSServer*>(form);
        ASSERT_NE(w, nullptr);
        opened = true;
        w->Config.infoFileUrl.clear();  // whatever the settings say: no update address
        w->show();
        // Showing starts Timer1 and the check stops it, so a stopped timer marks the check as
        // over.
        EXPECT_TRUE(w->Timer1->isActive());
        EXPECT_TRUE(WaitUntil([w] { return !w->Timer1->isActive(); }));
        EXPECT_EQ(w->RichEdit1->toPlainText(), kNoUpdateAddress);
    });
    EXPECT_TRUE(opened);
    // The missing address is reported in RichEdit1, not in a message box.
    EXPECT_TRUE(RecordedDialogs().isEmpty());
}

TEST_F(UpgradeWindow, NoNewerVersionShowsOnlyTheNoUpdateSentence)
{
    // The published version equals kInstalledVersion, so nothing is newer.
    const QString url = Publish(server, key, QStringLiteral("5.22.0"), {{QStringLiteral("Tessaly"), "same"}});
    const auto before = Snapshot(folder);
    Open(url);
    ShowAndCheck();
    EXPECT_EQ(window->RichEdit1->toPlainText(), kNoUpdate);
    EXPECT_TRUE(window->BtnUpdate->isHidden());
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);
    EXPECT_FALSE(window->AutoUpgraderPro1->IsBusy());
    EXPECT_TRUE(RecordedDialogs().isEmpty());
    // Snapshot maps each path under the folder to its contents, with folders given a trailing
    // slash and no bytes; equal maps mean nothing was added, changed or removed.
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(UpgradeWindow, ThreeFilesAreCountedShownAndPutInPlace)
{
    const QString url = Publish(server, key, QStringLiteral("5.23.0"), threeFiles());
    Open(url);
    ShowAndCheck();
    // The upgrade message (the default one: the file has none) and the countdown.
    EXPECT_EQ(window->RichEdit1->toPlainText(),
        QString(kDefaultMessage).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(window->lbFileTotal->text(), QStringLiteral("3"));
    EXPECT_FALSE(window->BtnUpdate->isHidden());
    EXPECT_FALSE(window->BtnUpdate->isEnabled());
    // CountdownWait records the caption before each wait: first the untouched one ending in 0,
    // then 5 down to 1; the six waits add up to 6000 ms and the caption ends back at 0.
    EXPECT_EQ(countdownCaptions,
        (QStringList {QString::fromUtf8("بروزرساني 0"), kCountdown + "5", kCountdown + "4", kCountdown + "3",
            kCountdown + "2", kCountdown + "1"}));
    EXPECT_EQ(window->BtnUpdate->text(), kCountdown + "0");
    EXPECT_EQ(waitedMs, 6000);
    // After the countdown the window switches to the download tab and hides the first one.
    EXPECT_EQ(window->PageControl1->currentIndex(), 1);
    EXPECT_FALSE(window->PageControl1->isTabVisible(0));
    WaitForDownload();

    // Recorded at each fileStart: the counter runs 1/3 to 3/3 and the name label drops the folder,
    // so pRep/BoofeFish.fr3 shows as BoofeFish.fr3.
    EXPECT_EQ(fileCounts, (QStringList {"1/3", "2/3", "3/3"}));
    EXPECT_EQ(fileNames, (QStringList {"Tessaly", "BoofeFish.fr3", "setup.exe"}));
    EXPECT_EQ(window->lbMessage->text(), kEnd);
    EXPECT_EQ(window->ProgressBar1->value(), 100);
    ASSERT_EQ(RecordedDialogs().size(), 1);
    EXPECT_EQ(RecordedDialogs().first().kind, QStringLiteral("plain"));
    EXPECT_EQ(RecordedDialogs().first().text, kSuccess);
    // Restart and termination are fixture hooks that only count, so success shows as one of each
    // plus one plain message box.
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(terminations, 1);
    const auto after = Snapshot(folder);
    // Both old files now hold the new contents and setup.exe has been added.
    EXPECT_EQ(after,
        (std::map<QString, QByteArray> {{"Tessaly", "new program 5.23.0"}, {"pRep/", {}},
            {"pRep/BoofeFish.fr3", "new template"}, {"setup.exe", QByteArray(200000, 'x')}}));
}

TEST_F(UpgradeWindow, MessageOfTheInformationFileIsShown)
{
    const QString url = Publish(
        server, key, QStringLiteral("5.23.0"), {{QStringLiteral("Tessaly"), "new"}}, QStringLiteral("نسخه جديد"));
    Open(url);
    ShowAndCheck();
    EXPECT_EQ(window->RichEdit1->toPlainText(), QStringLiteral("نسخه جديد"));
    WaitForDownload();
}

TEST_F(UpgradeWindow, ALostFileIsSkippedAndReportedAndTheOthersInstalled)
{
    std::vector<PublishedFile> files = threeFiles();
    files[1].served = Route {404, "gone"};
    const QString url = Publish(server, key, QStringLiteral("5.23.0"), files);
    Open(url);
    ShowAndCheck();
    WaitForDownload();
    ASSERT_EQ(lostMessages.size(), 1);
    // The fixture joins lbMessage and lbSize when lostFile fires, so the lost file's size reads 0.
    EXPECT_EQ(lostMessages[0], QString::fromUtf8("فايل ") + "BoofeFish.fr3" + QString::fromUtf8(" يافت نشد.") + " | 0");
    // Only two fileStart signals are recorded for the three files.
    EXPECT_EQ(fileCounts, (QStringList {"1/3", "2/3"}));
    EXPECT_EQ(window->lbMessage->text(), kEnd);
    const auto after = Snapshot(folder);
    EXPECT_EQ(after.at("Tessaly"), "new program 5.23.0");
    // The lost file keeps its old contents, the other two are installed and the program still
    // terminates.
    EXPECT_EQ(after.at("pRep/BoofeFish.fr3"), "old template");
    EXPECT_EQ(after.at("setup.exe"), QByteArray(200000, 'x'));
    EXPECT_EQ(terminations, 1);
}

TEST_F(UpgradeWindow, CancelDuringADownloadAddsTheCancelLineAndReplacesNothing)
{
    std::vector<PublishedFile> files = threeFiles();
    // setup.exe stops partway and stays pending until server.Release below.
    files[2].served.behaviour = Behaviour::HoldHalfway;
    const QString url = Publish(server, key, QStringLiteral("5.23.0"), files);
    const auto before = Snapshot(folder);
    Open(url);
    bool clicked = false;
    // window.get() is the context object, so the connection ends when the window is destroyed.
    QObject::connect(window->AutoUpgraderPro1, &UpdateWorker::progress, window.get(), [&](const UpgradeProgress& p) {
        // Clicks cancel once, at the first progress of setup.exe with bytes received, by which
        // time the first two files are complete.
        if (!clicked && p.url.endsWith(QStringLiteral("setup.exe")) && p.received > 0) {
            clicked = true;
            window->BitBtn1->click();
        }
    });
    ShowAndCheck();
    WaitForDownload();
    server.Release();
    EXPECT_TRUE(clicked);
    // The cancel line follows a \r\n after the last completed file's message.
    EXPECT_EQ(window->lbMessage->text(), QString::fromUtf8("اتمام دريافت ") + "BoofeFish.fr3\r\n" + kCancelled);
    EXPECT_EQ(window->ProgressBar1->value(), 0);
    EXPECT_EQ(terminations, 0);
    // Though two files were downloaded, the folder is unchanged and nothing terminates.
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(UpgradeWindow, ALostConnectionIsReportedAndReplacesNothing)
{
    std::vector<PublishedFile> files = threeFiles();
    // The connection drops partway through setup.exe, so nothing is replaced.
    files[2].served.behaviour = Behaviour::DropHalfway;
    const QString url = Publish(server, key, QStringLiteral("5.23.0"), files);
    const auto before = Snapshot(folder);
    Open(url);
    ShowAndCheck();
    WaitForDownload();
    EXPECT_EQ(window->lbMessage->text(), kConnectionLost);
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(UpgradeWindow, AnUnreachableHostGivesTheMessageBox)
{
    // Port 1 on the loopback address, where the test expects no listener.
    Open(QStringLiteral("http://127.0.0.1:1/update/info.json"));
    ShowAndCheck();
    // This failure uses a message box: no caption, an OK button only and the warning icon.
    ASSERT_EQ(RecordedDialogs().size(), 1);
    const DialogRecord& r = RecordedDialogs().first();
    EXPECT_EQ(r.caption, QString());
    EXPECT_EQ(r.text, kNoConnection);
    EXPECT_EQ(r.buttons, quint16(mbOK));
    EXPECT_EQ(r.icon, int(mtWarning));
    EXPECT_TRUE(window->BtnUpdate->isHidden());
}

// An information file the server does not have gives the master-file error; no update address
// at all says that none is set, and asks no server.
TEST_F(UpgradeWindow, NoInformationFileGivesTheMasterFileErrorAndNoAddressSaysSo)
{
    // A path the server has no file for, no address at all, and an address of only spaces, which
    // counts as none.
    const struct {
        QString url;
        QString text;
    } cases[] = {
        {server.HttpBase() + QStringLiteral("/update/none.json"), kMasterFileMissing},
        {QString(), kNoUpdateAddress},
        {QStringLiteral("  "), kNoUpdateAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // Each Open replaces the fixture's window; RecordedDialogs is not cleared between cases,
        // so each emptiness check also covers the earlier cases.
        Open(c.url);
        ShowAndCheck();
        EXPECT_EQ(window->RichEdit1->toPlainText(), c.text);
        EXPECT_TRUE(window->BtnUpdate->isHidden());
        EXPECT_TRUE(RecordedDialogs().isEmpty());
    }
}

TEST_F(UpgradeWindow, RedirectFromHttpToHttpsIsFollowed)
{
    std::vector<PublishedFile> files = {{QStringLiteral("Tessaly"), "over https", "/secure/Tessaly", {}, true}};
    // The last argument publishes over HTTPS, which can be fetched because Open trusts the test CA
    // by default.
    const QString httpsUrl = Publish(server, key, QStringLiteral("5.23.0"), files, QString(), true);
    // The HTTP address redirects the information file with 301 and its signature, the same address
    // plus .sig, with 302, both to their HTTPS copies.
    server.Set("/moved/info.json", Route {301, {}, httpsUrl.toStdString()});
    server.Set("/moved/info.json.sig", Route {302, {}, (httpsUrl + ".sig").toStdString()});
    Open(server.HttpBase() + QStringLiteral("/moved/info.json"));
    ShowAndCheck();
    WaitForDownload();
    EXPECT_EQ(window->lbMessage->text(), kEnd);
    EXPECT_EQ(Snapshot(folder).at("Tessaly"), "over https");
}

}  // namespace

namespace {
const QString kPackagedInstall = QString::fromUtf8(
    "بروز رساني اين نرم افزار از طريق بسته هاي سيستم عامل (apt) انجام مي شود.\nلطفا با مدير سيستم تماس بگيريد.");
}

// A packaged install is updated by the system's packages: with a newer version published, the
// window asks no server, offers nothing and says where updates come from.
TEST_F(UpgradeWindow, APackagedInstallSaysThatItsPackagesUpdateIt)
{
    // A newer version is published, so only the packaged state keeps the window from offering it.
    const QString url = Publish(server, key, QStringLiteral("5.23.0"), threeFiles());
    const auto before = Snapshot(folder);
    {
        // PackagedFolder lives only in this block; the window is opened and checked while it
        // exists, and the asserts below run after it is destroyed.
        PackagedFolder packaged(folder, "[Paths]\n");
        Open(url);
        EXPECT_TRUE(window->Config.packaged);
        ShowAndCheck();
    }
    EXPECT_EQ(window->RichEdit1->toPlainText(), kPackagedInstall);
    EXPECT_TRUE(window->BtnUpdate->isHidden());
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);
    EXPECT_FALSE(window->AutoUpgraderPro1->IsBusy());
    EXPECT_TRUE(RecordedDialogs().isEmpty());
    // Not even the information file was requested.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(Snapshot(folder), before);
}
