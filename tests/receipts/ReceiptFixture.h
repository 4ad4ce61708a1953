#pragma once
// The engine with an empty school database for the receipt passes, printing as the window
// does, in its own process through the report (ReportReceiptOutput): students and receipts are
// added by the test, templates are written into the program folder, PDF output is read back
// as text with poppler's pdftotext.
#include "PdfTools.h"
#include "common/EngineGateway.h"
#include "data/TDMSmsServer.h"
#include "printing/ReportReceiptOutput.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// A template that prints into the folder "out" of the program folder.
inline QString PdfTemplate(const QString& body, const QString& extraHeader = QString())
{
    return QStringLiteral(
               "# test template\nPrinter: PDF:out\nPageSize: 80 x 100\nTitle: Fish-[FrxReport.\"fish_id\"]\n") +
        extraHeader + QStringLiteral("\n") + body;
}

class ReceiptFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        qunsetenv("TESSALY_PRINT_PDF_DIR");
        g.Connect();
    }
    void TearDown() override { qunsetenv("TESSALY_PRINT_PDF_DIR"); }

    QString TemplatePath() const { return g.db.folder() + QStringLiteral("pRep/BoofeFish.fr3"); }
    QString OutFolder() const { return g.db.folder() + QStringLiteral("out"); }

    void WriteTemplate(const QString& text)
    {
        ASSERT_TRUE(QDir().mkpath(g.db.folder() + QStringLiteral("pRep")));
        QFile f(TemplatePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    void AddStudent(int id, const QString& name, const QString& family, const QString& className)
    {
        g.db.exec(QStringLiteral("INSERT INTO Ans_Student (Student_Id, Name, Family, ClassName) VALUES (?, ?, ?, ?)"),
            {id, name, family, className});
    }

    // A pending receipt of a student for a day; returns its fish_id.
    int AddReceipt(int studentId, const QDate& day)
    {
        g.db.exec(
            QStringLiteral("INSERT INTO Ans_BoofeFishes (student_id, FishDate, xDate, xPrint) VALUES (?, ?, ?, 0)"),
            {studentId, DbText(QDateTime(day, QTime(0, 0))), DbText(g.db.now())});
        return g.db.scalar(QStringLiteral("SELECT MAX(fish_id) FROM Ans_BoofeFishes")).toInt();
    }

    // The operator's last tray balloon; MarkBalloon() leaves a marker there first, so that a test
    // sees whether a pass showed a balloon of its own.
    void MarkBalloon() { g.op.ShowBalloon(QString(), QStringLiteral("before"), bitNone, 1); }
    FakeOperator::Balloon LastBalloon() const { return g.op.LastBalloon(); }

    int PrintCount(int fishId)
    {
        return g.db.scalar(QStringLiteral("SELECT xPrint FROM Ans_BoofeFishes WHERE fish_id = ?"), {fishId}).toInt();
    }

    // The fish_id of each pending receipt, in the order in which the receipt query returns them.
    std::vector<int> QueryOrder()
    {
        TStatement* q = g.engine->Store().Statements().qrFishBoofe;
        q->Open();
        std::vector<int> ids;
        for (q->First(); !q->Eof(); q->Next())
            ids.push_back(q->FieldByName(QStringLiteral("fish_id")).AsInteger());
        q->Close();
        return ids;
    }

    ReportReceiptOutput report;
    EngineGateway g {QJsonObject(), false, EmbeddedDb::DefaultNow(), &report};
};
