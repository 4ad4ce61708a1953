#pragma once
#include <QDialog>

class QLabel;
class QTextEdit;
class QTimer;

// The upgrade window. This build has no update server configured (setting "InfoFileURL" of
// section "Update"); without one the check reports that the update information file is missing.
class TFrmUpgradeQalixSMSServer : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUpgradeQalixSMSServer(QWidget* owner = nullptr);
    QTextEdit* RichEdit1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Timer1Timer();
};
