#pragma once
// A program folder made a packaged install for the life of the object: the paths file
// "tessaly-paths.ini" written into it, the folder made the program's own and its paths read
// afresh. Afterwards the paths file is gone and the program folder is as it was before.
#include "util/Paths.h"
#include "util/ProgramFolder.h"
#include <QByteArray>
#include <QFile>
#include <QString>

class PackagedFolder {
public:
    PackagedFolder(const QString& programFolder, const QByteArray& pathsFile)
        : m_before(ProgramFolder()), m_file(programFolder + QStringLiteral("/tessaly-paths.ini"))
    {
        QFile f(m_file);
        if (f.open(QIODevice::WriteOnly))
            f.write(pathsFile);
        SetProgramFolder(programFolder);
        Paths::Reload();
    }
    ~PackagedFolder()
    {
        QFile::remove(m_file);
        SetProgramFolder(m_before);
        Paths::Reload();
    }
    PackagedFolder(const PackagedFolder&) = delete;
    PackagedFolder& operator=(const PackagedFolder&) = delete;

private:
    QString m_before;
    QString m_file;
};
