// tessaly-instance-host: a small program that hosts TQlxSingleInstance on its main form, with
// the guard's settings from its command line, for the tests that run several copies. It writes
// what happens to standard output, one line each:
//   ready                      the message loop runs (a first copy listens from here on)
//   running first=<0|1> count=<n>   the guard let this copy run
//   other-instances <n>        OnOtherInstance was called with n
//   main form not shown        the guard told the application not to show its main form
//   activated <name> minimized=<0|1>   another copy asked this one to come forward
//   quit requested             another copy asked this one to quit
//   holds title                a copy that was not the first now holds the title
//   main form closed           the main form was closed
//   loop ended                 the message loop returned
//   exit handlers ran          the C library's exit handlers ran
// Before the guard acts it leaves "buffered" in the output buffer without flushing it, so a
// test sees whether the copy's end flushed it.
//
// Options: --title T, --multiple, --keep-others (OnOtherInstance clears the terminate flag),
// --terminate-by app|close|exit|halt|terminate, --no-activate, --close-previous,
// --warning TEXT, --guard-after-main-form, --minimized, --modal.
#include "components/ApplicationState.h"
#include "components/TQlxSingleInstance.h"
#include "platform/Platform.h"
#include <QApplication>
#include <QCloseEvent>
#include <QCommandLineParser>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {
void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

struct Settings {
    bool multiple = false, keepOthers = false, noActivate = false, closePrevious = false;
    bool guardAfterMainForm = false;
    QString warning;
    TQlxSingleInstance::TQlxTerminateMethod terminateBy = TQlxSingleInstance::atmAppTerminate;
};

class HostForm : public QWidget {
public:
    HostForm(Platform& platform, const Settings& s) : m_platform(platform), m_settings(s)
    {
        setObjectName(QStringLiteral("FrmHost"));
        if (!s.guardAfterMainForm)
            CreateGuard();
    }

    void CreateGuard()
    {
        guard = new TQlxSingleInstance(m_platform.singleInstance(), m_platform.processEnd(), this);
        guard->SetMultipleInstances(m_settings.multiple);
        guard->TerminateBy = m_settings.terminateBy;
        guard->ActivatePrevious = !m_settings.noActivate;
        guard->ClosePrevious = m_settings.closePrevious;
        guard->WarningText = m_settings.warning;
        if (m_settings.keepOthers || m_settings.multiple)
            guard->OnOtherInstance = [this](QObject*, int others, bool& terminate) {
                say(QStringLiteral("other-instances %1").arg(others));
                if (m_settings.keepOthers)
                    terminate = false;
            };
        QObject::connect(guard, &TQlxSingleInstance::activateRequested, guard, [](QWidget* target) {
            const QWidget* form = MainForm();
            say(QStringLiteral("activated %1 minimized=%2")
                    .arg(target ? target->objectName() : QStringLiteral("none"))
                    .arg(form && form->isMinimized() ? 1 : 0));
        });
        QObject::connect(
            guard, &TQlxSingleInstance::quitRequested, guard, [] { say(QStringLiteral("quit requested")); });
        std::fputs("buffered ", stdout);  // left in the buffer
        guard->Loaded();
    }

    TQlxSingleInstance* guard = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        say(QStringLiteral("main form closed"));
        e->accept();
    }

private:
    Platform& m_platform;
    Settings m_settings;
};

TQlxSingleInstance::TQlxTerminateMethod terminateMethod(const QString& name)
{
    if (name == QLatin1String("close"))
        return TQlxSingleInstance::atmCloseMainForm;
    if (name == QLatin1String("exit"))
        return TQlxSingleInstance::atmExitProcess;
    if (name == QLatin1String("halt"))
        return TQlxSingleInstance::atmHalt;
    if (name == QLatin1String("terminate"))
        return TQlxSingleInstance::atmTerminateProcess;
    return TQlxSingleInstance::atmAppTerminate;
}
}

int main(int argc, char** argv)
{
    std::atexit([] {
        std::fputs("exit handlers ran\n", stdout);
        std::fflush(stdout);
    });
    const std::unique_ptr<Platform> platform = CreatePlatform();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption title(QStringLiteral("title"), QString(), QStringLiteral("title"));
    const QCommandLineOption terminateBy(QStringLiteral("terminate-by"), QString(), QStringLiteral("method"));
    const QCommandLineOption warning(QStringLiteral("warning"), QString(), QStringLiteral("text"));
    const QCommandLineOption multiple(QStringLiteral("multiple")), keepOthers(QStringLiteral("keep-others")),
        noActivate(QStringLiteral("no-activate")), closePrevious(QStringLiteral("close-previous")),
        afterMainForm(QStringLiteral("guard-after-main-form")), minimized(QStringLiteral("minimized")),
        modal(QStringLiteral("modal"));
    parser.addOptions({title, terminateBy, warning, multiple, keepOthers, noActivate, closePrevious, afterMainForm,
        minimized, modal});
    parser.process(app);
    QApplication::setApplicationDisplayName(parser.value(title));
    QApplication::setQuitOnLastWindowClosed(false);

    Settings s;
    s.multiple = parser.isSet(multiple);
    s.keepOthers = parser.isSet(keepOthers);
    s.noActivate = parser.isSet(noActivate);
    s.closePrevious = parser.isSet(closePrevious);
    s.guardAfterMainForm = parser.isSet(afterMainForm);
    s.warning = parser.value(warning);
    s.terminateBy = terminateMethod(parser.value(terminateBy));

    HostForm form(*platform, s);
    if (ShowMainForm()) {
        SetMainForm(&form);
        if (parser.isSet(minimized))
            form.showMinimized();
        else
            form.show();
        if (s.guardAfterMainForm)
            form.CreateGuard();
    } else {
        say(QStringLiteral("main form not shown"));
    }
    if (form.guard && ShowMainForm()) {
        say(QStringLiteral("running first=%1 count=%2")
                .arg(form.guard->IsFirstInstance() ? 1 : 0)
                .arg(form.guard->InstanceCount()));
        if (!form.guard->IsFirstInstance()) {
            auto* poll = new QTimer(&form);
            QObject::connect(poll, &QTimer::timeout, poll, [&form, poll] {
                if (form.guard->IsFirstInstance()) {
                    say(QStringLiteral("holds title"));
                    poll->stop();
                }
            });
            poll->start(50);
        }
    }
    QTimer::singleShot(0, &form, [&] {
        if (!parser.isSet(modal)) {
            say(QStringLiteral("ready"));
            return;
        }
        QDialog dialog(&form);
        dialog.setObjectName(QStringLiteral("HostModal"));
        QTimer::singleShot(0, &dialog, [] { say(QStringLiteral("ready")); });
        dialog.exec();
    });
    const int rc = app.exec();
    say(QStringLiteral("loop ended"));
    return rc;
}
