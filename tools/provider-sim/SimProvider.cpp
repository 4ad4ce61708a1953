/*
 * Serves a simulated SMS provider from a reloadable scenario. Handle runs every request under one
 * mutex: it refreshes the scenario (resetting the failure counters when it changed), sends GET to
 * handleDescription and every other method to handleCall, then logs one JSON line. handleCall
 * decodes the envelope, lets injectFailure replace or alter the reply, and builds the result for
 * the service and operation key. Issued IDs, the checking-ID map and first-query times survive
 * scenario reloads.
 */
#include "SimProvider.h"

#include "SimServices.h"
#include "provider/soap/ProviderTypes.h"
#include "util/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>

namespace {

const char* const kDefaultSmsNs = "http://tempuri.org/";
const char* const kDefaultBoxNs = "http://tempuri.org/BoxService/";
const qint64 kDefaultFirstId = 1000;
const char* const kUnknownId = "Wrong messageSentID";
const char* const kWrongChecking = "Wrong CheckingMessageSentID";

// A leaf gives its text; a node with children becomes an array of its children's texts or nested
// arrays, so child names are lost, e.g. a Mobile node with two string children gives ["a","b"].
QJsonValue paramValue(const SoapNode& n)
{
    if (n.children.isEmpty())
        return n.text;
    QJsonArray items;
    for (const SoapNode& c : n.children)
        items.append(c.children.isEmpty() ? QJsonValue(c.text) : paramValue(c));
    return items;
}

QJsonObject loggedParams(const SoapNode& request)
{
    QJsonObject params;
    for (const SoapNode& c : request.children)
        params[c.name] = c.name.contains("password", Qt::CaseInsensitive) ? QJsonValue("***") : paramValue(c);
    return params;
}

QJsonArray defaultDeliverySequence()
{
    return QJsonArray {
        QJsonObject {{"after_s", 0}, {"state", "Pending"}}, QJsonObject {{"after_s", 5}, {"state", "SentToMobile"}}};
}

// Each step whose after_s has passed overrides the one before, so the last such step in array
// order wins even if the array is unsorted. Before any step has passed the state is
// "Indeterminate". With the default sequence, 3 s gives Pending and 7 s gives SentToMobile.
QString stateAt(const QJsonArray& sequence, double elapsedSeconds)
{
    QString state = "Indeterminate";
    for (const QJsonValue& v : sequence) {
        const QJsonObject step = v.toObject();
        if (step.value("after_s").toDouble() <= elapsedSeconds)
            state = step.value("state").toString();
    }
    return state;
}

// "delay_ms": a number of milliseconds, or [min, max] for a delay drawn anew for every request.
int delayFor(const QJsonValue& v)
{
    // A plain number below 0, or a missing value, gives no delay.
    if (!v.isArray())
        return std::max(0, v.toInt());
    const QJsonArray range = v.toArray();
    const int low = std::max(0, range.at(0).toInt());
    // A missing upper bound, or one below the lower, collapses to the lower: [200,100] always
    // gives 200, while [100,300] draws from 100 to 300 inclusive.
    const int high = std::max(low, range.at(1).toInt(low));
    return low + int(QRandomGenerator::global()->bounded(high - low + 1));
}

QString scalarText(const QJsonValue& v)
{
    // Numbers are truncated to whole-number text, e.g. 12.7 becomes "12".
    if (v.isDouble())
        return QString::number(static_cast<qint64>(v.toDouble()));
    return v.toString();
}

}  // namespace

SimProvider::SimProvider(const QString& scenarioPath, const QString& logPath, quint16 port)
    : m_scenario(scenarioPath), m_log(logPath), m_port(port)
{
    // With an empty log path no file is opened and writeLog does nothing.
    if (!logPath.isEmpty() && !m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw std::runtime_error(
            QString("log %1 cannot be opened: %2").arg(logPath, m_log.errorString()).toStdString());
}

SimReply SimProvider::Handle(const SimRequest& request)
{
    // The one lock covers the scenario refresh, the counters and all ID state, so concurrent
    // requests are processed one at a time.
    std::lock_guard<std::mutex> guard(m_lock);
    // A changed scenario restarts "every" and "times" counting for its rules, while issued IDs and
    // checking mappings carry over.
    if (m_scenario.Refresh()) {
        m_failuresUsed.clear();
        m_requestsSeen.clear();
    }
    QJsonObject log {{"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}, {"method", request.method},
        {"path", request.path}, {"headers", request.headers}};
    SimReply reply;
    try {
        reply = request.method == "GET" ? handleDescription(request, log) : handleCall(request, log);
    } catch (const std::exception& e) {
        // Whatever goes wrong inside becomes a SOAP fault, never a crash.
        reply = SimReply {};
        reply.status = 500;
        reply.body = WriteSoapFault("soap:Server", QString("simulator error: %1").arg(e.what()));
        log["outcome"] = "fault";
        log["error"] = QString(e.what());
    }
    // The status is logged for normal answers, injected failures and caught exceptions alike.
    log["status"] = reply.status;
    writeLog(log);
    return reply;
}

SimReply SimProvider::handleDescription(const SimRequest& request, QJsonObject& log)
{
    SimReply reply;
    const SimService* service = ServiceForPath(request.path);
    log["operation"] = "WSDL";
    // Both a known service path and the WSDL query flag are required; otherwise the answer is 404.
    if (!service || !request.wsdlQuery) {
        reply.status = 404;
        reply.contentType = "text/plain";
        reply.body = "not found\n";
        log["outcome"] = "not found";
        return reply;
    }
    log["service"] = service->key;
    // No effect pointer is passed here, so "drop_answer" and "short" are not treated as effects
    // for WSDL requests.
    if (injectFailure("WSDL", reply, log))
        return reply;
    // The address in the description echoes the Host header the caller used; without one it is
    // loopback on the simulator's port.
    const QString host = request.host.isEmpty() ? QString("127.0.0.1:%1").arg(m_port) : request.host;
    reply.body = ServiceDescription(*service, namespaceOf(service->boxNamespace), "http://" + host + service->path);
    log["outcome"] = "ok";
    return reply;
}

SimReply SimProvider::handleCall(const SimRequest& request, QJsonObject& log)
{
    SimReply reply;
    const SimService* service = ServiceForPath(request.path);
    if (!service) {
        reply.status = 404;
        reply.contentType = "text/plain";
        reply.body = "not found\n";
        log["outcome"] = "not found";
        return reply;
    }
    log["service"] = service->key;
    SoapNode op;
    try {
        // An envelope that cannot be read gets a soap:Client fault, with the operation logged as
        // empty.
        op = ReadSoapEnvelope(request.body);
    } catch (const ProviderCallError& e) {
        reply.status = 500;
        reply.body = WriteSoapFault("soap:Client", "The request could not be read: " + e.text());
        log["operation"] = "";
        log["outcome"] = "fault";
        log["error"] = e.text();
        return reply;
    }
    const QString ns = namespaceOf(service->boxNamespace);
    log["operation"] = op.name;
    log["namespace"] = op.ns;
    // Parameters and their order are logged before the operation check, so even unrecognised
    // operations show what was sent.
    log["params"] = loggedParams(op);
    QJsonArray order;
    for (const SoapNode& c : op.children)
        order.append(c.name);
    log["param_order"] = order;
    // Unknown operations fail before injectFailure, so they never count toward a rule's "every" or
    // "times".
    if (!service->operations.contains(op.name)) {
        reply.status = 500;
        reply.body = WriteSoapFault("soap:Client", QString("Server did not recognize the operation '%1'").arg(op.name));
        log["outcome"] = "fault";
        return reply;
    }
    CallEffect effect;
    // A failure that replaces the reply returns here before any ID is issued; "drop_answer" and
    // "short" fall through and the call takes effect.
    if (injectFailure(op.name, reply, log, &effect))
        return reply;

    SoapNode result(op.name + "Result");
    // For example "box.SendMessage" or "inbox.List".
    const QString key = service->key + "." + op.name;
    if (key == "box.SendMessage") {
        QJsonArray accepted;
        for (const QString& r : sendMessage(op, effect.resultLimit, accepted))
            result.AddText("string", r);
        log["accepted"] = accepted;
    } else if (key == "sms.GetRemainingCredit" || key == "box.GetRemainingCredit") {
        result.text = credit(op.ChildText("Username"));
    } else if (key == "box.GetMessagesStatus") {
        // "result_count" under "delivery" answers only that many of the IDs asked.
        const QJsonObject delivery = m_scenario.Current().value("delivery").toObject();
        // A missing SmsID parameter yields an empty result.
        const QList<SoapNode> ids = op.Child("SmsID") ? op.Child("SmsID")->children : QList<SoapNode>();
        // result_count is clamped to the number of IDs asked: with 5 IDs, result_count 2 and a
        // "short" rule with results 1, one state is answered.
        qsizetype count = delivery.contains("result_count")
            ? std::clamp<qsizetype>(delivery.value("result_count").toInt(), 0, ids.size())
            : ids.size();
        if (effect.resultLimit >= 0)
            count = std::min<qsizetype>(count, effect.resultLimit);
        for (qsizetype i = 0; i < count; ++i)
            result.AddText("string", deliveryState(ids[i].text.trimmed()));
    } else if (key == "box.GetMessageStatus") {
        result.text = deliveryState(op.ChildText("SmsID").trimmed());
    } else if (key == "box.GetMessageID") {
        result.text = messageIdFor(
            op.ChildText("Username"), ReadLong(op.Child("CheckingMessageSentID"), "CheckingMessageSentID"));
    } else if (key == "inbox.List") {
        result = inboxList(op);
    } else {
        reply.status = 500;
        reply.body = WriteSoapFault("soap:Server", QString("the simulator does not implement %1").arg(op.name));
        log["outcome"] = "fault";
        return reply;
    }
    reply.body = answer(op.name, ns, result);
    log["answer"] = paramValue(result);
    log["outcome"] = "ok";
    // "short" replaces "ok" and "drop_answer" replaces both; the body is still built, but drop
    // keeps it from being sent.
    if (effect.resultLimit >= 0)
        log["outcome"] = "short";
    if (effect.dropAnswer) {
        reply.drop = true;
        log["outcome"] = "drop_answer";
    }
    return reply;
}

bool SimProvider::injectFailure(const QString& operation, SimReply& reply, QJsonObject& log, CallEffect* effect)
{
    // The rule is scenario.operations[operation]; without one no failure is applied and the
    // request is not counted.
    const QJsonObject rule = m_scenario.Current().value("operations").toObject().value(operation).toObject();
    if (rule.isEmpty())
        return false;
    // Every request with a rule is counted, whether or not it ends up failing.
    const int seen = ++m_requestsSeen[operation];
    // With "every" N only each Nth counted request fails, e.g. every 2 fails the 2nd, 4th and so
    // on; values of 0 or below act as 1.
    if (rule.contains("every") && seen % std::max(1, rule.value("every").toInt(1)) != 0)
        return false;
    // "times" caps the failures applied since the scenario was read; without it there is no cap.
    // It counts only requests that passed the "every" check.
    if (rule.contains("times") && m_failuresUsed.value(operation) >= rule.value("times").toInt())
        return false;
    // The failure is used up before its kind is examined, so a delay-only rule also consumes
    // "times".
    m_failuresUsed[operation] += 1;
    reply.delayMs = delayFor(rule.value("delay_ms"));
    if (reply.delayMs > 0)
        log["delay_ms"] = reply.delayMs;
    const QString fail = rule.value("fail").toString();
    if (fail.isEmpty())
        return false;  // a delay alone; the answer is the normal one
    if (fail == "drop_answer" && effect) {
        effect->dropAnswer = true;  // the call takes effect, its answer never arrives
        return false;
    }
    if (fail == "short" && effect) {
        effect->resultLimit = std::max(0, rule.value("results").toInt(1));
        return false;
    }
    log["outcome"] = fail;
    if (fail == "drop") {
        reply.drop = true;
    } else if (fail == "http500") {
        reply.status = 500;
        reply.contentType = "text/plain";
        reply.body = "Internal Server Error\n";
    } else if (fail == "fault") {
        reply.status = 500;
        reply.body =
            WriteSoapFault("soap:Server", rule.value("fault_string").toString("Server was unable to process request."));
    } else if (fail == "malformed") {
        // An envelope cut off inside an unclosed element, so the reply cannot be parsed.
        reply.body =
            "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
            operation.toUtf8() + "Response><unclosed";
    } else if (fail == "entity") {
        // A reply that declares an internal entity in a DOCTYPE and uses it in the body.
        reply.body =
            "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]>"
            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>&e;</soap:Body></soap:Envelope>";
    } else {
        // An unrecognised kind still counts as a used failure and answers with a fault that names
        // it.
        reply.status = 500;
        reply.body = WriteSoapFault("soap:Server", QString("unknown failure kind '%1' in the scenario").arg(fail));
    }
    return true;
}

QByteArray SimProvider::answer(const QString& op, const QString& ns, const SoapNode& result) const
{
    // The result is wrapped in "<op>Response", then in an envelope using the service's namespace.
    SoapNode response(op + "Response");
    response.AddNode(result);
    return WriteSoapEnvelope(response, ns);
}

QString SimProvider::namespaceOf(bool box) const
{
    const QJsonObject nss = m_scenario.Current().value("namespaces").toObject();
    // The scenario's "namespaces" entry overrides each default separately.
    return box ? nss.value("box").toString(kDefaultBoxNs) : nss.value("sms").toString(kDefaultSmsNs);
}

QString SimProvider::credit(const QString& user) const
{
    const QJsonObject c = m_scenario.Current().value("credit").toObject();
    const QJsonObject users = c.value("users").toObject();
    // A per-user value comes first, then "default", then "100000".
    if (users.contains(user))
        return scalarText(users.value(user));
    return c.contains("default") ? scalarText(c.value("default")) : QString("100000");
}

QStringList SimProvider::sendMessage(const SoapNode& request, int resultLimit, QJsonArray& accepted)
{
    const QJsonObject send = m_scenario.Current().value("send").toObject();
    // The counter moves only when first_message_id changes, and never backwards: after issuing up
    // to 1005, a new value of 1003 keeps 1006 next, while 2000 jumps to 2000. Both fields start at
    // -1, so the first call always adopts the value.
    const qint64 first = static_cast<qint64>(send.value("first_message_id").toDouble(kDefaultFirstId));
    if (first != m_firstIdSeen) {
        m_firstIdSeen = first;
        m_nextId = qMax(m_nextId, first);
    }
    const QStringList mobiles = ReadStringArray(request.Child("Mobile"));
    const QList<qint64> checking = ReadLongArray(request.Child("CheckingMessageID"), "CheckingMessageID");
    const QString user = request.ChildText("Username");
    const QJsonObject numbers = send.value("numbers").toObject();
    const QString fallback = send.value("default").toString("accept");
    qsizetype count = mobiles.size();
    // Numbers beyond result_count or the "short" limit are neither answered nor given an ID.
    if (send.contains("result_count"))
        count = std::clamp<qsizetype>(send.value("result_count").toInt(), 0, count);
    if (resultLimit >= 0)
        count = std::min<qsizetype>(count, resultLimit);

    QStringList results;
    for (qsizetype i = 0; i < count; ++i) {
        // Any outcome other than "accept" is returned verbatim as that number's result, and no ID
        // is issued for it.
        const QString outcome = numbers.contains(mobiles[i]) ? numbers.value(mobiles[i]).toString() : fallback;
        if (outcome != "accept") {
            results.append(outcome);
            continue;
        }
        const qint64 id = m_nextId++;
        m_issued.insert(id, QDateTime::currentDateTime());
        QJsonObject taken {{"id", id}};
        // Checking IDs pair with numbers by position; numbers past the end of the checking list
        // get an ID but no mapping.
        if (i < checking.size()) {
            // A repeated account and checking ID replaces the earlier mapping.
            m_checking.insert({user, checking[i]}, id);
            taken["checking"] = checking[i];
        }
        accepted.append(taken);
        results.append(QString::number(id));
    }
    return results;
}

QString SimProvider::deliveryState(const QString& id)
{
    const QJsonObject delivery = m_scenario.Current().value("delivery").toObject();
    const QJsonObject ids = delivery.value("ids").toObject();
    bool numeric = false;
    const qint64 n = id.toLongLong(&numeric);
    // An ID counts as known when this process issued it or the scenario lists it under "ids";
    // anything else gets the "unknown" text.
    const bool issued = numeric && m_issued.contains(n);
    if (!ids.contains(id) && !issued)
        return delivery.value("unknown").toString(kUnknownId);
    QDateTime since;
    // Issued IDs age from their issue time, scenario-only IDs from their first status query, so
    // their sequence starts when first asked.
    if (issued) {
        since = m_issued.value(n);
    } else {
        if (!m_firstAsked.contains(id))
            m_firstAsked.insert(id, QDateTime::currentDateTime());
        since = m_firstAsked.value(id);
    }
    // The sequence comes from the ID's own entry, then delivery.default, then the built-in one; an
    // issued ID that is also listed uses its listed sequence, timed from its issue time.
    const QJsonArray sequence = ids.contains(id) ? ids.value(id).toArray()
        : delivery.contains("default")           ? delivery.value("default").toArray()
                                                 : defaultDeliverySequence();
    // Elapsed time is in fractional seconds, e.g. 5500 ms gives 5.5.
    return stateAt(sequence, since.msecsTo(QDateTime::currentDateTime()) / 1000.0);
}

QString SimProvider::messageIdFor(const QString& user, qint64 checkingId) const
{
    const QJsonObject overrides = m_scenario.Current().value("message_ids").toObject();
    const QString key = QString::number(checkingId);
    // An override in "message_ids" applies to any account that asks with that checking ID.
    if (overrides.contains(key))
        return scalarText(overrides.value(key));
    const auto sent = m_checking.constFind({user, checkingId});
    if (sent != m_checking.constEnd())
        return QString::number(*sent);
    // An unmapped checking ID, including one sent by another account, gets this error text as its
    // result.
    return kWrongChecking;
}

SoapNode SimProvider::inboxList(const SoapNode& request) const
{
    SoapNode result("ListResult");
    // Messages come from scenario.inbox keyed by the To parameter, in array order, without
    // sorting.
    const QJsonArray line = m_scenario.Current().value("inbox").toObject().value(request.ChildText("To")).toArray();
    // ID is the last ID already received and Count caps the listed messages; a Count of 0 or below
    // lists nothing.
    const qint32 after = ReadInt(request.Child("ID"), "ID");
    const qint32 count = ReadInt(request.Child("Count"), "Count");
    for (const QJsonValue& v : line) {
        if (result.children.size() >= count)
            break;
        const QJsonObject o = v.toObject();
        MessageReceived m;
        m.ID = o.value("ID").toInt();
        // An "ID" or "CharCount" given as a JSON string goes on the wire verbatim (bad input);
        // such a message is always listed.
        const bool rawId = o.value("ID").isString();
        // Each entry is filtered on its own, so a smaller ID that appears after a larger one is
        // still listed.
        if (!rawId && m.ID <= after)
            continue;
        if (o.contains("From"))
            m.From = o.value("From").toString("");
        if (o.contains("To"))
            m.To_ = o.value("To").toString("");
        m.Date = o.value("Date").toString("");
        if (o.contains("Body"))
            m.Body = o.value("Body").toString("");
        // Without "CharCount", the body's length is used.
        m.CharCount = o.contains("CharCount") ? o.value("CharCount").toInt() : static_cast<qint32>(m.Body.size());
        m.IsUnicode = o.value("IsUnicode").toBool();
        SoapNode node = MessageReceivedToNode(m);
        // The serialized numeric text is overwritten with the raw string given in the scenario.
        for (SoapNode& field : node.children)
            if ((field.name == "ID" || field.name == "CharCount") && o.value(field.name).isString())
                field.text = o.value(field.name).toString();
        result.AddNode(node);
    }
    return result;
}

void SimProvider::writeLog(const QJsonObject& entry)
{
    if (!m_log.isOpen())
        return;
    m_log.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + "\n");
    // Flushing after every entry keeps the log complete while the simulator runs.
    m_log.flush();
}
