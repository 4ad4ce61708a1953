/*
 * Loads the scenario as a JSON object and reloads it when the file's modification time or size
 * differs from those recorded at the last load attempt. An empty path skips loading entirely,
 * leaving an empty scenario that Refresh never changes. A failed load throws from the constructor
 * but only prints to standard error from Refresh.
 */
#include "ScenarioFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>
#include <stdexcept>

ScenarioFile::ScenarioFile(const QString& path) : m_path(path)
{
    if (m_path.isEmpty())
        return;
    QString error;
    if (!load(&error))
        throw std::runtime_error(error.toStdString());
}

bool ScenarioFile::load(QString* error)
{
    const QFileInfo info(m_path);
    // The stamp is taken before the file is opened, so a file that fails to load is not retried
    // until its time or size changes again.
    m_modified = info.lastModified();
    m_size = info.size();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QString("scenario %1 cannot be opened: %2").arg(m_path, f.errorString());
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error =
            QString("scenario %1 is not a JSON object: %2 at offset %3").arg(m_path, pe.errorString()).arg(pe.offset);
        return false;
    }
    m_current = doc.object();
    return true;
}

bool ScenarioFile::Refresh()
{
    if (m_path.isEmpty())
        return false;
    const QFileInfo info(m_path);
    if (info.lastModified() == m_modified && info.size() == m_size)
        return false;
    QString error;
    if (!load(&error)) {
        std::fprintf(stderr, "%s; keeping the previous scenario\n", qPrintable(error));
        return false;
    }
    return true;
}
