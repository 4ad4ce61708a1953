#pragma once
// A one-line edit box for a whole or a decimal number. In decimal mode "/" serves as the
// decimal separator as well as ".". Typed and pasted characters are filtered, Enter moves
// the focus to the next control, and the box turns yellow while it has the focus.
// Every change of the text emits QLineEdit::textChanged.
#include <QLineEdit>
#include <QVariant>

class TNumericEdit : public QLineEdit {
    Q_OBJECT
public:
    enum TEditType { ETInteger, ETFloat };

    explicit TNumericEdit(QWidget* parent = nullptr);

    QString GetText() const;
    // Takes the text when every character is valid; otherwise keeps the previous text.
    virtual void SetText(const QString& text);
    // Whether the character may be typed now.
    virtual bool IsValidChar(QChar c) const;

    // ETInteger: an int (0 when the text is no integer); ETFloat: a double, the first "/"
    // read as ".", 0 when the text is no number.
    QVariant Value() const;
    void SetValue(const QVariant& value);

    // Pastes the clipboard's text when its characters are valid (and, without ZeroBack,
    // when it does not make a zero of a zero).
    void Paste();
    void PasteText(const QString& text);

    // When false, a zero cannot be typed or pasted while the value is 0.
    bool ZeroBack = true;
    TEditType EditType = ETInteger;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateSeparatorFlag();
    bool allValid(const QString& text) const;
    static double toNumber(const QString& text);
    bool m_hasSeparator = false;
};
