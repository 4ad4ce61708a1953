// The date-time CHECK of the embedded schema against the first form of it (two GLOB patterns and
// a strftime round trip), over texts made by changing valid date-times one character at a time:
// the schema accepts exactly the texts the first form found true, and refuses those it let
// through by finding nothing (NULL), the fields SQLite cannot read at all.
#include "common/EmbeddedDb.h"
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <set>

namespace {
const char* const kFirstForm =
    "(:d GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' "
    "OR :d GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]') "
    "AND strftime('%Y-%m-%d %H:%M:%S', julianday(:d)) = substr(:d, 1, 19)";

std::set<QString> candidateTexts()
{
    const QStringList valid = {"2024-03-01 10:20:30", "2024-02-29 23:59:59.999", "2023-12-31 00:00:00",
        "2024-01-31 12:00:00.000", "1999-09-09 09:09:09.090", "0001-01-01 00:00:00", "9999-12-31 23:59:59"};
    const QString replacements = QStringLiteral("0123456789-:. TZx/+");
    std::set<QString> texts;
    for (const QString& v : valid) {
        texts.insert(v);
        for (qsizetype at = 0; at < v.size(); ++at) {
            for (QChar r : replacements) {
                QString changed = v;
                changed[at] = r;
                texts.insert(changed);
            }
            texts.insert(QString(v).remove(at, 1));
        }
        for (const char* tail : {"Z", " ", "+00:00", "-00:00", ".5", ".1234", "Z   ", ".12Z", ".1 Z", "   Z", "x"})
            texts.insert(v.left(19) + QLatin1String(tail));
    }
    return texts;
}
}

TEST(EmbeddedDateCheck, AcceptsWhatTheFirstFormFoundTrueAndNothingElse)
{
    EmbeddedDb db;
    QSqlDatabase c = db.db();
    ASSERT_TRUE(c.transaction());
    QSqlQuery firstForm(c);
    ASSERT_TRUE(firstForm.prepare(QStringLiteral("SELECT (%1) IS 1, (%1) IS NULL").arg(QLatin1String(kFirstForm))));
    int accepted = 0;
    int holes = 0;
    for (const QString& text : candidateTexts()) {
        SCOPED_TRACE(text.toStdString());
        firstForm.bindValue(QStringLiteral(":d"), text);
        ASSERT_TRUE(firstForm.exec() && firstForm.next()) << firstForm.lastError().text().toStdString();
        const bool wasTrue = firstForm.value(0).toBool();
        holes += firstForm.value(1).toBool();
        for (const char* column : {"SendDate", "AutoSendDate"}) {
            QSqlQuery insert(c);
            insert.prepare(QStringLiteral("INSERT INTO Sms_Sms (Phone, %1) VALUES ('0912', ?)").arg(QLatin1String(column)));
            insert.addBindValue(text);
            EXPECT_EQ(insert.exec(), wasTrue) << column;
        }
        accepted += wasTrue;
    }
    c.rollback();
    // The texts reach both sides of the check and the texts the first form let through.
    EXPECT_GT(accepted, 50);
    EXPECT_GT(holes, 20);
}
