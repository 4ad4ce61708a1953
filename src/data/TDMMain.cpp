/*
 * Implements the data module. Each instance has one QSqlDatabase connection under its own name,
 * statements from the statement table that it owns, and the identity of the embedded file it
 * opened. Open turns ConnectionString into a driver connection, opens it and records the file's
 * device and inode; CloseWhenFileReplaced later compares them with the file at the path. Close
 * releases every statement's prepared query before closing the connection. The destructor destroys
 * the statements, closes, and drops its handle before removing the named connection.
 */
#include "data/TDMMain.h"
#include "data/ReadStationCode.h"
#include "data/StatementTable.h"
#include "util/Errors.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <atomic>
#include <sys/stat.h>

namespace {
// Identifies a file by device and inode; all zeros when stat fails.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};

FileId fileIdOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

QString newConnectionName()
{
    // The atomic counter gives each instance a distinct name ("IVRDB-1", "IVRDB-2", …), even when
    // created on different threads, since Qt keys connections by name.
    static std::atomic<int> counter {0};
    return QStringLiteral("IVRDB-%1").arg(++counter);
}
}

TDMMain::TDMMain() : m_connectionName(newConnectionName())
{
    QrDate = CreateStatement(QStringLiteral("QrDate"));
    QrFindUserSys = CreateStatement(QStringLiteral("QrFindUserSys"));
    SPGetNextID = CreateStatement(QStringLiteral("SPGetNextID"));
    // Each time the lookup is opened, the station code is read afresh and set as its parameter;
    // after opening, its BplPath is kept.
    QrFindUserSys->BeforeOpen = [this] {
        QrFindUserSys->ParamByName(QStringLiteral("Ar_StationCode")).setValue(ReadStationCode(OnStationCodeMissing));
    };
    QrFindUserSys->AfterOpen = [this] {
        BplPath = QrFindUserSys->FieldByName(QStringLiteral("BplPath")).AsString().trimmed();
    };
}

TDMMain::~TDMMain()
{
    // The statements go before the connection closes, so none outlives it.
    m_statements.clear();
    Close();
    // Qt's removeDatabase expects no QSqlDatabase still referring to the connection, so this
    // handle is reset first.
    IVRDB = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

TStatement* TDMMain::CreateStatement(const QString& name)
{
    // FindStatementDef throws for an unknown name, and nothing is added then.
    m_statements.push_back(std::make_unique<TStatement>(this, FindStatementDef(name)));
    return m_statements.back().get();
}

void TDMMain::Open()
{
    // Cleared first, so it only ever describes this attempt's failure.
    LastConnectError.clear();
    try {
        Close();
        m_target = ToDriverConnection(ConnectionString, OdbcDriver, Encryption);
        m_target.readOnly = ReadOnly;
        OpenDriverConnection(IVRDB, m_connectionName, m_target, ConnectionTimeout);
        // Counted only after a successful open.
        ++m_openCount;
        // The identity stays 0 for SQL Server or when stat fails; CloseWhenFileReplaced then skips
        // its check.
        m_fileDevice = m_fileInode = 0;
        struct stat st { };
        if (m_target.backend == DatabaseBackend::Embedded &&
            ::stat(QFile::encodeName(m_target.embeddedFile).constData(), &st) == 0) {
            m_fileDevice = quint64(st.st_dev);
            m_fileInode = quint64(st.st_ino);
        }
    } catch (const DatabaseError& e) {
        LastConnectError = e.text();
        throw;
    }
}

void TDMMain::Close()
{
    for (const std::unique_ptr<TStatement>& s : m_statements)
        s->ReleasePrepared();
    if (IVRDB.isValid() && IVRDB.isOpen())
        IVRDB.close();
}

QString TDMMain::CloseWhenFileReplaced()
{
    if (m_target.backend != DatabaseBackend::Embedded || !Connected() || m_fileInode == 0)
        return QString();
    struct stat st { };
    QString change;
    if (::stat(QFile::encodeName(m_target.embeddedFile).constData(), &st) != 0)
        change = QStringLiteral("the file of the %1 is gone (renamed, moved or deleted)").arg(m_target.Describe());
    else if (quint64(st.st_dev) != m_fileDevice || quint64(st.st_ino) != m_fileInode)
        change = QStringLiteral("the file of the %1 was replaced by another file").arg(m_target.Describe());
    if (change.isEmpty())
        return change;
    // The write-ahead log and its index beside the path are still the old file's. SQLite keeps
    // them when its database has moved; left there, the file that now takes the path would
    // read the old file's pages from them. They are moved aside (kept, for recovery).
    const QStringList companions = {QStringLiteral("-wal"), QStringLiteral("-shm")};
    // The identities of the -wal and -shm files are taken before Close. A companion is moved only
    // if the file at its path is still that same one after closing.
    QList<FileId> ours;
    for (const QString& suffix : companions)
        ours << fileIdOf(m_target.embeddedFile + suffix);
    Close();
    m_fileDevice = m_fileInode = 0;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QStringList movedAside;
    for (qsizetype i = 0; i < companions.size(); ++i) {
        const QString path = m_target.embeddedFile + companions[i];
        // Inode 0 means the companion did not exist before closing.
        if (ours[i].inode == 0 || !(fileIdOf(path) == ours[i]))
            continue;
        QString aside = path + QStringLiteral(".orphaned-") + stamp;
        // If the stamped name is taken, "-2", "-3", … are appended until a free one is found.
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = path + QStringLiteral(".orphaned-%1-%2").arg(stamp).arg(n);
        // A failed rename leaves the file in place and out of the message.
        if (QFile::rename(path, aside))
            movedAside << aside;
    }
    change += QStringLiteral("; the connection is closed and opens the file at that path again");
    if (!movedAside.isEmpty())
        change +=
            QStringLiteral("; the old file's write-ahead log is kept as %1").arg(movedAside.join(QStringLiteral(", ")));
    return change;
}

bool TDMMain::Connected() const
{
    return IVRDB.isValid() && IVRDB.isOpen();
}

void TDMMain::EnsureConnected()
{
    if (!Connected())
        Open();
}

QSqlDatabase TDMMain::OpenedDatabase()
{
    EnsureConnected();
    return IVRDB;
}

QDateTime GetServerDate(TDMMain* dm, TStatement* QrDate)
{
    // The date comes entirely from the statement passed in; `dm` is not read.
    Q_UNUSED(dm);
    QrDate->Close();
    QrDate->Open();
    // Reads the current row right after Open, without calling First.
    return QrDate->FieldByName(QStringLiteral("DateServer")).AsDateTime();
}
