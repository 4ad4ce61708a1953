/*
 * Tests TQlxSingleInstance, which claims a title through a single-instance service when it is
 * built and answers IsFirstInstance from that claim. A later copy with the same title is refused
 * and can ask the first copy, through AskFirstInstanceToActivate, to emit activateRequested. Copy
 * pairs the component with the lock-file and local-socket service, so two copies in one process
 * compete the way two programs would. The fake service in the last tests checks the component on
 * its own.
 */
#include "UtilTestSupport.h"
#include "components/TQlxSingleInstance.h"
#include "platform/fake/FakeSingleInstance.h"
#include "platform/linux/LocalSocketSingleInstance.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace {
// A title no other test run uses, with Persian letters in it like the real one.
QString uniqueTitle()
{
    // A fresh UUID on each call keeps tests and parallel runs from meeting on the same lock file
    // or socket name.
    return QString::fromUtf8("سامیلو-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One copy of the program: its own claim through the lock file and the local socket.
struct Copy {
    // guard is declared after service, so the service exists before the component claims through
    // it and is destroyed only after the component.
    explicit Copy(const QString& title) : guard(service, title) { }
    LocalSocketSingleInstance service;
    TQlxSingleInstance guard;
};

TEST(TQlxSingleInstance, SecondCopyIsRefusedAndAsksTheFirstToComeForward)
{
    const QString title = uniqueTitle();
    Copy first(title);
    ASSERT_TRUE(first.guard.IsFirstInstance());
    EXPECT_TRUE(QFileInfo::exists(LocalSocketSingleInstance::LockFilePathFor(title)));
    int requests = 0;
    QObject::connect(&first.guard, &TQlxSingleInstance::activateRequested, [&requests] { ++requests; });

    Copy second(title);
    EXPECT_FALSE(second.guard.IsFirstInstance());
    EXPECT_TRUE(second.guard.AskFirstInstanceToActivate());
    // The request arrives through the event loop, so events are processed until the first copy's
    // signal has fired once.
    EXPECT_TRUE(utiltest::waitUntil([&requests] { return requests == 1; }));
}

TEST(TQlxSingleInstance, DifferentTitlesDoNotBlockEachOther)
{
    const QString titleA = uniqueTitle();
    const QString titleB = uniqueTitle();
    Copy a(titleA);
    Copy b(titleB);
    EXPECT_TRUE(a.guard.IsFirstInstance());
    EXPECT_TRUE(b.guard.IsFirstInstance());
    EXPECT_NE(LocalSocketSingleInstance::LockFilePathFor(titleA), LocalSocketSingleInstance::LockFilePathFor(titleB));
}

TEST(TQlxSingleInstance, LockIsFreedWhenTheFirstCopyEnds)
{
    const QString title = uniqueTitle();
    auto first = std::make_unique<Copy>(title);
    ASSERT_TRUE(first->guard.IsFirstInstance());
    // Destroying the first copy gives its claim back, so a copy built afterwards wins the title.
    first.reset();
    Copy next(title);
    EXPECT_TRUE(next.guard.IsFirstInstance());
}

TEST(TQlxSingleInstance, FirstCopyAsksNobody)
{
    Copy only(uniqueTitle());
    // No other copy holds the title, so there is nobody to ask and the call returns false.
    EXPECT_FALSE(only.guard.AskFirstInstanceToActivate());
}

// The component over the fake claim: what the program entry relies on.
TEST(TQlxSingleInstance, RequestOfALaterCopyReachesTheFirstUntilItEnds)
{
    FakeSingleInstance service;
    int requests = 0;
    {
        TQlxSingleInstance guard(service, QStringLiteral("سامیلو"));
        EXPECT_EQ(service.claimedTitle, QStringLiteral("سامیلو"));
        ASSERT_TRUE(guard.IsFirstInstance());
        QObject::connect(&guard, &TQlxSingleInstance::activateRequested, [&requests] { ++requests; });
        EXPECT_TRUE(service.RequestActivation());
        EXPECT_EQ(requests, 1);
        EXPECT_FALSE(guard.AskFirstInstanceToActivate());
    }
    // Once the component is gone, the fake holds no claim and a request reaches no one.
    EXPECT_FALSE(service.Holds()) << "the claim is given back with the component";
    EXPECT_FALSE(service.RequestActivation());
}

TEST(TQlxSingleInstance, RefusedCopyAsksTheFirstToComeForward)
{
    FakeSingleInstance service;
    // The fake reports another holder, so the component's claim fails and its one request is
    // counted as sent.
    service.anotherCopyRuns = true;
    TQlxSingleInstance guard(service, QStringLiteral("سامیلو"));
    EXPECT_FALSE(guard.IsFirstInstance());
    EXPECT_TRUE(guard.AskFirstInstanceToActivate());
    EXPECT_EQ(service.activationRequestsSent, 1);
}
}

#include <sys/wait.h>
#include <unistd.h>

namespace {
TEST(TQlxSingleInstance, LockOfACopyThatDiedIsTakenOver)
{
    const QString title = uniqueTitle();
    // The child builds its copy and leaves through _exit, which runs no destructors, so the lock
    // file is left behind as a crashed program would leave it. Exit code 0 shows that the child
    // really was the first copy.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A first copy that ends without giving its lock back.
        Copy first(title);
        _exit(first.guard.IsFirstInstance() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The stale lock file is still there, yet the next copy must become first, because its holder
    // is dead.
    ASSERT_TRUE(QFileInfo::exists(LocalSocketSingleInstance::LockFilePathFor(title)));
    Copy next(title);
    EXPECT_TRUE(next.guard.IsFirstInstance());
}
}
