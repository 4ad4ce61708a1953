/*
 * Builds and drives the upgrade dialog. The constructor builds two tab pages, a message page and a
 * download page, and shrinks their tabs out of sight, so pages change only through showPage. It
 * also wires the worker's signals to the handlers below. Showing the dialog starts a one-second
 * timer. Its single tick runs the update check on the window's own thread; when an update exists,
 * it shows the message, counts down and starts the worker. The worker's events then fill the
 * download page, and its finished result either restarts and ends the program or leaves a message
 * on that page.
 */
#include "update/TFrmUpgradeQalixSMSServer.h"

#include "components/Dialogs.h"
#include "components/RightToLeftText.h"
#include "components/FormRegistry.h"
#include "update/ProgramVersion.h"
#include "update/RegisterUpgradeWindow.h"
#include "updater/RestartProgram.h"
#include "updater/UpdateWorker.h"
#include "util/Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char* const kNoUpdate = "نرم افزار شما آخرين نگارش مي باشد. و نيازي به بروزرساني نيست!";
const char* const kDefaultMessage = "سلام\r\nآخرين تغييرات به شرح ذيل مي باشد";
const char* const kCountdownCaption = "بروزرساني ";
const char* const kSeconds = " ثانيه";
// A packaged install: the system's packages bring updates.
const char* const kPackagedInstall =
    "بروز رساني اين نرم افزار از طريق بسته هاي سيستم عامل (apt) انجام مي شود.\nلطفا با مدير سيستم تماس بگيريد.";

// Builds one caption of the download page's grid from the UTF-8 bytes in the table of
// buildControls.
QLabel* captionLabel(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// Value labels start as "." and keep it until a worker event writes them.
QLabel* valueLabel(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("."), parent);
    l->setObjectName(name);
    // Next to its caption (on the right), whatever the direction of the value's own text.
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return l;
}
}  // namespace

TFrmUpgradeQalixSMSServer::TFrmUpgradeQalixSMSServer(QWidget* owner)
    : QDialog(owner), Config(UpdaterConfigFromSettings(ProgramVersion()))
{
    // The wait, the restart and the quit are replaceable members. By default a countdown step
    // sleeps the GUI thread for the whole interval, and processEvents between steps is the only
    // repaint.
    CountdownWait = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    RestartProgram = [this] {
        // The new program is the file with the running executable's name inside
        // Config.programFolder. The two are joined by plain concatenation, so the folder text must
        // end with its separator.
        StartProgramAfterExit(Config.programFolder + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    };
    TerminateApplication = [] { QCoreApplication::quit(); };
    buildControls();

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    // Each timeout runs one update check; Timer1Timer stops the timer first.
    connect(Timer1, &QTimer::timeout, this, &TFrmUpgradeQalixSMSServer::Timer1Timer);

    AutoUpgraderPro1 = new UpdateWorker(this);
    // The worker's file index and count are dropped; the count shown comes from m_fileCount, set
    // by the begin handler. The handler's canUpgrade answer is not read back.
    connect(AutoUpgraderPro1, &UpdateWorker::fileStart, this,
        [this](const QString& url, qint64 size, const QDateTime& fileTime, int, int) {
            bool canUpgrade = true;
            AutoUpgraderPro1FileStart(url, size, fileTime, canUpgrade);
        });
    // Arguments map by position: percentOfFile becomes percentsDone, so the progress bar follows
    // the current file and starts again for each one, not for the whole upgrade.
    connect(AutoUpgraderPro1, &UpdateWorker::progress, this, [this](const UpgradeProgress& p) {
        AutoUpgraderPro1Progress(p.url, p.size, p.received, p.elapsedSeconds, p.secondsLeft, p.percentOfFile,
            p.percentOfAll, p.bytesPerSecond);
    });
    // The handler receives the file name taken from the URL, not the URL itself.
    connect(AutoUpgraderPro1, &UpdateWorker::fileDone, this,
        [this](const QString& url) { AutoUpgraderPro1FileDone(FileNameFromUrl(url)); });
    connect(AutoUpgraderPro1, &UpdateWorker::lostFile, this, [this](const QString& url, int status) {
        // The upgrade goes on with the other files whatever the handler says.
        bool continueUpgrade = true;
        AutoUpgraderPro1LostFile(url, status, continueUpgrade);
    });
    // Only the finished signal decides how the run ends for the window; see upgradeFinished.
    connect(AutoUpgraderPro1, &UpdateWorker::finished, this, &TFrmUpgradeQalixSMSServer::upgradeFinished);
    // The cancel button only asks the worker to abort; whatever ends the run reaches the window
    // through finished.
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmUpgradeQalixSMSServer::BitBtn1Click);
}

TFrmUpgradeQalixSMSServer::~TFrmUpgradeQalixSMSServer()
{
    // Aborts a running download and waits for its thread before the controls go.
    delete AutoUpgraderPro1;
    // Deleting the worker explicitly takes it out of the dialog's children, so the base QObject
    // destructor does not delete it a second time. This also happens while the dialog's widgets
    // still exist.
    AutoUpgraderPro1 = nullptr;
}

void TFrmUpgradeQalixSMSServer::buildControls()
{
    setObjectName(QStringLiteral("FrmUpgradeQalixSMSServer"));
    setWindowTitle(QString::fromUtf8("دريافت نگارش جديد سرور قالیکس"));
    // The hint list gives a title bar with system menu, minimize and close buttons, and leaves out
    // maximize.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The right-to-left direction mirrors every layout below: the first widget of a horizontal row
    // and column 0 of a grid sit at the right.
    setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    // The fixed size is set first, so rect() already has its final size when the window is centred
    // on the primary screen's free area. Without a primary screen the window keeps its default
    // place.
    setFixedSize(405, 277);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The right panel: the picture above the notice.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // 129 pixels is the 127-pixel picture plus the 1-pixel margin on each side.
    panel->setFixedWidth(129);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(127, 128);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(
        QPixmap(QStringLiteral(":/icons/envelope.png")).scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Label1 = new QLabel(
        QString::fromUtf8("لطفا قبل از بروز رساني ، نرم افزار امنيتي و يا آنتي ويروس خود را غير فعال نماييد."), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: red"));
    panelLayout->addWidget(Image1);
    panelLayout->addWidget(Label1);
    panelLayout->addStretch(1);
    // Added first, the panel sits at the right; the tab widget, added with stretch 1, takes the
    // rest of the width.
    outer->addWidget(panel);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1, 1);

    // The first page: the upgrade message and the countdown.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* page1 = new QVBoxLayout(TabSheet1);
    RichEdit1 = new QTextEdit(TabSheet1);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    // Long lines of the server's message scroll sideways instead of wrapping, and the
    // button-coloured background lets the read-only box blend with the page.
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setStyleSheet(QStringLiteral("QTextEdit { background: palette(button); }"));
    SetRightToLeftText(RichEdit1->document());
    // This file connects no click handler to this button. FormShow hides it, and BeginUpgrade
    // shows it disabled and writes the countdown on it.
    BtnUpdate = new QPushButton(QString::fromUtf8("بروزرساني 0"), TabSheet1);
    BtnUpdate->setObjectName(QStringLiteral("BtnUpdate"));
    page1->addWidget(RichEdit1, 1);
    page1->addWidget(BtnUpdate, 0, Qt::AlignLeft);
    PageControl1->addTab(TabSheet1, QStringLiteral("TabSheet1"));

    // The second page: the download.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->setSpacing(3);
    auto* heading = new QLabel(QStringLiteral("Downloading files ..."), TabSheet2);
    heading->setObjectName(QStringLiteral("Label2"));
    // Left to right, so the English heading reads from the left.
    heading->setLayoutDirection(Qt::LeftToRight);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    page2->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    lbFileTotal = valueLabel(QStringLiteral("lbFileTotal"), TabSheet2);
    lbFileName = valueLabel(QStringLiteral("lbFileName"), TabSheet2);
    lbSize = valueLabel(QStringLiteral("lbSize"), TabSheet2);
    lbSpeed = valueLabel(QStringLiteral("lbSpeed"), TabSheet2);
    lbZamanSepari = valueLabel(QStringLiteral("lbZamanSepari"), TabSheet2);
    lbRemain = valueLabel(QStringLiteral("lbRemain"), TabSheet2);
    // Rows appear on the page in this order, with captions in column 0, which the right-to-left
    // layout places at the right.
    const std::pair<const char*, QLabel*> rows[] = {
        {"تعداد فايل ها :", lbFileTotal},
        {"نام فايل :", lbFileName},
        {"سايز :", lbSize},
        {"سرعت انتقال :", lbSpeed},
        {"زمان سپري شده :", lbZamanSepari},
        {"زمان باقيمانده :", lbRemain},
    };
    int row = 0;
    for (const auto& [caption, value] : rows) {
        grid->addWidget(captionLabel(caption, TabSheet2), row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    // Column 1 takes any extra width, so the captions keep their natural width.
    grid->setColumnStretch(1, 1);
    page2->addLayout(grid);
    auto* statusRow = new QHBoxLayout;
    lbMessage = new QLabel(QStringLiteral("."), TabSheet2);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbMessage->setWordWrap(true);
    // The fixed size means wrapped messages, such as the cancel note appended on a second line,
    // never resize the page.
    lbMessage->setFixedSize(249, 41);
    lbMessage->setAlignment(Qt::AlignTop | Qt::AlignRight);
    lbMessage->setStyleSheet(QStringLiteral("color: blue"));
    // Shows "1/1" until the first file starts; FileStart then writes started/total.
    lbFileCountAz = new QLabel(QStringLiteral("1/1"), TabSheet2);
    lbFileCountAz->setObjectName(QStringLiteral("lbFileCountAz"));
    lbFileCountAz->setLayoutDirection(Qt::LeftToRight);
    statusRow->addWidget(lbMessage);
    statusRow->addStretch(1);
    statusRow->addWidget(lbFileCountAz, 0, Qt::AlignTop);
    page2->addLayout(statusRow);
    page2->addStretch(1);
    auto* bottomRow = new QHBoxLayout;
    ProgressBar1 = new QProgressBar(TabSheet2);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // 0 to 100 matches the percentage the progress handler passes, and the number itself is
    // hidden.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    BitBtn1 = new QPushButton(QString::fromUtf8("انصراف"), TabSheet2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    bottomRow->addWidget(ProgressBar1, 1);
    bottomRow->addWidget(BitBtn1);
    page2->addLayout(bottomRow);
    PageControl1->addTab(TabSheet2, QStringLiteral("TabSheet2"));
}

// Shows one page and only its tab; the tabs are kept out of sight (1 by 1 pixels).
void TFrmUpgradeQalixSMSServer::showPage(int index)
{
    PageControl1->setTabVisible(index, true);
    PageControl1->setCurrentIndex(index);
    // index must be 0 or 1, since 1 - index names the other page: showPage(1) shows and selects
    // tab 1, then hides tab 0.
    PageControl1->setTabVisible(1 - index, false);
}

void TFrmUpgradeQalixSMSServer::showEvent(QShowEvent* e)
{
    // The base class runs first, so the dialog is shown before FormShow does its work.
    QDialog::showEvent(e);
    FormShow();
}

void TFrmUpgradeQalixSMSServer::FormShow()
{
    // Lets pending events, such as the first paint of the window, be handled before the page is
    // set up.
    QCoreApplication::processEvents();
    showPage(0);
    // With 1-by-1-pixel tabs the operator cannot switch pages by clicking.
    PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { height: 1px; width: 1px; }"));
    BtnUpdate->setVisible(false);
    // Reset on each show, so the n/m counter starts again if the dialog is shown again.
    m_startedFiles = 0;
    // The check begins about one second later from the timer, not here, so showing the window does
    // not wait for the network.
    Timer1->start();
}

void TFrmUpgradeQalixSMSServer::Timer1Timer()
{
    // Stopped first because the countdown in BeginUpgrade calls processEvents, and a running timer
    // could fire this handler again inside it.
    Timer1->stop();
    // The system's packages update a packaged install: no server is asked and nothing offered.
    if (Config.packaged) {
        RichEdit1->setPlainText(QString::fromUtf8(kPackagedInstall));
        return;
    }
    // Without an update address there is nothing to ask: saying the master file was not found
    // would send the operator looking for a file.
    if (Config.infoFileUrl.trimmed().isEmpty()) {
        Log::Warning(QStringLiteral("software update: no update information address is set ([Update] InfoFileURL)"));
        RichEdit1->setPlainText(QStringLiteral("آدرس سرور بروز رساني تنظيم نشده است"));
        return;
    }
    // The check waits for its answer on this thread.
    UpdateHttpSession http(Config.http);
    // Until this returns, the window can neither repaint nor take input.
    const CheckResult check = CheckForUpdate(Config, http);
    switch (check.outcome) {
    case CheckOutcome::NoUpdate:
        AutoUpgraderPro1NoUpdateAvailable();
        RichEdit1->setPlainText(QString::fromUtf8(kNoUpdate));
        return;
    case CheckOutcome::NoInfoFile: AutoUpgraderPro1NoInfoFile(); return;
    case CheckOutcome::HostUnreachable:
        // The host is taken from the configured URL; this handler shows the same message box
        // whatever URL or host it receives.
        AutoUpgraderPro1HostUnreachable(Config.infoFileUrl, QUrl(Config.infoFileUrl).host());
        return;
    // false sends the reason to the message page, which is the page still shown during the check.
    case CheckOutcome::Refused: AutoUpgraderPro1Refused(check.refusal, check.file, false); return;
    case CheckOutcome::UpdateAvailable: break;
    }
    // The offered update is kept in the member and passed from there to Start.
    m_offered = check.info;
    QStringList files;
    // BeginUpgrade uses only the size of this list, as the file total.
    for (const UpdateFile& f : check.info.files)
        files << f.url;
    // An empty server message is replaced by the default greeting text.
    const QString message = check.info.message.isEmpty() ? QString::fromUtf8(kDefaultMessage) : check.info.message;
    // Starts false, and BeginUpgrade sets it only after its countdown. With the default step, the
    // worker starts about six seconds after the check.
    bool canUpgrade = false;
    AutoUpgraderPro1BeginUpgrade(message, QStringLiteral("selfupgrade"), files, canUpgrade);
    if (canUpgrade)
        AutoUpgraderPro1->Start(m_offered, Config);  // nothing while one is running
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1NoUpdateAvailable()
{
    // Appends to the box rather than replacing its text.
    RichEdit1->append(QString::fromUtf8(kNoUpdate));
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1NoInfoFile()
{
    RichEdit1->setPlainText(QString::fromUtf8("اشکال سيستمي: فايل مادر يافت نشد."));
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1HostUnreachable(const QString&, const QString&)
{
    // A modal warning with an empty title; the URL and host arguments are not shown.
    PersianMessageBox(QString(), QString::fromUtf8("ارتباط با سرور برقرار نيست"), mbOK, mtWarning);
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1BeginUpgrade(
    const QString& upgradeMessage, const QString&, const QStringList& files, bool& canUpgrade)
{
    RichEdit1->setPlainText(upgradeMessage);
    m_fileCount = static_cast<int>(files.size());
    lbFileTotal->setText(QString::number(m_fileCount));
    BtnUpdate->setVisible(true);
    BtnUpdate->setEnabled(false);
    // left runs from 5 down to 0, six steps, and each step waits before it writes the caption.
    // With 1000 ms the button reads the caption with 5 after one second and with 0 after six.
    for (int left = 5; left >= 0; --left) {
        QCoreApplication::processEvents();
        CountdownWait(CountdownIntervalMs);
        BtnUpdate->setText(QString::fromUtf8(kCountdownCaption) + QString::number(left));
    }
    // The download page appears only after the countdown, just before the worker is started.
    showPage(1);
    // The download starts (Timer1Timer) once the operator's permission is given here.
    canUpgrade = true;
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1FileStart(
    const QString& fileUrl, qint64 fileSize, const QDateTime& fileTime, bool&)
{
    lbFileName->setText(FileNameFromUrl(fileUrl));
    lbSize->setText(QString::number(fileSize));
    // Until the first progress event overwrites it with seconds left, lbRemain holds the file
    // time's time of day in the system locale's short format.
    lbRemain->setText(QLocale::system().toString(fileTime.time(), QLocale::ShortFormat));
    // Counts file starts for the n/m label: the third start of seven files writes "3/7".
    ++m_startedFiles;
    lbFileCountAz->setText(QStringLiteral("%1/%2").arg(m_startedFiles).arg(m_fileCount));
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1Progress(const QString& fileUrl, qint64 fileSize, qint64,
    int elapsedTime, int estimatedTimeLeft, int percentsDone, int, qint64)
{
    // A value outside 0 to 100 leaves the bar unchanged, as QProgressBar ignores out-of-range
    // values.
    ProgressBar1->setValue(percentsDone);
    lbFileName->setText(FileNameFromUrl(fileUrl));
    lbSize->setText(QString::number(fileSize));
    // Elapsed and remaining times are shown as whole seconds followed by the seconds word.
    lbZamanSepari->setText(QString::number(elapsedTime) + QString::fromUtf8(kSeconds));
    lbRemain->setText(QString::number(estimatedTimeLeft) + QString::fromUtf8(kSeconds));
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1FileDone(const QString& fileName)
{
    // Each finished file replaces the previous message, so only the latest one shows.
    lbMessage->setText(QString::fromUtf8("اتمام دريافت ") + fileName);
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1LostFile(const QString& fileUrl, int, bool& continueUpgrade)
{
    lbMessage->setText(QString::fromUtf8("فايل ") + FileNameFromUrl(fileUrl) + QString::fromUtf8(" يافت نشد."));
    continueUpgrade = true;
    // The size label drops to 0 for the skipped file.
    lbSize->setText(QStringLiteral("0"));
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1ConnLost()
{
    lbMessage->setText(QString::fromUtf8("قطع ارتباط"));
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1Aborted()
{
    // Appended on a new line, so the message already shown, such as the last finished file, stays
    // above the cancel note.
    lbMessage->setText(lbMessage->text() + QStringLiteral("\r\n") + QString::fromUtf8("عمليات بروز رساني کنسل شد"));
    ProgressBar1->setValue(0);
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1LaterUpgrade()
{
    // Shows fixed English text.
    ShowPlainMessage(QStringLiteral("Later Upgrade"));
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1EndUpgrade(bool& restartImediately)
{
    lbMessage->setText(QString::fromUtf8("پايان عمليات بروز رساني"));
    ShowPlainMessage(QString::fromUtf8("نرم افزار با موفقيت بروزرساني شد."));
    // Always true, so upgradeFinished calls RestartProgram after every successful update.
    restartImediately = true;
}

void TFrmUpgradeQalixSMSServer::AutoUpgraderPro1Refused(RefusalKind kind, const QString& file, bool duringDownload)
{
    const QString text = RefusalText(kind, file);
    // The same text goes to the download page, with the bar reset, during a download, and to the
    // message page before one.
    if (duringDownload) {
        lbMessage->setText(text);
        ProgressBar1->setValue(0);
    } else {
        RichEdit1->setPlainText(text);
    }
}

void TFrmUpgradeQalixSMSServer::BitBtn1Click()
{
    AutoUpgraderPro1->Abort();
}

void TFrmUpgradeQalixSMSServer::upgradeFinished(const UpgradeResult& result)
{
    switch (result.outcome) {
    // The restart is arranged before the quit; the quit runs even when no restart was asked for,
    // so a successful update always ends the program.
    case UpgradeOutcome::Updated: {
        bool restart = false;
        AutoUpgraderPro1EndUpgrade(restart);
        if (restart)
            RestartProgram();
        TerminateApplication();
        return;
    }
    // The other outcomes leave the dialog open, with their note on the download page.
    case UpgradeOutcome::Cancelled: AutoUpgraderPro1Aborted(); return;
    case UpgradeOutcome::ConnectionLost: AutoUpgraderPro1ConnLost(); return;
    case UpgradeOutcome::Refused: AutoUpgraderPro1Refused(result.refusal, result.file, true); return;
    }
}

QString RefusalText(RefusalKind kind, const QString& file)
{
    // Each listed kind sets the reason, and the path, size and hash kinds add the file:
    // SizeMismatch with "a.dll" returns the prefix, the size reason and "a.dll". A kind outside
    // the switch leaves only the prefix.
    QString why;
    switch (kind) {
    case RefusalKind::Malformed: why = QStringLiteral("فايل مادر معتبر نيست."); break;
    case RefusalKind::BadSignature: why = QStringLiteral("امضاي فايل مادر معتبر نيست."); break;
    case RefusalKind::UnsafePath: why = QStringLiteral("مسير فايل مجاز نيست: ") + file; break;
    case RefusalKind::SizeMismatch: why = QStringLiteral("حجم فايل درست نيست: ") + file; break;
    case RefusalKind::HashMismatch: why = QStringLiteral("فايل دريافتي معتبر نيست: ") + file; break;
    case RefusalKind::Certificate: why = QStringLiteral("گواهي امنيتي سرور معتبر نيست."); break;
    case RefusalKind::Redirect: why = QStringLiteral("انتقال به آدرس ديگر پذيرفته نشد."); break;
    case RefusalKind::Network: why = QStringLiteral("خطا در دريافت فايل ها."); break;
    case RefusalKind::LocalFiles: why = QStringLiteral("فايل هاي نرم افزار قابل تغيير نيستند."); break;
    }
    return QStringLiteral("بروز رساني انجام نشد. ") + why;
}

void RegisterUpgradeWindow()
{
    // Each call makes a new dialog; with a non-null owner it becomes that widget's child in the Qt
    // object tree.
    RegisterFormClass(QStringLiteral("TFrmUpgradeQalixSMSServer"),
        [](QWidget* owner) -> QDialog* { return new TFrmUpgradeQalixSMSServer(owner); });
}
