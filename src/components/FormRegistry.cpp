#include "components/FormRegistry.h"
#include "components/Dialogs.h"
#include <QDialog>
#include <QHash>
#include <QPointer>

namespace {
QHash<QString, FormFactory>& factories()
{
    static QHash<QString, FormFactory> f;
    return f;
}
}

void RegisterFormClass(const QString& className, FormFactory factory)
{
    factories().insert(className, std::move(factory));
}

void ShowFormByClassName(const QString& className)
{
    ShowFormByClassName(className, [](QDialog* form) { form->exec(); });
}

void ShowFormByClassName(const QString& className, const FormShow& show)
{
    const auto it = factories().constFind(className);
    if (it == factories().constEnd() || !*it) {
        PersianMessageBox(QString::fromUtf8("خطاي سيستمي"), QString::fromUtf8("كلاس پيدا نشد !"), mbOK, mtWarning);
        return;
    }
    // Owned by the application: no parent window.
    // A copy of the factory: the window may register further classes while it runs.
    const FormFactory factory = *it;
    QPointer<QDialog> form = factory(nullptr);
    if (!form)
        return;
    show(form.data());
    delete form.data();  // null when the window deleted itself on close
}

namespace FormRegistry {
bool isRegistered(const QString& className)
{
    return factories().contains(className);
}
void unregister(const QString& className)
{
    factories().remove(className);
}
}
