#pragma once
// The upgrade window: checks the maker's update server (setting `InfoFileURL` of section
// `Update`), shows the upgrade message and a countdown, then follows the download that the
// updater runs in its own thread, and ends the program so that the new version starts. A
// packaged install asks no server: the window says that the system's packages update it.
#include "updater/UpdateCheck.h"
#include "updater/UpdaterConfig.h"
#include "updater/UpgradeRun.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTimer;
class UpdateWorker;

class TFrmUpgradeQalixSMSServer : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUpgradeQalixSMSServer(QWidget* owner = nullptr);
    ~TFrmUpgradeQalixSMSServer() override;

    // What the updater works with: from InitPrg.ini, the program folder and the program's version.
    UpdaterConfig Config;
    // The countdown of the upgrade message: its step (1000 ms) and how a step waits (the window
    // is unresponsive meanwhile).
    int CountdownIntervalMs = 1000;
    std::function<void(int ms)> CountdownWait;
    // After a successful update: arranges the start of the new version, then ends the application.
    std::function<void()> RestartProgram;
    std::function<void()> TerminateApplication;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;  // the notice about security software
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    QPushButton* BtnUpdate = nullptr;
    QLabel* lbFileTotal = nullptr;
    QLabel* lbFileName = nullptr;
    QLabel* lbSize = nullptr;
    QLabel* lbSpeed = nullptr;
    QLabel* lbZamanSepari = nullptr;
    QLabel* lbRemain = nullptr;
    QLabel* lbMessage = nullptr;
    QLabel* lbFileCountAz = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QTimer* Timer1 = nullptr;
    // The updater: downloads in its own thread, events on this window's thread.
    UpdateWorker* AutoUpgraderPro1 = nullptr;

    // The handlers, by event.
    void FormShow();
    void Timer1Timer();
    void AutoUpgraderPro1NoUpdateAvailable();
    void AutoUpgraderPro1NoInfoFile();
    void AutoUpgraderPro1HostUnreachable(const QString& url, const QString& hostName);
    void AutoUpgraderPro1BeginUpgrade(
        const QString& upgradeMessage, const QString& upgradeMethod, const QStringList& files, bool& canUpgrade);
    void AutoUpgraderPro1FileStart(
        const QString& fileUrl, qint64 fileSize, const QDateTime& fileTime, bool& canUpgrade);
    void AutoUpgraderPro1Progress(const QString& fileUrl, qint64 fileSize, qint64 bytesRead, int elapsedTime,
        int estimatedTimeLeft, int percentsDone, int totalPercentsDone, qint64 transferRate);
    void AutoUpgraderPro1FileDone(const QString& fileName);
    void AutoUpgraderPro1LostFile(const QString& fileUrl, int errorCode, bool& continueUpgrade);
    void AutoUpgraderPro1ConnLost();
    void AutoUpgraderPro1Aborted();
    void AutoUpgraderPro1LaterUpgrade();
    void AutoUpgraderPro1EndUpgrade(bool& restartImediately);
    // The update was refused (signature, path, size, hash, certificate) or failed otherwise;
    // the program folder is unchanged.
    void AutoUpgraderPro1Refused(RefusalKind kind, const QString& file, bool duringDownload);
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildControls();
    void showPage(int index);
    void upgradeFinished(const UpgradeResult& result);

    int m_fileCount = 0;  // files of the current upgrade
    int m_startedFiles = 0;
    UpdateInfo m_offered;
};

// The Persian text that tells the operator why an update was refused.
QString RefusalText(RefusalKind kind, const QString& file);
