// What a field of an opened statement reads for each kind of stored value and each declared
// column type: integers of both widths, doubles, texts cut to the declared width, NULLs,
// date-times, blobs and bytes that are no UTF-8; and a date-time column holding no date-time
// fails the opening.
#include "SmsStoreFixture.h"
#include "data/EmbeddedClock.h"
#include "data/StatementTable.h"
#include "util/Errors.h"
#include <functional>
#include <optional>

namespace {
// One stored value under one declared type: what the field reads.
struct Case {
    const char* sql;  // the value, as an SQL expression
    const char* type;  // its declared type
    QVariant value;  // what TField::value holds; a null QVariant: the field is NULL
    bool invalidUtf8 = false;
};

std::optional<qint64> int64Or(const std::function<qint64()>& read)
{
    try {
        return read();
    } catch (const DatabaseError&) {
        return std::nullopt;
    }
}

// The field, and the statement's straight reads of its text and integer, which must read the same.
TField readOne(TDMMain& dm, const Case& c)
{
    const QByteArray columns = QByteArray("V ") + c.type;
    const QByteArray sql = QByteArray("SELECT ") + c.sql + " AS V";
    const StatementDef def {"qrValue", TStatement::Query, "", columns.constData(), sql.constData(), SameText};
    TStatement s(&dm, def);
    s.Open();
    const TField f = s.FieldByName(QStringLiteral("v"));
    EXPECT_EQ(s.FieldText(0), f.AsString());
    EXPECT_EQ(s.FieldText(0).isNull(), f.AsString().isNull());
    EXPECT_EQ(int64Or([&] { return s.FieldInt64(0); }), int64Or([&] { return f.AsInt64(); }));
    return f;
}

// "H", a byte that starts no UTF-8 sequence, "llo", as it reads.
const QString kHllo = QStringLiteral("H") + QChar(QChar::ReplacementCharacter) + QStringLiteral("llo");
}

TEST_F(SmsStoreTest, FieldsReadEachStoredValueAsItsDeclaredType)
{
    const QDateTime may15(QDate(2024, 5, 15), QTime(10, 7, 9));
    const std::vector<Case> cases = {
        {"42", "int", 42},
        {"-2147483648", "int", int(INT_MIN)},
        {"2147483648", "int", qlonglong(2147483648LL)},
        {"1099511627776", "int", qlonglong(1) << 40},
        {"'17'", "int", 17},
        {"' 17'", "int", 17},
        {"'abc'", "int", QStringLiteral("abc")},  // left as read; AsInteger reports it
        {"2.75", "int", 3},
        {"X'3132'", "int", 12},
        {"NULL", "int", QVariant()},
        {"2.5", "float", 2.5},
        {"3", "float", 3.0},
        {"'x'", "float", QStringLiteral("x")},
        {"NULL", "float", QVariant()},
        {"'abc'", "text", QStringLiteral("abc")},
        {"''", "text", QStringLiteral("")},
        {"42", "text", QStringLiteral("42")},
        {"2.5", "text", QStringLiteral("2.5")},
        {"X'616263'", "text", QStringLiteral("abc")},
        {"'سلام'", "text", QStringLiteral("سلام")},
        {"NULL", "text", QVariant()},
        {"CAST(X'48FF6C6C6F' AS TEXT)", "text", kHllo, true},
        {"X'48FF6C6C6F'", "text", kHllo, true},
        {"CAST(X'48EFBFBD6C6C6F' AS TEXT)", "text", kHllo, false},
        {"'abcdef'", "text(3)", QStringLiteral("abc")},
        {"'ab'", "text(3)", QStringLiteral("ab")},
        {"'سلام دنیا'", "text(3)", QStringLiteral("سلا")},
        {"'a😀b'", "text(2)", QString(QStringLiteral("a😀").left(2))},  // cut in UTF-16 code units
        {"123456", "text(3)", QStringLiteral("123")},
        {"CAST(X'48FF6C6C6F' AS TEXT)", "text(2)", kHllo.left(2), true},
        {"CAST(X'414243FF' AS TEXT)", "text(3)", QStringLiteral("ABC"), false},  // the bad byte is cut off
        {"'2024-05-15 10:07:09'", "datetime", may15},
        {"'2024-05-15 10:07:09.5'", "datetime", may15.addMSecs(500)},
        {"' 2024-05-15T10:07:09 '", "datetime", may15},
        {"'2024-05-15'", "datetime", QDateTime(may15.date(), QTime(0, 0))},
        {"X'323032342D30352D31352031303A30373A3039'", "datetime", may15},
        {"NULL", "datetime", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " as " + c.type);
        const TField f = readOne(dm, c);
        EXPECT_EQ(f.Name, QStringLiteral("V"));
        EXPECT_EQ(f.IsNull(), c.value.isNull());
        if (!c.value.isNull()) {
            EXPECT_EQ(f.value.typeId(), c.value.typeId()) << f.value.typeName();
            EXPECT_EQ(f.value, c.value) << f.value.toString().toStdString();
        }
        EXPECT_EQ(f.InvalidUtf8, c.invalidUtf8);
        // The field as a text: its value's own text, a date-time's as the database writes it.
        const QString text =
            f.value.typeId() == QMetaType::QDateTime ? EmbeddedDateTimeText(f.value.toDateTime()) : f.value.toString();
        EXPECT_EQ(f.AsString(), f.IsNull() ? QStringLiteral("") : text);
        EXPECT_EQ(f.AsString().isNull(), false);
    }
}

TEST_F(SmsStoreTest, ADateTimeColumnHoldingNoDateTimeFailsTheOpening)
{
    for (const char* sql : {"'yesterday'", "'2024-02-30 10:00:00'", "'2024-05-15 24:00'", "20240515", "2.5", "X'79'",
             "''", "'٢٠٢٤-05-15'"}) {
        SCOPED_TRACE(sql);
        const QByteArray text = QByteArray("SELECT 1 AS N, NULL AS D UNION ALL SELECT 2, ") + sql;
        const StatementDef def {"qrDates", TStatement::Query, "", "N int, D datetime", text.constData(), SameText};
        TStatement s(&dm, def);
        try {
            s.Open();
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.text().contains("qrDates") && e.text().contains("column D")) << e.text().toStdString();
        }
        EXPECT_FALSE(s.Active());
    }
}

// Each row reads its own cells, also after moving back, and a statement opened again reads the
// new rows only.
TEST_F(SmsStoreTest, FieldsFollowTheCurrentRow)
{
    const StatementDef def {"qrRows", TStatement::Query, "", "N int, T text(4), D datetime",
        "SELECT 1 AS N, 'first row' AS T, '2024-01-01 00:00:00' AS D UNION ALL SELECT 2, NULL, NULL "
        "UNION ALL SELECT 3, 'x', '2024-12-31 23:59:59.999' ORDER BY N",
        SameText};
    TStatement s(&dm, def);
    for (int pass = 0; pass < 2; ++pass) {
        s.Open();
        ASSERT_EQ(s.RecordCount(), 3);
        QStringList read;
        for (s.First(); !s.Eof(); s.Next())
            read << QStringLiteral("%1|%2|%3|%4")
                        .arg(s.FieldByName("N").AsInteger())
                        .arg(s.FieldByName("T").AsString(), s.FieldByName("D").AsString())
                        .arg(s.FieldByName("T").IsNull());
        EXPECT_EQ(read, QStringList({"1|firs|2024-01-01 00:00:00|0", "2|||1", "3|x|2024-12-31 23:59:59.999|0"}));
        s.Prior();
        EXPECT_EQ(s.FieldByName("N").AsInteger(), 2);
    }
}

// Rows that repeat a text read it as it is on each row, however the rows alternate.
TEST_F(SmsStoreTest, RepeatedTextsReadAsStoredOnEachRow)
{
    const QStringList stored = {"same", "same", "sane", "", "", "same", "سلام", "same", "sam", "same"};
    QString sql;
    for (qsizetype i = 0; i < stored.size(); ++i)
        sql += QStringLiteral("%1SELECT %2 AS N, '%3' AS T").arg(i ? " UNION ALL " : "").arg(i).arg(stored[i]);
    const QByteArray text = (sql + " ORDER BY N").toUtf8();
    const StatementDef def {"qrTexts", TStatement::Query, "", "N int, T text", text.constData(), SameText};
    TStatement s(&dm, def);
    s.Open();
    QStringList read;
    for (s.First(); !s.Eof(); s.Next())
        read << s.FieldByName("T").AsString();
    EXPECT_EQ(read, stored);
    s.First();
    s.Next();
    s.Next();
    EXPECT_EQ(s.FieldByName("T").AsString(), "sane");
    s.Prior();
    EXPECT_EQ(s.FieldByName("T").AsString(), "same");
}
