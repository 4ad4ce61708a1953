#pragma once
// The scenario file, read again whenever its modification time or size changes.
#include <QDateTime>
#include <QJsonObject>
#include <QString>

class ScenarioFile {
public:
    // Empty path: an empty scenario (every default). Throws std::runtime_error when a given file
    // cannot be read at start.
    explicit ScenarioFile(const QString& path);

    // Looks at the file and re-reads it when it changed. Returns true when a new scenario was
    // taken. A changed file that cannot be read leaves the previous scenario in force (and is
    // reported on standard error).
    bool Refresh();
    const QJsonObject& Current() const { return m_current; }

private:
    bool load(QString* error);
    QString m_path;
    QJsonObject m_current;
    QDateTime m_modified;
    qint64 m_size = -1;
};
