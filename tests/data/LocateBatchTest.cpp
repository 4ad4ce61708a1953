// The tries of a dispatch batch read at once (qrLocateSMSBatch) are what the read of each
// message alone (qrLocateSMS) gives, in the order asked, whatever the rows hold.
#include "SmsStoreFixture.h"
#include "data/SmsStore.h"
#include "util/Errors.h"

namespace {
// Passed as a column value so that addSms stores NULL.
const QVariant Null;

// Null-ness and type are checked apart from the value, so the batch read must match the single
// read in kind as well as content, and a NULL phone must not pass as an empty one.
void expectSameTries(const MessageTries& batch, const MessageTries& single)
{
    EXPECT_EQ(batch.StoredTryNo.isNull(), single.StoredTryNo.isNull());
    EXPECT_EQ(batch.StoredTryNo.typeId(), single.StoredTryNo.typeId());
    EXPECT_EQ(batch.StoredTryNo, single.StoredTryNo);
    EXPECT_EQ(batch.TryNo, single.TryNo);
    EXPECT_EQ(batch.TryMax, single.TryMax);
    EXPECT_EQ(batch.Phone, single.Phone);
    EXPECT_EQ(batch.Phone.isNull(), single.Phone.isNull());
}
}

TEST_F(SmsStoreTest, BatchReadOfTriesEqualsOneReadPerMessage)
{
    SmsStore store(dm);
    const qint64 plain = addSms({{"TryNo", 1}, {"TryMax", 4}, {"Phone", "09120000001"}});
    const qint64 nullTryNo = addSms({{"TryNo", Null}, {"TryMax", 3}});
    const qint64 nullTryMax = addSms({{"TryNo", 2}, {"TryMax", Null}});
    const qint64 nullPhone = addSms({{"Phone", Null}});
    const qint64 emptyPhone = addSms({{"Phone", ""}});
    const qint64 textTryNo = addSms({{"TryNo", "2"}, {"TryMax", "5"}});
    const qint64 deleted = addSms({});
    db.exec("DELETE FROM Sms_Sms WHERE Sms_Id = ?", {deleted});
    QList<qint64> many;  // more than two batch widths, every row twice, some missing
    // An index divisible by 3 gives -i (0, -3, -6, …), which matches no row. Appending the first
    // 40 ids repeats them later in the list.
    for (int i = 0; i < 2 * SmsStore::BatchIdWidth + 5; ++i)
        many << (i % 3 == 0 ? qint64(-i) : addSms({{"TryNo", i % 4}, {"TryMax", 3}, {"Phone", QString::number(i)}}));
    many << many.mid(0, 40);

    struct Case {
        const char* name;
        QList<qint64> ids;
    };
    const std::vector<Case> cases = {
        {"none", {}},
        {"one", {plain}},
        {"in row order", {plain, nullTryNo, nullTryMax, nullPhone, emptyPhone, textTryNo}},
        {"reversed", {textTryNo, emptyPhone, nullPhone, nullTryMax, nullTryNo, plain}},
        {"missing rows", {deleted, plain, -1, 0}},
        {"the same message twice", {plain, nullTryNo, plain}},
        {"over several widths", many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // There is one result per asked id, duplicates and missing rows included, in the order
        // asked.
        const QList<MessageTries> batch = store.LocateMessages(c.ids);
        ASSERT_EQ(batch.size(), c.ids.size());
        for (qsizetype i = 0; i < c.ids.size(); ++i) {
            SCOPED_TRACE(c.ids[i]);
            expectSameTries(batch[i], store.LocateMessage(c.ids[i]));
        }
    }
}

// A TryNo stored as "x" makes the single read throw, so a batch containing that row must throw
// too, even though another row in it is fine.
TEST_F(SmsStoreTest, BatchReadOfTriesFailsWhereTheSingleReadFails)
{
    SmsStore store(dm);
    const qint64 good = addSms({});
    const qint64 bad = addSms({{"TryNo", "x"}});
    EXPECT_THROW(store.LocateMessage(bad), DatabaseError);
    EXPECT_THROW(store.LocateMessages({good, bad}), DatabaseError);
    // The statement is usable again afterwards.
    EXPECT_EQ(store.LocateMessages({good}).size(), 1);
}
