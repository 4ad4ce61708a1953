// What the bindings make of the provider's answers.
#include "ChannelTestSupport.h"

#include "provider/ProviderSession.h"
#include "util/Errors.h"

#include <gtest/gtest.h>

namespace {

// A CaptureServer answers every call with a canned SOAP reply, and the session is configured to
// talk to it.
class AnswerReading : public ::testing::Test {
protected:
    // Wraps result as the response to op in namespace ns, sent with HTTP status 200.
    void Answer(const QString& ns, const QString& op, const QString& result)
    {
        server.SetAnswer(200, CaptureServer::Answer(ns, op, result));
    }
    CaptureServer server;
    // server is declared first, so its host exists when the session is built from it.
    ProviderSession session {ConfigAt(server.Host())};
    // The namespaces come from the session's own config, so the canned answers match what the
    // bindings look for.
    const QString boxNs = session.Config().BoxNamespace;
    const QString smsNs = session.Config().SmsNamespace;
};

TEST_F(AnswerReading, SendMessageResultsInOrder)
{
    // Three string elements; the text among the ids checks that they are read as plain strings.
    Answer(boxNs, "SendMessage", "<string>1001</string><string>No Credit</string><string>1002</string>");
    const QStringList r = session.Box().SendMessage("u", "p", "3000", {"a", "b", "c"}, "m", "1", {1, 2, 3});
    // The results keep the answer's order.
    EXPECT_EQ(r, QStringList({"1001", "No Credit", "1002"}));
}

TEST_F(AnswerReading, MissingResultElementReadsEmpty)
{
    // A response element with no result inside it.
    server.SetAnswer(200,
        QString("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                "<GetMessageIDResponse xmlns=\"%1\"/></soap:Body></soap:Envelope>")
            .arg(boxNs)
            .toUtf8());
    // A missing result reads as an empty string, not as an error.
    EXPECT_EQ(session.Box().GetMessageID("u", "p", 5), "");
}

TEST_F(AnswerReading, ListReadsRecordsAndMissingOptionalElementsAsEmpty)
{
    // The second record has no From, To or Body.
    Answer(smsNs, "List",
        QString::fromUtf8("<MessageReceived><ID>12</ID><From>0912</From><To>3000</To><Date>1403/01/02 10:11</Date>"
                          "<Body>سلام</Body><CharCount>4</CharCount><IsUnicode>true</IsUnicode></MessageReceived>"
                          "<MessageReceived><ID>13</ID><Date>d</Date><CharCount>0</CharCount>"
                          "<IsUnicode>false</IsUnicode></MessageReceived>"));
    const ArrayOfMessageReceived list = session.Inbox().List("u", "p", "3000", 0, 100);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].ID, 12);
    EXPECT_EQ(list[0].From, "0912");
    EXPECT_EQ(list[0].To_, "3000");
    EXPECT_EQ(list[0].Date, "1403/01/02 10:11");
    EXPECT_EQ(list[0].Body, QString::fromUtf8("سلام"));
    EXPECT_EQ(list[0].CharCount, 4);
    EXPECT_TRUE(list[0].IsUnicode);
    EXPECT_EQ(list[1].ID, 13);
    // Absent elements read as empty strings.
    EXPECT_TRUE(list[1].From.isEmpty());
    EXPECT_TRUE(list[1].To_.isEmpty());
    EXPECT_TRUE(list[1].Body.isEmpty());
    EXPECT_FALSE(list[1].IsUnicode);
}

TEST_F(AnswerReading, CreditDateIsOptional)
{
    // The second credit has no Date and no Description.
    Answer(boxNs, "ListCredit",
        "<Credit><ID>1</ID><TotalCost>10</TotalCost><CurrentValue>5</CurrentValue><NonUnicodeMessageCost>2</NonUnicodeMessageCost>"
        "<UnicodeMessageCost>3</UnicodeMessageCost><Date>2024-03-20T08:30:00Z</Date><Description>x</Description></Credit>"
        "<Credit><ID>2</ID><TotalCost>0</TotalCost><CurrentValue>0</CurrentValue><NonUnicodeMessageCost>0</NonUnicodeMessageCost>"
        "<UnicodeMessageCost>0</UnicodeMessageCost></Credit>");
    const ArrayOfCredit credits = session.Box().ListCredit("u", "p");
    ASSERT_EQ(credits.size(), 2);
    ASSERT_TRUE(credits[0].Date.has_value());
    // The trailing Z makes the time UTC, compared after conversion.
    EXPECT_EQ(credits[0].Date->toUTC(), QDateTime(QDate(2024, 3, 20), QTime(8, 30), Qt::UTC));
    EXPECT_EQ(credits[0].UnicodeMessageCost, 3);
    EXPECT_EQ(credits[0].Description, "x");
    // An absent date leaves the optional empty; an absent description reads as an empty string.
    EXPECT_FALSE(credits[1].Date.has_value());
    EXPECT_TRUE(credits[1].Description.isEmpty());
}

TEST_F(AnswerReading, StatusEnumerationAndScalars)
{
    // Enumeration values are read by their names.
    Answer(smsNs, "GetMessagesStatus",
        "<MessageSentStatus>Pending</MessageSentStatus><MessageSentStatus>FailedToComunicationCenter</MessageSentStatus>");
    EXPECT_EQ(session.Credit().GetMessagesStatus({1, 2}),
        ArrayOfMessageSentStatus({MessageSentStatus::Pending, MessageSentStatus::FailedToComunicationCenter}));
    // Whitespace around the number is ignored.
    Answer(smsNs, "GetRemainingCreditEx", " 2500 ");
    EXPECT_EQ(session.Credit().GetRemainingCreditEx("u", "p"), 2500);
    Answer(smsNs, "ContainsNumber", "true");
    EXPECT_TRUE(session.Credit().ContainsNumber("u", 1));
    // Text that names no enumeration value throws ProviderCallError rather than giving a default.
    Answer(smsNs, "GetMessageStatus", "Unheard");
    EXPECT_THROW(session.Credit().GetMessageStatus(1), ProviderCallError);
}

TEST(RecordWriting, OptionalElementsOnlyWhenAssigned)
{
    MessageReceived m;
    m.ID = 3;
    // Assigned, even though empty, so From is written; To_ and Body, never assigned, are not.
    m.From = "";  // assigned, though empty
    const SoapNode n = MessageReceivedToNode(m);
    QStringList names;
    for (const SoapNode& c : n.children)
        names.append(c.name);
    // Date, CharCount and IsUnicode are written without being assigned; only From depends on its
    // assignment here.
    EXPECT_EQ(names, QStringList({"ID", "From", "Date", "CharCount", "IsUnicode"}));

    // A default Credit, with Date and Description never assigned, so neither is written.
    Credit c;
    QStringList creditNames;
    for (const SoapNode& e : CreditToNode(c).children)
        creditNames.append(e.name);
    EXPECT_FALSE(creditNames.contains("Date"));
    EXPECT_FALSE(creditNames.contains("Description"));
}

}  // namespace
