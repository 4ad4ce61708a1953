#pragma once
// The single-instance claim as a lock file in the user's runtime folder, named from the
// application title, and a local socket beside it: the first copy holds the lock and listens
// on the socket; a refused copy connects to it and asks the first copy to come forward.
// A lock left by a copy that died is taken over (its process no longer exists).
#include "platform/SingleInstance.h"
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

class LocalSocketSingleInstance : public SingleInstance {
public:
    LocalSocketSingleInstance();
    ~LocalSocketSingleInstance() override;

    bool Claim(const QString& applicationTitle, std::function<void()> activateRequested) override;
    bool AskFirstToActivate() override;
    void Release() override;

    // Where the lock and the socket of a title live (for diagnostics and tests).
    static QString LockFilePathFor(const QString& applicationTitle);
    static QString ServerNameFor(const QString& applicationTitle);

private:
    void onNewConnection();
    void handleRequest(QLocalSocket* socket);
    QString m_title;
    bool m_claimed = false;
    bool m_first = false;
    std::function<void()> m_activateRequested;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
