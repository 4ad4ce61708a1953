/*
 * Filters what reaches a QLineEdit so that it holds only digits and, in decimal mode, one
 * separator. Typed keys, input-method commits, clipboard and middle-button pastes, the context
 * menu's Paste and SetText all pass through IsValidChar. The textChanged connection keeps
 * m_hasSeparator in step with the text, and IsValidChar consults that flag to refuse a second
 * separator.
 */
#include "components/TNumericEdit.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {
// Pasted and formatted texts are cut to this many characters.
const int kMaxPasteLength = 255;

bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('/');
}
}

TNumericEdit::TNumericEdit(QWidget* parent) : QLineEdit(parent)
{
    // Connected first, so the flag is current before any other change handler runs.
    connect(this, &QLineEdit::textChanged, this, [this] { updateSeparatorFlag(); });
    setAcceptDrops(false);
    QLineEdit::setText(QStringLiteral("0"));
}

QString TNumericEdit::GetText() const
{
    return text();
}

void TNumericEdit::SetText(const QString& newText)
{
    const bool previous = m_hasSeparator;
    // Cleared so the new text is judged on its own: with "1.5" shown, SetText("2.25") would
    // otherwise fail on its dot.
    m_hasSeparator = false;
    if (!allValid(newText)) {
        m_hasSeparator = previous;
        return;
    }
    QLineEdit::setText(newText);
    // Also when the text did not change (no textChanged then), so the flag matches the text.
    updateSeparatorFlag();
}

bool TNumericEdit::IsValidChar(QChar c) const
{
    // Control characters pass, so keys such as Backspace, whose text is a control code, are not
    // swallowed.
    if (c.unicode() < 32)
        return true;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    // Integer mode refuses every separator; decimal mode refuses one only while the text already
    // holds one.
    return EditType == ETFloat && isSeparator(c) && !m_hasSeparator;
}

bool TNumericEdit::allValid(const QString& s) const
{
    for (const QChar c : s)
        if (!IsValidChar(c))
            return false;
    return true;
}

double TNumericEdit::toNumber(const QString& s)
{
    QString t = s;
    const int slash = t.indexOf(QLatin1Char('/'));
    // Only the first slash is converted, so "3/5" reads as 3.5, while "1/2/3" fails to parse and
    // gives 0.
    if (slash >= 0)
        t[slash] = QLatin1Char('.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

QVariant TNumericEdit::Value() const
{
    if (EditType == ETInteger) {
        bool ok = false;
        const int v = text().toInt(&ok);
        return ok ? v : 0;
    }
    return toNumber(text());
}

void TNumericEdit::SetValue(const QVariant& value)
{
    if (EditType == ETInteger) {
        SetText(QString::number(value.toInt()));
        return;
    }
    QString s = QString::number(value.toDouble(), 'g', 15).left(kMaxPasteLength);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    SetText(s);
}

void TNumericEdit::Paste()
{
    PasteText(QApplication::clipboard()->text());
}

void TNumericEdit::PasteText(const QString& clip)
{
    // Example without ZeroBack: while the value is 0, pasting "00" is refused and pasting "05" is
    // inserted.
    const QString s = clip.left(kMaxPasteLength);
    // Nothing is inserted when the box is read-only or any character is refused; a refused paste
    // is dropped whole, not filtered.
    if (isReadOnly() || !allValid(s))
        return;
    // A text that is no well-formed number counts as 0 for the zero rule.
    if (ZeroBack || toNumber(s) != 0 || Value().toDouble() != 0)
        insert(s);
}

void TNumericEdit::keyPressEvent(QKeyEvent* event)
{
    // The paste shortcut goes through Paste, so the clipboard text is filtered like any other
    // paste.
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        focusNextChild();
        return;
    }
    // Keys without text, such as the arrows and Delete, go straight to QLineEdit.
    if (!typed.isEmpty()) {
        if (!allValid(typed)) {
            event->accept();
            return;
        }
        // Without ZeroBack, a lone 0 key is refused while the value is 0, so "0" cannot become
        // "00".
        if (!ZeroBack && typed == QLatin1String("0") && Value().toDouble() == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TNumericEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // An input method's commit string is filtered like typed text.
    if (!allValid(event->commitString())) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void TNumericEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the X11 selection: the same filter as any paste.
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly())
            PasteText(QApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TNumericEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // The action's own connection to the line edit is removed and replaced by Paste, so the
        // menu's Paste is filtered too; the lookup depends on the object name Qt gives that
        // action.
        disconnect(paste, nullptr, this, nullptr);
        connect(paste, &QAction::triggered, this, &TNumericEdit::Paste);
    }
    // The menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TNumericEdit::focusInEvent(QFocusEvent* event)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::yellow);
    setPalette(p);
    QLineEdit::focusInEvent(event);
}

void TNumericEdit::focusOutEvent(QFocusEvent* event)
{
    QPalette p = palette();
    // Restores the application palette's base colour for this widget, not any colour the box had
    // before it took the focus.
    p.setColor(QPalette::Base, QApplication::palette(this).color(QPalette::Base));
    setPalette(p);
    QLineEdit::focusOutEvent(event);
}

void TNumericEdit::updateSeparatorFlag()
{
    // Both separators count, so "1/5" blocks a further "." as well.
    if (EditType == ETFloat)
        m_hasSeparator = text().contains(QLatin1Char('.')) || text().contains(QLatin1Char('/'));
    else
        m_hasSeparator = false;
}
