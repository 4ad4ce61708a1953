/*
 * Masks each phone-like digit run in a text and copies the gaps between matches unchanged.
 */
#include "util/PhoneMask.h"
#include <QRegularExpression>

QString MaskPhones(const QString& text)
{
    // Latin, Arabic-Indic and Persian digits.
    static const QRegularExpression phone(QStringLiteral(
        "(\\+?)(?<![0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}])([0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]{7,15})"
        "(?![0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}])"));
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = phone.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString digits = m.captured(2);
        // A 7-digit run such as "1234567" keeps two digits at each end and becomes "12***67".
        const qsizetype keep = digits.size() >= 10 ? 4 : 2;
        // Any run longer than 15 digits is left whole, because every shorter match inside it fails
        // the lookbehind or the lookahead.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += m.captured(1) + digits.left(keep) + QStringLiteral("***") + digits.right(keep);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}
