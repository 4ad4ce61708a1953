#pragma once
// The program's version history as fixed text. Created hidden at start-up; nothing shows it.
#include <QWidget>

class QPlainTextEdit;

class TFrmSMSHistory : public QWidget {
    Q_OBJECT
public:
    explicit TFrmSMSHistory(QWidget* parent = nullptr);
    // The memo's text: version blocks, newest first.
    static QString HistoryText();

    QPlainTextEdit* Memo1 = nullptr;
};
