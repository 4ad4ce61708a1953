// A write that was committed survives the program dying right after it.
#include "common/EmbeddedDb.h"
#include "data/DriverConnection.h"
#include <QSqlQuery>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(CrashSafety, CommittedWriteSurvivesAnAbortedProcess)
{
    EmbeddedDb fixture;
    const QString file = fixture.databaseFile();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes through the gateway's own way of opening the file, then dies at once:
        // no destructor, no close, no checkpoint.
        QSqlDatabase db;
        try {
            OpenEmbeddedFile(db, QStringLiteral("crash-child"), file, false);
        } catch (...) {
            _exit(3);
        }
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("INSERT INTO Str_Config (xValue, xDescription) VALUES ('SMS_Status', '7')")))
            _exit(4);
        std::abort();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child should have died by SIGABRT, exit " << WEXITSTATUS(status);
    EXPECT_EQ(
        fixture.scalar(QStringLiteral("SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'")).toString(),
        QStringLiteral("7"));
    EXPECT_EQ(fixture.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}
