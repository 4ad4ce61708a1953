/*
 * Tests FormRegistry: RegisterFormClass ties a class name to a factory, and ShowFormByClassName
 * builds the form with a null owner, hands it to a callback and then destroys it. An unknown name
 * gives one warning box and no callback. TearDown unregisters the test name so each test registers
 * afresh.
 */
#include "components/FormRegistry.h"
#include "common/RecordedDialogs.h"
#include "components/Dialogs.h"
#include <QDialog>
#include <QPointer>
#include <gtest/gtest.h>

namespace {
class FormRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordedDialogs().clear();
        DialogScript::setResponder([](const DialogRecord&) { return int(mrOk); });
    }
    void TearDown() override
    {
        FormRegistry::unregister(QStringLiteral("TFrmTestWindow"));
        DialogScript::clearResponder();
        RecordedDialogs().clear();
    }
};

TEST_F(FormRegistryTest, UnknownNameShowsClassNotFoundAndNothingElse)
{
    bool shown = false;
    ShowFormByClassName(QStringLiteral("TFrmNoSuchWindow"), [&shown](QDialog*) { shown = true; });
    EXPECT_FALSE(shown);
    ASSERT_EQ(RecordedDialogs().size(), 1);
    const DialogRecord& r = RecordedDialogs().first();
    EXPECT_EQ(r.caption, QString::fromUtf8("خطاي سيستمي"));
    EXPECT_EQ(r.text, QString::fromUtf8("كلاس پيدا نشد !"));
    EXPECT_EQ(r.buttons, quint16(mbOK));
    EXPECT_EQ(r.icon, int(mtWarning));
}

TEST_F(FormRegistryTest, RegisteredClassIsCreatedShownAndDestroyed)
{
    QPointer<QDialog> created;
    // A non-null marker, so the check below can tell a null owner apart from a factory that was
    // never called.
    QWidget* ownerSeen = reinterpret_cast<QWidget*>(1);
    RegisterFormClass(QStringLiteral("TFrmTestWindow"), [&](QWidget* owner) {
        ownerSeen = owner;
        created = new QDialog(owner);
        return created.data();
    });
    int shownCount = 0;
    ShowFormByClassName(QStringLiteral("TFrmTestWindow"), [&](QDialog* form) {
        EXPECT_EQ(form, created.data());
        ++shownCount;
    });
    EXPECT_EQ(shownCount, 1);
    EXPECT_EQ(ownerSeen, nullptr);
    // The form no longer exists once ShowFormByClassName returns.
    EXPECT_TRUE(created.isNull());
    EXPECT_TRUE(RecordedDialogs().isEmpty());
}

TEST_F(FormRegistryTest, WindowThatDeletesItselfOnCloseIsNotDeletedTwice)
{
    RegisterFormClass(QStringLiteral("TFrmTestWindow"), [](QWidget*) {
        auto* d = new QDialog;
        d->setAttribute(Qt::WA_DeleteOnClose);
        return d;
    });
    // The callback deletes the form itself; the test passes by reaching its end, so
    // ShowFormByClassName has to notice the form is gone and not delete it again.
    ShowFormByClassName(QStringLiteral("TFrmTestWindow"), [](QDialog* form) { delete form; });
    SUCCEED();
}
}
