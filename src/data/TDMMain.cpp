#include "data/TDMMain.h"
#include "data/StatementTable.h"
#include "util/Errors.h"
#include <QSqlError>
#include <atomic>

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
    const QString& serverValue, const QString& type, const QString& userValue, const QString& passwordValue,
    const QString& databaseValue)
{
    // Each value stays one attribute, whatever it holds.
    const QString server = AdoQuote(serverValue);
    const QString user = AdoQuote(userValue);
    const QString password = AdoQuote(passwordValue);
    const QString database = AdoQuote(databaseValue);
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
        if (!passwordValue.trimmed().isEmpty())
            return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password +
                QStringLiteral(";Persist Security Info=True;User ID=") + user + sqlTail;
        return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=") + user + sqlTail;
    }
    if (t == QLatin1String("SQLITE"))
        return QStringLiteral("Provider=SQLITE;Data Source=") + database;
    return QString(QLatin1String(""));
}
