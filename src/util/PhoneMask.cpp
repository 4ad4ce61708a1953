#include "util/PhoneMask.h"
#include <QRegularExpression>

QString MaskPhones(const QString& text)
{
    // Digits of any script count (Persian and Arabic-Indic digits too).
    static const QRegularExpression phone(QStringLiteral("(\\+?)(?<!\\d)(\\d{7,15})(?!\\d)"));
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = phone.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString digits = m.captured(2);
        const qsizetype keep = digits.size() >= 10 ? 4 : 2;
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += m.captured(1) + digits.left(keep) + QStringLiteral("***") + digits.right(keep);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}
