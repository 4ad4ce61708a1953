// tessaly-faults: the gateway's fault suite. Runs tessaly-service on an embedded database of its
// own against the provider simulator and puts it through one fault, then checks that every
// queued message was accepted by the provider exactly once, or ended with a recorded reason.
//   tessaly-faults kill FOLDER            100 SIGKILLs at random points of the work cycle
//   tessaly-faults inbox FOLDER           50 SIGKILLs during inbox passes
//   tessaly-faults lock FOLDER            another connection holds the write lock mid-pass
//   tessaly-faults disk FOLDER            every file write of the gateway fails mid-pass
//   tessaly-faults outage KIND FOLDER     the provider down (KIND: http500 fault drop drop_answer
//                                         malformed wsdl short) for 25 s, then back
//   tessaly-faults long-outage KIND FOLDER  the same for 30 minutes, played time-scaled
//   tessaly-faults flaky FOLDER           every other call of every operation fails for 10 minutes
//   tessaly-faults standby FOLDER         two gateways on one database: the lease's holder frozen
//                                         and killed with a standby running
//   tessaly-faults table RESULT...        the table of the results; exit 1 when one failed
//   tessaly-faults options                the knobs in force
// A fault writes its files into FOLDER (which must not exist), its figures as one line to
// FOLDER/result.tsv and standard output, and exits 0 when its checks held, 1 when one failed,
// 2 when the suite itself could not run. The knobs are environment variables (Faults.h).
#include "Faults.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

namespace {
int usage()
{
    std::fprintf(stderr,
        "usage: tessaly-faults kill|inbox|lock|disk FOLDER\n"
        "       tessaly-faults outage|long-outage KIND FOLDER   (KIND: %s)\n"
        "       tessaly-faults flaky|standby FOLDER\n"
        "       tessaly-faults table RESULT.tsv...\n"
        "       tessaly-faults options\n",
        qPrintable(OutageKinds().join(' ')));
    return 2;
}

void writeResult(const QString& folder, const Figures& f)
{
    const QString line = f.ToLine();
    QFile out(folder + "/result.tsv");
    if (out.open(QIODevice::WriteOnly))
        out.write(line.toUtf8() + '\n');
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int table(const QStringList& files)
{
    QList<Figures> all;
    bool passed = true;
    for (const QString& name : files) {
        QFile f(name);
        const QString line = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
        Figures r = line.isEmpty() ? Figures() : Figures::FromLine(line);
        if (line.isEmpty()) {
            r.fault = name;
            r.problems << "no result (the run did not finish)";
        }
        passed = passed && r.Passed();
        all.append(r);
    }
    std::printf("%s", qPrintable(FiguresTable(all)));
    return passed ? 0 : 1;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == "table" && args.size() > 1)
        return table(args.mid(1));
    if (args == QStringList {"options"}) {
        std::printf("%s\n", qPrintable(FaultOptions::FromEnvironment().Describe()));
        return 0;
    }

    const bool outage = args.value(0) == "outage" || args.value(0) == "long-outage";
    if (args.size() != (outage ? 3 : 2) ||
        !QStringList {"kill", "inbox", "lock", "disk", "outage", "long-outage", "flaky", "standby"}.contains(args[0]))
        return usage();
    const QString folder = args.last();
    const FaultOptions o = FaultOptions::FromEnvironment();
    Figures f;
    try {
        if (args[0] == "kill")
            f = RunKillFault(folder, o);
        else if (args[0] == "inbox")
            f = RunInboxKillFault(folder, o);
        else if (args[0] == "outage")
            f = RunOutage(args[1], folder, o);
        else if (args[0] == "long-outage")
            f = RunLongOutage(args[1], folder, o);
        else if (args[0] == "flaky")
            f = RunFlakyProvider(folder, o);
        else if (args[0] == "standby")
            f = RunStandbyFault(folder, o);
        else
            f = RunDatabaseFault(args[0], folder, o);
    } catch (const std::exception& e) {
        f.fault = outage ? args[0] + ' ' + args[1] : args[0];
        f.problems << QString("the suite could not run: %1").arg(QString::fromLocal8Bit(e.what()));
        std::fprintf(stderr, "[%s] %s\n", qPrintable(f.fault), e.what());
        writeResult(folder, f);
        return 2;
    }
    writeResult(folder, f);
    return f.Passed() ? 0 : 1;
}
