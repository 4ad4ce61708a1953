/*
 * Turns a fault's raw outcome into figures and renders them. Tally matches database rows to the
 * acceptances in the simulator's SendMessage log by checking ID. TallyInbox counts received
 * messages against how often the procedure got each of them and against the stored resume point.
 * ToLine and FromLine carry one Figures through a tab-separated line, and FiguresTable aligns all
 * faults in one table with pass or fail verdicts. Below the table it lists each fault's integrity
 * report, problems and notes, and then a legend of the columns.
 */
#include "Figures.h"

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QSet>

namespace {
// Codes the gateway still works on: due, accepted with delivery open, time-out unsettled.
bool stillOpen(const QVariant& code)
{
    // A NULL code is open; any other value is compared as an integer.
    return code.isNull() || QSet<qint64> {0, 2, 5, 7, 10}.contains(code.toLongLong());
}

QString oneField(QString s)
{
    // Tabs and line breaks become spaces so that no field can break the tab-separated line that
    // ToLine writes and FromLine splits.
    return s.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
}

QString pad(const QString& s, qsizetype width)
{
    // Pads with spaces on the right and never cuts, since leftJustified truncates only when asked
    // to.
    return s.leftJustified(width);
}
}

bool Figures::Passed() const
{
    // At least one message is required, so a fault that queued or offered nothing fails; every
    // count of a bad fate must be zero and the integrity text exactly "ok".
    return messages > 0 && duplicates == 0 && lost == 0 && gaveUp == 0 && unsettled == 0 && mismatch == 0 &&
        integrity == "ok" && problems.isEmpty();
}

QString Figures::ToLine() const
{
    // Twelve fields in the order FromLine reads them; seconds are formatted without decimals, and
    // problems and notes are joined with " | ", which FromLine splits on.
    QStringList fields {oneField(fault), QString::number(messages), QString::number(accepted),
        QString::number(duplicates), QString::number(lost), QString::number(gaveUp), QString::number(unsettled),
        QString::number(mismatch), oneField(integrity), QString::number(seconds, 'f', 0),
        oneField(problems.join(" | ")), oneField(notes.join(" | "))};
    return fields.join('\t');
}

Figures Figures::FromLine(const QString& line)
{
    // QStringList::value gives an empty string for a missing field, so a short line yields zeros
    // and empty texts.
    const QStringList f = line.split('\t');
    Figures r;
    r.fault = f.value(0);
    r.messages = f.value(1).toInt();
    r.accepted = f.value(2).toInt();
    r.duplicates = f.value(3).toInt();
    r.lost = f.value(4).toInt();
    r.gaveUp = f.value(5).toInt();
    r.unsettled = f.value(6).toInt();
    r.mismatch = f.value(7).toInt();
    r.integrity = f.value(8);
    r.seconds = f.value(9).toDouble();
    // An empty field means no entries; splitting it would give one empty entry.
    if (!f.value(10).isEmpty())
        r.problems = f.value(10).split(" | ");
    if (!f.value(11).isEmpty())
        r.notes = f.value(11).split(" | ");
    return r;
}

void Tally(Figures& f, const QList<MessageRow>& rows, const QList<QJsonObject>& sends, GivingUp givingUp)
{
    // Built from every logged send, so a checking ID accepted in two requests collects both
    // provider IDs; the list's size gives both the acceptances and the duplicates.
    QHash<qint64, QList<qint64>> taken;  // checking ID -> message IDs the provider issued for it
    for (const QJsonObject& s : sends)
        for (const QJsonValue& a : s.value("accepted").toArray()) {
            const QJsonObject o = a.toObject();
            if (o.contains("checking"))
                taken[o.value("checking").toInteger()].append(o.value("id").toInteger());
        }
    f.messages = int(rows.size());
    QMap<QString, int> codes;
    int sixWithTriesLeft = 0;
    for (const MessageRow& r : rows) {
        // A row's Sms_Id is its checking ID; a row the provider never took gets an empty list.
        const QList<qint64> ids = taken.value(r.smsId);
        f.accepted += int(ids.size());
        codes[r.code.isNull() ? QString("NULL") : r.code.toString()] += 1;
        if (ids.size() > 1)
            ++f.duplicates;
        // An open row counts as unsettled and, under GivingUp::Never, as lost too if never
        // accepted; no other fate is judged for it.
        if (stillOpen(r.code)) {
            ++f.unsettled;
            if (ids.isEmpty() && givingUp == GivingUp::Never)
                ++f.lost;
            continue;
        }
        if (ids.isEmpty()) {
            // Given up after its last try, with the reason in its comment.
            if (givingUp == GivingUp::AfterLastTry && r.tryNo + 1 >= r.tryMax && !r.comment.trimmed().isEmpty())
                ++f.gaveUp;
            else
                ++f.lost;
            // Counted whether the row was lost or gave up, for the note below; code 6 is the
            // legend's "TimeOut Status".
            if (r.code.toLongLong() == 6 && r.tryNo + 1 < r.tryMax)
                ++sixWithTriesLeft;
        } else if (r.refCode.isNull() || !ids.contains(r.refCode.toLongLong())) {
            // An accepted, final row must hold one of its provider IDs in refCode; a NULL or any
            // other reference is a mismatch.
            ++f.mismatch;
        }
    }
    QStringList byCode;
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        byCode << QString("%1x%2").arg(it.key()).arg(it.value());
    // Sorted by the code's text, as in CodeCounts.
    f.notes << QString("final codes %1").arg(byCode.join(' '));
    if (sixWithTriesLeft > 0)
        f.notes << QString("%1 at code 6 with tries left").arg(sixWithTriesLeft);
    if (givingUp == GivingUp::Never)
        f.notes << "lost: every message the provider never accepted (at code 6 or 1 too, or still open)";
}

void TallyInbox(Figures& f, const QList<qint64>& offered, const QHash<qint64, int>& handed, qint64 resumePoint)
{
    f.messages = int(offered.size());
    int twice = 0;
    for (const qint64 id : offered) {
        // QHash::value gives 0 for an ID the procedure never got.
        const int n = handed.value(id);
        if (n > 0)
            ++f.accepted;
        if (n > 1)
            ++twice;
        // An unhandled ID at or below the resume point is lost, one above it is unsettled; handing
        // twice only feeds the note. With resume point 7250, an unhandled 7240 is lost and an
        // unhandled 7260 is unsettled.
        if (n == 0 && id <= resumePoint)
            ++f.lost;
        else if (n == 0)
            ++f.unsettled;
    }
    f.notes << QString("resume point %1; %2 messages handed to the procedure twice").arg(resumePoint).arg(twice);
}

QString FiguresTable(const QList<Figures>& all)
{
    const QStringList head {"fault", "messages", "accepted", "duplicates", "lost", "gave up", "unsettled", "mismatch",
        "integrity", "time s", "result"};
    QList<QStringList> rows;
    for (const Figures& f : all)
        rows.append({f.fault, QString::number(f.messages), QString::number(f.accepted), QString::number(f.duplicates),
            QString::number(f.lost), QString::number(f.gaveUp), QString::number(f.unsettled),
            QString::number(f.mismatch), f.integrity == "ok" ? QString("ok") : QString("FAILED"),
            QString::number(f.seconds, 'f', 0), f.Passed() ? QString("pass") : QString("FAIL")});
    QList<qsizetype> width;
    // Each column is as wide as its header or its widest cell, whichever is larger.
    for (const QString& h : head)
        width.append(h.size());
    for (const QStringList& r : rows)
        for (qsizetype i = 0; i < r.size(); ++i)
            width[i] = std::max(width[i], r[i].size());
    auto line = [&](const QStringList& cells) {
        QStringList out;
        for (qsizetype i = 0; i < cells.size(); ++i)
            out << pad(cells[i], width[i]);
        // Two spaces between columns; trimmed drops the last column's padding.
        return out.join("  ").trimmed() + '\n';
    };
    QString text = line(head);
    for (const QStringList& r : rows)
        text += line(r);
    text += '\n';
    // For each fault: a failed integrity report first, then each problem marked FAIL, then the
    // notes.
    for (const Figures& f : all) {
        if (f.integrity != "ok")
            text += QString("%1: integrity check: %2\n").arg(f.fault, f.integrity);
        for (const QString& p : f.problems)
            text += QString("%1: FAIL: %2\n").arg(f.fault, p);
        for (const QString& n : f.notes)
            text += QString("%1: %2\n").arg(f.fault, n);
    }
    text += "\naccepted: acceptances in the provider's log; duplicates: messages accepted more than once;\n"
            "lost: never accepted, final with tries left or without a reason (the outages: never accepted at all,\n"
            "whatever the code, open ones included); gave up: never accepted, final after the last try with a\n"
            "reason in its comment; unsettled: still code 0, 2, 5, 7 or 10;\n"
            "mismatch: accepted but the row holds no provider ID of it (for example code 6 \"TimeOut Status\");\n"
            "integrity: PRAGMA integrity_check after every kill and at the end. For the inbox: messages received\n"
            "by the provider, accepted = handed to Sms_AnalyzSMS, lost = the resume point passed it unhandled.\n";
    return text;
}
