/*
 * Checks the change history form. HistoryText splits into lines with one version heading per
 * block, each followed by a blank line and a first numbered item. The form shows that text in a
 * read-only, right-to-left memo.
 */
#include "components/TFrmSMSHistory.h"
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {
TEST(TFrmSMSHistory, NineteenVersionBlocksNewestFirst)
{
    const QStringList lines = TFrmSMSHistory::HistoryText().split(QLatin1Char('\n'));
    const QString versionWord = QString::fromUtf8("نسخه") + QLatin1Char(' ');
    QStringList headings;
    int separators = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(versionWord)) {
            headings << lines[i];
            ASSERT_LT(i + 2, lines.size());
            EXPECT_TRUE(lines[i + 1].isEmpty()) << i;
            EXPECT_TRUE(lines[i + 2].startsWith(QStringLiteral("1. "))) << i;
        }
        // A separator is a line of exactly 38 asterisks, and one per block is expected.
        if (lines[i] == QString(38, QLatin1Char('*')))
            ++separators;
    }
    ASSERT_EQ(headings.size(), 19);
    EXPECT_EQ(separators, 19);
    // Newest first: the first heading is the latest version with its date, and the last is a 5.4
    // release.
    EXPECT_EQ(headings.first(), QString::fromUtf8("نسخه 5.22.0   98/02/08"));
    EXPECT_TRUE(headings.last().startsWith(versionWord + QStringLiteral("5.4")));
    EXPECT_TRUE(headings.contains(versionWord + QStringLiteral("5.13.0   96/01/28")));
}

TEST(TFrmSMSHistory, CreatedHiddenWithItsLayout)
{
    TFrmSMSHistory form;
    // Pending events are handled first, so the form must still be hidden after any queued work has
    // run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("تاريخچه تغييرات"));
    EXPECT_EQ(form.size(), QSize(394, 435));
    EXPECT_EQ(form.layoutDirection(), Qt::RightToLeft);
    ASSERT_NE(form.Memo1, nullptr);
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.Memo1->toPlainText(), TFrmSMSHistory::HistoryText());
}
}
