#pragma once
// The busy indicator: a small wait dialog shown while the program does something slow on the
// UI thread. The dialog (TQlxsfBusy) can show an animation, a caption, two text lines, a
// progress bar and a cancel button; the component decides which of them appear (Options), lays
// them out (automatic with the animation on top or at the left, or fixed), places the dialog,
// and keeps it open at least MinDuration after it was shown, so a short operation does not just
// flash it.
//
// Sizes are of the dialog's client area; positions are of its outer frame. Setters marked
// "applied" also change an open dialog.
#include "components/TabcAVISource.h"
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TQlxsfBusy;
class QWidget;

class TQlxBusy : public QObject {
    Q_OBJECT
public:
    enum TabcAVIPosition { avpTop, avpLeft };
    enum TabcPopupPosition { appScreenCenter, appMainFormCenter, appActiveFormCenter, appCustom };
    enum TabcBusyOption {
        abdShowAVI = 1 << 0,
        abdShowCaption = 1 << 1,
        abdShowMessage1 = 1 << 2,
        abdShowMessage2 = 1 << 3,
        abdShowProgress = 1 << 4,
        abdShowCancel = 1 << 5
    };
    Q_DECLARE_FLAGS(TabcBusyOptions, TabcBusyOption)
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TQlxBusy(QObject* parent = nullptr);
    // Hides an open dialog.
    ~TQlxBusy() override;

    // ---- operations
    // Builds the dialog when none is open, clears the cancelled flag, shows it modeless and
    // lets the application process its pending events once, so the dialog is painted before
    // the slow work. A second Show shows the same dialog again.
    virtual void Show();
    // The same, shown modally; returns the dialog's result (mrCancel once it is closed).
    virtual int ShowModal();
    // Asks an open dialog to close and forgets it at once; the dialog itself closes once
    // MinDuration has passed since it was shown. Without a dialog: nothing.
    void Hide();
    // Moves the progress position on by ProgressStep; past ProgressMax it starts over at
    // ProgressMin (applied).
    void StepIt();
    // The cancel button was pressed since the last Show or ShowModal.
    bool Cancelled() const { return m_cancelled; }
    // The open dialog, or null.
    TQlxsfBusy* dialog() const;

    // ---- properties
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value) { m_autoSize = value; }
    TabcAVIPosition AVIPosition() const { return m_aviPosition; }
    void SetAVIPosition(TabcAVIPosition value) { m_aviPosition = value; }
    // Where the animation comes from; setting it copies the given source.
    TabcAVISource& AVISource() { return m_aviSource; }
    void SetAVISource(const TabcAVISource& source) { m_aviSource.Assign(source); }
    bool AVITransparent() const { return m_aviTransparent; }
    void SetAVITransparent(bool value) { m_aviTransparent = value; }
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& value);  // applied
    const QColor& DlgColor() const { return m_dlgColor; }
    void SetDlgColor(const QColor& value);  // applied
    int DlgLeft() const { return m_dlgLeft; }
    void SetDlgLeft(int value);  // DlgPosition becomes appCustom
    int DlgTop() const { return m_dlgTop; }
    void SetDlgTop(int value);  // DlgPosition becomes appCustom
    // The fixed layout's size; DlgWidth is also the wrap width of the automatic layout with
    // the animation on top.
    int DlgWidth() const { return m_dlgWidth; }
    void SetDlgWidth(int value) { m_dlgWidth = value; }
    int DlgHeight() const { return m_dlgHeight; }
    void SetDlgHeight(int value);  // AutoSize becomes false
    TabcPopupPosition DlgPosition() const { return m_dlgPosition; }
    void SetDlgPosition(TabcPopupPosition value);  // any but appCustom resets DlgLeft and DlgTop
    // A non-empty text adds abdShowMessage1 / abdShowMessage2 to Options (applied).
    const QString& Message1() const { return m_message[0]; }
    void SetMessage1(const QString& value) { setMessage(0, value); }
    const QString& Message2() const { return m_message[1]; }
    void SetMessage2(const QString& value) { setMessage(1, value); }
    const QFont& Message1Font() const { return m_messageFont[0]; }
    void SetMessage1Font(const QFont& value) { setMessageFont(0, value); }  // applied
    const QFont& Message2Font() const { return m_messageFont[1]; }
    void SetMessage2Font(const QFont& value) { setMessageFont(1, value); }  // applied
    quint16 MinDuration() const { return m_minDuration; }  // milliseconds
    void SetMinDuration(quint16 value) { m_minDuration = value; }
    TabcBusyOptions Options() const { return m_options; }
    void SetOptions(TabcBusyOptions value) { m_options = value; }
    // A non-zero value adds abdShowProgress to Options; the position is kept within the range
    // (applied).
    int ProgressMin() const { return m_progressMin; }
    void SetProgressMin(int value);
    int ProgressMax() const { return m_progressMax; }
    void SetProgressMax(int value);
    int ProgressPos() const { return m_progressPos; }
    void SetProgressPos(int value);
    int ProgressStep() const { return m_progressStep; }
    void SetProgressStep(int value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value) { m_wordWrap = value; }

    // ---- events
    TNotifyEvent OnCancel;
    TNotifyEvent OnFormActivate;
    TNotifyEvent OnFormCreate;
    TNotifyEvent OnFormShow;
    TNotifyEvent OnStartAVI;  // the animation started playing
    const TNotifyEvent& OnFormClose() const { return m_onFormClose; }
    void SetOnFormClose(TNotifyEvent handler);  // applied; the sender is the dialog

    static constexpr TabcBusyOptions kDefaultOptions {abdShowAVI, abdShowCaption};

protected:
    virtual void CancelClick();
    virtual TQlxsfBusy* BuildDialog();
    virtual void FormActivated(TQlxsfBusy* dlg);
    virtual void FormShown(TQlxsfBusy* dlg);
    virtual void FormClosed(QObject* dlg);

private:
    void showDialog(bool modal);
    void setMessage(int index, const QString& value);
    void setMessageFont(int index, const QFont& value);
    void setProgress(int& field, int value);
    void applyProgress();
    void loadAnimation(TQlxsfBusy* dlg);
    void layOut(TQlxsfBusy* dlg);
    void place(TQlxsfBusy* dlg) const;

    bool m_autoSize = true;
    TabcAVIPosition m_aviPosition = avpTop;
    TabcAVISource m_aviSource;
    bool m_aviTransparent = true;
    QString m_caption;
    QColor m_dlgColor;
    int m_dlgLeft = 0, m_dlgTop = 0, m_dlgWidth = 0, m_dlgHeight = 0;
    TabcPopupPosition m_dlgPosition = appScreenCenter;
    QString m_message[2];
    QFont m_messageFont[2];
    quint16 m_minDuration = 2000;
    TabcBusyOptions m_options = kDefaultOptions;
    int m_progressMin = 0, m_progressMax = 100, m_progressPos = 0, m_progressStep = 10;
    bool m_wordWrap = true;
    TNotifyEvent m_onFormClose;

    QPointer<TQlxsfBusy> m_dialog;
    bool m_cancelled = false;
    bool m_modal = false;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TQlxBusy::TabcBusyOptions)
