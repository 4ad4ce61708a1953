#include "app/ProgramEntry.h"
#include "app/HandlerGuard.h"
#include "app/TFrmMain.h"
#include "components/OperatorEcho.h"
#include "components/TFrmSMSHistory.h"
#include "components/TQlxSingleInstance.h"
#include "engine/InstanceTitle.h"
#include "platform/Platform.h"
#include "platform/StopSignals.h"
#include "update/RegisterUpgradeWindow.h"
#include "util/Errors.h"
#include "util/Log.h"
#include "util/ProgramFolder.h"
#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {
// An unattended server has no display: then the window lives on Qt's offscreen platform.
void chooseDisplayless()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void reportStartFailure(const QString& what)
{
    Log::Error(QStringLiteral("start-up failed: %1").arg(what));
    const QByteArray line = QStringLiteral("Tessaly: start-up failed: %1\n").arg(what).toUtf8();
    std::fwrite(line.constData(), 1, line.size(), stderr);
}
}

int RunProgram(int argc, char** argv)
{
    chooseDisplayless();
    // Created before the application object, so it outlives every window.
    const std::unique_ptr<Platform> platform = CreatePlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setApplicationDisplayName(GatewayTitle());
    QApplication::setQuitOnLastWindowClosed(false);
    RegisterUpgradeWindow();
    if (!Log::OpenForProgram())
        std::fprintf(stderr, "Tessaly: the log file in %s cannot be written\n",
            qPrintable(ProgramFolder() + QStringLiteral("Logs")));
    Log::Info(QStringLiteral("Tessaly starts (version 5.22.0)"));

    // A second copy brings the running one forward and ends without showing a window.
    TQlxSingleInstance guard(platform->singleInstance(), GatewayTitle());
    if (!guard.IsFirstInstance()) {
        guard.AskFirstInstanceToActivate();
        return 0;
    }

    auto* mainWindow = new TFrmMain(*platform);
    QObject::connect(&guard, &TQlxSingleInstance::activateRequested, mainWindow,
        [mainWindow] { TQlxSingleInstance::BringWindowForward(mainWindow); });
    try {
        mainWindow->FormCreate();
    } catch (const TessalyError& e) {
        reportStartFailure(e.text());
        platform->processEnd().EndOwnProcess(1);
        return 1;
    } catch (const std::exception& e) {
        reportStartFailure(QString::fromLocal8Bit(e.what()));
        platform->processEnd().EndOwnProcess(1);
        return 1;
    }

    auto* history = new TFrmSMSHistory();
    history->hide();

    // SIGTERM and SIGINT end the program the way the exit menu does once it is confirmed.
    WatchStopSignals([mainWindow] { RunGuarded([mainWindow] { mainWindow->ExitProgram(); }); });

    EchoOperatorText(QStringLiteral("window"), QStringLiteral("main window shown"));
    mainWindow->show();
    const int rc = app.exec();
    Log::Info(QStringLiteral("Tessaly ends"));
    delete history;
    return rc;
}
