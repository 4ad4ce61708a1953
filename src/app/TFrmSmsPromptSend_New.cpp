/*
 * Shows a small right-to-left dialog with the number of pending messages and presses its own send
 * button after a countdown. The caller sets PendingCount before exec() and reads Tag afterwards.
 * showEvent centres the dialog, writes the count into the sentence, resets the counter and starts
 * Timer1. Each tick shows the remaining count on the send button until the sixth tick clicks it.
 * Send sets Tag to 1 and accepts, cancel sets Tag to -1 and rejects, and both stop the timer;
 * Escape and F2 press the same two buttons.
 */
#include "app/TFrmSmsPromptSend_New.h"
#include "components/ApplicationState.h"
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// Static, so one value serves every dialog; by default each tick takes a second.
int TFrmSmsPromptSend_New::TickIntervalMs = 1000;
std::function<void(TFrmSmsPromptSend_New&)> TFrmSmsPromptSend_New::OnShown;

TFrmSmsPromptSend_New::TFrmSmsPromptSend_New(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmSmsPromptSend_New"));
    setWindowTitle(ApplicationTitle());  // no caption of its own: the application's title
    // Stays above other windows while it counts down.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    setFixedSize(239, 119);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* panel2 = new QFrame(this);
    panel2->setFrameShape(QFrame::Box);
    // Right to left: the picture stands at the right, then the sentence "you have N messages ...".
    auto* sentence = new QHBoxLayout(panel2);
    Image1 = new QLabel(panel2);
    Image1->setPixmap(QPixmap(QStringLiteral(":/icons/envelope.png")));
    Image1->setFixedSize(35, 39);
    sentence->addWidget(Image1, 0, Qt::AlignTop);
    Label1 = new QLabel(QStringLiteral("شما"), panel2);
    lbCountSMS = new QLabel(panel2);
    lbCountSMS->setObjectName(QStringLiteral("lbCountSMS"));
    lbCountSMS->setAlignment(Qt::AlignCenter);
    lbCountSMS->setMinimumSize(52, 19);
    QFont countFont(QStringLiteral("Arial"));
    countFont.setBold(true);
    countFont.setUnderline(true);
    countFont.setPointSize(12);
    lbCountSMS->setFont(countFont);
    lbCountSMS->setStyleSheet(QStringLiteral("color: maroon"));
    Label2 = new QLabel(QStringLiteral("پيام در صف ارسال داريد"), panel2);
    Label2->setWordWrap(true);
    sentence->addWidget(Label1);
    sentence->addWidget(lbCountSMS);
    sentence->addWidget(Label2);
    outer->addWidget(panel2, 1);

    auto* panel1 = new QWidget(this);
    panel1->setFixedHeight(37);
    auto* buttons = new QHBoxLayout(panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    BtnCancel = new QPushButton(QStringLiteral("انصراف"), panel1);
    BtnOk = new QPushButton(QStringLiteral("ارسال"), panel1);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnOk->setFixedSize(92, 29);
    BtnCancel->setFixedSize(92, 29);
    // With autoDefault off, Enter does not press either button through QDialog's default-button
    // rule.
    BtnOk->setAutoDefault(false);
    BtnCancel->setAutoDefault(false);
    // Right to left: cancel stands on the right, send on the left.
    buttons->addWidget(BtnCancel);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    outer->addWidget(panel1);

    Timer1 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &TFrmSmsPromptSend_New::Timer1Timer);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmSmsPromptSend_New::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmSmsPromptSend_New::BtnCancelClick);
}

void TFrmSmsPromptSend_New::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Centred on the whole screen geometry, not on the area the desktop's panels leave free.
        move(s.center() - QPoint(width() / 2, height() / 2));
    }
    // Lets the dialog that was just shown paint before the count is written and the timer starts.
    QCoreApplication::processEvents();
    lbCountSMS->setText(QString::number(PendingCount));
    // Reset on every show, so a dialog shown again counts from 5 again.
    m_counter = 0;
    Timer1->start(TickIntervalMs);
    if (OnShown)
        QTimer::singleShot(0, this, [this] {
            if (OnShown)
                OnShown(*this);
        });
}

void TFrmSmsPromptSend_New::Timer1Timer()
{
    QCoreApplication::processEvents();
    // After a cancel, a tick that is already queued does nothing.
    if (m_cancelled)
        return;
    // Counter values 0 to 4 show 5 down to 1: the first tick shows "ارسال 5" and the fifth shows
    // "ارسال 1". The sixth tick clicks send, about six intervals after the show.
    if (m_counter < 5) {
        BtnOk->setText(QStringLiteral("ارسال ") + QString::number(5 - m_counter));
        ++m_counter;
    } else {
        Timer1->stop();
        // click() emits clicked, so the automatic send takes the same path, BtnOkClick, as a press
        // by hand.
        BtnOk->click();
    }
}

void TFrmSmsPromptSend_New::BtnOkClick()
{
    Tag = 1;
    Timer1->stop();
    accept();
}

void TFrmSmsPromptSend_New::BtnCancelClick()
{
    m_cancelled = true;
    Tag = -1;
    Timer1->stop();
    reject();
}

void TFrmSmsPromptSend_New::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        BtnCancel->click();
        return;
    }
    if (e->key() == Qt::Key_F2) {
        BtnOk->click();
        return;
    }
    // Keys other than Escape and F2 keep QDialog's handling.
    QDialog::keyPressEvent(e);
}
