/*
 * Tests TNumericEdit, a line edit that holds only a number. SetText, SetValue, typing and pasting
 * all refuse text that is not a number of the chosen kind, and the previous contents then stay.
 * EditType chooses integer or decimal input, with . or / as the separator. ZeroBack controls
 * whether a zero may follow a text that is 0.
 */
#include "UtilTestSupport.h"
#include "components/TNumericEdit.h"
#include <QApplication>
#include <QClipboard>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using utiltest::sendKey;
using utiltest::typeText;

namespace {
class NumericEditTest : public ::testing::Test {
protected:
    // The window is shown and made active so key events reach the box. Waiting up to 2000 ms lets
    // focus arrive before a test starts.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        box = new TNumericEdit(&window);
        next = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        utiltest::waitUntil([this] { return box->hasFocus(); }, 2000);
    }
    // Puts the cursor at the end, as the operator would before typing.
    void end() { box->setCursorPosition(box->text().size()); }

    QWidget window;
    TNumericEdit* box = nullptr;
    // next is the widget that should take focus when Return is pressed in box.
    QLineEdit* next = nullptr;
};

TEST_F(NumericEditTest, NewBoxShowsZero)
{
    // A box built on its own starts with the text 0, integer input and ZeroBack on.
    TNumericEdit fresh;
    EXPECT_EQ(fresh.GetText(), QStringLiteral("0"));
    EXPECT_EQ(fresh.Value(), QVariant(0));
    EXPECT_TRUE(fresh.ZeroBack);
    EXPECT_EQ(fresh.EditType, TNumericEdit::ETInteger);
}

struct SetTextCase {
    TNumericEdit::TEditType type;
    QString text;
    QString expectedText;
    QVariant expectedValue;
};

TEST_F(NumericEditTest, SetTextAndValueTable)
{
    // A refused text leaves the box at its initial 0, while an empty text is accepted and reads as
    // 0.
    const SetTextCase cases[] = {
        {TNumericEdit::ETInteger, QStringLiteral("20"), QStringLiteral("20"), QVariant(20)},
        {TNumericEdit::ETInteger, QStringLiteral("12a"), QStringLiteral("0"), QVariant(0)},  // refused, keeps "0"
        {TNumericEdit::ETInteger, QStringLiteral("1.5"), QStringLiteral("0"), QVariant(0)},  // no separator in integers
        {TNumericEdit::ETInteger, QStringLiteral("-3"), QStringLiteral("0"), QVariant(0)},
        {TNumericEdit::ETInteger, QString(), QString(), QVariant(0)},  // empty text reads 0
        {TNumericEdit::ETInteger, QStringLiteral("99999999999"), QStringLiteral("99999999999"), QVariant(0)},  // no int
        {TNumericEdit::ETFloat, QStringLiteral("12/5"), QStringLiteral("12/5"), QVariant(12.5)},
        {TNumericEdit::ETFloat, QStringLiteral("12.25"), QStringLiteral("12.25"), QVariant(12.25)},
        {TNumericEdit::ETFloat, QStringLiteral("1 5"), QStringLiteral("0"), QVariant(0.0)},
        {TNumericEdit::ETFloat, QStringLiteral("1.2.3"), QStringLiteral("1.2.3"),
            QVariant(0.0)},  // accepted, no number
    };
    for (const SetTextCase& c : cases) {
        TNumericEdit e;
        e.EditType = c.type;
        // SetText checks the whole text. For decimals / counts as the separator, so 12/5 has the
        // value 12.5, and 1.2.3 passes although it yields no number.
        e.SetText(c.text);
        EXPECT_EQ(e.GetText(), c.expectedText) << c.text.toStdString();
        EXPECT_EQ(e.Value(), c.expectedValue) << c.text.toStdString();
    }
}

TEST_F(NumericEditTest, WritingValue)
{
    const struct {
        TNumericEdit::TEditType type;
        QVariant value;
        QString expectedText;
    } cases[] = {
        {TNumericEdit::ETInteger, QVariant(45), QStringLiteral("45")},
        {TNumericEdit::ETInteger, QVariant(-3), QStringLiteral("7")},  // refused: keeps "7"
        {TNumericEdit::ETFloat, QVariant(2.50), QStringLiteral("2.5")},
        {TNumericEdit::ETFloat, QVariant(3.0), QStringLiteral("3")},
        {TNumericEdit::ETFloat, QVariant(-3.0), QStringLiteral("7")},
        {TNumericEdit::ETFloat, QVariant(1e20), QStringLiteral("7")},  // exponent refused
    };
    for (const auto& c : cases) {
        TNumericEdit e;
        e.EditType = c.type;
        // Starting from 7 makes a refused value visible, because the text stays 7.
        e.SetText(QStringLiteral("7"));
        // Decimal values are written in their shortest form: 2.50 as 2.5 and 3.0 as 3.
        e.SetValue(c.value);
        EXPECT_EQ(e.GetText(), c.expectedText) << c.value.toString().toStdString();
    }
}

TEST_F(NumericEditTest, TypingFiltersCharacters)
{
    box->SetText(QString());
    // In an integer box, letters, minus and blanks are dropped one by one as they are typed,
    // leaving 123.
    typeText(box, QStringLiteral("1a2-3 e"));
    EXPECT_EQ(box->GetText(), QStringLiteral("123"));

    box->EditType = TNumericEdit::ETFloat;
    box->SetText(QStringLiteral("1.5"));
    end();
    typeText(box, QStringLiteral("./7"));  // a second separator of either kind is refused
    EXPECT_EQ(box->GetText(), QStringLiteral("1.57"));

    box->SetText(QStringLiteral("12"));
    end();
    // / is accepted as the separator while there is none yet, and Value reads it like a point.
    typeText(box, QStringLiteral("/5"));
    EXPECT_EQ(box->GetText(), QStringLiteral("12/5"));
    EXPECT_EQ(box->Value(), QVariant(12.5));
}

TEST_F(NumericEditTest, BackspaceStillWorks)
{
    box->SetText(QStringLiteral("123"));
    end();
    // The backspace character 8 passes the filter, so deleting still works.
    sendKey(box, Qt::Key_Backspace, QString(QChar(8)));
    EXPECT_EQ(box->GetText(), QStringLiteral("12"));
}

TEST_F(NumericEditTest, WithoutZeroBackAZeroCannotFollowAZero)
{
    box->ZeroBack = false;
    box->SetText(QStringLiteral("0"));
    end();
    // With ZeroBack off, a zero typed after 0 is refused.
    typeText(box, QStringLiteral("0"));
    EXPECT_EQ(box->GetText(), QStringLiteral("0"));
    typeText(box, QStringLiteral("5"));
    EXPECT_EQ(box->GetText(), QStringLiteral("05"));
    typeText(box, QStringLiteral("0"));  // the value is 5 now
    EXPECT_EQ(box->GetText(), QStringLiteral("050"));

    box->ZeroBack = true;
    box->SetText(QStringLiteral("0"));
    end();
    typeText(box, QStringLiteral("0"));
    // With ZeroBack on, the same zero is accepted.
    EXPECT_EQ(box->GetText(), QStringLiteral("00"));
}

TEST_F(NumericEditTest, PasteTable)
{
    const struct {
        bool zeroBack;
        QString before;
        QString clip;
        QString expected;
    } cases[] = {
        {true, QStringLiteral("1"), QStringLiteral("12a"), QStringLiteral("1")},
        {true, QStringLiteral("1"), QStringLiteral("23"), QStringLiteral("123")},
        {true, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("00")},
        {false, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")},
        {false, QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("07")},
        {false, QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("50")},
    };
    for (const auto& c : cases) {
        box->ZeroBack = c.zeroBack;
        box->SetText(c.before);
        end();
        // PasteText inserts the clip at the cursor only when the result is accepted. 12a is
        // refused as a whole, and the zero rule applies as it does for typing.
        box->PasteText(c.clip);
        EXPECT_EQ(box->GetText(), c.expected) << c.clip.toStdString() << " into " << c.before.toStdString();
    }
}

TEST_F(NumericEditTest, PasteShortcutGoesThroughTheFilter)
{
    QApplication::clipboard()->setText(QStringLiteral("4x"));
    box->SetText(QStringLiteral("1"));
    end();
    // Ctrl+V, sent as character 0x16, is checked like PasteText: 4x is refused and 42 is inserted.
    sendKey(box, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
    EXPECT_EQ(box->GetText(), QStringLiteral("1"));
    QApplication::clipboard()->setText(QStringLiteral("42"));
    sendKey(box, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
    EXPECT_EQ(box->GetText(), QStringLiteral("142"));
}

TEST_F(NumericEditTest, EnterMovesFocusAndInsertsNothing)
{
    box->SetText(QStringLiteral("20"));
    ASSERT_TRUE(box->hasFocus());
    // Return adds no character and leaves the text unchanged. Focus moves on to next, which may
    // take an event loop turn, hence the wait.
    sendKey(box, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(box->GetText(), QStringLiteral("20"));
    EXPECT_TRUE(utiltest::waitUntil([this] { return next->hasFocus(); }, 2000));
}

TEST_F(NumericEditTest, YellowWhileFocused)
{
    ASSERT_TRUE(box->hasFocus());
    // The base colour is yellow while the box has focus and changes once focus leaves.
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(Qt::yellow));
    next->setFocus();
    ASSERT_TRUE(utiltest::waitUntil([this] { return next->hasFocus(); }, 2000));
    EXPECT_NE(box->palette().color(QPalette::Base), QColor(Qt::yellow));
}

TEST_F(NumericEditTest, TextChangesAreSignalled)
{
    QStringList seen;
    QObject::connect(box, &QLineEdit::textChanged, [&seen](const QString& t) { seen << t; });
    box->SetText(QStringLiteral("20"));
    // The refused 2x changes nothing and signals nothing, while SetValue signals just as SetText
    // does.
    box->SetText(QStringLiteral("2x"));
    box->SetValue(60);
    EXPECT_EQ(seen, (QStringList {QStringLiteral("20"), QStringLiteral("60")}));
}

TEST_F(NumericEditTest, SeparatorFlagFollowsTheText)
{
    box->EditType = TNumericEdit::ETFloat;
    box->SetText(QStringLiteral("1.5"));
    // The box keeps a flag for whether its text holds a separator. Setting the same text again
    // must leave the flag set, so a second point is refused.
    box->SetText(QStringLiteral("1.5"));  // same text again: the flag must still be set
    end();
    typeText(box, QStringLiteral("."));
    EXPECT_EQ(box->GetText(), QStringLiteral("1.5"));
    box->SetText(QStringLiteral("15"));
    end();
    typeText(box, QStringLiteral("."));
    // Once the text has no separator, a point may be typed again.
    EXPECT_EQ(box->GetText(), QStringLiteral("15."));
}
}
