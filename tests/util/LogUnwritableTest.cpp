// A log that cannot be written is told to the operator once, not on every line, and writing
// resumes by itself when it can: a full disk (/dev/full takes the file's place), and a file
// size limit that cuts a line short (RLIMIT_FSIZE, what a quota does to a write).
#include "common/LogCapture.h"
#include "util/Log.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {
struct Failure {
    const char* name;
    int error;  // what the failing write reports
    std::function<void(const LogCapture&)> start;
    std::function<void(const LogCapture&)> end;
};

// The file's place taken by /dev/full, or the file given back.
void fullDisk(const LogCapture& log)
{
    QFile::remove(log.FilePath());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), log.FilePath()));
}

void spaceAgain(const LogCapture& log)
{
    QFile::remove(log.FilePath());
}

rlimit g_sizeLimit {};

// Writes to files may go 40 bytes past the log's size: the next line is cut short.
void sizeLimitReached(const LogCapture& log)
{
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &g_sizeLimit), 0);
    rlimit tight = g_sizeLimit;
    tight.rlim_cur = rlim_t(QFileInfo(log.FilePath()).size() + 40);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
}

void sizeLimitLifted(const LogCapture&)
{
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &g_sizeLimit), 0);
    std::signal(SIGXFSZ, SIG_DFL);
}

// Gives back what a case took, however it ends: the failure's cause and the notice.
struct CaseEnd {
    const Failure& failure;
    const LogCapture& log;
    bool failing = false;
    ~CaseEnd()
    {
        if (failing)
            failure.end(log);
        Log::SetUnwritableNotice(nullptr);
    }
};
}

TEST(LogUnwritable, ToldOnceAndWrittenAgainWhenItCanBe)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full on this system";
    const std::vector<Failure> failures = {
        {"a full disk", ENOSPC, fullDisk, spaceAgain},
        {"a file size limit reached mid-line", EFBIG, sizeLimitReached, sizeLimitLifted},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        LogCapture log;
        QStringList notices;
        CaseEnd caseEnd {f, log};
        Log::SetUnwritableNotice([&notices](const QString& what) { notices << what; });
        Log::Info(QStringLiteral("before"));

        caseEnd.failing = true;
        f.start(log);
        for (int i = 0; i < 5; ++i)
            Log::Info(QStringLiteral("dropped line %1 with some length to it").arg(i));
        ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(notices.first().contains(log.FilePath())) << notices.first().toStdString();
        EXPECT_TRUE(notices.first().contains(QString::fromLocal8Bit(std::strerror(f.error))))
            << notices.first().toStdString();

        f.end(log);
        caseEnd.failing = false;
        Log::Info(QStringLiteral("after"));
        const QStringList lines = log.Lines();
        const QRegularExpression whole(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d [\\d:.]+ INFO +\\S+ after$"));
        EXPECT_EQ(lines.filter(whole).size(), 1) << "the line after is whole: " << log.Text().toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("5 lines were dropped")).size(), 1) << log.Text().toStdString();
        EXPECT_EQ(notices.size(), 1);

        caseEnd.failing = true;
        f.start(log);
        Log::Info(QStringLiteral("dropped again"));
        EXPECT_EQ(notices.size(), 2) << "told again after lines were written in between";
    }
}

TEST(LogUnwritable, AFileThatCannotBeOpenedIsTold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile(dir.filePath(QStringLiteral("Logs"))).open(QIODevice::WriteOnly)) << "a file where the folder goes";
    QStringList notices;
    Log::SetUnwritableNotice([&notices](const QString& what) { notices << what; });
    EXPECT_FALSE(Log::Open(dir.path(), Log::Level::Info));
    Log::Info(QStringLiteral("nowhere"));
    Log::SetUnwritableNotice(nullptr);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(dir.filePath(QStringLiteral("Logs/tessaly.log"))))
        << notices.first().toStdString();
}
