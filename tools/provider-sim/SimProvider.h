#pragma once
// The simulated provider: answers description requests and SOAP calls from the scenario, keeps
// the issued message IDs and the checking-ID map for the process lifetime, and logs each
// request as one JSON line.
#include "ScenarioFile.h"
#include "provider/soap/SoapCodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <mutex>

struct SimRequest {
    QString method;  // "GET" or "POST"
    QString path;
    bool wsdlQuery = false;
    QByteArray body;
    QString host;  // Host header
    QJsonObject headers;  // SOAPAction, Content-Type, User-Agent, Via as received
};

struct SimReply {
    int status = 200;
    QByteArray body;
    QString contentType = "text/xml; charset=utf-8";
    int delayMs = 0;
    bool drop = false;  // close the connection without a complete answer
};

class SimProvider {
public:
    SimProvider(const QString& scenarioPath, const QString& logPath, quint16 port);
    SimReply Handle(const SimRequest& request);

private:
    SimReply handleDescription(const SimRequest& request, QJsonObject& log);
    SimReply handleCall(const SimRequest& request, QJsonObject& log);
    // What an injected failure leaves of a call that is carried out.
    struct CallEffect {
        bool dropAnswer = false;  // "drop_answer": the answer is lost
        int resultLimit = -1;  // "short": only the first N numbers or IDs are handled and answered
    };
    // Applies the scenario's failure for this operation, if any and not used up. The kinds
    // "drop_answer" and "short" carry the call out and say so in *effect instead.
    bool injectFailure(const QString& operation, SimReply& reply, QJsonObject& log, CallEffect* effect = nullptr);
    QByteArray answer(const QString& op, const QString& ns, const SoapNode& result) const;

    QString namespaceOf(bool box) const;
    QString credit(const QString& user) const;
    // The results of one SendMessage; each accepted number is appended to `accepted` as
    // {"checking": checking ID, "id": message ID}.
    QStringList sendMessage(const SoapNode& request, int resultLimit, QJsonArray& accepted);
    QString deliveryState(const QString& id);
    // The message ID that the account `user` sent under the checking ID; checking IDs are the
    // sender's own, so another account's are unknown.
    QString messageIdFor(const QString& user, qint64 checkingId) const;
    SoapNode inboxList(const SoapNode& request) const;
    void writeLog(const QJsonObject& entry);

    std::mutex m_lock;
    ScenarioFile m_scenario;
    QFile m_log;
    quint16 m_port;
    qint64 m_nextId = -1;
    qint64 m_firstIdSeen = -1;
    QHash<qint64, QDateTime> m_issued;  // message ID -> time issued
    QHash<QPair<QString, qint64>, qint64> m_checking;  // (account, checking ID) -> message ID
    QHash<QString, QDateTime> m_firstAsked;  // scenario IDs not issued here -> first status query
    QHash<QString, int> m_failuresUsed;  // operation -> failures applied since the scenario was read
    QHash<QString, int> m_requestsSeen;  // operation -> requests with a rule since then
};
