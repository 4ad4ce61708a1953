#pragma once
// A stand-in for the receipt printing program: a shell script that reads the request, notes
// its run (process ID and receipt) in the file "runs" beside it, and then does what the test
// says. With what a test needs to follow the runs beside the work cycle.
#include "receipts/ReceiptRun.h"
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

class StandInReceiptProgram {
public:
    struct Run {
        qint64 pid = 0;
        int fish = 0;
        bool operator==(const Run&) const = default;
    };

    // `script` runs after the prologue, in the program's folder, with the receipt's fish_id in
    // $fish. The program is "tessaly-receipt" in `folder`, or in a scratch folder of its own.
    explicit StandInReceiptProgram(const QByteArray& script, const QString& folder = QString())
        : m_folder(folder.isEmpty() ? m_scratch.path() + QLatin1Char('/') : folder)
    {
        QFile f(Path());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n"
                "cd \"$(dirname \"$0\")\"\n"
                "request=$(cat)\n"
                "fish=$(printf '%s' \"$request\" | sed -n 's/.*\\[\"fish_id\",\"\\([0-9]*\\)\"\\].*/\\1/p')\n"
                "echo \"$$ $fish\" >> runs\n" +
            script + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A run still there (a test that failed before its program was ended) is ended by its
    // process ID; only a process that works in the program's folder is one of its runs.
    ~StandInReceiptProgram()
    {
        const QString folder = QDir(m_folder).canonicalPath();
        for (const Run& r : Runs())
            if (QFileInfo(QStringLiteral("/proc/%1/cwd").arg(r.pid)).symLinkTarget() == folder)
                ::kill(pid_t(r.pid), SIGKILL);
    }
    StandInReceiptProgram(const StandInReceiptProgram&) = delete;
    StandInReceiptProgram& operator=(const StandInReceiptProgram&) = delete;

    QString Path() const { return m_folder + QStringLiteral("tessaly-receipt"); }
    // A file in the program's folder.
    QString File(const QString& name) const { return m_folder + name; }

    // Every run so far, in the order they started.
    QList<Run> Runs() const
    {
        QList<Run> runs;
        QFile f(File(QStringLiteral("runs")));
        if (!f.open(QIODevice::ReadOnly))
            return runs;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                runs.append({parts[0].toLongLong(), parts[1].toInt()});
        }
        return runs;
    }
    QList<int> Receipts() const
    {
        QList<int> fish;
        for (const Run& r : Runs())
            fish << r.fish;
        return fish;
    }

private:
    QTemporaryDir m_scratch;
    QString m_folder;
};

// Whether a process with this ID exists (running, or ended and not yet reaped).
inline bool ProcessExists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// Lets the event loop run until `done`; false when it is not within a minute.
inline bool RunEventsUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Lets the event loop run until `run` has ended; false when it has not within a minute.
inline bool WaitForRunEnd(const ReceiptRun& run)
{
    return RunEventsUntil([&run] { return !run.Running(); });
}
