/*
 * Forwards each gateway connection to the simulator through a Pipe that pairs the accepted client
 * socket with its own upstream socket. Client bytes wait in pending until the upstream is
 * connected; answers go straight back to the client. HoldNextSend arms a one-shot trap, which
 * fromClient springs on the next SendMessage request by parking that pipe in m_held. close leaves
 * a held pipe alone, and Release clears the hold and flushes, reconnecting upstream first when
 * needed.
 */
#include "ProviderRelay.h"

#include <stdexcept>

ProviderRelay::ProviderRelay(quint16 simulatorPort) : m_simulatorPort(simulatorPort)
{
    // Port 0 lets the system pick a free port, which Host reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error(
            QString("the provider relay cannot listen on 127.0.0.1: %1").arg(m_server.errorString()).toStdString());
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

ProviderRelay::~ProviderRelay()
{
    m_server.close();
    for (Pipe* p : m_pipes) {
        if (p->client)
            p->client->abort();
        if (p->upstream)
            p->upstream->abort();
        delete p->client;
        delete p->upstream;
        delete p;
    }
}

QString ProviderRelay::Host() const
{
    return QString("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void ProviderRelay::HoldNextSend(std::function<void()> onHeld)
{
    m_armed = true;
    m_onHeld = std::move(onHeld);
}

void ProviderRelay::Release()
{
    Pipe* p = m_held;
    m_held = nullptr;
    if (p && m_pipes.contains(p)) {
        p->held = false;
        // The simulator may have closed the idle connection meanwhile.
        if (!p->upstream || p->upstream->state() != QAbstractSocket::ConnectedState)
            connectUpstream(p);
        else
            flush(p);
    }
}

void ProviderRelay::accept()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        auto* p = new Pipe;
        p->client = client;
        m_pipes.append(p);
        QObject::connect(client, &QTcpSocket::readyRead, this, [this, p] { fromClient(p); });
        QObject::connect(client, &QTcpSocket::disconnected, this, [this, p] { close(p); });
        connectUpstream(p);
    }
}

void ProviderRelay::connectUpstream(Pipe* p)
{
    if (p->upstream) {
        // Removing this relay's handlers before abort keeps the old socket's disconnected and
        // error signals from closing the pipe; deleteLater is used because this may run inside
        // that socket's handler.
        p->upstream->disconnect(this);
        p->upstream->abort();
        p->upstream->deleteLater();
    }
    p->upstream = new QTcpSocket;
    QObject::connect(p->upstream, &QTcpSocket::connected, this, [this, p] { flush(p); });
    QObject::connect(p->upstream, &QTcpSocket::readyRead, this, [p] {
        if (p->client)
            p->client->write(p->upstream->readAll());
    });
    QObject::connect(p->upstream, &QTcpSocket::disconnected, this, [this, p] { close(p); });
    // Errors while still connected are left to the disconnected handler; a failed connect closes
    // the pipe.
    QObject::connect(p->upstream, &QTcpSocket::errorOccurred, this, [this, p] {
        if (p->upstream->state() != QAbstractSocket::ConnectedState)
            close(p);
    });
    p->upstream->connectToHost(QHostAddress::LocalHost, m_simulatorPort);
}

void ProviderRelay::fromClient(Pipe* p)
{
    const QByteArray data = p->client->readAll();
    // The closing quote makes the action name end in SendMessage. Later bytes on this connection
    // also collect in pending, because flush skips held pipes.
    if (m_armed && !p->held && data.contains("SOAPAction") && data.contains("SendMessage\"")) {
        // One-shot: each HoldNextSend call holds a single request.
        m_armed = false;
        p->held = true;
        m_held = p;
        p->pending += data;
        if (m_onHeld)
            m_onHeld();
        return;
    }
    p->pending += data;
    flush(p);
}

void ProviderRelay::flush(Pipe* p)
{
    if (p->held || !p->upstream || p->upstream->state() != QAbstractSocket::ConnectedState || p->pending.isEmpty())
        return;
    p->upstream->write(p->pending);
    p->pending.clear();
}

void ProviderRelay::close(Pipe* p)
{
    // A held request stays until it is released: its client waits (frozen) for the answer.
    if (p->held || !m_pipes.contains(p))
        return;
    m_pipes.removeOne(p);
    // Any answer still unread from the simulator reaches the client before it is closed.
    if (p->client && p->upstream)
        p->client->write(p->upstream->readAll());
    if (p->client) {
        p->client->disconnect(this);
        // disconnectFromHost lets queued bytes go out before the close, and deleteLater defers
        // freeing because close runs from the sockets' own signals.
        p->client->disconnectFromHost();
        p->client->deleteLater();
    }
    if (p->upstream) {
        p->upstream->disconnect(this);
        p->upstream->disconnectFromHost();
        p->upstream->deleteLater();
    }
    delete p;
}
