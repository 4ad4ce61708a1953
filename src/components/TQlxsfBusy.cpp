/*
 * Wait dialog whose child widgets are created hidden, for the owner to show and place. Showing it
 * calls OnShown and starts the animation. Each activation queues another start and OnActivated.
 * Every close, Esc included, passes through closeEvent. closeEvent keeps events running until
 * CloseNotBefore expires, then sets the result, stops the animation, calls OnClosed and frees the
 * dialog.
 */
#include "components/TQlxsfBusy.h"
#include "components/TAnimate.h"
#include "util/DialogTypes.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

TQlxsfBusy::TQlxsfBusy(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TQlxsfBusy"));
    setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    SetBordered(true);

    bvlBorder = new QFrame(this);
    bvlBorder->setObjectName(QStringLiteral("bvlBorder"));
    bvlBorder->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Animate = new TAnimate(this);
    lblMessage1 = new QLabel(this);
    lblMessage1->setObjectName(QStringLiteral("lblMessage1"));
    lblMessage2 = new QLabel(this);
    lblMessage2->setObjectName(QStringLiteral("lblMessage2"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // As the default button, Cancel is pressed by Enter.
    btnCancel->setDefault(true);
    lblCheckCaptionSize = new QLabel(this);
    lblCheckCaptionSize->setObjectName(QStringLiteral("lblCheckCaptionSize"));
    for (QWidget* w : {static_cast<QWidget*>(bvlBorder), static_cast<QWidget*>(Animate),
             static_cast<QWidget*>(lblMessage1), static_cast<QWidget*>(lblMessage2), static_cast<QWidget*>(ProgressBar),
             static_cast<QWidget*>(btnCancel), static_cast<QWidget*>(lblCheckCaptionSize)})
        w->hide();
    // In a right-to-left dialog, AlignLeading puts the text at the right edge.
    for (QLabel* l : {lblMessage1, lblMessage2})
        l->setAlignment(Qt::AlignLeading | Qt::AlignTop);
}

void TQlxsfBusy::SetBordered(bool bordered)
{
    // CustomizeWindowHint with only the title hint gives a title bar without close or minimise
    // buttons.
    const Qt::WindowFlags common = Qt::Tool | Qt::WindowStaysOnTopHint;
    setWindowFlags(
        bordered ? common | Qt::CustomizeWindowHint | Qt::WindowTitleHint : common | Qt::FramelessWindowHint);
}

void TQlxsfBusy::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (OnShown)
        OnShown();
    // Play runs only while the animation widget is visible and playable, so a hidden animation is
    // never started.
    startAnimation();
}

bool TQlxsfBusy::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // Run once the platform has finished delivering the activation: the handler lets events
    // run, which may close and free this dialog while Qt still walks its windows.
    if (event->type() == QEvent::WindowActivate)
        QMetaObject::invokeMethod(
            this,
            [this] {
                startAnimation();
                if (OnActivated)
                    OnActivated();
            },
            Qt::QueuedConnection);
    return handled;
}

void TQlxsfBusy::startAnimation()
{
    if (Animate->isVisible() && Animate->Playable())
        Animate->Play();
}

// Esc ends a modal dialog like any other close: through closeEvent, with its wait.
void TQlxsfBusy::reject()
{
    close();
}

void TQlxsfBusy::closeEvent(QCloseEvent* event)
{
    // A dialog that has already waited closes at once, so OnClosed and deleteLater run only once.
    if (m_closed) {
        event->accept();
        return;
    }
    // Keep the application's events running until the dialog may close.
    while (!CloseNotBefore.hasExpired()) {
        QEventLoop wait;
        QTimer::singleShot(
            std::max<qint64>(1, CloseNotBefore.remainingTime()), Qt::PreciseTimer, &wait, &QEventLoop::quit);
        wait.exec();
    }
    m_closed = true;
    // A dialog closed without a set result reports mrCancel.
    if (ModalResult == mrNone)
        ModalResult = mrCancel;
    setResult(ModalResult);
    event->accept();
    Animate->Stop();
    if (OnClosed)
        OnClosed(this);
    // Deferred deletion lets the close event finish first. QPointer holders then see null.
    deleteLater();
}
