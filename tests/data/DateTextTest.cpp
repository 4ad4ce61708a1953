// The date-time texts of the embedded database, read and written: the common texts take a
// short way, every other text the general reading; both must agree on every text.
#include "data/EmbeddedClock.h"
#include <gtest/gtest.h>

// Checks three things: how ParseEmbeddedDateTime reads a table of texts, what EmbeddedDateTimeText
// writes for fixed values, and whether ReadEmbeddedDateBytes agrees with ReadEmbeddedDateFields on
// the same texts given as UTF-8 bytes and as decoded strings. Every row runs under SCOPED_TRACE,
// so a failure names its text. An invalid expected QDateTime marks a text the reader must refuse.
// A valid one must match exactly. The written texts are read back wherever the year fits in four
// digits.
TEST(EmbeddedDateText, ReadsEveryFormAndRejectsTheRest)
{
    struct Case {
        const char* text;
        QDateTime expected;  // invalid: not a date-time
    };
    // One shared date, so the valid rows differ only in their time part.
    const QDate may15(2024, 5, 15);
    // The rows read fractions by place value: ".5" gives 500 ms and ".25" gives 250. Digits after
    // the third are dropped, so ".123456789" gives 123, but ten fraction digits are refused.
    // Whitespace around the text is ignored. Year 0999 is read, while year 0000, two-digit fields
    // and out-of-range fields are not.
    const std::vector<Case> cases = {
        {"2024-05-15", QDateTime(may15, QTime(0, 0))},
        {"2024-05-15 10:07", QDateTime(may15, QTime(10, 7))},
        {"2024-05-15T10:07", QDateTime(may15, QTime(10, 7))},
        {"2024-05-15 10:07:09", QDateTime(may15, QTime(10, 7, 9))},
        {"2024-05-15 10:07:09.5", QDateTime(may15, QTime(10, 7, 9, 500))},
        {"2024-05-15 10:07:09.25", QDateTime(may15, QTime(10, 7, 9, 250))},
        {"2024-05-15 10:07:09.123", QDateTime(may15, QTime(10, 7, 9, 123))},
        {"2024-05-15 10:07:09.123456789", QDateTime(may15, QTime(10, 7, 9, 123))},
        {" 2024-05-15 10:07:09 ", QDateTime(may15, QTime(10, 7, 9))},
        {"\t2024-05-15\n", QDateTime(may15, QTime(0, 0))},
        {"0999-01-02", QDateTime(QDate(999, 1, 2), QTime(0, 0))},
        {"2024-05-15 10:07:09.1234567890", {}},
        {"2024-05-15 10:07:09.", {}},
        {"2024-05-15 10:07:", {}},
        {"2024-05-15 10", {}},
        {"2024-05-15x10:07", {}},
        {"2024-5-15", {}},
        {"2024/05/15", {}},
        {"2024-02-30", {}},
        {"2024-13-01", {}},
        {"0000-01-01", {}},
        {"2024-05-15 24:00", {}},
        {"2024-05-15 10:60", {}},
        {"2024-05-15 10:07:60", {}},
        {"2024-05-1a", {}},
        {"", {}},
        {"yesterday", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime read = ParseEmbeddedDateTime(QString::fromLatin1(c.text));
        // For refused rows, validity is the whole check. Fields are compared only when a date-time
        // is expected.
        EXPECT_EQ(read.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(read, c.expected);
        }
    }
}

TEST(EmbeddedDateText, WritesFixedWidthFieldsAndMillisecondsOnlyWhenSet)
{
    struct Case {
        QDateTime value;
        const char* text;
    };
    // Milliseconds appear only when nonzero and always take three digits (7 gives ".007"). Years
    // below 1000 are zero-padded to four digits. Year 10000 keeps all five digits. An invalid
    // value writes an empty text.
    const std::vector<Case> cases = {
        {QDateTime(QDate(2024, 5, 15), QTime(9, 5, 3)), "2024-05-15 09:05:03"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 7)), "2024-12-31 23:59:59.007"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 250)), "2024-01-01 00:00:00.250"},
        {QDateTime(QDate(999, 3, 4), QTime(1, 2, 3)), "0999-03-04 01:02:03"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), "9999-12-31 23:59:59.999"},
        {QDateTime(QDate(10000, 1, 1), QTime(0, 0)), "10000-01-01 00:00:00"},
        {QDateTime(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EmbeddedDateTimeText(c.value), QString::fromLatin1(c.text));
        // Only valid values with years up to 9999 are read back, so the five-digit year and the
        // empty text are checked only as written.
        if (c.value.isValid() && c.value.date().year() <= 9999) {
            EXPECT_EQ(ParseEmbeddedDateTime(EmbeddedDateTimeText(c.value)), c.value);
        }
    }
}

// The reading of UTF-8 bytes (as SQLite holds a text) against the reading of the same text
// decoded: the same answer and the same fields for every text, the common forms, every other
// form and every text that is none.
TEST(EmbeddedDateText, BytesReadAsTheDecodedText)
{
    // The list covers the accepted forms, near misses, calendar edge dates, non-ASCII digits and
    // spaces, bytes that are not UTF-8, and embedded NUL bytes.
    std::vector<QByteArray> texts = {"2024-05-15", "2024-05-15 10:07", "2024-05-15T10:07", "2024-05-15 10:07:09",
        "2024-05-15 10:07:09.5", "2024-05-15 10:07:09.25", "2024-05-15 10:07:09.123", "2024-05-15 10:07:09.1234",
        "2024-05-15 10:07:09.123456789", "2024-05-15 10:07:09.1234567890", "2024-05-15 10:07:09.",
        "2024-05-15 10:07:", "2024-05-15 10", "2024-05-15t10:07", "2024-05-15 10:07:09Z", "2024-05-15 10:07:09 ",
        " 2024-05-15", "\t2024-05-15\n", "\v2024-05-15\f", "2024-05-15\r", "2024-02-29", "2023-02-29",
        "2000-02-29 12:00:00", "1900-02-29", "2024-04-30", "2024-04-31", "2024-06-31 00:00:00",
        "2024-12-31 23:59:59.999", "2024-00-10", "2024-13-01", "2024-05-00", "2024-05-32", "0000-01-01", "0001-01-01",
        "9999-12-31 23:59:59.999", "2024-05-15 24:00", "2024-05-15 23:60", "2024-05-15 23:59:60",
        "2024-05-15 -1:00", "2024-5-15", "02024-05-15", "+2024-05-15", "2024/05/15", "2024-05-15x10:07", "",
        "yesterday", "2024",
        "\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA4-05-15",  // Arabic-Indic digits
        "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-05-15",  // full-width digits
        "2024-05-15\xC2\xA0", "\xE2\x80\x83" "2024-05-15",  // a no-break space after, an em space before
        "2024-05-15 10:07:0\xFF", "\xFF" "2024-05-15", QByteArray("2024-05-15\0", 11),
        QByteArray("2024-05-15 10:07\0:09", 19)};
    // Every position of a full text changed to each of a few characters.
    const QByteArray full = "2024-05-15 10:07:09.123";
    // The loop gives 23 positions times 10 replacements, each kept whole and cut after the changed
    // place: 460 texts. For example, position 10 set to "T" gives "2024-05-15T10:07:09.123" and
    // "2024-05-15T". The empty replacement deletes a character. The two-byte one, when cut, leaves
    // a lone lead byte.
    for (qsizetype at = 0; at < full.size(); ++at)
        for (const char* c : {"0", "9", "-", ":", " ", "T", ".", "x", "\xD9\xA2", ""}) {
            QByteArray changed = full;
            changed.replace(at, 1, c);
            texts.push_back(changed);
            texts.push_back(changed.left(at + 1));
        }
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QDate byteDate, textDate;
        QTime byteTime, textTime;
        const bool fromBytes = ReadEmbeddedDateBytes(text, &byteDate, &byteTime);
        // QString::fromUtf8 turns invalid sequences into replacement characters, so the two
        // readers see different input exactly where the bytes are malformed.
        const bool fromText = ReadEmbeddedDateFields(QString::fromUtf8(text), &textDate, &textTime);
        // Both readers must give the same yes or no. Fields are compared only when both accept.
        EXPECT_EQ(fromBytes, fromText);
        if (fromBytes && fromText) {
            EXPECT_EQ(byteDate, textDate);
            EXPECT_EQ(byteTime, textTime);
        }
    }
}
