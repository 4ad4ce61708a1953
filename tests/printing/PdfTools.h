#pragma once
// Reading printed receipts back: the PDF files of a folder, their text (poppler's pdftotext)
// and their document facts (pdfinfo).
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

// pdftotext's Persian comes back in presentation forms with direction marks: fold both away.
inline QString NormalisedPdfText(const QString& raw)
{
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return raw.normalized(QString::NormalizationForm_KC).remove(marks);
}

inline QString RunPoppler(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF files of a folder, in name order (the order they were written).
inline QStringList Pdfs(const QString& folder)
{
    QStringList out;
    for (const QString& n : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        out << folder + QLatin1Char('/') + n;
    return out;
}

inline QString PdfText(const QString& file)
{
    return NormalisedPdfText(RunPoppler(
        QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")}));
}

// pdfinfo's value of one key ("Pages", "Page size").
inline QString PdfInfo(const QString& file, const QString& key)
{
    for (const QString& line : RunPoppler(QStringLiteral("pdfinfo"), {file}).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return QString();
}

// The left edge (in points) of the first word that is exactly `word`; -1 when absent.
inline double PdfWordLeft(const QString& file, const QString& word)
{
    static const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    auto it =
        re.globalMatch(RunPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2) == word)
            return m.captured(1).toDouble();
    }
    return -1;
}
