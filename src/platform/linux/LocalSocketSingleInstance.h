#pragma once
// The single-instance claim and the count of copies on Linux, in the runtime folder
// (Paths::RuntimeFolder(): the user's own in a build), named from the application title:
// - the claim is an exclusive lock (flock) on a file: the first copy holds it; the kernel lets
//   go of it when the copy ends in any way, so a copy that died never blocks a new start;
// - a local socket beside it, on which the first copy listens: a refused copy connects and asks
//   it to come forward ("activate") or to quit ("quit");
// - the count is a folder with one locked file per joined copy; counting takes the files whose
//   lock is still held (and removes those of copies that died).
#include "platform/SingleInstance.h"
#include <memory>
#include <vector>

class QSocketNotifier;

class LocalSocketSingleInstance : public SingleInstance {
public:
    LocalSocketSingleInstance();
    ~LocalSocketSingleInstance() override;

    bool Claim(const QString& applicationTitle, RequestHandler onRequest) override;
    bool AskFirstToActivate() override;
    bool AskFirstToQuit() override;
    void Release() override;

    bool JoinCount(const QString& applicationTitle) override;
    int CountCopies() override;
    void LeaveCount() override;

    // Where the lock, the socket and the count of a title live (for diagnostics and tests).
    static QString LockFilePathFor(const QString& applicationTitle);
    static QString ServerNameFor(const QString& applicationTitle);
    static QString CountFolderFor(const QString& applicationTitle);

private:
    struct Peer;
    bool ask(const QByteArray& request);
    void listen(const QString& path);
    void stopListening();
    void onNewConnection();
    void readFrom(Peer* peer);
    QString m_title;
    bool m_claimed = false;
    int m_lockFd = -1;  // held by the first copy only
    RequestHandler m_onRequest;
    int m_listenFd = -1;  // the first copy's socket, while it listens
    QString m_socketPath;
    std::unique_ptr<QSocketNotifier> m_listener;
    std::vector<std::unique_ptr<Peer>> m_peers;
    QString m_countFile;  // this copy's file in the count folder, while joined
    int m_countFd = -1;
};
