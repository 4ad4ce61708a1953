// The start-up sequence of the main window, and the settings it reads.
#include "app/TFrmMain.h"
#include "app/TStatusBar.h"
#include "app/WindowPlacement.h"
#include "components/TNumericEdit.h"
#include "components/TQlxBusy.h"
#include "platform/Platform.h"
#include "platform/StationAddressFile.h"
#include "status/StatusServer.h"
#include "util/Environment.h"
#include "util/ProgramFolder.h"
#include "util/SettingsTable.h"
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>

void TFrmMain::placeWindow()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame (title bar and borders) counts: the whole window stays inside the area that
    // the desktop's panels leave free, next to a tray at the bottom right and never over it.
    const bool framed = frameGeometry().size() != size();
    const QSize frame = framed ? frameGeometry().size() : size();
    move(BottomRightPlacement(screen->availableGeometry(), frame));
    m_placeByFrame = !framed;
}

void TFrmMain::placeByFrameOnceKnown()
{
    if (m_placeByFrame && frameGeometry().size() != size())
        placeWindow();
}

void TFrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeByFrameOnceKnown();
}

void TFrmMain::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeByFrameOnceKnown();
}

void TFrmMain::FormCreate()
{
    HelpTopic = QStringLiteral("SMSServer_Quorvane.html");
    m_engine->PrepareStartUp();
    WriteStationAddressFile();

    setWindowTitle(QStringLiteral("کوروان-5.22.0"));
    // With a tray the window is a tool window (see applyWindowFlags): no taskbar button.

    RefreshRunEntry();
    m_engine->OpenDatabase();

    QlxBusy1->AVISource().SetFileName(ProgramFolder() + QStringLiteral("Internet.avi"));
    QlxBusy1->SetMessage1(QStringLiteral("در حال برقراري ارتباط با وب سرويس ..."));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QlxBusy1->SetDlgTop(screen->geometry().height() - QlxBusy1->DlgHeight() - m_platform.taskbar().Height());
        QlxBusy1->SetDlgLeft(screen->geometry().width() - QlxBusy1->DlgWidth());
    }

    QlxBusy1->Show();
    try {
        m_engine->ConnectAtStartUp([this] { LoadSettings(); });
    } catch (...) {
        QlxBusy1->Hide();
        throw;
    }
    QlxBusy1->Hide();
    // The status page, on threads of its own (off unless [Status] Listen is set).
    m_statusServer = StartStatusServer();

    placeWindow();
}

void TFrmMain::LoadSettings()
{
    const SettingsSources settings;
    const bool autoStart = settings.Read(Setting::QuorvaneAutoStart) == QLatin1String("1");
    if (cbStart->isChecked() != autoStart) {
        // The change runs the switch's handler as a click would, but its errors (the autostart
        // write, the proxy read of the connect action) go to the caller: they end the start-up.
        const QSignalBlocker quiet(cbStart);
        cbStart->setChecked(autoStart);
        cbStartClick();
    }
    EdtReadSec->SetText(settings.Read(Setting::QuorvaneReadSec));
    EdtReadSecChange();
}
