// The single-instance guard between real processes: copies of tessaly-instance-host (the guard
// on a small main form, its settings from the command line) in a runtime folder of the test's
// own.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Upper bound in milliseconds for each wait in this file: the child's start, its end, and the
// whole polling loop in waitFor.
const int kWaitMs = 15000;

// Wraps one child copy of the instance host; QProcess::readAll takes only bytes not read before,
// so output() appends them to m_output and each later call still returns everything written so
// far.
class Host {
public:
    // The child starts at once, with --title and the title first, then the test's own options.
    Host(const QString& runtimeDir, const QString& title, QStringList options)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child build its forms and dialogs with no display
        // attached.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Each child gets the fixture's folder as its runtime directory, not the user's, so copies
        // from other tests or other runs stay apart.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        // Taken out of the inherited environment so a value set in the caller's shell cannot reach
        // the child.
        env.remove(QStringLiteral("TESSALY_NO_ECHO"));
        m_process.setProcessEnvironment(env);
        // Standard output and standard error arrive as one stream, so output() and waitFor see
        // every marker in the order the child wrote it.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(INSTANCE_HOST), QStringList {QStringLiteral("--title"), title} + options);
        // EXPECT rather than ASSERT because a constructor cannot leave the test; after a failed
        // start, the later waits fail on the process that is not running.
        EXPECT_TRUE(m_process.waitForStarted(kWaitMs));
    }
    ~Host()
    {
        // A child still running is killed so that no copy outlives its test and holds the title
        // into the next one.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    // Everything the copy wrote so far.
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }
    // Waits until the output holds `text`; false when the time is up or the copy ended first.
    bool waitFor(const QString& text)
    {
        QElapsedTimer t;
        t.start();
        // Each round reads the new output again; the 100 ms waitForReadyRead caps each sleep, so a
        // timeout or the child's end is noticed within about that time.
        while (!output().contains(text)) {
            // After the child has ended, the output is read once more, so text written just before
            // it exited still counts as found.
            if (t.elapsed() > kWaitMs || (m_process.state() == QProcess::NotRunning && !output().contains(text)))
                return false;
            m_process.waitForReadyRead(100);
        }
        return true;
    }
    // Waits for the copy to end; false when it still runs.
    bool waitForEnd()
    {
        // A child that has already ended counts as ended without waiting; the output() call
        // afterwards collects its last bytes for later checks.
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(kWaitMs);
        output();
        return ended;
    }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    void kill()
    {
        // On Unix kill sends SIGKILL; waiting for the end lets exitStatus report CrashExit
        // afterwards.
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }

private:
    QProcess m_process;
    QString m_output;
};

// Each test gets a fresh temporary runtime folder, removed with the fixture, and a title with a
// new UUID, so no test meets another test's copies.
class SingleInstanceProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        // The folder is set to owner-only access (0700), the mode an XDG runtime directory has.
        QFile::setPermissions(
            m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    std::unique_ptr<Host> start(const QString& title, const QStringList& options = {})
    {
        return std::make_unique<Host>(m_runtime.path(), title, options);
    }
    // A first copy that runs and listens.
    std::unique_ptr<Host> startFirst(const QString& title, const QStringList& options = {})
    {
        // The copy must report ready and first=1 before the caller starts the next one; otherwise
        // which copy wins the claim would be a race.
        auto host = start(title, options);
        EXPECT_TRUE(host->waitFor(QStringLiteral("ready"))) << host->output().toStdString();
        EXPECT_TRUE(host->output().contains(QStringLiteral("first=1"))) << host->output().toStdString();
        return host;
    }
    // Persian letters put a non-ASCII title through the guard; the UUID keeps each fixture's title
    // unique.
    QString title = QString::fromUtf8("سامیلو ") + QUuid::createUuid().toString(QUuid::WithoutBraces);

private:
    QTemporaryDir m_runtime;
};

TEST_F(SingleInstanceProcess, SecondCopyEndsWithoutWindowAndTheFirstComesForward)
{
    // The first copy starts minimized, so "minimized=0" at the end shows that the second copy's
    // request restored it.
    auto first = startFirst(title, {QStringLiteral("--minimized")});
    auto second = start(title);
    ASSERT_TRUE(second->waitForEnd());
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->output().contains(QStringLiteral("main form not shown"))) << second->output().toStdString();
    // Without "running", the refused copy never got as far as its running state.
    EXPECT_FALSE(second->output().contains(QStringLiteral("running"))) << second->output().toStdString();
    EXPECT_TRUE(second->output().contains(QStringLiteral("loop ended"))) << "the message loop ended as soon as it ran";
    EXPECT_TRUE(first->waitFor(QStringLiteral("activated FrmHost minimized=0"))) << first->output().toStdString();
}

TEST_F(SingleInstanceProcess, TheFirstCopysModalDialogComesForward)
{
    // With a modal dialog open in the first copy, the dialog is the window that must come forward,
    // not the main form.
    auto first = startFirst(title, {QStringLiteral("--modal")});
    auto second = start(title);
    ASSERT_TRUE(second->waitForEnd());
    EXPECT_TRUE(first->waitFor(QStringLiteral("activated HostModal"))) << first->output().toStdString();
}

TEST_F(SingleInstanceProcess, WarningTextIsShownBeforeTheCopyEnds)
{
    auto first = startFirst(title);
    auto second = start(title, {QStringLiteral("--warning"), QString::fromUtf8("برنامه در حال اجرا است")});
    ASSERT_TRUE(second->waitForEnd());
    const QString out = second->output();
    // The warning appears in the output as the title, a colon and the text; its position must come
    // before "main form not shown".
    const qsizetype warning = out.indexOf(title + QStringLiteral(": ") + QString::fromUtf8("برنامه در حال اجرا است"));
    ASSERT_GE(warning, 0) << out.toStdString();
    EXPECT_LT(warning, out.indexOf(QStringLiteral("main form not shown"))) << out.toStdString();
    EXPECT_TRUE(first->waitFor(QStringLiteral("activated")));
}

TEST_F(SingleInstanceProcess, TwoTitlesRunSideBySide)
{
    // Both copies pass the startFirst checks, so titles that differ only by a suffix are claimed
    // separately.
    auto a = startFirst(title + QStringLiteral(" A"));
    auto b = startFirst(title + QStringLiteral(" B"));
    // b's start sent no activation to a.
    EXPECT_FALSE(a->output().contains(QStringLiteral("activated")));
}

TEST_F(SingleInstanceProcess, ClosePreviousEndsTheFirstAndTheNewCopyRuns)
{
    auto first = startFirst(title);
    // The second copy asks the first to quit and keeps running itself.
    auto second = start(title, {QStringLiteral("--close-previous")});
    ASSERT_TRUE(first->waitForEnd()) << first->output().toStdString();
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_TRUE(first->output().contains(QStringLiteral("quit requested")));
    EXPECT_TRUE(first->output().contains(QStringLiteral("loop ended")));
    // The second copy starts as not first and then reports holding the title once the first has
    // let go.
    EXPECT_TRUE(second->waitFor(QStringLiteral("running first=0"))) << second->output().toStdString();
    EXPECT_TRUE(second->waitFor(QStringLiteral("holds title"))) << second->output().toStdString();
    // A later start meets the copy that took over.
    auto third = start(title);
    ASSERT_TRUE(third->waitForEnd());
    EXPECT_TRUE(third->output().contains(QStringLiteral("main form not shown")));
    EXPECT_TRUE(second->waitFor(QStringLiteral("activated")));
}

TEST_F(SingleInstanceProcess, MultipleInstancesCountTheOtherCopies)
{
    // Every copy here uses the same options; count= is the number of copies joined, and
    // other-instances is the number a new copy is told are already running.
    const QStringList options {QStringLiteral("--multiple"), QStringLiteral("--keep-others")};
    auto first = startFirst(title, options);
    EXPECT_TRUE(first->output().contains(QStringLiteral("count=1")));
    auto second = start(title, options);
    EXPECT_TRUE(second->waitFor(QStringLiteral("other-instances 1"))) << second->output().toStdString();
    EXPECT_TRUE(second->waitFor(QStringLiteral("running first=0 count=2"))) << second->output().toStdString();
    auto third = start(title, options);
    EXPECT_TRUE(third->waitFor(QStringLiteral("other-instances 2"))) << third->output().toStdString();
    EXPECT_TRUE(third->waitFor(QStringLiteral("running first=0 count=3")));
    second->kill();
    auto fourth = start(title, options);
    // After SIGKILL the second copy's share of the count is dropped, so the fourth sees only the
    // first and the third: 2.
    EXPECT_TRUE(fourth->waitFor(QStringLiteral("other-instances 2"))) << "a killed copy no longer counts";
}

TEST_F(SingleInstanceProcess, EachTerminateMethodEndsTheCopyItsWay)
{
    // ends false means the copy must keep running and report ready; present and absent list
    // markers that show how far its shutdown went.
    struct Case {
        QStringList options;
        bool ends;
        QStringList present, absent;
    } cases[] = {
        {{QStringLiteral("--terminate-by"), QStringLiteral("app")}, true,
            {QStringLiteral("main form not shown"), QStringLiteral("loop ended"), QStringLiteral("exit handlers ran")},
            {QStringLiteral("running")}},
        {{QStringLiteral("--terminate-by"), QStringLiteral("exit")}, true, {QStringLiteral("buffered")},
            {QStringLiteral("loop ended"), QStringLiteral("exit handlers ran")}},
        {{QStringLiteral("--terminate-by"), QStringLiteral("halt")}, true,
            {QStringLiteral("buffered"), QStringLiteral("exit handlers ran")}, {QStringLiteral("loop ended")}},
        {{QStringLiteral("--terminate-by"), QStringLiteral("terminate")}, true, {},
            {QStringLiteral("buffered"), QStringLiteral("loop ended"), QStringLiteral("exit handlers ran")}},
        // While the main form is being built there is no main form to close: nothing ends.
        {{QStringLiteral("--terminate-by"), QStringLiteral("close")}, false, {QStringLiteral("running first=0")},
            {QStringLiteral("main form closed")}},
        {{QStringLiteral("--terminate-by"), QStringLiteral("close"), QStringLiteral("--guard-after-main-form")}, true,
            {QStringLiteral("main form closed"), QStringLiteral("loop ended")}, {}},
    };
    // One first copy serves every case; each case's copy is killed by the Host destructor when its
    // unique_ptr goes out of scope at the end of the iteration.
    auto first = startFirst(title);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        auto copy = start(title, c.options);
        if (c.ends) {
            ASSERT_TRUE(copy->waitForEnd());
            // Every way of ending in the table must still give a normal exit with code 0.
            EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(copy->exitCode(), 0);
        } else {
            ASSERT_TRUE(copy->waitFor(QStringLiteral("ready"))) << copy->output().toStdString();
        }
        const QString out = copy->output();
        for (const QString& text : c.present)
            EXPECT_TRUE(out.contains(text)) << text.toStdString() << " missing in: " << out.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(out.contains(text)) << text.toStdString() << " found in: " << out.toStdString();
    }
}

TEST_F(SingleInstanceProcess, AFirstCopyKilledWithSigkillDoesNotBlock)
{
    // With --multiple the first copy joins the count as well; after SIGKILL it has given back
    // neither lock nor count, yet the next start must report first=1 and count=1.
    auto first = startFirst(title, {QStringLiteral("--multiple")});
    first->kill();
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
    auto next = start(title, {QStringLiteral("--multiple")});
    EXPECT_TRUE(next->waitFor(QStringLiteral("running first=1 count=1"))) << next->output().toStdString();
}
}
