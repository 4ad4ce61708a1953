#include "status/ProcessFigures.h"
#include <QByteArray>
#include <QFile>
#include <QList>
#include <sys/resource.h>
#include <unistd.h>

namespace {
QByteArray readAll(const char* path)
{
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The boot time (seconds since the epoch) from /proc/stat's btime line.
qint64 bootTime()
{
    for (const QByteArray& line : readAll("/proc/stat").split('\n'))
        if (line.startsWith("btime "))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}
}

ProcessFigures ReadProcessFigures()
{
    ProcessFigures p;
    const long page = sysconf(_SC_PAGESIZE);
    const QList<QByteArray> statm = readAll("/proc/self/statm").split(' ');
    if (statm.size() > 1)
        p.residentBytes = statm[1].toLongLong() * page;
    rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        p.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Field 22 of /proc/self/stat, counted after the command's closing parenthesis (the
    // command may hold blanks): clock ticks since boot.
    const QByteArray stat = readAll("/proc/self/stat");
    const qsizetype close = stat.lastIndexOf(')');
    const long ticks = sysconf(_SC_CLK_TCK);
    if (close > 0 && ticks > 0) {
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');  // from field 3 on
        if (fields.size() > 19)
            p.startTimeSeconds = double(bootTime()) + double(fields[19].toLongLong()) / double(ticks);
    }
    return p;
}
