#pragma once
// A small wait dialog shown while the program does something slow on the UI thread:
// an animation on top, the caption, and two text lines, in a fixed-size dialog at a chosen
// place. It stays open at least MinDuration after it was shown, so a short operation does
// not just flash it.
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class TQlxBusy : public QObject {
    Q_OBJECT
public:
    enum TabcPopupPosition { appScreenCenter, appMainFormCenter, appActiveFormCenter, appCustom };

    explicit TQlxBusy(QObject* parent = nullptr);
    ~TQlxBusy() override;

    // Builds the dialog when none is open, shows it modeless and lets the application
    // process its pending events once, so the dialog is painted before the slow work.
    void Show();
    // Forgets the open dialog at once; the dialog itself closes as soon as MinDuration has
    // passed since it was shown (the caller is not blocked). Without a dialog: nothing.
    void Hide();
    // The open dialog, or null.
    QWidget* dialog() const { return m_dialog; }

    // An animation file in any format QMovie reads (an animated GIF named "Internet.avi"
    // ships with the program). A file that cannot be read leaves the animation out.
    QString AVIFileName;
    QString Message1, Message2, Caption;
    // Placement: appCustom uses DlgLeft/DlgTop; appScreenCenter becomes appCustom as soon as
    // either of them is non-zero. A size of 0 lets the dialog size itself to its content.
    TabcPopupPosition DlgPosition = appScreenCenter;
    int DlgLeft = 0, DlgTop = 0, DlgWidth = 0, DlgHeight = 0;
    QColor DlgColor;
    QFont MessageFont;
    int MinDuration = 2000;  // ms

private:
    QWidget* build();
    void place(QWidget* dlg) const;
    QPointer<QWidget> m_dialog;
    QElapsedTimer m_shownAt;
};
