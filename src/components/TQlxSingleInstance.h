#pragma once
// The single-instance guard of the main window: keeps a second copy of the program from
// running beside the first under the same user. A refused copy brings the first one forward
// (or tells it to quit, and runs itself) and ends the way TerminateBy says. The claim and the
// count of copies are the platform's (SingleInstance), named from the application's title, so
// programs with different titles never meet.
//
// It claims the title when it is constructed and acts when its owner has finished loading
// (Loaded()); it gives everything back when it is destroyed.
#include <QObject>
#include <QString>
#include <functional>

class ProcessEnd;
class QTimer;
class QWidget;
class SingleInstance;

class TQlxSingleInstance : public QObject {
    Q_OBJECT
public:
    // How a copy that must not run ends itself.
    enum TQlxTerminateMethod {
        atmAppTerminate,  // the main form is not shown and the message loop ends as soon as it runs
        atmCloseMainForm,  // the main form, when one exists, is closed (no main form: nothing ends)
        atmExitProcess,  // the process ends at once with exit code 0
        atmHalt,  // the run-time library's orderly end (exit handlers run), exit code 0
        atmTerminateProcess  // the operating system ends the process with exit code 0
    };
    // The other copies that run (this one not counted); clearing `terminate` keeps this copy.
    using OtherInstanceHandler = std::function<void(QObject* sender, int otherInstances, bool& terminate)>;

    // Claims the application's title (or `applicationTitle` when given). ActivatePrevious is
    // true from here on.
    TQlxSingleInstance(SingleInstance& service, ProcessEnd& processEnd, QObject* owner = nullptr,
        const QString& applicationTitle = QString());
    ~TQlxSingleInstance() override;

    // ---- stored settings
    bool MultipleInstances() const { return m_multipleInstances; }
    // Further copies may run; true clears ClosePrevious.
    void SetMultipleInstances(bool value);
    TQlxTerminateMethod TerminateBy = atmAppTerminate;

    // ---- run-time settings
    bool ActivatePrevious = true;  // a refused copy brings the first copy forward
    bool ClosePrevious = false;  // a new copy tells the first copy to quit and runs itself
    QString WarningText;  // shown to a refused copy first, when set
    OtherInstanceHandler OnOtherInstance;  // with MultipleInstances only

    // The owner has finished loading: counts this copy (MultipleInstances) and handles a
    // refused start.
    void Loaded();

    // True while this copy holds the title.
    bool IsFirstInstance() const { return m_first; }
    // The running copies of the title that count (MultipleInstances), this one included; 1
    // without MultipleInstances.
    int InstanceCount();

    // Brings a window forward as the first copy does on request: restored when minimised or
    // hidden, and its active modal dialog in front when it has one. Returns the widget put in
    // front (null without a window).
    static QWidget* BringWindowForward(QWidget* window);

signals:
    // The first copy: another copy asked it to come forward (after it did so; the widget put
    // in front, null without a window), or to quit (before the message loop ends).
    void activateRequested(QWidget* broughtForward);
    void quitRequested();

private:
    void claim();
    void onRequest(int request);
    void refusedStart();
    void terminate();
    void takeOverWhenFreed();
    QWidget* windowToBringForward() const;

    SingleInstance& m_service;
    ProcessEnd& m_processEnd;
    QString m_title;
    bool m_multipleInstances = false;
    bool m_first = false;
    bool m_joined = false;
    QTimer* m_takeOver = nullptr;
};
