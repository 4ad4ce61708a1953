#pragma once
// Test fixture: a program folder of its own with a copy of one of the programs (Tessaly or
// tessaly-service) and a scratch environment under it (temporary, runtime and settings
// folders), so a test runs the real program as a process.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ProviderSim;

class ProgramCopy {
public:
    explicit ProgramCopy(const QString& program = QStringLiteral("Tessaly"));

    QString folder() const { return dir.path() + QLatin1Char('/'); }
    QString tmp() const { return folder() + QStringLiteral("tmp"); }
    QString dbFile() const { return folder() + QStringLiteral("db/school.sqlite"); }

    // The embedded demo database and settings that point at `sim`; `dataBaseLines` are the
    // lines of section DataBase after Type and DataBaseName.
    void PrepareRunnable(const ProviderSim& sim, const QByteArray& dataBaseLines = "Pass=do-not-print-me\r\n");
    // Settings only: the embedded database `dataBaseName` (another copy's dbFile(), say) and
    // `sim`; `moreSections` are appended (CRLF line ends).
    void WriteSettings(const ProviderSim& sim, const QString& dataBaseName, const QByteArray& dataBaseLines = {},
        const QByteArray& moreSections = {});
    // Starts the program on Qt's offscreen platform with its operator lines on standard error.
    void start(QProcess& p, const QStringList& arguments = {}) const;

    // Ends a started program as its service manager does: SIGTERM, then SIGKILL when it has not
    // ended within 20 s. True when it ended on the SIGTERM.
    static bool stop(QProcess& p);

    const QString program;
    QTemporaryDir dir;
};
