#include "UtilTestSupport.h"
#include "components/TQlxSingleInstance.h"
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>
#include <memory>

namespace {
// A title no other test run uses, with Persian letters in it like the real one.
QString uniqueTitle()
{
    return QString::fromUtf8("سامیلو-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(TQlxSingleInstance, SecondCopyIsRefusedAndAsksTheFirstToComeForward)
{
    const QString title = uniqueTitle();
    TQlxSingleInstance first(title);
    ASSERT_TRUE(first.IsFirstInstance());
    EXPECT_TRUE(QFileInfo::exists(first.lockFilePath()));
    int requests = 0;
    QObject::connect(&first, &TQlxSingleInstance::activateRequested, [&requests] { ++requests; });

    TQlxSingleInstance second(title);
    EXPECT_FALSE(second.IsFirstInstance());
    EXPECT_EQ(second.lockFilePath(), first.lockFilePath());
    EXPECT_TRUE(second.AskFirstInstanceToActivate());
    EXPECT_TRUE(utiltest::waitUntil([&requests] { return requests == 1; }));
}

TEST(TQlxSingleInstance, DifferentTitlesDoNotBlockEachOther)
{
    TQlxSingleInstance a(uniqueTitle());
    TQlxSingleInstance b(uniqueTitle());
    EXPECT_TRUE(a.IsFirstInstance());
    EXPECT_TRUE(b.IsFirstInstance());
    EXPECT_NE(a.lockFilePath(), b.lockFilePath());
}

TEST(TQlxSingleInstance, LockIsFreedWhenTheFirstCopyEnds)
{
    const QString title = uniqueTitle();
    auto first = std::make_unique<TQlxSingleInstance>(title);
    ASSERT_TRUE(first->IsFirstInstance());
    first.reset();
    TQlxSingleInstance next(title);
    EXPECT_TRUE(next.IsFirstInstance());
}

TEST(TQlxSingleInstance, FirstCopyAsksNobody)
{
    TQlxSingleInstance only(uniqueTitle());
    EXPECT_FALSE(only.AskFirstInstanceToActivate());
}
}

#include <sys/wait.h>
#include <unistd.h>

namespace {
TEST(TQlxSingleInstance, LockOfACopyThatDiedIsTakenOver)
{
    const QString title = uniqueTitle();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A first copy that ends without giving its lock back.
        TQlxSingleInstance first(title);
        _exit(first.IsFirstInstance() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFileInfo::exists(TQlxSingleInstance::LockFilePathFor(title)));
    TQlxSingleInstance next(title);
    EXPECT_EQ(next.lockFilePath(), TQlxSingleInstance::LockFilePathFor(title));
    EXPECT_TRUE(next.IsFirstInstance());
}
}
