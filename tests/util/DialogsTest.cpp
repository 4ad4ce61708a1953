/*
 * Tests PersianMessageBox in three modes: a scripted responder that receives a DialogRecord and
 * whose return value is passed back, a headless default that picks the first button, and a real
 * QMessageBox when showing while headless is turned on. Every call is appended to RecordedDialogs,
 * so the fixture clears the list and resets the responder and the show flag after each test.
 */
#include "components/Dialogs.h"
#include "UtilTestSupport.h"
#include "common/RecordedDialogs.h"
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QString w(const char* s)
{
    return QString::fromUtf8(s);
}
// Persian button captions, compared exactly with what the box shows.
const QString YES = w("بلي"), NO = w("خير"), OK = w("تاييد"), CANCEL = w("انصراف"), RETRY = w("سعي مجدد"),
              IGNORE = w("صرفنظر");

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override { RecordedDialogs().clear(); }
    void TearDown() override
    {
        DialogScript::clearResponder();
        DialogScript::setShowWhenHeadless(false);
        RecordedDialogs().clear();
    }
};

struct CaptionCase {
    quint16 buttons;
    QStringList captions;
};

TEST_F(DialogsTest, CaptionsByButtonSetThroughTheResponder)
{
    // Buttons map to captions by flag: mbAbort shows the cancel caption, mbOK with mbCancel shows
    // the yes and no captions, and mbYes with mbNo alone keeps the platform's own &Yes and &No.
    const CaptionCase cases[] = {
        {mbYes, {YES}}, {mbNo, {NO}}, {mbOK, {OK}}, {mbCancel, {CANCEL}}, {mbAbort, {CANCEL}}, {mbRetry, {RETRY}},
        {mbIgnore, {IGNORE}}, {mbYes | mbNo | mbCancel, {YES, NO, CANCEL}}, {mbOK | mbCancel, {YES, NO}},
        {mbAbort | mbIgnore, {CANCEL, IGNORE}}, {mbAbort | mbRetry | mbIgnore, {CANCEL, RETRY, IGNORE}},
        {mbYes | mbNo, {QStringLiteral("&Yes"), QStringLiteral("&No")}},  // the platform's own
    };
    for (const CaptionCase& c : cases) {
        DialogRecord seen;
        DialogScript::setResponder([&seen](const DialogRecord& r) {
            seen = r;
            // An arbitrary result, showing that the responder's return value comes back unchanged.
            return 42;
        });
        EXPECT_EQ(PersianMessageBox(QStringLiteral("cap"), QStringLiteral("text"), c.buttons, mtWarning), 42);
        EXPECT_EQ(seen.buttonCaptions, c.captions) << c.buttons;
        EXPECT_EQ(seen.focusedButton, 0) << c.buttons;
        EXPECT_EQ(seen.caption, QStringLiteral("cap"));
        EXPECT_EQ(seen.icon, int(mtWarning));
    }
    // One record per call, whether or not a responder answered it.
    EXPECT_EQ(RecordedDialogs().size(), int(std::size(cases)));
}

TEST_F(DialogsTest, HeadlessWithoutResponderTakesTheFirstButton)
{
    // With no responder and no real box, the result is that of the first button, so OK and Cancel
    // give mrOk, and Abort, Retry and Ignore give mrAbort.
    EXPECT_EQ(PersianMessageBox(QString(), QStringLiteral("q"), mbOK | mbCancel, mtWarning), int(mrOk));
    EXPECT_EQ(PersianMessageBox(QString(), QStringLiteral("q"), mbAbort | mbRetry | mbIgnore, mtError), int(mrAbort));
    ASSERT_EQ(RecordedDialogs().size(), 2);
}

// A real message box on the offscreen platform, answered by pressing one of its buttons
// (by index) or with Esc (index -1).
struct RealBoxCase {
    quint16 buttons;
    int press;
    QStringList captions;
    int expected;
};

TEST_F(DialogsTest, RealBoxCaptionsLayoutAndResults)
{
    DialogScript::setShowWhenHeadless(true);
    const RealBoxCase cases[] = {
        {mbOK | mbCancel, 1, {YES, NO}, mrCancel},
        {mbOK | mbCancel, 0, {YES, NO}, mrOk},
        {mbOK | mbCancel, -1, {YES, NO}, mrCancel},
        {mbOK, 0, {OK}, mrOk},
        {mbYes | mbNo | mbCancel, 1, {YES, NO, CANCEL}, mrNo},
        {mbAbort | mbRetry | mbIgnore, 1, {CANCEL, RETRY, IGNORE}, mrRetry},
        {mbAbort | mbIgnore, 1, {CANCEL, IGNORE}, mrIgnore},
    };
    for (const RealBoxCase& c : cases) {
        QStringList shown;
        QString title, defaultCaption, fontFamily;
        bool rtl = false, labelRtl = false, onTop = false;
        // A zero-delay timer fires inside the modal box's own event loop, after the box is up, so
        // it can inspect the box and answer it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            rtl = box->layoutDirection() == Qt::RightToLeft;
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            fontFamily = box->font().family();
            for (QLabel* l : box->findChildren<QLabel*>())
                if (l->text() == QStringLiteral("message"))
                    labelRtl = l->layoutDirection() == Qt::RightToLeft;
            // Buttons in the order the dialog holds them (bit order).
            const QList<QAbstractButton*> buttons = box->buttons();
            for (QAbstractButton* b : buttons)
                shown << b->text();
            if (box->defaultButton())
                defaultCaption = box->defaultButton()->text();
            // Esc on OK and Cancel gives mrCancel, as the table expects.
            if (c.press < 0)
                utiltest::sendKey(box, Qt::Key_Escape, QString(QChar(27)));
            else
                buttons.at(c.press)->click();
        });
        const int result =
            PersianMessageBox(QStringLiteral("caption"), QStringLiteral("message"), c.buttons, mtWarning);
        // Results follow the pressed button's flag, not its caption: the second button of OK and
        // Cancel carries the no caption yet returns mrCancel.
        EXPECT_EQ(result, c.expected) << c.buttons << " press " << c.press;
        EXPECT_EQ(shown, c.captions) << c.buttons;
        // The first button is the default in every case.
        EXPECT_EQ(defaultCaption, c.captions.first()) << c.buttons;
        EXPECT_EQ(title, QStringLiteral("caption"));
        EXPECT_TRUE(rtl);
        EXPECT_TRUE(labelRtl);
        EXPECT_TRUE(onTop);
        EXPECT_EQ(fontFamily, QStringLiteral("Tahoma"));
    }
}

TEST_F(DialogsTest, StandardErrorBoxIsRecordedAndAnswered)
{
    int asked = 0;
    DialogScript::setResponder([&asked](const DialogRecord& r) {
        ++asked;
        // ShowStandardErrorBox goes through the same responder, marked with kind error and
        // carrying the given text.
        EXPECT_EQ(r.kind, QStringLiteral("error"));
        return int(mrOk);
    });
    ShowStandardErrorBox(QStringLiteral("statement qrSmsList failed"));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(RecordedDialogs().size(), 1);
    EXPECT_EQ(RecordedDialogs().first().text, QStringLiteral("statement qrSmsList failed"));
}
}
