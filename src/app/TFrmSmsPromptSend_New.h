#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// The send confirmation: shows how many messages are about to go out and confirms by itself
// after a countdown from 5 to 1. `Tag` tells the choice: -1 held back, anything else send.
class TFrmSmsPromptSend_New : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSmsPromptSend_New(QWidget* owner = nullptr);

    int Tag = 0;
    // The number of due messages shown in the sentence.
    int PendingCount = 0;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbCountSMS = nullptr;
    QLabel* Label2 = nullptr;
    QTimer* Timer1 = nullptr;

    void BtnOkClick();
    void BtnCancelClick();
    void Timer1Timer();

    // Interval of the countdown's tick; tests shorten it.
    static int TickIntervalMs;
    // Called once the dialog is shown and counting (tests press keys through it).
    static std::function<void(TFrmSmsPromptSend_New&)> OnShown;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_counter = 0;
    bool m_cancelled = false;
};
