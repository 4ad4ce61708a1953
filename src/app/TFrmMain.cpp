#include "app/TFrmMain.h"
#include "app/QtSystemTray.h"
#include "app/TFrmSmsPromptSend_New.h"
#include "app/TGradProgress.h"
#include "app/TStatusBar.h"
#include "components/Dialogs.h"
#include "components/ApplicationState.h"
#include "components/OperatorEcho.h"
#include "components/TNumericEdit.h"
#include "components/TQlxBusy.h"
#include "components/TQlxSingleInstance.h"
#include "gateway/HandlerGuard.h"
#include "platform/Platform.h"
#include "status/StatusServer.h"
#include "util/Environment.h"
#include "util/WaitPump.h"
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const int kClientWidth = 207;
const int kClientHeight = 304;
}

static void initResources()
{
    // The icons are compiled into this static library; make sure they are linked and registered.
    Q_INIT_RESOURCE(resources);
}

TFrmMain::TFrmMain(Platform& platform, QWidget* parent)
    : QWidget(parent), m_platform(platform), m_engine(std::make_unique<GatewayEngine>(*this, m_receiptOutput))
{
    initResources();
    // The single-instance guard, at its default settings, acts while the window is built; a
    // refused copy shows neither the window nor the tray icon.
    QlxSingleInstance1 = new TQlxSingleInstance(platform.singleInstance(), platform.processEnd(), this);
    QlxSingleInstance1->setObjectName(QStringLiteral("QlxSingleInstance1"));
    QlxSingleInstance1->Loaded();
    m_receiptOutput.SetPrintDialog(&m_printChoice);
    buildControls();
    qApp->installEventFilter(this);
    SetWaitPump([this] { AnswerOperatorWhileWaiting(); });
}

TFrmMain::~TFrmMain()
{
    SetWaitPump({});
    qApp->removeEventFilter(this);
    // The icon goes before the tray it is shown in.
    delete CoolTrayIcon1;
    CoolTrayIcon1 = nullptr;
}

void TFrmMain::buildControls()
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("کوروان"));
    setLayoutDirection(Qt::RightToLeft);
    // Every window of the program is right to left, the tray menu among them: Qt lays a popup
    // menu's items out by the application's direction, whatever the menu's own says.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    setFixedSize(kClientWidth, kClientHeight);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(Panel1, 1);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    // The controls keep a margin from the window's edges; the height the controls leave free
    // is shared between the groups, so no empty band opens above the progress bar.
    auto* body = new QVBoxLayout(Panel1);
    body->setContentsMargins(6, 4, 6, 4);
    body->setSpacing(4);

    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(105);
    auto* band = new QHBoxLayout(Panel3);
    band->setContentsMargins(0, 0, 0, 0);
    auto makeButton = [this](const QString& name, const QString& caption, const QString& glyph) {
        auto* b = new QToolButton(Panel3);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(QIcon(glyph));
        b->setIconSize(QSize(40, 40));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(142, 98);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    btnConnect = makeButton(QStringLiteral("btnConnect"),
        QStringLiteral("ارتباط قطع ميباشد") + QStringLiteral("\r\n\r\n") +
            QStringLiteral("براي برقراري ارتباط کليک کنيد"),
        QStringLiteral(":/icons/disconnected.png"));
    btnDisconnect = makeButton(QStringLiteral("btnDisconnect"),
        QStringLiteral("ارتباط برقرار است") + QStringLiteral("\r\n\r\n") + QStringLiteral("براي قطع ارتباط کليک کنيد"),
        QStringLiteral(":/icons/connected.png"));
    band->addStretch();
    band->addWidget(btnConnect);
    band->addWidget(btnDisconnect);
    band->addStretch();
    btnDisconnect->hide();
    body->addWidget(Panel3);
    body->addStretch(1);

    cbSend = new QCheckBox(QStringLiteral("عمليات ارسال قطع شود"), Panel1);
    cbSend->setObjectName(QStringLiteral("cbSend"));
    cbSend->hide();
    cbStart = new QCheckBox(QStringLiteral("راه اندازي خودكــار سرور"), Panel1);
    cbStart->setObjectName(QStringLiteral("cbStart"));
    cbStart->setToolTip(QStringLiteral("اجرا شدن خودکار برنامه هنگام بالا آمدن ويندوز"));
    cbStart->setChecked(true);
    cbSound = new QCheckBox(QStringLiteral("پخش پيام صوتي"), Panel1);
    cbSound->setObjectName(QStringLiteral("cbSound"));
    body->addWidget(cbStart);
    body->addWidget(cbSound);
    body->addStretch(1);

    auto* countRow = new QHBoxLayout();
    LbSmsSafSend1 = new QLabel(QStringLiteral("پيامهاي در حــال ارســال"), Panel1);
    LbSmsSafSend1->setObjectName(QStringLiteral("LbSmsSafSend1"));
    LbSmsSafSend = new QLabel(QStringLiteral("(0)"), Panel1);
    LbSmsSafSend->setObjectName(QStringLiteral("LbSmsSafSend"));
    countRow->addWidget(LbSmsSafSend1);
    countRow->addWidget(LbSmsSafSend);
    countRow->addStretch();
    body->addLayout(countRow);

    auto* intervalRow = new QHBoxLayout();
    Label1 = new QLabel(QStringLiteral("دريافت پيام هر "), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    EdtReadSec = new TNumericEdit(Panel1);
    EdtReadSec->setObjectName(QStringLiteral("EdtReadSec"));
    EdtReadSec->SetText(QStringLiteral("20"));
    Label2 = new QLabel(QStringLiteral("ثانيه"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    intervalRow->addWidget(Label1);
    intervalRow->addWidget(EdtReadSec);
    intervalRow->addWidget(Label2);
    Label1->hide();
    EdtReadSec->hide();
    Label2->hide();
    body->addLayout(intervalRow);
    body->addStretch(1);

    Gauge1 = new TGradProgress(Panel1);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    body->addWidget(Gauge1);
    outer->addWidget(StatusBar1);

    // Busy indicator shown while the start-up connects.
    QlxBusy1 = new TQlxBusy(this);
    QlxBusy1->setObjectName(QStringLiteral("QlxBusy1"));
    QlxBusy1->SetAutoSize(false);
    QlxBusy1->SetDlgColor(Qt::white);
    QlxBusy1->SetDlgWidth(250);
    QlxBusy1->SetDlgHeight(120);
    QlxBusy1->SetDlgPosition(TQlxBusy::appCustom);
    QFont messageFont(QStringLiteral("Tahoma"));
    messageFont.setPointSize(8);
    QlxBusy1->SetMessage1Font(messageFont);
    QlxBusy1->SetMessage2Font(messageFont);
    QlxBusy1->SetMinDuration(50);

    // Tray icon and its menu.
    ImgTry.Name = QStringLiteral("ImgTry");
    ImgTry.Icons = {
        QIcon(QStringLiteral(":/icons/tray_normal0.png")), QIcon(QStringLiteral(":/icons/tray_normal1.png"))};
    ImgTryYellow.Name = QStringLiteral("ImgTryYellow");
    ImgTryYellow.Icons = {
        QIcon(QStringLiteral(":/icons/tray_yellow0.png")), QIcon(QStringLiteral(":/icons/tray_yellow1.png"))};
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setLayoutDirection(Qt::RightToLeft);
    N4 = PopupMenu1->addAction(QStringLiteral("دريافت ميزان موجودي"));
    N4->setObjectName(QStringLiteral("N4"));
    N2 = PopupMenu1->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    N3 = PopupMenu1->addAction(QStringLiteral("درباره ما..."));
    N3->setObjectName(QStringLiteral("N3"));
    N5 = PopupMenu1->addAction(QStringLiteral("بروز رساني نرم افزار"));
    N5->setObjectName(QStringLiteral("N5"));
    N6 = PopupMenu1->addAction(QStringLiteral("گزارش وضعيت"));
    N6->setObjectName(QStringLiteral("N6"));
    N1 = PopupMenu1->addAction(QStringLiteral("خـــروج"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N4, &QAction::triggered, this, [this] { RunGuarded([this] { N4Click(); }, ShowStandardErrorBox); });
    connect(N3, &QAction::triggered, this, [this] { RunGuarded([this] { N3Click(); }, ShowStandardErrorBox); });
    connect(N5, &QAction::triggered, this, [this] { RunGuarded([this] { N5Click(); }, ShowStandardErrorBox); });
    connect(N6, &QAction::triggered, this, [this] { RunGuarded([this] { N6Click(); }, ShowStandardErrorBox); });
    connect(N1, &QAction::triggered, this, [this] { RunGuarded([this] { N1Click(); }, ShowStandardErrorBox); });

    CoolTrayIcon1 = new TCoolTrayIcon(systemTray(), this);
    CoolTrayIcon1->setObjectName(QStringLiteral("CoolTrayIcon1"));
    CoolTrayIcon1->SetIconList(&ImgTry);
    CoolTrayIcon1->SetIconIndex(0);
    CoolTrayIcon1->SetHint(QStringLiteral("Quorvane"));
    CoolTrayIcon1->SetPopupMenu(PopupMenu1);
    CoolTrayIcon1->SetIconVisible(ShowMainForm());  // a copy refused by the guard shows none
    connect(CoolTrayIcon1, &TCoolTrayIcon::DblClick, this, [this] { RunGuarded([this] { CoolTrayIcon1DblClick(); }, ShowStandardErrorBox); });
    connect(CoolTrayIcon1, &TCoolTrayIcon::TrayAppeared, this, [this] { applyWindowFlags(); });
    applyWindowFlags();

    // The engine's timers, all disabled at design.
    TimerMain = &m_engine->TimerMain;
    TimerCheckWeb = &m_engine->TimerCheckWeb;
    TimerRecSms = &m_engine->TimerRecSms;
    Timer_cbSend = &m_engine->Timer_cbSend;

    // Buttons and switches; a change of a check box from code fires its handler too.
    connect(btnConnect, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnConnectClick(); }, ShowStandardErrorBox); });
    connect(btnDisconnect, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnDisconnectClick(); }, ShowStandardErrorBox); });
    connect(cbSend, &QCheckBox::toggled, this, [this] { RunGuarded([this] { cbSendClick(); }, ShowStandardErrorBox); });
    connect(cbStart, &QCheckBox::toggled, this, [this] { RunGuarded([this] { cbStartClick(); }, ShowStandardErrorBox); });
    connect(EdtReadSec, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { EdtReadSecChange(); }, ShowStandardErrorBox); });
}

SystemTray& TFrmMain::systemTray()
{
    if (SystemTray* own = m_platform.systemTray())
        return *own;
    m_toolkitTray = std::make_unique<QtSystemTray>();
    return *m_toolkitTray;
}

void TFrmMain::applyWindowFlags()
{
    // Fixed dialog border with the system menu and the minimise box; on top. With a tray the
    // window is a tool window without a taskbar button (the tray icon reaches it); without
    // one it keeps its taskbar button, so that the operator can always reach it.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (CoolTrayIcon1->InTray())
        flags |= Qt::Tool;
    if (windowFlags() == flags)
        return;
    const bool shown = isVisible();
    const bool minimized = isMinimized();
    setWindowFlags(flags);  // hides the window
    if (shown)
        minimized ? showMinimized() : show();
}

void TFrmMain::SetTrayLook(TImageList* list, bool cycling)
{
    CoolTrayIcon1->SetIconList(list);
    CoolTrayIcon1->SetCycleIcons(cycling);
    CoolTrayIcon1->SetIconIndex(0);
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // The window is never closed this way: it goes to the tray, and the program keeps working.
    // Without a tray (none yet on this desktop) it is minimised instead, so it stays reachable.
    event->ignore();
    if (CoolTrayIcon1->InTray())
        hide();
    else
        showMinimized();
}

void TFrmMain::CoolTrayIcon1DblClick()
{
    showNormal();
    if (DisplaylessRun())
        return;
    raise();
    activateWindow();
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (InputHeldDuringCall(watched, event))
        return true;
    // Key preview: the window sees F1 wherever the focus is inside it.
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->key() == Qt::Key_F1) {
                RunGuarded([this, ke] { FormKeyDown(ke->key(), ke->modifiers()); }, ShowStandardErrorBox);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
