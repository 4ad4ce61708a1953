#pragma once
// The program's log opened in a folder of the test's own, read back line by line; closed
// again when the capture ends.
#include "util/Log.h"
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class LogCapture {
public:
    explicit LogCapture(Log::Level level = Log::Level::Debug) { Log::Open(dir.path(), level); }
    ~LogCapture() { Log::Close(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QString Folder() const { return dir.path() + QStringLiteral("/Logs/"); }
    QString FilePath() const { return Folder() + Log::FileName(); }
    // The lines of the current file (or of tessaly.log.N), without their line ends.
    QStringList Lines(int rotated = 0) const
    {
        QFile f(rotated == 0 ? FilePath() : FilePath() + QLatin1Char('.') + QString::number(rotated));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    QString Text() const { return Lines().join(QLatin1Char('\n')); }
    // The lines that hold `part`.
    QStringList LinesWith(const QString& part) const { return Lines().filter(part); }

    QTemporaryDir dir;
};
