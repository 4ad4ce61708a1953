#include "update/TFrmUpgradeQalixSMSServer.h"
#include "components/FormRegistry.h"
#include "update/RegisterUpgradeWindow.h"
#include "util/SettingsTable.h"
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QTimer>

TFrmUpgradeQalixSMSServer::TFrmUpgradeQalixSMSServer(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("دريافت نگارش جديد سرور قالیکس"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(405, 277);
    auto* layout = new QHBoxLayout(this);
    auto* notice = new QLabel(
        QStringLiteral("لطفا قبل از بروز رساني ، نرم افزار امنيتي و يا آنتي ويروس خود را غير فعال نماييد."), this);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color: red"));
    notice->setFixedWidth(129);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setReadOnly(true);
    layout->addWidget(notice);
    layout->addWidget(RichEdit1, 1);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrmUpgradeQalixSMSServer::Timer1Timer);
}

void TFrmUpgradeQalixSMSServer::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    QCoreApplication::processEvents();
    Timer1->start();
}

void TFrmUpgradeQalixSMSServer::Timer1Timer()
{
    const QString url = ReadSetting(Setting::UpdateInfoFileURL);
    if (url.isEmpty())
        RichEdit1->setPlainText(QStringLiteral("اشکال سيستمي: فايل مادر يافت نشد."));
}

void RegisterUpgradeWindow()
{
    RegisterFormClass(QStringLiteral("TFrmUpgradeQalixSMSServer"),
        [](QWidget* owner) -> QDialog* { return new TFrmUpgradeQalixSMSServer(owner); });
}
