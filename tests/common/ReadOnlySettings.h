#pragma once
// A settings file that this process can read but not replace, as a packaged install's operator
// finds /etc/tessaly/InitPrg.ini (root's, 0640, readable through the group), for the life of
// the object. As root the process acts as the user "nobody" meanwhile (effective IDs): the file
// becomes root's with nobody's group, its folder root's 0755, `root` (the test's own folder
// above both) 0755, and `home` (the operator's home folder) nobody's. Otherwise the write bits
// of the file and its folder are taken away. Everything is put back when the object goes.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlySettings {
public:
    ReadOnlySettings(const QString& root, const QString& settingsFile, const QString& home)
        : m_file(settingsFile), m_folder(QFileInfo(settingsFile).absolutePath())
    {
        if (::geteuid() != 0) {
            ::chmod(path(m_file), 0444);
            ::chmod(path(m_folder), 0555);
            return;
        }
        const passwd* nobody = ::getpwnam("nobody");
        m_uid = nobody ? nobody->pw_uid : 65534;
        m_gid = nobody ? nobody->pw_gid : 65534;
        ::chmod(path(root), 0755);
        ::chmod(path(m_folder), 0755);
        if (::chown(path(m_file), 0, m_gid) != 0 || ::chmod(path(m_file), 0640) != 0)
            return;
        ::chown(path(home), m_uid, m_gid);
        QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            ::lchown(path(it.next()), m_uid, m_gid);
        m_acting = ::setegid(m_gid) == 0 && ::seteuid(m_uid) == 0;
    }
    ~ReadOnlySettings()
    {
        if (m_acting) {
            ::seteuid(0);
            ::setegid(0);
        } else if (::geteuid() != 0) {
            ::chmod(path(m_folder), 0755);
            ::chmod(path(m_file), 0644);
        }
    }
    ReadOnlySettings(const ReadOnlySettings&) = delete;
    ReadOnlySettings& operator=(const ReadOnlySettings&) = delete;

    // False when root could not become the other user: the test cannot go on.
    bool Ready() const { return ::geteuid() != 0 || m_acting; }

private:
    static QByteArray path(const QString& p) { return QFile::encodeName(p); }
    QString m_file;
    QString m_folder;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_acting = false;
};
