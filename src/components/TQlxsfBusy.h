#pragma once
// The busy indicator's dialog: stays on top, a tool window without border icons, right to
// left, in "Tahoma". Its parts are all hidden until TQlxBusy shows them. It holds the time
// before which it may not close: asked to close earlier (by TQlxBusy::Hide, its cancel button
// or the user), it keeps the application's events running until then, and then frees itself.
#include <QDeadlineTimer>
#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class TAnimate;

class TQlxsfBusy : public QDialog {
    Q_OBJECT
public:
    explicit TQlxsfBusy(QWidget* parent = nullptr);

    QFrame* bvlBorder;  // the frame of a dialog without a border
    TAnimate* Animate;
    QLabel* lblMessage1;
    QLabel* lblMessage2;
    QProgressBar* ProgressBar;
    QPushButton* btnCancel;
    QLabel* lblCheckCaptionSize;  // never shown: measures the caption

    QDeadlineTimer CloseNotBefore;
    int ModalResult = 0;  // the result code when a modal dialog ends
    std::function<void()> OnShown;
    std::function<void()> OnActivated;  // called just after the activation
    std::function<void(QObject* sender)> OnClosed;  // the dialog is closing (sender: the dialog)

    // With or without the title bar (a dialog without one shows bvlBorder as its frame).
    void SetBordered(bool bordered);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void startAnimation();
    bool m_closed = false;
};
