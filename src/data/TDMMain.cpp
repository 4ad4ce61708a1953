#include "data/TDMMain.h"
#include "data/StatementTable.h"
#include "util/Errors.h"
#include <QFile>
#include <QSqlError>
#include <atomic>
#include <sys/stat.h>

namespace {
QString newConnectionName()
{
    static std::atomic<int> counter {0};
    return QStringLiteral("IVRDB-%1").arg(++counter);
}
}

TDMMain::TDMMain() : m_connectionName(newConnectionName())
{
    QrDate = CreateStatement(QStringLiteral("QrDate"));
    QrFindUserSys = CreateStatement(QStringLiteral("QrFindUserSys"));
    SPGetNextID = CreateStatement(QStringLiteral("SPGetNextID"));
    QrFindUserSys->BeforeOpen = [this] {
        QrFindUserSys->ParamByName(QStringLiteral("Ar_StationCode")).setValue(ReadStationCode(OnStationCodeMissing));
    };
    QrFindUserSys->AfterOpen = [this] {
        BplPath = QrFindUserSys->FieldByName(QStringLiteral("BplPath")).AsString().trimmed();
    };
}

TDMMain::~TDMMain()
{
    m_statements.clear();
    Close();
    IVRDB = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

TStatement* TDMMain::CreateStatement(const QString& name)
{
    m_statements.push_back(std::make_unique<TStatement>(this, FindStatementDef(name)));
    return m_statements.back().get();
}

void TDMMain::Open()
{
    LastConnectError.clear();
    try {
        Close();
        m_target = ToDriverConnection(ConnectionString, OdbcDriver);
        OpenDriverConnection(IVRDB, m_connectionName, m_target, ConnectionTimeout);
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
    Close();
    m_fileDevice = m_fileInode = 0;
    return change + QStringLiteral("; the connection is closed and opens the file at that path again");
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

QString BuildConnectionString(
    const QString& server, const QString& type, const QString& user, const QString& password, const QString& database)
{
    const QString t = type.toUpper();
    const QString sqlTail = QStringLiteral(";Initial Catalog=") + database + QStringLiteral(";Data Source=") + server +
        QStringLiteral(";Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;") +
        QStringLiteral("Workstation ID=.") +
        QStringLiteral(";Use Encryption for Data=False;Tag with column collation when possible=False");
    if (t == QLatin1String("WIN"))
        return QStringLiteral(
                   "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=") +
            database + QStringLiteral(";Data Source=") + server;
    if (t == QLatin1String("SQL")) {
        if (!password.trimmed().isEmpty())
            return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password +
                QStringLiteral(";Persist Security Info=True;User ID=") + user + sqlTail;
        return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=") + user + sqlTail;
    }
    if (t == QLatin1String("SQLITE"))
        return QStringLiteral("Provider=SQLITE;Data Source=") + database;
    return QString(QLatin1String(""));
}
