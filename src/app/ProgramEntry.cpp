#include "app/ProgramEntry.h"
#include "app/TFrmMain.h"
#include "components/ApplicationState.h"
#include "components/Dialogs.h"
#include "components/OperatorEcho.h"
#include "components/TFrmSMSHistory.h"
#include "data/ProcessStartSettings.h"
#include "engine/InstanceTitle.h"
#include "gateway/HandlerGuard.h"
#include "platform/Platform.h"
#include "platform/StopSignals.h"
#include "update/CheckUpdateMain.h"
#include "update/ProgramVersion.h"
#include "update/RegisterUpgradeWindow.h"
#include "util/Errors.h"
#include "util/CommandLine.h"
#include "util/Log.h"
#include "util/OperatorLine.h"
#include "util/SettingsTable.h"
#include <QApplication>
#include <QFileInfo>
#include <cstdlib>

namespace {
const char* const kAbout =
    "The SMS gateway of the school administration database, with its window and tray icon. It\n"
    "reads InitPrg.ini of its program folder, sends the messages queued in the database through\n"
    "the provider, follows their delivery, takes received messages in and records the credit.\n"
    "Without a display it runs on Qt's offscreen platform and writes what the operator would see\n"
    "to standard error.";
const char* const kOptions =
    "  --check-update  runs the software update without a window (for a scheduled job) and ends\n"
    "The toolkit's own options (-platform, -display, -style, ...) are taken as well.";

// The options that the application object takes itself (QGuiApplication, QApplication), with
// and without a value: accepted here so that they reach it.
void acceptToolkitOptions(QCommandLineParser& parser)
{
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
             "qwindowicon", "qwindowtitle", "style", "stylesheet", "session", "display", "geometry", "qmljsdebugger"}) {
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption o(QString::fromLatin1(name));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
}

// An unattended server has no display: then the window lives on Qt's offscreen platform.
void chooseDisplayless()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// How long the start-up failure's message box stays up unless OK closes it.
constexpr int kStartFailureBoxMs = 30000;

// Standard error and the log as ever; with a display, also a message box that names the
// reason, so that a start from the desktop (or its autostart) does not end without a word.
void reportStartFailure(TFrmMain* mainWindow, const QString& what)
{
    // A statement fails because the database did not open: the reason it did not comes first.
    const TDMMain& dm = mainWindow->Engine().DMMain();
    QString databaseProblem;
    if (!dm.Connected() && !dm.LastConnectError.isEmpty())
        databaseProblem = dm.LastConnectError;
    else if (!dm.Connected() && !QFileInfo::exists(SettingsFilePath()))
        databaseProblem = QStringLiteral("no settings file %1").arg(SettingsFilePath());
    const QString line = databaseProblem.isEmpty()
        ? QStringLiteral("start-up failed: %1").arg(what)
        : QStringLiteral("start-up failed: the database did not open: %1 (%2)").arg(databaseProblem, what);
    Log::Error(line);
    WriteProgramLine(QStringLiteral("Tessaly"), line);
    if (DisplaylessRun())
        return;
    // Nothing of the gateway acts while the box is up: no tick, no tray menu.
    for (TTimer* t : {mainWindow->TimerMain, mainWindow->TimerCheckWeb, mainWindow->TimerRecSms,
             mainWindow->Timer_cbSend})
        t->SetEnabled(false);
    mainWindow->CoolTrayIcon1->SetIconVisible(false);
    ShowStartFailureBox(line, kStartFailureBoxMs);
}
}

int RunProgram(int argc, char** argv)
{
    MaskQtMessages();
    // --help and --version are answered before anything is read, written or shown.
    ProgramCommandLine line(QStringLiteral("Tessaly"), QStringLiteral("Tessaly [--check-update]"),
        QString::fromLatin1(kAbout), QString::fromLatin1(kOptions));
    line.version = ProgramVersion();
    line.parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    line.parser.addOption(QCommandLineOption(QStringLiteral("check-update")));
    acceptToolkitOptions(line.parser);
    if (const std::optional<int> rc = line.Parse(argc, argv))
        return *rc;
    // The updater alone, without a window, for a scheduled job.
    if (line.parser.isSet(QStringLiteral("check-update")))
        return RunCheckUpdate(argc, argv);
    chooseDisplayless();
    ApplyProcessStartSettings();
    // Created before the application object, so it outlives every window.
    const std::unique_ptr<Platform> platform = CreatePlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    SetApplicationTitle(GatewayTitle());
    QApplication::setQuitOnLastWindowClosed(false);
    QuietDisplaylessRaise();
    RegisterUpgradeWindow();
    Log::SetUnwritableNotice([](const QString& what) { WriteProgramLine(QStringLiteral("Tessaly"), what); });
    Log::OpenForProgram();
    Log::Info(QStringLiteral("Tessaly starts (version %1)").arg(ProgramVersion()));

    // The window's single-instance guard acts while the window is built: a second copy brings
    // the running one forward and is told not to show its window; it skips the start-up, and
    // its message loop ends as soon as it runs.
    auto* mainWindow = new TFrmMain(*platform);
    if (!ShowMainForm()) {
        const int rc = app.exec();
        delete mainWindow;
        return rc;
    }
    SetMainForm(mainWindow);
    // SIGTERM and SIGINT end the program the way the exit menu does once it is confirmed; from
    // here on, so that a stop during the start-up (the published state already 1) ends it the
    // same way, as soon as the events run.
    WatchStopSignals([mainWindow] { RunGuarded([mainWindow] { mainWindow->ExitProgram(); }, ShowStandardErrorBox); });
    try {
        mainWindow->FormCreate();
    } catch (const TessalyError& e) {
        reportStartFailure(mainWindow, e.text());
        platform->processEnd().EndOwnProcess(1);
        return 1;
    } catch (const std::exception& e) {
        reportStartFailure(mainWindow, QString::fromLocal8Bit(e.what()));
        platform->processEnd().EndOwnProcess(1);
        return 1;
    }

    auto* history = new TFrmSMSHistory();
    history->hide();

    EchoOperatorText(QStringLiteral("window"), QStringLiteral("main window shown"));
    mainWindow->show();
    const int rc = app.exec();
    Log::Info(QStringLiteral("Tessaly ends"));
    delete history;
    return rc;
}
