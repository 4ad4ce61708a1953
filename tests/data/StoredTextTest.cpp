// What a text parameter leaves in the row, read as the database holds it: an empty text stays an
// empty text, a NULL stays NULL. Reading through toString() cannot tell the two apart.
#include "SmsStoreFixture.h"
#include "data/SmsStore.h"

namespace {
QString storedType(EmbeddedDb& db, int id, const char* column)
{
    return db.scalar(QStringLiteral("SELECT typeof(%1) FROM Sms_Sms WHERE Sms_Id = ?").arg(QLatin1String(column)), {id})
        .toString();
}
}

TEST_F(SmsStoreTest, EmptyTextIsStoredAsEmptyTextAndNullAsNull)
{
    struct Case {
        const char* name;
        QString comment;
        const char* type;  // typeof(Comment) afterwards
    };
    const std::vector<Case> cases = {
        {"literal empty", QStringLiteral(""), "text"},
        {"default-constructed", QString(), "text"},
        {"empty from a cut", QStringLiteral("abc").left(0), "text"},
        {"text", QStringLiteral("Time Out Server"), "text"},
    };
    SmsStore store(dm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = addSms({{"Comment", "before"}});
        SendOutcome o;
        o.Sms_Id = id;
        o.SendDate = now();
        o.TryNo = 1;
        o.Send_FeedBack = 2;
        o.Send_RefCode = 4711;
        o.Comment = c.comment;
        store.WriteSendOutcome(o);
        EXPECT_EQ(storedType(db, id, "Comment"), QString::fromLatin1(c.type));
        EXPECT_EQ(db.scalar("SELECT count(*) FROM Sms_Sms WHERE Sms_Id = ? AND Comment = ?", {id, c.comment.isNull() ? QStringLiteral("") : c.comment}).toInt(), 1);
    }
    // The columns that the outcome writes as NULL stay NULL.
    const int id = addSms({{"Comment", "before"}, {"SendDate", now()}, {"TryNo", 2}, {"Send_RefCode", 5}});
    SendOutcome o;
    o.Sms_Id = id;
    o.Send_FeedBack = 0;
    store.WriteSendOutcome(o);
    for (const char* column : {"SendDate", "TryNo", "Send_RefCode"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(storedType(db, id, column), QStringLiteral("null"));
    }
}
