// tessaly-service: the gateway without a window, for a server without a desktop. The work
// cycle runs as in the window program; what the operator would see is written to standard
// error; SIGTERM or SIGINT ends it the way the exit menu does. It runs on Qt Core alone:
// receipts are printed by tessaly-receipt from the program folder, one run per receipt, one
// run at a time beside the work cycle; the exit kills a run still going on.
#include "data/ProcessStartSettings.h"
#include "engine/GatewayEngine.h"
#include "engine/InstanceTitle.h"
#include "gateway/HandlerGuard.h"
#include "platform/Platform.h"
#include "platform/ServiceNotifier.h"
#include "platform/ServiceWatchdog.h"
#include "platform/StationAddressFile.h"
#include "platform/StopSignals.h"
#include "printing/core/HelperReceiptOutput.h"
#include "service/ConsoleOperator.h"
#include "service/ServiceCheck.h"
#include "util/CommandLine.h"
#include "status/StatusServer.h"
#include "util/Errors.h"
#include "util/Log.h"
#include "util/OperatorLine.h"
#include "util/Paths.h"
#include "util/ProgramFolder.h"
#include "util/SettingsTable.h"
#include <QCoreApplication>
#include <QTextStream>

namespace {
int startUpFailed(const QString& what)
{
    Log::Error(QStringLiteral("start-up failed: %1").arg(what));
    WriteOperatorLine(QStringLiteral("error"), QStringLiteral("start-up failed: %1").arg(what));
    return 1;
}
}

int main(int argc, char** argv)
{
    ProgramCommandLine line(QStringLiteral("tessaly-service"), QStringLiteral("tessaly-service [--check]"),
        QStringLiteral("The SMS gateway without a window, for a server without a desktop: the work cycle of the\n"
                       "window program, with what the operator would see written to standard error. SIGTERM\n"
                       "or Ctrl-C ends it as the exit menu does."),
        QStringLiteral("  --check        tries what the gateway needs once and ends: the settings, the database,\n"
                       "                 one read of each table, the provider's credit query for each line;\n"
                       "                 one line per step on standard output, exit code 0 when all pass.\n"
                       "                 It writes nothing: no table, status, credit or log file"));
    const QCommandLineOption check(QStringLiteral("check"));
    line.parser.addOption(check);
    if (const std::optional<int> rc = line.Parse(argc, argv))
        return *rc;
    // Its settings are the administrator's alone: no file in the service account's home counts.
    Paths::LeaveOutOperatorFiles();
    MaskQtMessages();
    ApplyProcessStartSettings();
    const std::unique_ptr<Platform> platform = CreatePlatform();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessaly-service"));
    if (line.parser.isSet(check)) {
        QTextStream out(stdout);
        return RunServiceCheck(out);
    }
    Log::SetUnwritableNotice([](const QString& what) { WriteOperatorLine(QStringLiteral("error"), what); });
    Log::OpenForProgram();
    Log::Info(QStringLiteral("tessaly-service starts"));
    // Under systemd: ready once connected, the watchdog fed from the event loop (and from the
    // wait of a provider call), stopping when the stop begins.
    const std::unique_ptr<ServiceNotifier> notifier = CreateServiceNotifier();
    ServiceWatchdog watchdog(*notifier);

    // One gateway per user: the window program and the service program exclude each other.
    if (!platform->singleInstance().Claim(GatewayTitle(), [](SingleInstance::Request) {}))
        return startUpFailed(QStringLiteral("another gateway is running for this user"));

    ConsoleOperator op;
    HelperReceiptOutput receipts(ProgramFolder() + QStringLiteral("tessaly-receipt"));
    GatewayEngine engine(op, receipts);
    op.OnInboxIntervalChanged = [&engine](const QString& text) { engine.EdtReadSecChange(text); };
    const auto showError = [&op](const QString& text) { op.ShowErrorBox(text); };
    // Ends the process right after the exit's steps, wherever the event loop runs (also inside
    // a pass that lets pending events run), so that no pass goes on after the stopped state is
    // published. Watched before the start-up, so that a stop during it ends the same way.
    WatchStopSignals([&] {
        notifier->Stopping();
        RunGuarded([&] { engine.Shutdown(nullptr); }, showError);
        LogOperatorText(QStringLiteral("service"), QStringLiteral("stopped"));
        WriteOperatorLine(QStringLiteral("service"), QStringLiteral("stopped"));
        platform->processEnd().EndOwnProcess(0);
        QCoreApplication::exit(0);
    });

    try {
        engine.PrepareStartUp();
        WriteStationAddressFile();
        if (!engine.OpenDatabase())
            WriteOperatorLine(QStringLiteral("error"),
                QStringLiteral("the database did not open: %1").arg(engine.DMMain().LastConnectError));  // logged too
        engine.ConnectAtStartUp([&op] { op.SetInboxIntervalText(ReadSetting(Setting::QuorvaneReadSec)); });
    } catch (const TessalyError& e) {
        return startUpFailed(e.text());
    } catch (const std::exception& e) {
        return startUpFailed(QString::fromLocal8Bit(e.what()));
    }
    // The status page, on threads of its own (off unless [Status] Listen is set).
    const std::unique_ptr<StatusServer> statusServer = StartStatusServer();
    LogOperatorText(QStringLiteral("service"), QStringLiteral("running"));
    WriteOperatorLine(QStringLiteral("service"), QStringLiteral("running"));
    notifier->Ready();

    return app.exec();
}
