#pragma once
// Keeps a second copy of the program from running beside the first under the same user.
// The first copy holds a lock file in the user's runtime folder, named from the application
// title, and listens on a local socket beside it; a refused copy asks the first one, through
// that socket, to come forward, and then ends. Programs with different titles never meet.
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

class TQlxSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TQlxSingleInstance(const QString& applicationTitle, QObject* parent = nullptr);
    ~TQlxSingleInstance() override;

    // True for the copy that holds the lock. A lock that cannot be taken for any reason
    // (another copy, an unusable runtime folder) refuses this copy.
    bool IsFirstInstance() const { return m_first; }
    // From a refused copy: asks the first copy to come forward. True when the request was
    // delivered.
    bool AskFirstInstanceToActivate() const;

    // Brings a window forward as the first copy does on request: the active modal dialog
    // when there is one, else the window itself, restored when minimised or hidden.
    static void BringWindowForward(QWidget* window);

    // Where the lock and the socket live (for diagnostics and tests).
    static QString LockFilePathFor(const QString& applicationTitle);
    QString lockFilePath() const { return m_base + QStringLiteral(".lock"); }
    QString serverName() const { return m_base + QStringLiteral(".sock"); }

signals:
    // The first copy: another copy asked it to come forward.
    void activateRequested();

private:
    void onNewConnection();
    QString m_base;
    bool m_first = false;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
