/*
 * Replaces a file by creating a hidden sibling with mkostemp, setting its mode, writing every
 * byte, closing it and renaming it over the target. Any failing step unlinks the sibling and
 * throws through fail.
 */
#include "util/ReplaceFile.h"
#include "util/Errors.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void fail(const QString& path, const char* step, int error)
{
    throw SettingsError(
        QStringLiteral("cannot replace %1 (%2): %3").arg(path, QLatin1String(step), QString::fromLocal8Bit(std::strerror(error))));
}
}

void ReplaceFile(const QString& path, const QByteArray& content)
{
    const QFileInfo target(path);
    // A hidden name in the same folder, so that the rename stays on one file system.
    QByteArray pending =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp fills in the XXXXXX of pending's own buffer, so pending then holds the real name
    // used by unlink and rename; O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::mkostemp(pending.data(), O_CLOEXEC);
    if (fd < 0)
        fail(path, "new file", errno);
    const auto abandon = [&](const char* step) {
        // errno is saved before close and unlink can change it, so the message gives the failing
        // step's own cause.
        const int error = errno;
        ::close(fd);
        ::unlink(pending.constData());
        fail(path, step, error);
    };
    // mkostemp makes the file 0600; readers of other programs may need it.
    if (::fchmod(fd, 0644) != 0)
        abandon("mode");
    qint64 done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        // A write interrupted by a signal is retried, and a short write just advances done before
        // looping.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            abandon("write");
        done += n;
    }
    // close can report a delayed write error, so its failure counts as a failed write.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(pending.constData());
        fail(path, "write", error);
    }
    if (::rename(pending.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const int error = errno;
        ::unlink(pending.constData());
        fail(path, "rename", error);
    }
}
