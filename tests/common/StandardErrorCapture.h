#pragma once
#include <QFile>
#include <QString>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// Standard error (the descriptor, so every writer counts) sent to a scratch file while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), 2);
    }
    ~StandardErrorCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        std::fclose(m_file);
    }
    // "<device>:<inode>" of the scratch file, as systemd sets JOURNAL_STREAM for its stream.
    QByteArray Stream() const
    {
        struct stat st { };
        ::fstat(::fileno(m_file), &st);
        return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
    }
    QString Text() const
    {
        std::fflush(stderr);
        QFile f;
        if (!f.open(::dup(::fileno(m_file)), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return QString();
        f.seek(0);
        return QString::fromUtf8(f.readAll());
    }

private:
    int m_saved = -1;
    FILE* m_file = nullptr;
};
