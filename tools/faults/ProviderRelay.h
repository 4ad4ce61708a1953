#pragma once
// A TCP relay on 127.0.0.1 (any free port) to the provider simulator: the gateways call it as
// their provider ("Host"), and it passes every byte on both ways. On request it holds the next
// SendMessage request back: the gateway has marked its batch and sent it, but the provider has
// not received it; released, the request reaches the provider late, as a request delayed on the
// network does.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class ProviderRelay : public QObject {
public:
    // Listens; throws std::runtime_error when it cannot.
    explicit ProviderRelay(quint16 simulatorPort);
    ~ProviderRelay() override;

    // "http://127.0.0.1:PORT", the value for the "Host" key of the provider configuration.
    QString Host() const;
    // Holds the next request whose SOAP action is SendMessage (and what follows it on that
    // connection); `onHeld` is told at once, from the relay's own handler.
    void HoldNextSend(std::function<void()> onHeld);
    bool Holding() const { return m_held != nullptr; }
    // Lets the held request through.
    void Release();

private:
    struct Pipe {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray pending;  // from the client, not yet passed on
        bool held = false;
    };
    void accept();
    void connectUpstream(Pipe* p);
    void fromClient(Pipe* p);
    void flush(Pipe* p);
    void close(Pipe* p);

    QTcpServer m_server;
    quint16 m_simulatorPort;
    QList<Pipe*> m_pipes;
    bool m_armed = false;
    std::function<void()> m_onHeld;
    Pipe* m_held = nullptr;
};
