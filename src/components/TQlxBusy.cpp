/*
 * Keeps the settings of a busy dialog and builds a TQlxsfBusy from them on demand. Show and
 * ShowModal create the dialog once through BuildDialog, which fills it, lays it out with
 * LayOutBusyDialog and places it. Setters store their value and, while a dialog exists, apply it
 * at once. Hide detaches the dialog before closing it on a later turn of the event loop, and the
 * dialog's callbacks reach this object through a QPointer, so they do nothing once it is gone.
 * m_dialog is null until a dialog is built and again after Hide or FormClosed.
 */
#include "components/TQlxBusy.h"
#include "components/ApplicationState.h"
#include "components/BusyLayout.h"
#include "components/OperatorEcho.h"
#include "components/TAnimate.h"
#include "components/TQlxsfBusy.h"
#include "util/DialogTypes.h"
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {
QFont defaultMessageFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    return font;
}

// A text line's size in its label's font: unwrapped for a width < 0, else wrapped to it.
BusyLayoutInput::Measure measureOf(const QLabel* label)
{
    // Measured lazily: the layout calls this with the width it tries, and the label's current font
    // and text are read on each call.
    return [label](int width) {
        const QFontMetrics fm(label->font());
        const int flags = Qt::TextExpandTabs | (width < 0 ? 0 : Qt::TextWordWrap);
        // 1 << 20 serves as an unbounded height, and as an unbounded width when the text must not
        // wrap.
        const QRect bounds(0, 0, width < 0 ? 1 << 20 : width, 1 << 20);
        return fm.boundingRect(bounds, flags, label->text()).size();
    };
}

QRect screenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, layout and centring use a 1024 x 768 area.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}
}

// The dialog colour starts as the palette's button colour, and both message fonts start as 8-point
// Tahoma.
TQlxBusy::TQlxBusy(QObject* parent) : QObject(parent), m_dlgColor(QApplication::palette().color(QPalette::Button))
{
    m_messageFont[0] = m_messageFont[1] = defaultMessageFont();
}

TQlxBusy::~TQlxBusy()
{
    // Cleared first, so the close that Hide triggers calls no handler of an object being
    // destroyed.
    if (m_dialog)
        m_dialog->OnClosed = nullptr;  // nobody to tell any more
    Hide();
}

TQlxsfBusy* TQlxBusy::dialog() const
{
    return m_dialog;
}

// ---- properties with side effects

void TQlxBusy::SetCaption(const QString& value)
{
    m_caption = value;
    if (m_dialog)
        m_dialog->setWindowTitle(value);
}

void TQlxBusy::SetDlgColor(const QColor& value)
{
    m_dlgColor = value;
    if (!m_dialog)
        return;
    QPalette pal = m_dialog->palette();
    pal.setColor(QPalette::Window, value);
    m_dialog->setPalette(pal);
}

void TQlxBusy::SetDlgLeft(int value)
{
    m_dlgLeft = value;
    // Setting either coordinate switches placement to appCustom.
    m_dlgPosition = appCustom;
}

void TQlxBusy::SetDlgTop(int value)
{
    m_dlgTop = value;
    m_dlgPosition = appCustom;
}

void TQlxBusy::SetDlgHeight(int value)
{
    m_dlgHeight = value;
    // A fixed height turns automatic sizing off.
    m_autoSize = false;
}

void TQlxBusy::SetDlgPosition(TabcPopupPosition value)
{
    m_dlgPosition = value;
    // Any position other than appCustom forgets the custom coordinates.
    if (value != appCustom)
        m_dlgLeft = m_dlgTop = 0;
}

void TQlxBusy::setMessage(int index, const QString& value)
{
    // An unchanged text neither sets the show flag nor lays the dialog out again.
    if (value == m_message[index])
        return;
    m_message[index] = value;
    // A non-empty text turns on its label's show flag, and an empty one never clears it;
    // BuildDialog reads the flag when it builds a dialog.
    if (!value.isEmpty())
        m_options |= index == 0 ? abdShowMessage1 : abdShowMessage2;
    if (m_dialog) {
        (index == 0 ? m_dialog->lblMessage1 : m_dialog->lblMessage2)->setText(value);
        layOut(m_dialog);
    }
}

void TQlxBusy::setMessageFont(int index, const QFont& value)
{
    m_messageFont[index] = value;
    if (m_dialog) {
        (index == 0 ? m_dialog->lblMessage1 : m_dialog->lblMessage2)->setFont(value);
        layOut(m_dialog);
    }
}

void TQlxBusy::setProgress(int& field, int value)
{
    if (value == field)
        return;
    field = value;
    // Any non-zero value turns on the progress bar's show flag, and zero never clears it.
    if (value != 0)
        m_options |= abdShowProgress;
    // Example: min 10 with max 5 lifts max to 10, and the position is then clamped into 10..10.
    if (m_progressMax < m_progressMin)
        m_progressMax = m_progressMin;
    // The clamp also covers SetProgressPos: with a range of 0..100, SetProgressPos(150) stores
    // 100.
    m_progressPos = qBound(m_progressMin, m_progressPos, m_progressMax);
    applyProgress();
}

void TQlxBusy::SetProgressMin(int value)
{
    setProgress(m_progressMin, value);
}

void TQlxBusy::SetProgressMax(int value)
{
    setProgress(m_progressMax, value);
}

void TQlxBusy::SetProgressPos(int value)
{
    setProgress(m_progressPos, value);
}

void TQlxBusy::SetProgressStep(int value)
{
    setProgress(m_progressStep, value);
}

void TQlxBusy::StepIt()
{
    int next = m_progressPos + m_progressStep;
    // Wraps around: with 0..100, step 10 and position 95, the next position 105 passes max and
    // becomes 0; a negative step that falls below min goes to max.
    if (next > m_progressMax)
        next = m_progressMin;
    else if (next < m_progressMin)
        next = m_progressMax;
    m_progressPos = next;
    applyProgress();
}

void TQlxBusy::applyProgress()
{
    if (!m_dialog)
        return;
    m_dialog->ProgressBar->setRange(m_progressMin, m_progressMax);
    m_dialog->ProgressBar->setValue(m_progressPos);
}

void TQlxBusy::SetOnFormClose(TNotifyEvent handler)
{
    m_onFormClose = std::move(handler);
}

// ---- the dialog

TQlxsfBusy* TQlxBusy::BuildDialog()
{
    auto* dlg = new TQlxsfBusy();
    // A captioned dialog gets a window frame; otherwise the bevel draws its border.
    const bool bordered = m_options.testFlag(abdShowCaption);
    dlg->SetBordered(bordered);
    dlg->bvlBorder->setVisible(!bordered);
    dlg->setWindowTitle(m_caption);
    dlg->setAutoFillBackground(true);
    QPalette pal = dlg->palette();
    pal.setColor(QPalette::Window, m_dlgColor);
    dlg->setPalette(pal);

    if (m_options.testFlag(abdShowAVI)) {
        dlg->Animate->Stop();
        dlg->Animate->show();
        loadAnimation(dlg);
        dlg->Animate->SetTransparent(m_aviTransparent);
        // Passes the animation control to OnStartAVI, and only while this object still exists.
        dlg->Animate->OnStart = [self = QPointer<TQlxBusy>(this), dlg] {
            if (self && self->OnStartAVI)
                self->OnStartAVI(dlg->Animate);
        };
    }
    QLabel* labels[2] = {dlg->lblMessage1, dlg->lblMessage2};
    const TabcBusyOption shown[2] = {abdShowMessage1, abdShowMessage2};
    for (int i = 0; i < 2; ++i) {
        // layOut measures only labels that are not hidden, so a label whose flag is off takes no
        // room.
        if (!m_options.testFlag(shown[i]))
            continue;
        labels[i]->setText(m_message[i]);
        labels[i]->setFont(m_messageFont[i]);
        labels[i]->setWordWrap(m_wordWrap);
        labels[i]->show();
    }
    if (m_options.testFlag(abdShowProgress)) {
        dlg->ProgressBar->setRange(m_progressMin, m_progressMax);
        dlg->ProgressBar->setValue(m_progressPos);
        dlg->ProgressBar->show();
    }
    if (m_options.testFlag(abdShowCancel)) {
        dlg->btnCancel->setText(QStringLiteral("انصراف"));
        dlg->btnCancel->show();
        // A click on the button runs CancelClick on this object.
        connect(dlg->btnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    }
    // Laid out before it is placed, because centring uses the frame size that layOut fixes.
    layOut(dlg);
    place(dlg);
    // OnFormCreate sees the dialog filled and placed but not yet shown.
    if (OnFormCreate)
        OnFormCreate(dlg);
    const QPointer<TQlxBusy> self(this);
    dlg->OnShown = [self, dlg] {
        if (self)
            self->FormShown(dlg);
    };
    dlg->OnActivated = [self, dlg] {
        if (self)
            self->FormActivated(dlg);
    };
    dlg->OnClosed = [self](QObject* sender) {
        if (self)
            self->FormClosed(sender);
    };
    return dlg;
}

// The first source that applies: built-in, file, resource, the data's temporary file.
void TQlxBusy::loadAnimation(TQlxsfBusy* dlg)
{
    const TabcAVISource& source = m_aviSource;
    if (source.IsEmpty())
        return;
    // A file name that does not exist clears the source, so the control stays still instead of
    // falling back to the resource or the data.
    if (source.CommonAVI() != TabcAVISource::aviNone)
        dlg->Animate->SetSource(TabcAVISource::CommonAVIPath(source.CommonAVI()));
    else if (!source.FileName().isEmpty())
        dlg->Animate->SetSource(QFile::exists(source.FileName()) ? source.FileName() : QString());
    else if (source.Data().IsEmpty())
        dlg->Animate->SetSource(source.ResourcePath());
    else
        dlg->Animate->SetSource(m_aviSource.DataFile());
}

void TQlxBusy::layOut(TQlxsfBusy* dlg)
{
    const QRect screen = screenGeometry();
    BusyLayoutInput in;
    in.autoSize = m_autoSize;
    in.animationLeft = m_aviPosition == avpLeft;
    in.wordWrap = m_wordWrap;
    in.dlgWidth = m_dlgWidth;
    in.dlgHeight = m_dlgHeight;
    in.screenWidth = screen.width();
    in.desktopWidth = screen.width();
    // The caption is measured in the title-bar font, so the layout can make the dialog wide enough
    // for it.
    if (m_options.testFlag(abdShowCaption) && !m_caption.isEmpty()) {
        dlg->lblCheckCaptionSize->setFont(QApplication::font("QMdiSubWindowTitleBar"));
        dlg->lblCheckCaptionSize->setText(m_caption);
        in.captionWidth = dlg->lblCheckCaptionSize->sizeHint().width();
    }
    // Only visible parts are passed in; a part left unset gets no geometry below.
    if (!dlg->Animate->isHidden())
        in.animation = dlg->Animate->sizeHint();
    if (!dlg->lblMessage1->isHidden())
        in.message1 = measureOf(dlg->lblMessage1);
    if (!dlg->lblMessage2->isHidden())
        in.message2 = measureOf(dlg->lblMessage2);
    if (!dlg->ProgressBar->isHidden())
        in.progress = QSize(BusyLayout::kProgressAlone, dlg->ProgressBar->sizeHint().height());
    if (!dlg->btnCancel->isHidden())
        in.cancel = dlg->btnCancel->sizeHint();

    const BusyLayoutResult r = LayOutBusyDialog(in);
    dlg->setFixedSize(r.client);
    if (in.animation)
        dlg->Animate->setGeometry(r.animation);
    if (in.message1)
        dlg->lblMessage1->setGeometry(r.message1);
    if (in.message2)
        dlg->lblMessage2->setGeometry(r.message2);
    if (in.progress)
        dlg->ProgressBar->setGeometry(r.progress);
    if (in.cancel)
        dlg->btnCancel->setGeometry(r.cancel);
    // The bevel covers the whole client area and is lowered behind the other parts.
    dlg->bvlBorder->setGeometry(QRect(QPoint(0, 0), r.client));
    dlg->bvlBorder->lower();
}

void TQlxBusy::place(TQlxsfBusy* dlg) const
{
    if (m_dlgPosition == appCustom) {
        dlg->move(m_dlgLeft, m_dlgTop);
        return;
    }
    QRect over = screenGeometry();
    QWidget* form = nullptr;
    // appActiveFormCenter falls back to the main form when no window is active, appScreenCenter
    // uses the screen, any other position uses the main form, and each case falls back to the
    // screen when there is no form.
    if (m_dlgPosition == appActiveFormCenter)
        form = QApplication::activeWindow();
    if (!form && m_dlgPosition != appScreenCenter)
        form = MainForm();
    if (form)
        over = form->frameGeometry();
    dlg->winId();  // the native window, so the frame's size counts where the platform knows it
    const QSize size = dlg->frameGeometry().size();
    dlg->move(over.left() + (over.width() - size.width()) / 2, over.top() + (over.height() - size.height()) / 2);
}

void TQlxBusy::showDialog(bool modal)
{
    // A dialog that already exists is reused, with the settings applied to it since it was built.
    if (!m_dialog)
        m_dialog = BuildDialog();
    m_cancelled = false;
    m_modal = modal;
    // A modal dialog is left for exec in ShowModal to show.
    if (modal)
        return;
    m_dialog->show();
    if (!DisplaylessRun())
        m_dialog->raise();
    // Lets the dialog paint before the caller goes on with its busy work.
    QCoreApplication::processEvents();
}

void TQlxBusy::Show()
{
    showDialog(false);
}

int TQlxBusy::ShowModal()
{
    showDialog(true);
    QPointer<TQlxsfBusy> dlg = m_dialog;
    // The result stays mrCancel unless the dialog closes through OnClosed, which copies its
    // ModalResult; the previous OnClosed still runs after that.
    dlg->ModalResult = mrNone;
    int result = mrCancel;
    const auto closed = dlg->OnClosed;
    dlg->OnClosed = [&result, closed](QObject* sender) {
        result = static_cast<TQlxsfBusy*>(sender)->ModalResult;
        closed(sender);
    };
    dlg->exec();
    return result;
}

void TQlxBusy::Hide()
{
    if (!m_dialog)
        return;
    TQlxsfBusy* dlg = m_dialog;
    // m_dialog is cleared first, so FormClosed for this dialog leaves a newer one alone and repeat
    // calls do nothing.
    m_dialog = nullptr;
    // A visible dialog is closed on a later turn of the event loop, which lets its close path run
    // OnClosed; a hidden one is simply deleted later.
    if (dlg->isVisible())
        QMetaObject::invokeMethod(
            dlg, [dlg] { dlg->close(); }, Qt::QueuedConnection);
    else
        dlg->deleteLater();
}

void TQlxBusy::CancelClick()
{
    m_cancelled = true;
    // ModalResult and m_cancelled are set before OnCancel runs, so the handler already sees the
    // cancel.
    if (m_dialog)
        m_dialog->ModalResult = mrCancel;
    if (OnCancel)
        OnCancel(this);
    Hide();
}

void TQlxBusy::FormShown(TQlxsfBusy* dlg)
{
    // The minimum duration counts from the moment the dialog is shown.
    dlg->CloseNotBefore = QDeadlineTimer(m_minDuration, Qt::PreciseTimer);
    if (OnFormShow)
        OnFormShow(dlg);
}

void TQlxBusy::FormActivated(TQlxsfBusy* dlg)
{
    const QPointer<TQlxsfBusy> alive(dlg);
    // Pending events may close and delete the dialog, so it is held through a guarded pointer.
    QCoreApplication::processEvents();
    if (OnFormActivate)
        OnFormActivate(alive.data());  // null when the dialog closed meanwhile
}

void TQlxBusy::FormClosed(QObject* dlg)
{
    // Only the current dialog is forgotten; a dialog that Hide already detached leaves m_dialog as
    // it is.
    if (m_dialog == dlg)
        m_dialog = nullptr;
    if (m_onFormClose)
        m_onFormClose(dlg);
}
