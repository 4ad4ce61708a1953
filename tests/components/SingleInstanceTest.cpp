// The single-instance guard in one process: the Linux claim and count between several
// services, and the guard's decisions over the recording fakes.
#include "common/RecordedDialogs.h"
#include "components/ApplicationState.h"
#include "components/Dialogs.h"
#include "components/TQlxSingleInstance.h"
#include "platform/fake/FakeProcessEnd.h"
#include "platform/fake/FakeSingleInstance.h"
#include "platform/linux/LocalSocketSingleInstance.h"
#include "util/UtilTestSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A title no other test run uses, with Persian letters in it like the real one.
QString uniqueTitle()
{
    // Each call gets a new UUID, so repeated or parallel runs never share a lock file or a count
    // folder.
    return QString::fromUtf8("سامیلو-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One copy of the program: its own claim through the lock file and the local socket. A
// refused copy ends through the recording process end.
struct Copy {
    // A copy built from the real local-socket service and a recording process end, with no owner
    // window.
    explicit Copy(const QString& title) : guard(service, end, nullptr, title)
    {
        // With the exit-process way, a refused copy's end is recorded by FakeProcessEnd as "end"
        // and the test process keeps running.
        guard.TerminateBy = TQlxSingleInstance::atmExitProcess;
    }
    // Declaration order matters: service and end are built before guard and destroyed after it,
    // because the guard is given both at construction.
    LocalSocketSingleInstance service;
    FakeProcessEnd end;
    TQlxSingleInstance guard;
};

TEST(TQlxSingleInstance, SecondCopyIsRefusedAndAsksTheFirstToComeForward)
{
    const QString title = uniqueTitle();
    Copy first(title);
    // Loaded runs the start decision; for the copy that holds the claim, nothing ends.
    first.guard.Loaded();
    ASSERT_TRUE(first.guard.IsFirstInstance());
    EXPECT_TRUE(QFileInfo::exists(LocalSocketSingleInstance::LockFilePathFor(title)));
    int requests = 0;
    // Counts the activation requests that reach the first copy from later copies.
    QObject::connect(&first.guard, &TQlxSingleInstance::activateRequested, [&requests] { ++requests; });

    Copy second(title);
    EXPECT_FALSE(second.guard.IsFirstInstance());
    // The refused copy sends its request during Loaded and then ends once, with code 0.
    second.guard.Loaded();
    EXPECT_EQ(second.end.ways, QStringList {QStringLiteral("end")});
    EXPECT_EQ(second.end.codes, QList<int> {0});
    // The request travels over the local socket, so waitUntil keeps processing events until it has
    // arrived.
    EXPECT_TRUE(utiltest::waitUntil([&requests] { return requests == 1; }));
    // The first copy is only asked to come forward and never ends.
    EXPECT_TRUE(first.end.codes.isEmpty());
}

TEST(TQlxSingleInstance, DifferentTitlesDoNotBlockEachOther)
{
    const QString titleA = uniqueTitle();
    const QString titleB = uniqueTitle();
    Copy a(titleA);
    Copy b(titleB);
    EXPECT_TRUE(a.guard.IsFirstInstance());
    EXPECT_TRUE(b.guard.IsFirstInstance());
    // Different titles map to different lock files and different count folders.
    EXPECT_NE(LocalSocketSingleInstance::LockFilePathFor(titleA), LocalSocketSingleInstance::LockFilePathFor(titleB));
    EXPECT_NE(LocalSocketSingleInstance::CountFolderFor(titleA), LocalSocketSingleInstance::CountFolderFor(titleB));
}

TEST(TQlxSingleInstance, LockIsFreedWhenTheFirstCopyEnds)
{
    const QString title = uniqueTitle();
    auto first = std::make_unique<Copy>(title);
    ASSERT_TRUE(first->guard.IsFirstInstance());
    // Destroying the copy gives the claim back, so a later copy with the same title is first
    // again.
    first.reset();
    Copy next(title);
    EXPECT_TRUE(next.guard.IsFirstInstance());
}

TEST(TQlxSingleInstance, FirstCopyAsksNobody)
{
    Copy only(uniqueTitle());
    // A copy that holds the claim has nobody else to ask, so both requests return false.
    EXPECT_FALSE(only.service.AskFirstToActivate());
    EXPECT_FALSE(only.service.AskFirstToQuit());
}

TEST(TQlxSingleInstance, RefusedCopyWithoutAFirstThatListensEnds)
{
    // The title is held, but nobody listens on its socket.
    const QString title = uniqueTitle();
    // holder claims the title directly, with no guard over it.
    LocalSocketSingleInstance holder;
    ASSERT_TRUE(holder.Claim(title, nullptr));
    // Removing the socket file leaves the lock held with no server to connect to; the refused copy
    // must still end instead of waiting for an answer.
    QFile::remove(LocalSocketSingleInstance::ServerNameFor(title));
    Copy refused(title);
    refused.guard.Loaded();
    EXPECT_EQ(refused.end.ways, QStringList {QStringLiteral("end")});
}

TEST(LocalSocketSingleInstance, CountsTheJoinedCopiesAndForgetsThoseThatLeft)
{
    const QString title = uniqueTitle();
    LocalSocketSingleInstance a, b, c;
    // Before JoinCount, CountCopies still returns 1.
    EXPECT_EQ(a.CountCopies(), 1) << "a copy that did not join counts as the only one";
    ASSERT_TRUE(a.JoinCount(title));
    EXPECT_EQ(a.CountCopies(), 1);
    ASSERT_TRUE(b.JoinCount(title));
    ASSERT_TRUE(c.JoinCount(title));
    EXPECT_EQ(a.CountCopies(), 3);
    b.LeaveCount();
    // After b has left, c counts a and itself: 2.
    EXPECT_EQ(c.CountCopies(), 2);
    LocalSocketSingleInstance other;
    ASSERT_TRUE(other.JoinCount(uniqueTitle()));
    // A copy joined under another title does not change a's count of 2.
    EXPECT_EQ(a.CountCopies(), 2) << "another title has a count of its own";
}

// A copy that ends without giving its lock or count back (a crash).
void inADyingChild(const std::function<bool()>& body)
{
    // The child leaves through _exit, which runs no atexit handlers or static destructors, so what
    // it left on disk stays as after a crash.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child's exit code carries the body's result: 0 for true, 1 for false.
    if (child == 0)
        _exit(body() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that did not exit normally, or whose body returned false, fails the test here in the
    // parent.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

TEST(TQlxSingleInstance, LockOfACopyThatDiedIsTakenOver)
{
    const QString title = uniqueTitle();
    inADyingChild([&title] {
        Copy first(title);
        return first.guard.IsFirstInstance();
    });
    // The dead copy's lock file is still on disk, yet the next claim must succeed over it.
    ASSERT_TRUE(QFileInfo::exists(LocalSocketSingleInstance::LockFilePathFor(title)));
    Copy next(title);
    EXPECT_TRUE(next.guard.IsFirstInstance());
}

TEST(LocalSocketSingleInstance, CopyThatDiedIsNotCounted)
{
    const QString title = uniqueTitle();
    inADyingChild([&title] {
        auto* service = new LocalSocketSingleInstance();  // never destroyed: the copy dies
        return service->JoinCount(title);
    });
    // The dead copy left exactly one .copy file in the count folder.
    EXPECT_EQ(QDir(LocalSocketSingleInstance::CountFolderFor(title)).entryList({"*.copy"}, QDir::Files).size(), 1);
    LocalSocketSingleInstance next;
    ASSERT_TRUE(next.JoinCount(title));
    // Joining drops files of copies that are no longer alive, so next counts only itself.
    EXPECT_EQ(next.CountCopies(), 1);
    EXPECT_EQ(QDir(LocalSocketSingleInstance::CountFolderFor(title)).entryList({"*.copy"}, QDir::Files).size(), 1)
        << "the dead copy's file is removed";
}

// ---- the guard's decisions, over the fakes

struct Refused {
    // Sets the fake to report another running copy and resets shared state: the main form is
    // shown, recorded dialogs are cleared, and each dialog is answered with mrOk.
    Refused()
    {
        service.anotherCopyRuns = true;
        SetShowMainForm(true);
        RecordedDialogs().clear();
        DialogScript::setResponder([](const DialogRecord&) { return int(mrOk); });
    }
    ~Refused()
    {
        DialogScript::clearResponder();
        SetShowMainForm(true);
        SetMainForm(nullptr);
    }
    FakeSingleInstance service;
    FakeProcessEnd end;
};

// One row per combination of settings, with the requests the refused copy should send, whether it
// ends, and the count the handler should see.
struct RefusedCase {
    const char* name;
    bool multiple;
    bool handler;
    bool keep;  // the handler clears the terminate flag
    bool activatePrevious;
    bool closePrevious;
    int activationsSent, quitsSent;
    bool ends;
    int handlerSees;  // -1: the handler is not called
};

TEST(TQlxSingleInstance, RefusedStartFollowsTheSettings)
{
    // With ClosePrevious a quit is sent instead of an activation and the copy runs; with multiple
    // instances a handler is called with 2 others and, only when it leaves terminate set, the
    // activation is sent and the copy ends.
    const RefusedCase cases[] = {
        {"defaults: the first comes forward, this copy ends", false, false, false, true, false, 1, 0, true, -1},
        {"neither activate nor close: just ends", false, false, false, false, false, 0, 0, true, -1},
        {"close previous: the first is told to quit, this copy runs", false, false, false, true, true, 0, 1, false, -1},
        {"multiple without a handler: runs", true, false, false, true, false, 0, 0, false, -1},
        {"multiple, handler keeps it", true, true, true, true, false, 0, 0, false, 2},
        {"multiple, handler lets it end", true, true, false, true, false, 1, 0, true, 2},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Refused r;
        // The handler's count of others comes from here: 2.
        r.service.otherCountedCopies = 2;
        TQlxSingleInstance guard(r.service, r.end, nullptr, QStringLiteral("T"));
        guard.TerminateBy = TQlxSingleInstance::atmExitProcess;
        guard.SetMultipleInstances(c.multiple);
        guard.ActivatePrevious = c.activatePrevious;
        guard.ClosePrevious = c.closePrevious;
        int seen = -1;
        QObject* sender = nullptr;
        if (c.handler)
            guard.OnOtherInstance = [&](QObject* s, int others, bool& terminate) {
                EXPECT_TRUE(terminate) << "the flag is set on entry";
                seen = others;
                sender = s;
                if (c.keep)
                    terminate = false;
            };
        guard.Loaded();
        EXPECT_EQ(r.service.activationRequestsSent, c.activationsSent);
        EXPECT_EQ(r.service.quitRequestsSent, c.quitsSent);
        // A copy counts as ended when the fake recorded any exit code.
        EXPECT_EQ(!r.end.codes.isEmpty(), c.ends);
        EXPECT_EQ(seen, c.handlerSees);
        if (c.handler) {
            EXPECT_EQ(sender, &guard);
        }
        // Only multiple-instance mode joins the copy to the count.
        EXPECT_EQ(r.service.Joined(), c.multiple);
        EXPECT_TRUE(RecordedDialogs().isEmpty()) << "no warning without WarningText";
    }
}

TEST(TQlxSingleInstance, WarningTextIsShownToARefusedCopyFirst)
{
    Refused r;
    TQlxSingleInstance guard(r.service, r.end, nullptr, QStringLiteral("سامیلو"));
    guard.TerminateBy = TQlxSingleInstance::atmExitProcess;
    guard.WarningText = QStringLiteral("another copy runs");
    int activationsWhenShown = -1;
    // Replaces the fixture's responder to note how many activations had been sent when the box
    // appears.
    DialogScript::setResponder([&](const DialogRecord&) {
        activationsWhenShown = r.service.activationRequestsSent;
        return int(mrOk);
    });
    guard.Loaded();
    ASSERT_EQ(RecordedDialogs().size(), 1);
    const DialogRecord& box = RecordedDialogs().first();
    // The box's caption is the guard's title.
    EXPECT_EQ(box.caption, QStringLiteral("سامیلو"));
    EXPECT_EQ(box.text, QStringLiteral("another copy runs"));
    EXPECT_EQ(box.icon, int(mtWarning));
    EXPECT_EQ(activationsWhenShown, 0) << "the warning comes before the first copy is asked";
    EXPECT_EQ(r.service.activationRequestsSent, 1);
}

TEST(TQlxSingleInstance, MultipleInstancesClearsClosePrevious)
{
    FakeSingleInstance service;
    FakeProcessEnd end;
    TQlxSingleInstance guard(service, end);
    EXPECT_TRUE(guard.ActivatePrevious) << "true from construction";
    guard.ClosePrevious = true;
    // Turning multiple instances on clears ClosePrevious; TerminateBy stays at its default,
    // atmAppTerminate.
    guard.SetMultipleInstances(true);
    EXPECT_FALSE(guard.ClosePrevious);
    EXPECT_EQ(guard.TerminateBy, TQlxSingleInstance::atmAppTerminate);
}

TEST(TQlxSingleInstance, EachTerminateMethodEndsTheWayItSays)
{
    struct Case {
        TQlxSingleInstance::TQlxTerminateMethod method;
        // withMainForm registers the shown form as the main form, so closing it can be observed.
        bool withMainForm;
        const char* way;  // recorded process end, or "" for none
        bool mainFormShown;
        bool formClosed;
    } cases[] = {
        {TQlxSingleInstance::atmAppTerminate, false, "", false, false},
        {TQlxSingleInstance::atmCloseMainForm, false, "", true, false},
        {TQlxSingleInstance::atmCloseMainForm, true, "", true, true},
        {TQlxSingleInstance::atmExitProcess, false, "end", true, false},
        {TQlxSingleInstance::atmHalt, false, "halt", true, false},
        {TQlxSingleInstance::atmTerminateProcess, false, "terminate", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.method));
        Refused r;
        QWidget form;
        // The form is shown first, so a close shows up as the form no longer being visible.
        form.show();
        if (c.withMainForm)
            SetMainForm(&form);
        TQlxSingleInstance guard(r.service, r.end, nullptr, QStringLiteral("T"));
        guard.TerminateBy = c.method;
        guard.Loaded();
        // An empty way string means no process end should be recorded at all.
        EXPECT_EQ(r.end.ways, *c.way ? QStringList {QLatin1String(c.way)} : QStringList {});
        if (*c.way) {
            EXPECT_EQ(r.end.codes, QList<int> {0});
        }
        EXPECT_EQ(ShowMainForm(), c.mainFormShown);
        EXPECT_EQ(!form.isVisible(), c.formClosed);
    }
}

TEST(TQlxSingleInstance, RequestsOfALaterCopyReachTheFirstUntilItEnds)
{
    FakeSingleInstance service;
    FakeProcessEnd end;
    int activations = 0, quits = 0;
    QWidget window;
    window.setObjectName(QStringLiteral("owner"));
    // Minimized so the activation can be seen to restore the window.
    window.showMinimized();
    {
        TQlxSingleInstance guard(service, end, &window, QStringLiteral("سامیلو"));
        // The claim is made during construction, with the title as given.
        EXPECT_EQ(service.claimedTitle, QStringLiteral("سامیلو"));
        ASSERT_TRUE(guard.IsFirstInstance());
        QWidget* broughtForward = nullptr;
        QObject::connect(&guard, &TQlxSingleInstance::activateRequested, [&](QWidget* w) {
            ++activations;
            broughtForward = w;
        });
        QObject::connect(&guard, &TQlxSingleInstance::quitRequested, [&quits] { ++quits; });
        // On the fake, RequestActivation plays the part of a later copy; the guard answers with
        // activateRequested, carrying the owner window.
        EXPECT_TRUE(service.RequestActivation());
        EXPECT_EQ(activations, 1);
        EXPECT_EQ(broughtForward, &window) << "the owner's window comes forward";
        EXPECT_FALSE(window.isMinimized());
        EXPECT_TRUE(service.RequestQuit());
        EXPECT_EQ(quits, 1);
        // A quit request is only passed on as a signal; the guard itself ends nothing.
        EXPECT_TRUE(end.codes.isEmpty());
    }
    // The guard was destroyed at the end of the block and gave its claim back, so a later request
    // finds nobody to reach.
    EXPECT_FALSE(service.Holds()) << "the claim is given back with the component";
    EXPECT_FALSE(service.RequestActivation());
}

TEST(TQlxSingleInstance, ClosePreviousTakesTheTitleOverOnceTheFirstLetsGo)
{
    const QString title = uniqueTitle();
    auto first = std::make_unique<Copy>(title);
    first->guard.Loaded();
    bool quitAsked = false;
    QObject::connect(&first->guard, &TQlxSingleInstance::quitRequested, [&quitAsked] { quitAsked = true; });
    Copy second(title);
    // The second copy asks the first to quit and is not ended by its own Loaded call.
    second.guard.ClosePrevious = true;
    second.guard.Loaded();
    EXPECT_TRUE(second.end.codes.isEmpty()) << "the new copy keeps running";
    EXPECT_FALSE(second.guard.IsFirstInstance());
    // The quit request travels over the socket, so the test waits for it.
    ASSERT_TRUE(utiltest::waitUntil([&quitAsked] { return quitAsked; }));
    first.reset();  // the first copy ends
    // The second copy takes the claim over once the first copy's lock is freed, with no further
    // Loaded call.
    EXPECT_TRUE(utiltest::waitUntil([&second] { return second.guard.IsFirstInstance(); }));
    Copy third(title);
    EXPECT_FALSE(third.guard.IsFirstInstance()) << "a later start meets the copy that took over";
}
}
