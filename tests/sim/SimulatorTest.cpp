// The provider simulator as the gateway sees it: real bindings over real channels.
#include "common/ProviderSim.h"

#include "provider/HttpClient.h"
#include "provider/ProviderSession.h"
#include "provider/soap/SoapCodec.h"
#include "util/Errors.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QThread>

namespace {

// Each test gets a fresh simulator and a session on it. The session is built from sim.Host(), so
// the two members must stay in this order: C++ builds members in the order they are declared.
class Simulator : public ::testing::Test {
protected:
    // Only the host is set; every other ProviderConfig field keeps its default.
    static ProviderConfig configAt(const QString& host)
    {
        ProviderConfig config;
        config.Host = host;
        return config;
    }
    QStringList send(const QStringList& mobiles, const QList<qint64>& checking)
    {
        return session.Box().SendMessage("school", "pw", "30001", mobiles, "text", "1", checking);
    }
    ProviderSim sim;
    ProviderSession session {configAt(sim.Host())};
};

TEST_F(Simulator, SendAcceptsWithFreshIdsAndPerNumberOutcomes)
{
    // IDs count up from 5000 only for accepted numbers. 0001 gets 5000, 0002 and 0003 get their
    // listed texts, and 0004 gets 5001. The next send carries on at 5002, so the counter lasts
    // beyond one call.
    sim.SetScenario(QJsonObject {{"send",
        QJsonObject {{"first_message_id", 5000},
            {"numbers",
                QJsonObject {{"09120000002", "No Credit"}, {"09120000003", "Mobile number is invalid or empty."}}}}}});
    EXPECT_EQ(send({"09120000001", "09120000002", "09120000003", "09120000004"}, {1, 2, 3, 4}),
        QStringList({"5000", "No Credit", "Mobile number is invalid or empty.", "5001"}));
    EXPECT_EQ(send({"09120000001"}, {5}), QStringList({"5002"}));

    // A new scenario with the same first_message_id does not restart the counter, so 0001 gets
    // 5003. result_count 1 cuts the answer to one entry though two numbers were sent.
    sim.SetScenario(QJsonObject {{"send", QJsonObject {{"first_message_id", 5000}, {"result_count", 1}}}});
    EXPECT_EQ(send({"09120000001", "09120000004"}, {6, 7}), QStringList({"5003"})) << "fewer results than numbers";

    // "default" answers every number that is not listed, here both of them, and no ID is handed
    // out.
    sim.SetScenario(QJsonObject {{"send", QJsonObject {{"default", "Quota Full"}}}});
    EXPECT_EQ(send({"09120000001", "09120000004"}, {8, 9}), QStringList({"Quota Full", "Quota Full"}));
}

TEST_F(Simulator, GetMessageIdAnswersByCheckingId)
{
    // message_ids gives checking ID 99 an answer of its own, though no send ever used 99.
    sim.SetScenario(QJsonObject {
        {"send", QJsonObject {{"first_message_id", 700}}}, {"message_ids", QJsonObject {{"99", "123456"}}}});
    // Checking IDs 41 and 42 take 700 and 701 in order. 43 was never sent, so it gets the
    // simulator's error text.
    send({"0912", "0913"}, {41, 42});
    BoxServiceSoap b = session.Box();
    EXPECT_EQ(b.GetMessageID("school", "pw", 41), "700");
    EXPECT_EQ(b.GetMessageID("school", "pw", 42), "701");
    EXPECT_EQ(b.GetMessageID("school", "pw", 43), "Wrong CheckingMessageSentID");
    EXPECT_EQ(b.GetMessageID("school", "pw", 99), "123456") << "a scenario can claim a failed send arrived";
}

TEST_F(Simulator, DeliveryStatesFollowTheirSequence)
{
    // A delivery sequence lists states with seconds since the send. A message shows the last state
    // whose after_s has passed, so message 10 stays Pending for an hour.
    const QJsonArray slow {
        QJsonObject {{"after_s", 0}, {"state", "Pending"}}, QJsonObject {{"after_s", 3600}, {"state", "SentToMobile"}}};
    const QJsonArray blacklisted {QJsonObject {{"after_s", 0}, {"state", "BlackListMobileNumber"}}};
    // "ids" overrides the default sequence for 555, though 555 was never sent. 77 is neither sent
    // nor listed, so it gets the error text.
    const QJsonObject delivery {{"default", slow}, {"ids", QJsonObject {{"555", blacklisted}}}};
    sim.SetScenario(QJsonObject {{"send", QJsonObject {{"first_message_id", 10}}}, {"delivery", delivery}});
    send({"0912"}, {1});
    BoxServiceSoap b = session.Box();
    EXPECT_EQ(b.GetMessagesStatus("school", "pw", {"10", "555", "77"}),
        QStringList({"Pending", "BlackListMobileNumber", "Wrong messageSentID"}));

    // After 400 ms the message is past the 0.2 s step of the quick sequence. Only the sequence
    // changes: message 10 keeps its send time across the new scenario.
    QThread::msleep(400);
    const QJsonArray quick {
        QJsonObject {{"after_s", 0}, {"state", "Pending"}}, QJsonObject {{"after_s", 0.2}, {"state", "SentToMobile"}}};
    sim.SetScenario(QJsonObject {{"delivery", QJsonObject {{"default", quick}}}});
    EXPECT_EQ(b.GetMessagesStatus("school", "pw", {"10"}), QStringList({"SentToMobile"}));
}

TEST_F(Simulator, CreditPerUserOrDefaultAndScenarioChangesWithoutRestart)
{
    sim.SetScenario(
        QJsonObject {{"credit", QJsonObject {{"default", "125000"}, {"users", QJsonObject {{"broke", "No Credit"}}}}}});
    const qint64 pid = sim.Pid();
    EXPECT_EQ(session.Credit().GetRemainingCredit("school", "pw"), "125000");
    EXPECT_EQ(session.Credit().GetRemainingCredit("broke", "pw"), "No Credit");
    // A number given as the default credit still comes back as the text "9900". The unchanged Pid
    // shows the scenario was swapped without restarting the simulator.
    sim.SetScenario(QJsonObject {{"credit", QJsonObject {{"default", 9900}}}});
    EXPECT_EQ(session.Credit().GetRemainingCredit("school", "pw"), "9900");
    EXPECT_EQ(sim.Pid(), pid);
}

TEST_F(Simulator, InboxListsMessagesAfterIdInScenarioOrder)
{
    QJsonArray line;
    // IDs go in out of order (5, 9, 7, 12) so that scenario order can be told apart from ID order.
    // Each From number ends in id % 10.
    for (int id : {5, 9, 7, 12})
        line.append(QJsonObject {{"ID", id}, {"From", "0912000000" + QString::number(id % 10)}, {"To", "30001"},
            {"Date", "1403/01/01 10:00"}, {"Body", QString::fromUtf8("پیام ") + QString::number(id)}});
    // This entry has only ID and Date, to show that missing fields come back empty.
    line.append(QJsonObject {{"ID", 20}, {"Date", "d"}});
    sim.SetScenario(QJsonObject {{"inbox", QJsonObject {{"30001", line}}}});
    InboxServiceSoap in = session.Inbox();

    // After-ID 6 and count 2: the entries above 6, in scenario order, are 9, 7, 12 and 20. The
    // count keeps 9 and 7.
    const ArrayOfMessageReceived two = in.List("school", "pw", "30001", 6, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].ID, 9);
    EXPECT_EQ(two[1].ID, 7);
    EXPECT_EQ(two[0].Body, QString::fromUtf8("پیام 9"));
    EXPECT_EQ(two[0].To_, "30001");

    // Above 9, only 12 and 20 remain. A count of 100 is more than that and simply returns both.
    const ArrayOfMessageReceived rest = in.List("school", "pw", "30001", 9, 100);
    ASSERT_EQ(rest.size(), 2);
    EXPECT_EQ(rest[0].ID, 12);
    EXPECT_EQ(rest[1].ID, 20);
    EXPECT_TRUE(rest[1].From.isEmpty());
    EXPECT_TRUE(rest[1].Body.isEmpty());
    // A line with no inbox entry gives an empty list, not an error.
    EXPECT_TRUE(in.List("school", "pw", "30002", 0, 100).isEmpty());
}

// Pairs a failure kind with a piece of the error text the caller must see.
struct InjectedFailure {
    const char* fail;
    const char* expectedText;
};

TEST_F(Simulator, InjectedFailuresReachTheCallerAsProviderCallErrors)
{
    const std::vector<InjectedFailure> cases = {
        {"drop", "failed"},
        {"http500", "HTTP error 500"},
        {"fault", "Quota system down"},
        {"malformed", "not readable XML"},
        {"entity", "entity declaration"},
    };
    for (const InjectedFailure& c : cases) {
        // "times" 1 fails only the next GetMessageID call. For "fault", the caller's text comes
        // from fault_string.
        sim.SetScenario(QJsonObject {{"operations",
            QJsonObject {{"GetMessageID",
                QJsonObject {{"fail", c.fail}, {"fault_string", "Quota system down"}, {"times", 1}}}}}});
        BoxServiceSoap b = session.Box();
        try {
            b.GetMessageID("school", "pw", 1);
            // Reached only when the call throws nothing.
            ADD_FAILURE() << c.fail << ": no error";
        } catch (const ProviderCallError& e) {
            EXPECT_TRUE(e.text().contains(c.expectedText)) << c.fail << ": " << e.text().toStdString();
        }
        // The failure is used up, so the same call now gets the ordinary answer for a checking ID
        // that was never sent.
        EXPECT_EQ(b.GetMessageID("school", "pw", 1), "Wrong CheckingMessageSentID") << c.fail << ": used up after one";
    }
}

// "every": 2 fails the second, fourth, ... call of the operation and answers the others.
TEST_F(Simulator, AFailureOnEveryOtherCall)
{
    sim.SetScenario(QJsonObject {
        {"operations", QJsonObject {{"GetRemainingCredit", QJsonObject {{"fail", "http500"}, {"every", 2}}}}}});
    SmsService2Soap credit = session.Credit();
    // Odd calls get 100000, the credit the simulator answers when the scenario sets none.
    for (int call = 1; call <= 6; ++call) {
        if (call % 2 == 0)
            EXPECT_THROW(credit.GetRemainingCredit("u", "p"), ProviderCallError) << call;
        else
            EXPECT_EQ(credit.GetRemainingCredit("u", "p"), "100000") << call;
    }
}

TEST_F(Simulator, DescriptionFailureAndDelay)
{
    // The service description is part of the credit call: its HTTP 500 makes the operation throw,
    // though the operation itself is only delayed.
    sim.SetScenario(QJsonObject {{"operations",
        QJsonObject {
            {"WSDL", QJsonObject {{"fail", "http500"}}}, {"GetRemainingCredit", QJsonObject {{"delay_ms", 50}}}}}});
    EXPECT_THROW(session.Credit().GetRemainingCredit("u", "p"), ProviderCallError);
    // With the description working, the 50 ms delay alone still gives an answer.
    sim.SetScenario(QJsonObject {{"operations", QJsonObject {{"GetRemainingCredit", QJsonObject {{"delay_ms", 50}}}}}});
    EXPECT_EQ(session.Credit().GetRemainingCredit("u", "p"), "100000");
}

TEST_F(Simulator, RequestsItCannotReadGetSoapFaults)
{
    // Posts raw bodies to the box endpoint without a binding, so that requests a binding would
    // never write can reach the simulator.
    const QString endpoint = sim.Host() + "/WebService/V8/BoxService.asmx";
    // Garbage, an empty body, an entity declaration, an envelope with an empty body, an unknown
    // operation and SendWappush. Each must get HTTP 500 with a readable SOAP fault.
    const std::vector<QByteArray> bodies = {
        "not xml at all <<<",
        "",
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>",
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body/></soap:Envelope>",
        WriteSoapEnvelope(SoapNode("NoSuchOperation"), "http://tempuri.org/BoxService/"),
        WriteSoapEnvelope(SoapNode("SendWappush"), "http://tempuri.org/BoxService/"),
    };
    for (const QByteArray& body : bodies) {
        HttpRequest r;
        r.url = endpoint;
        r.post = true;
        r.body = body;
        r.headers = {"Content-Type: text/xml"};
        const HttpResponse answer = PerformHttp(r);
        EXPECT_EQ(answer.status, 500) << body.toStdString();
        EXPECT_TRUE(IsSoapFault(ReadSoapEnvelope(answer.body))) << body.toStdString();
    }
    // After all these faults the simulator still serves ordinary calls.
    EXPECT_EQ(session.Box().GetRemainingCredit("u", "p"), "100000") << "still serving";
}

TEST_F(Simulator, LogsEveryRequestWithPasswordsMasked)
{
    session.Check().GetRemainingCredit("school", "S3cretPw");  // the double-slash description path
    session.Box().SendMessage("school", "S3cretPw", "30001", {"0912", "0913"}, "hi", "1", {11, 12});

    const QList<QJsonObject> descriptions = sim.Requests("WSDL");
    // Two description fetches, one for each binding used, in call order: the check service first.
    ASSERT_EQ(descriptions.size(), 2);
    EXPECT_EQ(descriptions[0].value("path").toString(), "//WebService/SMSService2.asmx");

    const QList<QJsonObject> sends = sim.Requests("SendMessage");
    ASSERT_EQ(sends.size(), 1);
    // Params are logged with the password masked and repeated elements as arrays. Checking IDs are
    // logged as strings.
    const QJsonObject params = sends[0].value("params").toObject();
    EXPECT_EQ(params.value("Password").toString(), "***");
    EXPECT_EQ(params.value("Mobile").toArray(), QJsonArray({"0912", "0913"}));
    EXPECT_EQ(params.value("CheckingMessageID").toArray(), QJsonArray({"11", "12"}));
    // param_order keeps the order the elements arrived in.
    EXPECT_EQ(sends[0].value("param_order").toArray(),
        QJsonArray({"Username", "Password", "Number", "Mobile", "Message", "Type", "CheckingMessageID"}));
    EXPECT_EQ(sends[0].value("service").toString(), "box");
    EXPECT_EQ(sends[0].value("headers").toObject().value("SOAPAction").toString(),
        "\"http://tempuri.org/BoxService/SendMessage\"");
    // The password given appears in no logged request at all.
    for (const QJsonObject& r : sim.Requests())
        EXPECT_FALSE(QJsonDocument(r).toJson().contains("S3cretPw"));
}

TEST_F(Simulator, LogsWhatEachSendAcceptedAlsoWhenTheAnswerIsLost)
{
    // 0912 and 0914 are accepted as 300 and 301; 0913 is refused.
    const QJsonObject sending {{"first_message_id", 300}, {"numbers", QJsonObject {{"0913", "Quota Full"}}}};
    sim.SetScenario(QJsonObject {{"send", sending}});
    send({"0912", "0913", "0914"}, {21, 22, 23});
    // drop_answer applies the send, so 0915 becomes 302, but the caller gets an error. The same
    // "send" object is given again, and the counter carries on.
    sim.SetScenario(QJsonObject {{"send", sending},
        {"operations", QJsonObject {{"SendMessage", QJsonObject {{"fail", "drop_answer"}, {"times", 1}}}}}});
    EXPECT_THROW(send({"0915"}, {24}), ProviderCallError);
    sim.SetScenario(QJsonObject {{"send", sending},
        {"operations", QJsonObject {{"SendMessage", QJsonObject {{"fail", "http500"}, {"times", 1}}}}}});
    EXPECT_THROW(send({"0916"}, {25}), ProviderCallError);
    // The send whose answer was lost can still be looked up by its checking ID.
    EXPECT_EQ(session.Box().GetMessageID("school", "pw", 24), "302");

    const QList<QJsonObject> sends = sim.Requests("SendMessage");
    // Three SendMessage entries; GetMessageID is logged under its own name.
    ASSERT_EQ(sends.size(), 3);
    const QJsonArray both {QJsonObject {{"checking", 21}, {"id", 300}}, QJsonObject {{"checking", 23}, {"id", 301}}};
    EXPECT_EQ(sends[0].value("accepted").toArray(), both) << "a rejected number is not accepted";
    EXPECT_EQ(sends[0].value("answer").toArray(), QJsonArray({"300", "Quota Full", "301"}));
    EXPECT_EQ(sends[1].value("accepted").toArray(), QJsonArray({QJsonObject {{"checking", 24}, {"id", 302}}}))
        << "the call took effect though its answer was lost";
    EXPECT_EQ(sends[1].value("outcome").toString(), "drop_answer");
    EXPECT_FALSE(sends[2].contains("accepted")) << "a failed call accepts nothing";
    EXPECT_FALSE(sends[2].contains("answer"));
    EXPECT_EQ(sim.Requests("GetMessageID").value(0).value("answer").toString(), "302");
}

TEST_F(Simulator, ShortAnswersHandleOnlyTheFirstNumbersForTheirCount)
{
    // The short send answers, and handles, only its first number. The short status call here
    // returns one state for two IDs.
    sim.SetScenario(QJsonObject {{"send", QJsonObject {{"first_message_id", 40}}},
        {"operations",
            QJsonObject {{"SendMessage", QJsonObject {{"fail", "short"}, {"results", 1}, {"times", 1}}},
                {"GetMessagesStatus", QJsonObject {{"fail", "short"}}}}}});
    EXPECT_EQ(send({"0912", "0913", "0914"}, {1, 2, 3}), QStringList({"40"}));
    BoxServiceSoap b = session.Box();
    EXPECT_EQ(b.GetMessageID("school", "pw", 2), "Wrong CheckingMessageSentID") << "not taken";
    // Checking IDs 2 and 3 were not taken, so they can be sent again. With the failure used up,
    // they get 41 and 42.
    EXPECT_EQ(send({"0913", "0914"}, {2, 3}), QStringList({"41", "42"})) << "used up after one";
    EXPECT_EQ(b.GetMessagesStatus("school", "pw", {"40", "41"}), QStringList({"Pending"}));
    EXPECT_EQ(sim.Requests("SendMessage").value(0).value("outcome").toString(), "short");
}

TEST_F(Simulator, DelayRangeIsDrawnForEachRequest)
{
    // A two-number array is a range. Each request draws its own delay from 5 to 40 ms inclusive
    // (36 values) and logs it as delay_ms.
    sim.SetScenario(QJsonObject {
        {"operations", QJsonObject {{"GetRemainingCredit", QJsonObject {{"delay_ms", QJsonArray {5, 40}}}}}}});
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(session.Credit().GetRemainingCredit("u", "p"), "100000");
    QSet<int> drawn;
    for (const QJsonObject& r : sim.Requests("GetRemainingCredit")) {
        const int ms = r.value("delay_ms").toInt();
        EXPECT_GE(ms, 5);
        EXPECT_LE(ms, 40);
        drawn.insert(ms);
    }
    // All eight draws come out equal with a chance of 36^-7, about 1 in 80 billion.
    EXPECT_GT(drawn.size(), 1) << "eight draws from 36 values were all equal";
}

}  // namespace
