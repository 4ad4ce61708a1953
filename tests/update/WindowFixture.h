#pragma once
// A real upgrade window (offscreen) against the test update server, with the program folder in
// a scratch directory, the countdown recorded instead of waited, and the restart recorded.
#include "common/RecordedDialogs.h"
#include "UpdateServer.h"

#include "components/Dialogs.h"
#include "update/TFrmUpgradeQalixSMSServer.h"
#include "updater/UpdateWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

constexpr const char* kInstalledVersion = "5.22.0";

// Processes events until `done` or a generous limit (never a timing assertion: the limit only
// keeps a broken test from hanging).
inline bool WaitUntil(const std::function<bool()>& done, int limitMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/");
        WriteFile(folder + QStringLiteral("Tessaly"), "old program");
        WriteFile(folder + QStringLiteral("pRep/BoofeFish.fr3"), "old template");
        RecordedDialogs().clear();
        DialogScript::setResponder([](const DialogRecord&) { return int(mrOk); });
    }
    void TearDown() override
    {
        window.reset();
        DialogScript::clearResponder();
        RecordedDialogs().clear();
    }

    // A window for the information file at `infoUrl`, trusting the test CA unless told not to.
    TFrmUpgradeQalixSMSServer& Open(const QString& infoUrl, bool trustTestCa = true)
    {
        window = std::make_unique<TFrmUpgradeQalixSMSServer>();
        TFrmUpgradeQalixSMSServer& w = *window;
        w.Config.infoFileUrl = infoUrl;
        w.Config.publicKey = key.publicKeyBase64;
        w.Config.programFolder = folder;
        w.Config.currentVersion = QString::fromLatin1(kInstalledVersion);
        w.Config.http.connectTimeoutMs = 10000;
        if (trustTestCa)
            w.Config.http.caFile = TestCa::Get().caFile;
        w.CountdownWait = [this, &w](int ms) {
            countdownCaptions << w.BtnUpdate->text();
            waitedMs += ms;
        };
        w.RestartProgram = [this] { ++restarts; };
        w.TerminateApplication = [this] { ++terminations; };
        QObject::connect(w.AutoUpgraderPro1, &UpdateWorker::fileStart, &w, [this, &w] {
            fileCounts << w.lbFileCountAz->text();
            fileNames << w.lbFileName->text();
        });
        QObject::connect(w.AutoUpgraderPro1, &UpdateWorker::lostFile, &w,
            [this, &w] { lostMessages << w.lbMessage->text() + QStringLiteral(" | ") + w.lbSize->text(); });
        QObject::connect(w.AutoUpgraderPro1, &UpdateWorker::finished, &w, [this] { finished = true; });
        return w;
    }

    // Shows the window and lets Timer1 run the check (and the countdown).
    void ShowAndCheck()
    {
        window->show();
        ASSERT_TRUE(window->Timer1->isActive());
        ASSERT_TRUE(WaitUntil([this] { return !window->Timer1->isActive(); }));
    }
    void WaitForDownload()
    {
        ASSERT_TRUE(WaitUntil([this] { return finished; })) << "the download did not end";
    }

    bool Downloading() const { return window->AutoUpgraderPro1->IsBusy() || finished; }

    QTemporaryDir dir;
    QString folder;
    UpdateServer server;
    SigningKey key;
    std::unique_ptr<TFrmUpgradeQalixSMSServer> window;
    QStringList countdownCaptions;
    int waitedMs = 0;
    int restarts = 0;
    int terminations = 0;
    QStringList fileCounts;
    QStringList fileNames;
    QStringList lostMessages;
    bool finished = false;
};
